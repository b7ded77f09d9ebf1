#pragma once
// The analytics client. Every event is mirrored to the social-network SDK,
// queued with its stamps and uploaded in batches of five, one second apart,
// to the backend's tracking path: at once when five or more wait, else after
// a 10-second countdown, and only once the user id is known and the device
// is online. The main queue survives restarts in "tracking.bin", written at
// the end of every frame that changed it and on pause; a batch being uploaded
// stays in that file until the backend has taken it. A batch that fails with a
// network error or a server error goes back to the tail and the upload waits
// longer after each failure in a row (1, 2, 4 ... up to 300 seconds); one that
// the backend refuses (4xx) is dropped with a logged error. A second, unsaved
// queue carries the cross-promotion events to "tracking/xpromo", and
// ad-revenue records go one by one to "tracking/impression".
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "foundation/Singleton.h"
#include "online/backend/GameInfo.h"
#include "online/backend/SocialNetworkEvents.h"
#include "online/backend/TrackingEvent.h"
#include "platform/core/Routine.h"

namespace LumaFox::SDK {

class TrackingManager : public Utilities::SingletonPersistentAutoCreate<TrackingManager> {
 public:
  static constexpr size_t MAX_QUEUE = 3000;
  static constexpr size_t MAX_EVENTS = 5;
  static constexpr float WAITING_TIME = 10.0f;                  // seconds
  static constexpr int64_t MAX_SESSION_INTERRUPTED_TIME = 60;  // seconds
  static constexpr float BATCH_INTERVAL = 1.0f;                 // seconds between batches
  static constexpr float MAX_RETRY_INTERVAL = 300.0f;           // the longest wait after failures
  static constexpr int REQUEST_TIMEOUT = 5;                     // seconds
  static constexpr int IMPRESSION_TIMEOUT = 30;                 // seconds
  static constexpr int IMPRESSION_TRIES = 3;
  static constexpr const char* TRACKING_SAVE = "tracking.bin";
  static constexpr const char* impressionURL = "tracking/impression";
  static constexpr const char* xPromoEndpoint = "tracking/xpromo";
  static constexpr const char* DEFAULT_CFGID = "localConfig";

  // Keeps the settings asset (address, token, tracking path, app version).
  void Initialize(GameInfo* gameInfo);
  void SetGameInfo(GameInfo* info) { Initialize(info); }
  void SetCFGID(const std::string& value) { cfgId = value; }
  // Keeps the user id, then sends whatever both queues hold.
  void SetLXUID(const std::string& uid);

  // Reports one event (see the class comment).
  void SendEvent(const std::string& eventName, const std::string& eventValue = "", const std::string& level = "");
  // The same on the cross-promotion queue, which has no cap and no spool.
  void SendCrossPromoEvent(const std::string& eventName, const std::string& eventValue = "",
                           const std::string& level = "");
  // Posts one ad-revenue record (30 s time-out, at most 3 tries).
  void SendImpressionData(const TrackingImpressionEvent& eventData);

  // Initialises the social-network SDK when needed, reports the app
  // activation and then calls `callback`.
  void FBAppActive(std::function<void()> callback = {});
  // The social-network SDK behind the mirror; none restores the stand-in.
  void SetSocialNetwork(std::shared_ptr<SocialNetworkEvents> sdk);

  // The main queue, read from "tracking.bin" on first use.
  const std::deque<TrackingEvent>& GetQueue();
  const std::deque<TrackingEvent>& GetXPromoQueue() const { return xPromoQueue; }
  const std::string& LXUID() const { return lxUID; }
  bool IsSendingEvent() const { return isSendingEvent; }
  bool IsSendingXPromoEvent() const { return isSendingXpromoEvent; }
  // The main queue's batch on its way to the backend (kept in the spool meanwhile).
  const std::vector<TrackingEvent>& SendingBatch() const { return sendingBatch; }
  // Seconds the upload loop waits before the next batch: 1, doubled after each
  // failed batch in a row, at most MAX_RETRY_INTERVAL.
  float RetryInterval(bool xPromo = false) const;

  std::string cfgId;  // the configuration in use; the start-up writes it directly
  std::string id;     // the session id

  void Awake() override;
  void LateUpdate() override;
  void OnApplicationPause(bool pause) override;
  void OnApplicationQuit() override;

 private:
  std::deque<TrackingEvent>& MainQueue();
  void Enqueue(std::deque<TrackingEvent>& queue, const std::string& eventName, const std::string& eventValue,
               const std::string& level, bool capped);
  void StartCheckSendEvents(bool forceSendAll);
  void StartCheckSendXPromoEvents(bool forceSendAll);
  void CheckQueue(bool xPromo, bool forceSendAll);
  platform::Routine Countdown(bool xPromo);
  platform::Routine StartSendingEvents(bool xPromo);
  // Uploads the queue's sending batch; true when it went back to the queue.
  platform::Routine SendingEvent(bool xPromo, bool& requeued);
  platform::Routine ImpressionUpload(TrackingImpressionEvent record);
  void SendFBEvent(const std::string& eventName, const std::string& eventValue);
  void SaveQueue();
  // A later copy on its way out: it keeps no queue and writes no spool.
  bool IsDuplicate() const { return HasInstance() && Instance() != this; }
  void NewSession();

  std::deque<TrackingEvent> queue;
  bool queueLoaded = false;
  bool spoolDirty = false;  // the queue changed since "tracking.bin" was written
  std::vector<TrackingEvent> sendingBatch;
  std::vector<TrackingEvent> xPromoSendingBatch;
  int failuresInARow = 0;
  int xPromoFailuresInARow = 0;
  std::deque<TrackingEvent> xPromoQueue;
  bool isSendingEvent = false;
  bool isSendingXpromoEvent = false;
  platform::RoutineHandle countdown;
  platform::RoutineHandle xPromoCountdown;
  std::string lxUID;
  platform::Ref<GameInfo> gameInfo;
  int64_t startPauseTime = 946684800000;  // ms since 1970: 2000-01-01 UTC
  std::shared_ptr<SocialNetworkEvents> socialNetwork;
};

}  // namespace LumaFox::SDK
