#pragma once
// The build's boot scene on a headless engine with a manual clock: every
// start-up singleton, the splash, the in-game view and the first level. The
// device starts as in a new process; with a loopback backend the settings
// asset points at it, without one the device is offline.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/GameApplication.h"
#include "app/boot/BootExt.h"
#include "foundation/OfflineData.h"
#include "online/backend/DeviceInfo.h"
#include "online/backend/GameInfo.h"
#include "online/backend/LumaFoxSDK.h"
#include "online/backend/TrackingManager.h"
#include "online/config/RemoteConfig.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "support/FakeBackend.h"
#include "support/TestEngine.h"
#include "ui/views/UIManager.h"
#include "views/GameView.h"
#include "views/SplashScreen.h"

namespace boot_tests {

using LumaFox::UILayer;
using LumaFox::UIManager;

constexpr float kDt = 1.0f / 64.0f;  // a power of two keeps the clock exact

class BootFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Log::SetStderrEnabled(false);
    LumaFox::SDK::DeviceInfo::Instance()->Reset();
    *LumaFox::RemoteConfig::Instance() = LumaFox::RemoteConfig();  // as in a new process
    // A document host that fails is retried through the loopback, never the real proxy.
    std::string loopback = backend.BaseUrl();
    loopback.pop_back();  // the proxy path begins with "/"
    LumaFox::RemoteConfig::Instance()->PROXY_URL = loopback + LumaFox::RemoteConfig::PROXY_PATH;
    LumaFox::SDK::LumaFoxSDK::SetNative(nullptr);
    gameInfo = LumaFox::GameInfo::Load();
    ASSERT_NE(gameInfo, nullptr);
    gameInfo->SetBackendAddress("");
    // The age question is answered, so no view waits for a tap.
    LumaFox::OfflineData::SetInt(GameApplication::HAS_AGE, 30);
  }
  void TearDown() override {
    LumaFox::SDK::DeviceInfo::Instance()->Reset();
    platform::Log::SetStderrEnabled(true);
  }

  // The settings asset names this backend: the device is online.
  void Online() { gameInfo->SetBackendAddress(backend.BaseUrl()); }

  // Loads the boot scene; its start-up begins in the next frame.
  void LoadBoot() {
    ASSERT_NE(platform::SceneManager::LoadScene("Boot"), nullptr);
    boot = dynamic_cast<BootExt*>(LumaFox::Boot::Instance());
    ASSERT_NE(boot, nullptr);
  }

  float Now() const { return platform::Time::unscaledTime(); }

  // Frames of kDt until `done` holds or `seconds` of game time have passed.
  bool StepUntil(const std::function<bool()>& done, float seconds = 30.0f) {
    const float until = Now() + seconds;
    while (!done()) {
      if (Now() >= until) return false;
      t.Step(1, kDt);
    }
    return true;
  }
  // Frames of kDt until `done` holds, waiting for the network between frames
  // while a request is out. The replies come in real time, so the bound is
  // wall-clock seconds, never a count of game seconds: a fast build would
  // step through those before a loopback reply arrives.
  bool StepWithNetworkUntil(const std::function<bool()>& done, double wallSeconds = 60.0) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() >= until) return false;
      t.Step(1, kDt);
      if (auto* http = platform::Http::System(); http && http->inFlight() > 0) http->transport().WaitForActivity(10);
    }
    return true;
  }
  // Frames of kDt until the clock reads `seconds`.
  void StepTo(float seconds) {
    while (Now() + kDt / 2 < seconds) t.Step(1, kDt);
  }

  // The splash is on screen (also while it fades out after its pop).
  bool SplashShown() const { return !platform::FindObjectsOfType<SplashScreen>().empty(); }
  GameView* InGameView() const { return boot ? boot->PushedGameView() : nullptr; }
  bool Booted() const { return boot && boot->IsBootLoaded(); }

  // The analytics queue's event names, oldest first.
  std::vector<std::string> QueuedEvents() {
    std::vector<std::string> names;
    for (const auto& e : LumaFox::SDK::TrackingManager::Instance()->GetQueue()) names.push_back(e.eventName);
    return names;
  }
  std::optional<LumaFox::SDK::TrackingEvent> Queued(const std::string& name) {
    for (const auto& e : LumaFox::SDK::TrackingManager::Instance()->GetQueue())
      if (e.eventName == name) return e;
    return std::nullopt;
  }

  testing_support::FakeBackend backend;  // outlives the engine
  testing_support::TestEngine t;
  platform::LogCapture log;
  LumaFox::GameInfo* gameInfo = nullptr;
  platform::Ref<BootExt> boot;
};

}  // namespace boot_tests
