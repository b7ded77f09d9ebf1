// The analytics client against the loopback backend: batches and their
// envelope, the countdown, re-queueing and dropping, the gates (user id,
// reachability, backend address), sessions, the social-network mirror, the
// cross-promotion queue and the ad-revenue records.
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "BackendFixture.h"
#include "foundation/Utils.h"
#include "online/backend/TrackingManager.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"

using LumaFox::SDK::DeviceInfo;
using LumaFox::SDK::TrackingManager;
using Reply = testing_support::FakeBackend::Reply;
using Request = testing_support::FakeBackend::Request;

namespace {

// Events go from SendEvent into a queue, and an upload loop takes up to five at a time from its
// head once SetLXUID has supplied a user id. The requests really travel to a local backend, while
// countdowns and pauses between batches follow the engine's time. The tests therefore alternate
// between moving time with Advance and waiting for requests to arrive, and then compare the
// received bodies with what is left in the queue. Events sent before KnowUser stay queued, which
// lets a test fix the contents of the first batch.
class TrackingTest : public backend_test::BackendTest {
 protected:
  void SetUp() override {
    // The game settings that Initialize needs belong to the base fixture, so its SetUp has to come
    // first.
    BackendTest::SetUp();
    DeviceInfo::Instance()->Init();
    tracking = TrackingManager::Instance();
    tracking->Initialize(gameInfo);
  }

  std::vector<Request> Batches() const { return backend.RequestsTo(gameInfo->trackingEventAPI); }
  // Numbering starts at first, so a test can continue a series: a count of 1 with first 4 sends
  // only "e4".
  void SendEvents(int count, const std::string& prefix = "e", int first = 0) {
    for (int i = first; i < first + count; ++i) tracking->SendEvent(prefix + std::to_string(i));
  }
  void KnowUser() { tracking->SetLXUID(DeviceInfo::Instance()->LXUID()); }

  static std::vector<std::string> Names(const Request& r) {
    std::vector<std::string> out;
    // The body needs a name of its own: looping directly over a part of the temporary would leave
    // the loop with a reference to a destroyed object.
    const platform::Json body = r.JsonBody();
    for (const auto& e : body["subMessages"]) out.push_back(e["eventName"].get<std::string>());
    return out;
  }
  std::vector<std::string> QueueNames() {
    std::vector<std::string> out;
    for (const auto& e : tracking->GetQueue()) out.push_back(e.eventName);
    return out;
  }

  TrackingManager* tracking = nullptr;
};

using List = std::vector<std::string>;

TEST_F(TrackingTest, BatchesOfFiveGoOutOneSecondApartInTheEnvelope) {
  // All twelve are queued before the user id is known, so the split into 5, 5 and 2 doesn't depend
  // on timing.
  SendEvents(12);
  KnowUser();
  ASSERT_TRUE(backend.WaitForRequests(t, 1));
  Settle();
  ASSERT_EQ(Batches().size(), 1u);
  EXPECT_EQ(Names(Batches()[0]), (List{"e0", "e1", "e2", "e3", "e4"}));

  Advance(0.75);
  Settle();
  EXPECT_EQ(Batches().size(), 1u) << "the next batch waits a second";
  // Together with the 0.75 s above this makes 1.25 s, past the one-second gap.
  Advance(0.5);
  ASSERT_TRUE(backend.WaitForRequests(t, 2));
  Settle();
  EXPECT_EQ(Names(Batches()[1]), (List{"e5", "e6", "e7", "e8", "e9"}));
  Advance(1.25);
  ASSERT_TRUE(backend.WaitForRequests(t, 3));
  Settle();
  // The running loop carries on until the queue is empty, so the last two don't wait for a full
  // batch or the ten-second countdown.
  EXPECT_EQ(Names(Batches()[2]), (List{"e10", "e11"}));
  EXPECT_TRUE(tracking->GetQueue().empty());
  EXPECT_FALSE(tracking->IsSendingEvent());

  const Request first = Batches()[0];
  EXPECT_EQ(first.method, "POST");
  EXPECT_EQ(first.Header("Lumafox-Token"), TOKEN);
  const platform::Json body = first.JsonBody();
  List keys;
  for (const auto& [key, value] : body.items()) keys.push_back(key);
  // The keys are compared as a list, which makes their order part of what is checked.
  EXPECT_EQ(keys, (List{"bundleId", "country", "device", "platform", "lxUid", "osVersion", "lxSdkVersion",
                         "subMessages"}));
  const DeviceInfo& device = *DeviceInfo::Instance();
  EXPECT_EQ(body["bundleId"], "com.lumafox.game");
  EXPECT_EQ(body["country"], "VN");
  EXPECT_EQ(body["device"], device.DeviceModel());
  EXPECT_EQ(body["platform"], "Android");
  EXPECT_EQ(body["lxUid"], device.LXUID());
  EXPECT_EQ(body["osVersion"], device.OsVersion());
  EXPECT_EQ(body["lxSdkVersion"], "0.7.9_sub");

  const platform::Json& event = body["subMessages"][0];
  keys.clear();
  for (const auto& [key, value] : event.items()) keys.push_back(key);
  EXPECT_EQ(keys, (List{"eId", "eventName", "value", "timeInMs", "id", "cfgId", "appVersion", "level"}));
  // The event id is in the usual UUID layout, with lower-case hex digits.
  EXPECT_TRUE(std::regex_match(event["eId"].get<std::string>(),
                               std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")));
  // This is the session's id, shared by the events of one session, unlike the "eId" of each event.
  EXPECT_EQ(event["id"], tracking->id);
  EXPECT_EQ(event["cfgId"], "localConfig");
  EXPECT_EQ(event["appVersion"], "1.0.0-1");
  // The set merges duplicates, so twelve entries across the three batches mean twelve different
  // ids.
  std::set<std::string> ids;
  for (const auto& r : Batches()) {
    const platform::Json sent = r.JsonBody();
    for (const auto& e : sent["subMessages"]) ids.insert(e["eId"].get<std::string>());
  }
  EXPECT_EQ(ids.size(), 12u) << "every event has its own id";
}

TEST_F(TrackingTest, FewerThanFiveWaitForTheTenSecondCountdown) {
  KnowUser();
  Settle();
  SendEvents(4);
  Advance(9.75);
  Settle();
  EXPECT_TRUE(Batches().empty());
  // The total is now 10.25 s, so the countdown has run out and sends the incomplete batch.
  Advance(0.5);
  ASSERT_TRUE(backend.WaitForRequests(t, 1));
  Settle();
  EXPECT_EQ(Names(Batches()[0]), (List{"e0", "e1", "e2", "e3"}));
}

TEST_F(TrackingTest, TheFifthEventStopsTheCountdownAndSendsAtOnce) {
  KnowUser();
  Settle();
  SendEvents(4);
  Advance(3);
  // Only three of the ten seconds have passed, so the upload that follows is caused by the full
  // batch and not by the countdown.
  SendEvents(1, "e", 4);
  ASSERT_TRUE(backend.WaitForRequests(t, 1));
  Settle();
  EXPECT_EQ(Batches()[0].JsonBody()["subMessages"].size(), 5u);

  // A fresh countdown starts with the next event; the stopped one would have
  // sent it seven seconds from now.
  SendEvents(1, "late");
  Advance(9.75);
  Settle();
  EXPECT_EQ(Batches().size(), 1u);
  Advance(0.5);
  ASSERT_TRUE(backend.WaitForRequests(t, 2));
  Settle();
  EXPECT_EQ(Names(Batches()[1]), (List{"late0"}));
}

// The first two failures happen after the request has reached the backend, which counts it. A
// refused connection never gets that far, and this changes the number of requests to wait for.
enum class Failure { Status500, BrokenConnection, Refused };

class FailedBatchTest : public TrackingTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(FailedBatchTest, GoesBackToTheTailAndIsSentAgainASecondLater) {
  // The working address is kept here because the refused case overwrites it before the retry.
  const std::string live = backend.BaseUrl();
  switch (GetParam()) {
    case Failure::Status500: backend.On(gameInfo->trackingEventAPI, Reply::Status(500, "down"), 1); break;
    case Failure::BrokenConnection: backend.On(gameInfo->trackingEventAPI, Reply::Drop(), 1); break;
    case Failure::Refused: gameInfo->SetBackendAddress(backend.RefusedBaseUrl()); break;
  }
  // With seven events queued before the user id is known, the failing batch takes e0 to e4 and
  // leaves e5 and e6 behind.
  SendEvents(7);
  platform::LogCapture log;
  KnowUser();
  Settle();
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, " - Send event Error: "));
  // The failed batch is put behind the events that were waiting, so the original order is not kept
  // after a failure.
  EXPECT_EQ(QueueNames(), (List{"e5", "e6", "e0", "e1", "e2", "e3", "e4"}));

  gameInfo->SetBackendAddress(live);
  Advance(1.25);
  // The refused attempt never arrived, so the retry is the first request the backend sees; in the
  // other cases it is the second.
  ASSERT_TRUE(backend.WaitForRequests(t, GetParam() == Failure::Refused ? 1 : 2));
  Settle();
  // The retry is a new batch from the head of the queue, not the old one repeated: the two waiting
  // events and the first three of the failed batch.
  EXPECT_EQ(Names(Batches().back()), (List{"e5", "e6", "e0", "e1", "e2"}));
  Advance(1.25);
  Settle();
  EXPECT_EQ(Names(Batches().back()), (List{"e3", "e4"}));
  EXPECT_TRUE(tracking->GetQueue().empty());
}

INSTANTIATE_TEST_SUITE_P(Failures, FailedBatchTest,
                         ::testing::Values(Failure::Status500, Failure::BrokenConnection, Failure::Refused));

TEST_F(TrackingTest, ABatchAnsweredWithAnotherStatusIsDropped) {
  // 204 is a success status but not 200, and the batch still doesn't return to the queue.
  backend.On(gameInfo->trackingEventAPI, Reply::Status(204), 1);
  KnowUser();
  SendEvents(5);
  ASSERT_TRUE(backend.WaitForRequests(t, 1));
  Settle();
  EXPECT_TRUE(tracking->GetQueue().empty());
  // Twelve seconds is longer than both the pause between batches and the countdown, so a hidden
  // retry would have shown up.
  Advance(12);
  Settle();
  EXPECT_EQ(Batches().size(), 1u);
}

TEST_F(TrackingTest, AHangingBatchHoldsTheOneUploadLoop) {
  backend.On(gameInfo->trackingEventAPI, Reply::Hang(), 1);
  KnowUser();
  SendEvents(5);
  ASSERT_TRUE(backend.WaitForRequests(t, 1));
  // Five more events would be enough to start an upload if none were running.
  SendEvents(5, "more");
  t.Step(3, 0.0f);
  EXPECT_EQ(backend.HungCount(), 1u);
  EXPECT_EQ(Batches().size(), 1u) << "no second loop beside the running one";
  backend.ReleaseHung();
  Settle();
  // After the hung batch is answered, the same loop waits its second and then takes the next five.
  Advance(1.25);
  ASSERT_TRUE(backend.WaitForRequests(t, 2));
  Settle();
  EXPECT_EQ(Names(Batches()[1]), (List{"more0", "more1", "more2", "more3", "more4"}));
}

TEST_F(TrackingTest, NothingGoesOutBeforeTheUserIdIsKnown) {
  SendEvents(6);
  // The time is copied before the upload empties the queue. It must arrive unchanged, since it
  // tells when the event happened and not when it was sent.
  const int64_t stamped = tracking->GetQueue().front().timeInMs;
  // This outlasts the ten-second countdown, so only the missing user id is holding the six events
  // back.
  Advance(12);
  Settle();
  EXPECT_EQ(backend.Count(), 0u);
  EXPECT_EQ(tracking->GetQueue().size(), 6u);

  KnowUser();
  ASSERT_TRUE(backend.WaitForRequests(t, 1));
  Settle();
  EXPECT_EQ(Batches()[0].JsonBody()["subMessages"][0]["timeInMs"].get<int64_t>(), stamped);
}

TEST_F(TrackingTest, OfflineOrWithoutABackendNothingGoesOutUntilTheGameResumesOnline) {
  // Each case pairs a way to lose the connection with the way to restore it, so both go through
  // the same checks and end online with an empty queue.
  struct Case {
    const char* name;
    std::function<void()> goOffline, goOnline;
  };
  const std::string live = backend.BaseUrl();
  const Case cases[] = {
      {"no reachability",
       [] { platform::Application::SetInternetReachability(platform::NetworkReachability::NotReachable); },
       [] { platform::Application::SetInternetReachability(platform::NetworkReachability::ReachableViaLocalAreaNetwork); }},
      {"no backend address", [this] { gameInfo->SetBackendAddress(""); },
       [this, live] { gameInfo->SetBackendAddress(live); }},
  };
  KnowUser();
  Settle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend.ClearRequests();
    c.goOffline();
    EXPECT_FALSE(LumaFox::SDK::LumaFoxSDK::IsInternetConnected());
    platform::LogCapture log;
    SendEvents(5);
    Advance(12);
    Settle();
    EXPECT_EQ(backend.Count(), 0u);
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "Cannot send event when you're offline"));
    // The events are kept and not dropped, although the failed attempt was logged as an error.
    EXPECT_EQ(tracking->GetQueue().size(), 5u);

    c.goOnline();
    // Pausing and resuming gives the manager the occasion to try again with the events it kept.
    t->SetPaused(true);
    t->SetPaused(false);
    ASSERT_TRUE(backend.WaitForRequests(t, 1));
    Settle();
    EXPECT_TRUE(tracking->GetQueue().empty());
  }
}

TEST_F(TrackingTest, PausingWithAnEmptyQueueDeletesTheSpool) {
  // Without a user id neither event can leave, so the pause finds something to save.
  SendEvents(2);
  t->SetPaused(true);
  EXPECT_TRUE(LumaFox::Utils::IsSaveFileExist("tracking.bin"));
  t->SetPaused(false);
  KnowUser();
  ASSERT_TRUE(backend.WaitForRequests(t, 1));
  Settle();
  ASSERT_TRUE(tracking->GetQueue().empty());
  // With nothing left to send, the earlier file must go, or its delivered events could be loaded
  // and sent again.
  t->SetPaused(true);
  EXPECT_FALSE(LumaFox::Utils::IsSaveFileExist("tracking.bin"));
}

TEST_F(TrackingTest, TheOldestEventGivesWayPastThreeThousand) {
  // No user id is known, so nothing is uploaded and only the limit can shorten the queue. The
  // events are e0 to e3000, and e0 is the one that is discarded.
  SendEvents(3001);
  const auto& queue = tracking->GetQueue();
  ASSERT_EQ(queue.size(), 3000u);
  EXPECT_EQ(queue.front().eventName, "e1");
  EXPECT_EQ(queue.back().eventName, "e3000");
}

TEST_F(TrackingTest, TheSessionIsRenewedOnlyAfterMoreThanAMinuteAway) {
  struct Case {
    double secondsAway;
    bool renewed;
  };
  // Exactly 60 seconds still keeps the session; 61 is the first case beyond the limit.
  for (const Case& c : {Case{60, false}, Case{61, true}, Case{0.5, false}}) {
    SCOPED_TRACE(c.secondsAway);
    const std::string before = tracking->id;
    t->SetPaused(true);
    // The clock moves while the game is paused, and no frame is stepped in between.
    t.clock()->Advance(c.secondsAway);
    t->SetPaused(false);
    EXPECT_EQ(tracking->id != before, c.renewed);
    EXPECT_FALSE(tracking->id.empty());
  }
  tracking->SendEvent("after");
  EXPECT_EQ(tracking->GetQueue().back().id, tracking->id);
}

// Records what reaches the social-network SDK.
class RecordingSocialNetwork : public LumaFox::SDK::SocialNetworkEvents {
 public:
  bool initialized = false;
  int activations = 0;
  // An empty optional means that the event was logged without a sum, which differs from a sum of
  // 0.
  std::vector<std::pair<std::string, std::optional<float>>> events;
  bool IsInitialized() const override { return initialized; }
  // The callback runs inside the call, so the test can check the outcome without stepping the
  // engine.
  void Init(std::function<void()> done) override {
    initialized = true;
    done();
  }
  void ActivateApp() override { ++activations; }
  void LogAppEvent(const std::string& name, std::optional<float> value) override { events.emplace_back(name, value); }
};

TEST_F(TrackingTest, EventsAreMirroredToTheSocialNetworkOnceItIsInitialised) {
  auto sdk = std::make_shared<RecordingSocialNetwork>();
  tracking->SetSocialNetwork(sdk);
  tracking->SendEvent("early", "1");
  // Before initialisation the event is not passed on, though it still enters the queue and is
  // counted at the end.
  EXPECT_TRUE(sdk->events.empty());

  bool called = false;
  // This call initialises the network, activates the app and then has run the callback by the time
  // it returns.
  tracking->FBAppActive([&] { called = true; });
  EXPECT_TRUE(called);
  EXPECT_EQ(sdk->activations, 1);

  struct Case {
    const char* value;
    std::optional<float> sum;
  };
  // The whole value must be a number to be passed on as a sum. "2.5x" is logged without one and
  // not as 2.5, as are "abc" and the empty text.
  for (const Case& c : {Case{"2.5", 2.5f}, Case{"abc", std::nullopt}, Case{"", std::nullopt}, Case{"3", 3.0f},
                        Case{"2.5x", std::nullopt}}) {
    tracking->SendEvent("free_cash", c.value);
    ASSERT_FALSE(sdk->events.empty());
    EXPECT_EQ(sdk->events.back().first, "free_cash");
    EXPECT_EQ(sdk->events.back().second, c.sum) << "value \"" << c.value << "\"";
  }
  // Six are the early event and the five cases.
  EXPECT_EQ(tracking->GetQueue().size(), 6u) << "every event is also queued";
}

TEST_F(TrackingTest, CrossPromotionEventsHaveTheirOwnUnsavedRoad) {
  KnowUser();
  Settle();
  // Five events fill a batch on this road too, so they go out together without the countdown.
  for (int i = 0; i < 5; ++i) tracking->SendCrossPromoEvent("impression_cross_promo", "campaign" + std::to_string(i));
  ASSERT_TRUE(backend.WaitForRequests(t, 1));
  Settle();
  auto sent = backend.RequestsTo("tracking/xpromo");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].JsonBody()["subMessages"].size(), 5u);
  EXPECT_TRUE(Batches().empty());
  EXPECT_TRUE(tracking->GetQueue().empty());

  // One event is less than a batch and stays in its own queue, so the pause has something it could
  // have saved.
  tracking->SendCrossPromoEvent("clicked_cross_promo");
  t->SetPaused(true);
  EXPECT_FALSE(LumaFox::Utils::IsSaveFileExist("tracking.bin")) << "only the main queue is saved";
  EXPECT_EQ(tracking->GetXPromoQueue().size(), 1u);
}

TEST_F(TrackingTest, AnAdRevenueRecordIsPostedAloneWithUpToThreeTries) {
  LumaFox::SDK::TrackingImpressionEvent record;
  record.adUnitId = "unit-1";
  record.adUnit = "banner";
  record.revenue = 0.25;
  record.userId = "user";
  struct Case {
    int failures;
    size_t tries;
  };
  // Two failures are followed by a success on the third try; with five, the record is given up
  // after the third.
  for (const Case& c : {Case{0, 1}, Case{2, 3}, Case{5, 3}}) {
    SCOPED_TRACE(c.failures);
    backend.ClearRequests();
    backend.On("tracking/impression", Reply::Ok("{}"));
    // The limited rule answers first and the lasting one takes over when it is used up. The last
    // case uses only three of its five failures, so a case added after it would meet the two that
    // are left.
    if (c.failures) backend.On("tracking/impression", Reply::Status(500), c.failures);
    tracking->SendImpressionData(record);
    Settle();
    EXPECT_EQ(backend.CountTo("tracking/impression"), c.tries);
  }
  // The requests are cleared for each case, so this is the first try of the last one.
  const platform::Json body = backend.RequestsTo("tracking/impression")[0].JsonBody();
  List keys;
  for (const auto& [key, value] : body.items()) keys.push_back(key);
  EXPECT_EQ(keys, (List{"adUnitId", "adUnitName", "adUnit", "currency", "revenue", "adNetwork", "placement",
                         "adgroupPriority", "country", "precision", "impressions", "date", "timestamp",
                         "advertisingId", "advertisingIdType", "userId", "mediation", "platform", "bundleId", "eId"}));
  // The spelling is lower case here, while the batch envelope says "Android".
  EXPECT_EQ(body["platform"], "android");
  EXPECT_EQ(body["mediation"], "max");
  EXPECT_EQ(body["revenue"], 0.25);
  EXPECT_TRUE(tracking->GetQueue().empty()) << "revenue records never enter the queue";
}

}  // namespace
