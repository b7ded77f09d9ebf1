// Every backend request carries its time-out, and a batch whose request
// times out goes back to the queue. The scripted transport measures time-outs
// on the engine's manual clock, so these need no real waiting.
#include <gtest/gtest.h>

#include <memory>

#include "online/backend/DeviceInfo.h"
#include "online/backend/GameInfo.h"
#include "online/backend/LumaFoxSDK.h"
#include "online/backend/TrackingManager.h"
#include "platform/net/FakeHttpTransport.h"
#include "support/TestEngine.h"

using LumaFox::SDK::DeviceInfo;
using LumaFox::SDK::TrackingManager;
using platform::FakeHttpTransport;

namespace {

// Each test sends through a scripted transport that either answers at once or hangs, and moves
// time on by stepping the engine. A batch leaves when a user id is known and five events are
// waiting; the transport then shows the time-out it was sent with, or lets it expire. The device
// information is a shared instance, so it is reset before and after each test.
class TimeoutTest : public ::testing::Test {
 protected:
  // The transport has to be in the options when the engine is constructed, hence a static helper
  // that the member initializer below can call.
  static platform::EngineOptions WithTransport(std::shared_ptr<FakeHttpTransport> transport) {
    platform::EngineOptions options;
    options.httpTransport = std::move(transport);
    return options;
  }
  void SetUp() override {
    DeviceInfo::Instance()->Reset();
    gameInfo = LumaFox::GameInfo::Load();
    ASSERT_NE(gameInfo, nullptr);
    gameInfo->SetBackendAddress("http://backend.test/");
    DeviceInfo::Instance()->Init();
    tracking = TrackingManager::Instance();
    tracking->Initialize(gameInfo);
  }
  void TearDown() override { DeviceInfo::Instance()->Reset(); }

  // Members are initialized in the order of declaration, so the transport must stay above the
  // engine that receives it.
  std::shared_ptr<FakeHttpTransport> transport = std::make_shared<FakeHttpTransport>();
  testing_support::TestEngine t{WithTransport(transport)};
  LumaFox::GameInfo* gameInfo = nullptr;
  TrackingManager* tracking = nullptr;
};

TEST_F(TimeoutTest, BackendRequestsTimeOutAfterFiveSecondsAndRevenueRecordsAfterThirty) {
  transport->SetFallback(FakeHttpTransport::Reply::Ok("{}"));
  t->routines().Start(nullptr, DeviceInfo::Instance()->RequestingLXUID(*gameInfo));
  tracking->SetLXUID(DeviceInfo::Instance()->LXUID());
  // Five events fill a batch, so it leaves without waiting for a countdown and the frames below
  // can pass no time.
  for (int i = 0; i < 5; ++i) tracking->SendEvent("e");
  tracking->SendImpressionData({});
  t.Step(2, 0.0f);

  const auto& sent = transport->requests();
  ASSERT_EQ(sent.size(), 3u);
  for (const auto& r : sent) {
    SCOPED_TRACE(r.url);
    EXPECT_EQ(r.timeoutSeconds, r.url.ends_with("tracking/impression") ? 30.0 : 5.0);
  }
  EXPECT_EQ(sent[0].url, "http://backend.test/player/auth/v2");
  EXPECT_EQ(sent[1].url, "http://backend.test/tracking/events");
}

TEST_F(TimeoutTest, ABatchThatTimesOutReturnsToTheQueue) {
  // Only the first upload hangs; the repeated one gets the fallback answer.
  transport->On(FakeHttpTransport::UrlStartsWith("http://backend.test/tracking/events"),
                FakeHttpTransport::Reply::Hang(), 1);
  transport->SetFallback(FakeHttpTransport::Reply::Ok("{}"));
  tracking->SetLXUID(DeviceInfo::Instance()->LXUID());
  for (int i = 0; i < 5; ++i) tracking->SendEvent("e" + std::to_string(i));
  t.Step(1, 0.0f);
  EXPECT_TRUE(tracking->GetQueue().empty()) << "the batch is out";
  // 19 frames of 0.25 s make 4.75 s, just short of the limit.
  for (int i = 0; i < 19; ++i) t.Step(1, 0.25f);
  EXPECT_TRUE(tracking->GetQueue().empty()) << "4.75 s: still waiting";
  // Two more frames bring the time to 5.25 s, past the limit.
  t.Step(2, 0.25f);
  EXPECT_EQ(tracking->GetQueue().size(), 5u) << "timed out at 5 s and queued again";
  // Another 1.5 s covers the one-second wait before the retry, which empties the queue again.
  for (int i = 0; i < 6; ++i) t.Step(1, 0.25f);
  EXPECT_TRUE(tracking->GetQueue().empty());
  EXPECT_EQ(transport->RequestsTo("http://backend.test/tracking/events").size(), 2u);
}

}  // namespace
