// A build without a backend address runs offline: no road to the backend may
// send anything, since a bare path such as "tracking/impression" would be
// taken for a host name and looked up on the network. The scripted transport
// records every request that would have left the game.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "online/backend/DeviceInfo.h"
#include "online/backend/GameInfo.h"
#include "online/backend/TrackingManager.h"
#include "platform/core/Log.h"
#include "platform/net/FakeHttpTransport.h"
#include "support/TestEngine.h"

using LumaFox::SDK::DeviceInfo;
using LumaFox::SDK::TrackingManager;
using platform::FakeHttpTransport;

namespace {

class NoBackendTest : public ::testing::Test {
 protected:
  static platform::EngineOptions WithTransport(std::shared_ptr<FakeHttpTransport> transport) {
    platform::EngineOptions options;
    options.httpTransport = std::move(transport);
    return options;
  }
  void SetUp() override {
    DeviceInfo::Instance()->Reset();
    gameInfo = LumaFox::GameInfo::Load();
    ASSERT_NE(gameInfo, nullptr);
    gameInfo->SetBackendAddress("");
    gameInfo->lumafoxToken = "secret-token";
    DeviceInfo::Instance()->Init();
    tracking = TrackingManager::Instance();
    tracking->Initialize(gameInfo);
    tracking->SetLXUID(DeviceInfo::Instance()->LXUID());
    transport->SetFallback(FakeHttpTransport::Reply::Ok("{}"));
  }
  void TearDown() override { DeviceInfo::Instance()->Reset(); }

  std::shared_ptr<FakeHttpTransport> transport = std::make_shared<FakeHttpTransport>();
  testing_support::TestEngine t{WithTransport(transport)};
  LumaFox::GameInfo* gameInfo = nullptr;
  TrackingManager* tracking = nullptr;
};

TEST_F(NoBackendTest, NoRoadSendsAnythingWithoutAnAddress) {
  struct Road {
    const char* name;
    std::function<void()> use;
  };
  const Road roads[] = {
      {"registration", [this] { t->routines().Start(nullptr, DeviceInfo::Instance()->RequestingLXUID(*gameInfo)); }},
      {"analytics batch",
       [this] {
         for (int i = 0; i < 5; ++i) tracking->SendEvent("e" + std::to_string(i));
       }},
      {"ad-revenue record", [this] { tracking->SendImpressionData({}); }},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    transport->ClearRequests();
    platform::LogCapture log;
    road.use();
    t.Step(3, 0.0f);
    EXPECT_TRUE(transport->requests().empty()) << transport->requests().front().url;
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "[LumaFox]"));
  }
}

}  // namespace
