/*
 * Stamps analytics events, holds them in two queues and runs the coroutines that post them in
 * batches. SendEvent and SendCrossPromoEvent append through Enqueue and then ask CheckQueue, which
 * starts the upload loop or arms a Countdown that later forces one. The loop moves events from the
 * front of a queue into a batch member, and SendingEvent empties it, for good or back into the
 * queue. The xPromo flag picks queue, batch, timer, sending flag and failure count, so the two
 * channels share code but not that state. Changes to what the spool must hold set spoolDirty,
 * which LateUpdate turns into one disk write.
 */
#include "online/backend/TrackingManager.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <exception>
#include <optional>

#include "foundation/Logger.h"
#include "foundation/OfflineData.h"
#include "foundation/Utils.h"
#include "online/backend/DeviceInfo.h"
#include "online/backend/LumaFoxSDK.h"
#include "platform/core/Registry.h"
#include "platform/core/Application.h"
#include "platform/net/Http.h"
#include "platform/storage/Files.h"
#include "platform/util/Digest.h"

namespace LumaFox::SDK {

namespace {
const auto kRegisterTrackingManager = platform::Register<TrackingManager>("LumaFox.SDK.TrackingManager");

// The event value as a number for the social-network SDK: only a text that is
// wholly a number (surrounding blanks aside) counts.
std::optional<float> ValueToSum(const std::string& value) {
  size_t begin = value.find_first_not_of(" \t");
  size_t end = value.find_last_not_of(" \t");
  // A blank or empty text has no first character, so this must come before the pointers are
  // formed. For " +12.5 " begin is 1 and end is 5, which leaves "+12.5".
  if (begin == std::string::npos) return std::nullopt;
  const char* first = value.data() + begin;
  const char* last = value.data() + end + 1;
  // std::from_chars accepts a leading minus but not a plus, so the plus is stepped over by hand.
  if (*first == '+') ++first;
  float number = 0;
  auto [ptr, err] = std::from_chars(first, last, number);
  // Stopping short of the end means trailing text: "12abc" parses 12, leaves ptr at the "a" and
  // yields no number. A value out of float's range is reported through err.
  if (err != std::errc() || ptr != last) return std::nullopt;
  return number;
}
}  // namespace

void TrackingManager::Awake() {
  SingletonPersistentAutoCreate::Awake();
  if (IsDuplicate()) return;
  // The start-up may have written cfgId already; only an empty one is filled from the saved value
  // or the default.
  if (cfgId.empty()) cfgId = OfflineData::GetString(SaveString::CFGID, DEFAULT_CFGID);
  if (!socialNetwork) socialNetwork = std::make_shared<NullSocialNetworkEvents>();
  NewSession();
}

void TrackingManager::NewSession() {
  // Events already queued keep the id they were stamped with; only those enqueued from now on
  // carry the new one.
  id = platform::NewUuid();
  startPauseTime = Utils::GetTimeStamp();
}

void TrackingManager::Initialize(GameInfo* info) { gameInfo = info; }

void TrackingManager::SetLXUID(const std::string& uid) {
  // The id has to be stored before the two forced checks, because StartSendingEvents ends at once
  // while lxUID is empty.
  lxUID = uid;
  StartCheckSendEvents(true);
  StartCheckSendXPromoEvents(true);
}

void TrackingManager::SetSocialNetwork(std::shared_ptr<SocialNetworkEvents> sdk) {
  socialNetwork = sdk ? std::move(sdk) : std::make_shared<NullSocialNetworkEvents>();
}

// ---------------------------------------------------------------- events

void TrackingManager::SendEvent(const std::string& eventName, const std::string& eventValue, const std::string& level) {
  SendFBEvent(eventName, eventValue);
  // Passing MainQueue() rather than the member loads the saved events first, so the new event
  // lands behind them and the cap counts them too.
  Enqueue(MainQueue(), eventName, eventValue, level, true);
  StartCheckSendEvents(false);
}

void TrackingManager::SendCrossPromoEvent(const std::string& eventName, const std::string& eventValue,
                                          const std::string& level) {
  SendFBEvent(eventName, eventValue);
  Enqueue(xPromoQueue, eventName, eventValue, level, false);
  StartCheckSendXPromoEvents(false);
}

void TrackingManager::Enqueue(std::deque<TrackingEvent>& target, const std::string& eventName,
                              const std::string& eventValue, const std::string& level, bool capped) {
  TrackingEvent e;
  e.eId = platform::NewUuid();
  e.eventName = eventName;
  e.value = eventValue;
  e.timeInMs = Utils::GetTimeStamp();
  // Session, configuration and app version are copied now, not at upload, so an event sent much
  // later still reports the state it happened in.
  e.id = id;
  e.cfgId = cfgId;
  e.appVersion = gameInfo ? gameInfo->AppVersion() : std::string();
  e.level = level;
  target.push_back(std::move(e));
  // At the cap the oldest event gives way: the 3001st push removes the one at the front. Events
  // already moved into a sending batch are not counted.
  if (capped && target.size() > MAX_QUEUE) target.pop_front();
  // The address tells which queue this is. Only the main one is written to disk, so
  // cross-promotion events leave the flag alone.
  if (&target == &queue) spoolDirty = true;
}

void TrackingManager::SendFBEvent(const std::string& eventName, const std::string& eventValue) {
  // Until the SDK is initialised the mirror skips the event and keeps nothing for later; the
  // backend queue is not affected.
  if (!socialNetwork || !socialNetwork->IsInitialized()) return;
  socialNetwork->LogAppEvent(eventName, eventValue.empty() ? std::nullopt : ValueToSum(eventValue));
}

void TrackingManager::FBAppActive(std::function<void()> callback) {
  // The lambda below holds its own shared pointer, so a SetSocialNetwork call during
  // initialisation neither destroys this SDK nor redirects the activation to another one.
  std::shared_ptr<SocialNetworkEvents> sdk = socialNetwork ? socialNetwork : std::make_shared<NullSocialNetworkEvents>();
  auto activate = [sdk, callback = std::move(callback)] {
    sdk->ActivateApp();
    if (callback) callback();
  };
  if (sdk->IsInitialized()) {
    activate();
  } else {
    sdk->Init(std::move(activate));
  }
}

// ---------------------------------------------------------------- queues and uploads

std::deque<TrackingEvent>& TrackingManager::MainQueue() {
  if (queueLoaded) return queue;
  // Set before reading, so that the file is tried once per object; a failed read is not repeated
  // on each access.
  queueLoaded = true;
  if (!Utils::IsSaveFileExist(TRACKING_SAVE)) return queue;
  try {
    std::optional<TrackingEvents> saved = Utils::LoadFile<TrackingEvents>(TRACKING_SAVE);
    std::deque<TrackingEvent> loaded;
    if (saved) loaded.assign(saved->begin(), saved->end());
    // Anything queued before the first read (nothing, normally) stays behind the saved events.
    for (auto& e : queue) loaded.push_back(std::move(e));
    // The saved events are gathered in a separate deque, so an exception from LoadFile leaves the
    // member queue as it was.
    queue = std::move(loaded);
  } catch (const std::exception& e) {
    // Kept aside, never overwritten: the events in it may still be recovered by hand.
    const std::filesystem::path path = platform::Application::persistentDataPath() / TRACKING_SAVE;
    std::string moveError;
    const auto aside = platform::MoveAside(path, "unreadable", &moveError);
    Logger::Error(path.string() + " cannot be read: " + e.what() + "; " +
                      (aside ? "kept as " + aside->string() : moveError) + " and the analytics queue starts empty",
                  Logger::TAG);
    // The events queued so far stay; they are written at the end of the frame.
    spoolDirty = !queue.empty();
  }
  return queue;
}

const std::deque<TrackingEvent>& TrackingManager::GetQueue() { return MainQueue(); }

void TrackingManager::StartCheckSendEvents(bool forceSendAll) { CheckQueue(false, forceSendAll); }

void TrackingManager::StartCheckSendXPromoEvents(bool forceSendAll) { CheckQueue(true, forceSendAll); }

// Decides between uploading now, waiting and doing nothing. With four events a countdown is armed;
// the fifth stops it and starts the upload loop.
void TrackingManager::CheckQueue(bool xPromo, bool forceSendAll) {
  std::deque<TrackingEvent>& target = xPromo ? xPromoQueue : MainQueue();
  const bool sending = xPromo ? isSendingXpromoEvent : isSendingEvent;
  platform::RoutineHandle& timer = xPromo ? xPromoCountdown : countdown;
  if (target.size() >= MAX_EVENTS || forceSendAll) {
    // The running loop keeps going until its queue is empty and so picks up new events itself. A
    // second loop would share and overwrite the same batch member.
    if (sending) return;
    if (timer.IsRunning()) StopCoroutine(timer);
    timer = {};
    StartCoroutine(StartSendingEvents(xPromo));
  } else if (!target.empty() && !timer.IsRunning()) {
    timer = StartCoroutine(Countdown(xPromo));
  }
}

platform::Routine TrackingManager::Countdown(bool xPromo) {
  // Real time: a paused game (time scale 0) still reports its events.
  co_await platform::SecondsRealtime{WAITING_TIME};
  (xPromo ? xPromoCountdown : countdown) = {};
  // The handle was cleared just above, so CheckQueue finds no running timer and does not stop the
  // very routine that is calling it.
  CheckQueue(xPromo, true);
}

platform::Routine TrackingManager::StartSendingEvents(bool xPromo) {
  // Leaves before the sending flag is raised, so the events stay queued and the forced check in
  // SetLXUID can start a fresh loop.
  if (lxUID.empty()) co_return;
  bool& sending = xPromo ? isSendingXpromoEvent : isSendingEvent;
  sending = true;
  // Decided once for the whole loop; a connection lost later shows up as a failed request and
  // lengthens the wait. Missing settings or a missing backend address count as offline too.
  const bool online = LumaFoxSDK::IsInternetConnected() && gameInfo && gameInfo->HasBackend();
  if (!online) Logger::Error("Cannot send event when you're offline", Logger::TAG);
  int& failures = xPromo ? xPromoFailuresInARow : failuresInARow;
  {
    // A batch left by an upload that was stopped midway goes first again.
    std::vector<TrackingEvent>& left = xPromo ? xPromoSendingBatch : sendingBatch;
    std::deque<TrackingEvent>& target = xPromo ? xPromoQueue : MainQueue();
    // Walking backwards while pushing to the front keeps the order: batch a, b, c before queue d
    // gives a, b, c, d. SaveQueue writes batch and queue in that same order, so the spool needs no
    // rewrite here.
    for (auto it = left.rbegin(); it != left.rend(); ++it) target.push_front(std::move(*it));
    left.clear();
  }
  while (online) {
    std::deque<TrackingEvent>& target = xPromo ? xPromoQueue : MainQueue();
    if (target.empty()) break;
    std::vector<TrackingEvent>& batch = xPromo ? xPromoSendingBatch : sendingBatch;
    batch.clear();
    // Takes up to five events, so twelve waiting ones go out as 5, 5 and 2. They now live only in
    // the batch member, which SaveQueue therefore has to include.
    while (!target.empty() && batch.size() < MAX_EVENTS) {
      batch.push_back(std::move(target.front()));
      target.pop_front();
    }
    bool requeued = false;
    co_await SendingEvent(xPromo, requeued);
    // A backend that keeps failing is asked less and less often: 1, 2, 4 ... seconds.
    failures = requeued ? failures + 1 : 0;
    // The queue is looked at again because events can arrive during the request. When it is empty
    // the loop ends without a last wait.
    if (!(xPromo ? xPromoQueue : MainQueue()).empty()) co_await platform::SecondsRealtime{RetryInterval(xPromo)};
  }
  sending = false;
}

platform::Routine TrackingManager::SendingEvent(bool xPromo, bool& requeued) {
  requeued = false;
  std::vector<TrackingEvent>& batch = xPromo ? xPromoSendingBatch : sendingBatch;
  // Appends to the tail, so batch a, b with c waiting becomes c, a, b and a failing batch does not
  // hold up the events behind it.
  auto backToQueue = [this, xPromo, &batch] {
    std::deque<TrackingEvent>& target = xPromo ? xPromoQueue : MainQueue();
    for (auto& e : batch) target.push_back(std::move(e));
    batch.clear();
    if (!xPromo) spoolDirty = true;
  };
  // Clearing the batch and marking the spool takes the events off the disk at the next write;
  // otherwise a restart would load and send them again.
  auto done = [this, xPromo, &batch] {
    batch.clear();
    if (!xPromo) spoolDirty = true;
  };
  if (!gameInfo) {
    // The settings asset went away: keep the events for a later try.
    backToQueue();
    co_return;
  }
  DeviceInfo* device = DeviceInfo::Instance();
  TrackingMessage message;
  message.bundleId = gameInfo->BundleId();
  message.country = device->Country();
  message.device = device->DeviceModel();
  message.platform = DeviceInfo::PLATFORM;
  // The device's own id wins; the one given to SetLXUID fills in when the device has none.
  message.lxUid = device->LXUID().empty() ? lxUID : device->LXUID();
  message.osVersion = device->OsVersion();
  message.lxSdkVersion = LumaFoxSDK::VERSION;
  message.subMessages = batch;  // the batch itself stays (and is spooled) until the backend took it

  const std::string url = gameInfo->Endpoint(xPromo ? std::string(xPromoEndpoint) : gameInfo->trackingEventAPI);
  const std::vector<uint8_t> raw = Utils::GetBodyRawFromSerializeClass(message);
  // The settings are read before this wait and not touched after it. Meanwhile frames go on, so
  // events may be queued and the spool written while the batch is in flight.
  auto op = platform::Http::Send(Utils::GetRequest(url, "POST", gameInfo->lumafoxToken, raw, REQUEST_TIMEOUT));
  co_await op;

  const platform::HttpResponse& response = op->response;
  const long code = response.statusCode;
  // 408 and 429 ask the client to come back later; any other 4xx refuses the batch itself.
  const bool refused = !response.isNetworkError() && code >= 400 && code < 500 && code != 408 && code != 429;
  // A 400 drops the batch, since the same body would be refused again, whereas a 429 or a network
  // error takes the next branch and is requeued.
  if (refused) {
    Logger::Error(std::to_string(code) + " - Send event Error: the backend refused a batch of " +
                      std::to_string(batch.size()) + " events, which is dropped: " + response.errorText,
                  Logger::TAG);
    done();
  } else if (response.isNetworkError() || response.isHttpError()) {
    Logger::Error(std::to_string(code) + " - Send event Error: " + response.errorText, Logger::TAG);
    backToQueue();
    // Tells the loop to raise the failure count, from which RetryInterval derives the next wait.
    requeued = true;
  } else {
    if (code != 200) Logger::Info("Send event: " + std::to_string(code) + ", the batch is dropped", Logger::TAG);
    done();
  }
}

void TrackingManager::SendImpressionData(const TrackingImpressionEvent& eventData) {
  StartCoroutine(ImpressionUpload(eventData));
}

// The record is taken by value because the routine outlives the call that passed the reference. It
// touches neither queue nor spool, so a record that fails every try is gone.
platform::Routine TrackingManager::ImpressionUpload(TrackingImpressionEvent record) {
  if (!gameInfo) co_return;
  if (!gameInfo->HasBackend()) {
    // Without an address the path alone would be taken for a host name.
    Logger::Error("0 - Send event Error: no backend address is configured", Logger::TAG);
    co_return;
  }
  const std::string url = gameInfo->Endpoint(impressionURL);
  const std::string token = gameInfo->lumafoxToken;
  const std::vector<uint8_t> raw = Utils::GetBodyRawFromSerializeClass(record);
  // The tries follow each other without a pause, and url, token and raw are local copies, so later
  // tries do not read the settings again.
  for (int attempt = 0; attempt < IMPRESSION_TRIES; ++attempt) {
    auto op = platform::Http::Send(Utils::GetRequest(url, "POST", token, raw, IMPRESSION_TIMEOUT));
    co_await op;
    const platform::HttpResponse& response = op->response;
    if (response.succeeded() && response.statusCode == 200) co_return;
    if (response.isNetworkError() || response.isHttpError()) {
      Logger::Error(std::to_string(response.statusCode) + " - Send event Error: " + response.errorText, Logger::TAG);
    } else {
      Logger::Info("Impression: " + std::to_string(response.statusCode), Logger::TAG);
    }
  }
}

// ---------------------------------------------------------------- spool and sessions

float TrackingManager::RetryInterval(bool xPromo) const {
  const int failures = xPromo ? xPromoFailuresInARow : failuresInARow;
  if (failures <= 0) return BATCH_INTERVAL;
  // Keeps the shift below within the range of int. The cap is reached long before: 9 failures give
  // 256 seconds, 10 would give 512 and are cut to 300.
  if (failures > 20) return MAX_RETRY_INTERVAL;
  return std::min(MAX_RETRY_INTERVAL, BATCH_INTERVAL * static_cast<float>(1 << (failures - 1)));
}

void TrackingManager::SaveQueue() {
  TrackingEvents list;
  try {
    // MainQueue() matters on a pause or quit before the first event: it loads the saved events,
    // which an empty list would otherwise delete from disk.
    const std::deque<TrackingEvent>& current = MainQueue();
    list.reserve(sendingBatch.size() + current.size());
    // The batch on its way stays on disk until the backend has taken it.
    list.assign(sendingBatch.begin(), sendingBatch.end());
    list.insert(list.end(), current.begin(), current.end());
  } catch (const std::exception& e) {
    Logger::Error(std::string("[TrackingEvents]: ") + e.what(), Logger::TAG);
    // spoolDirty keeps its value, so a write that was due is tried again in the next frame.
    return;
  }
  bool written;
  if (list.empty()) {
    written = Utils::DeleteSaveFile(TRACKING_SAVE);
  } else {
    written = Utils::SaveFile(list, TRACKING_SAVE);
  }
  // A failed write (logged by the file helpers) is tried again next frame.
  spoolDirty = !written;
}

void TrackingManager::LateUpdate() {
  if (IsDuplicate()) return;
  // Many events in one frame cost a single write, since they only raise the flag.
  if (spoolDirty) SaveQueue();
}

void TrackingManager::OnApplicationQuit() {
  if (IsDuplicate()) return;
  SaveQueue();
}

void TrackingManager::OnApplicationPause(bool pause) {
  if (IsDuplicate()) return;
  if (pause) {
    startPauseTime = Utils::GetTimeStamp();
    // Written at once instead of waiting for LateUpdate, since a suspended app may get no further
    // frame before the system ends it.
    SaveQueue();
    return;
  }
  // Both stamps are in milliseconds, so the limit is 60000: a 45-second break keeps the session, a
  // 61-second one starts a new id.
  if (Utils::GetTimeStamp() - startPauseTime > MAX_SESSION_INTERRUPTED_TIME * 1000) NewSession();
  FBAppActive();
  StartCheckSendEvents(true);
  StartCheckSendXPromoEvents(true);
}

}  // namespace LumaFox::SDK
