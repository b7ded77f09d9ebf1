#pragma once
// An engine with the ad mediation over the scripted ad service, on a manual
// clock: a test decides when the SDK answers and moves time in steps.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "online/ads/AdServices.h"
#include "online/ads/MaxMediation.h"
#include "online/ads/ScriptedAdService.h"
#include "online/backend/TrackingManager.h"
#include "platform/net/FakeHttpTransport.h"
#include "support/TestEngine.h"

namespace ads_tests {

using LumaFox::MaxMediation;
using LumaFox::SDK::AdFormat;
using LumaFox::SDK::AdsFrequencyDef;
using LumaFox::SDK::ScriptedAdService;

constexpr const char* kBanner = "banner-unit";
constexpr const char* kInterstitial = "interstitial-unit";
constexpr const char* kRewarded = "rewarded-unit";

class AdsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    auto scripted = std::make_unique<ScriptedAdService>();
    ads = scripted.get();
    LumaFox::SDK::AdServices::SetMediation(std::move(scripted));
    mediation = platform::GameObject::Create("Ads")->AddComponent<MaxMediation>();
    mediation->androidBannerAdUnit = {kBanner};
    mediation->androidInterstitialAdUnit = {kInterstitial};
    mediation->androidRVAdUnit = {kRewarded};
  }

  // The SDK set up with these timings; loads requested, nothing loaded yet.
  void StartAds(const AdsFrequencyDef& timing = {}) {
    mediation->SetAdsFrequency(timing);
    mediation->Initialize("key");
    ads->CompleteInitialization();
    ads->ClearCalls();
  }

  // Moves the clock by `seconds` in frames of `dt`.
  void Wait(float seconds, float dt = 0.1f) {
    const int frames = static_cast<int>(seconds / dt + 0.5f);
    t.Step(frames, dt);
  }

  // Seconds until the game asks the SDK for `call` again (-1: not within `limit`).
  float SecondsUntilCall(const std::string& call, float limit = 60.0f, float dt = 0.1f) {
    const int before = ads->CallCount(call);
    for (float waited = 0.0f; waited <= limit; waited += dt) {
      if (ads->CallCount(call) > before) return waited;
      t.Step(1, dt);
    }
    return -1.0f;
  }

  // The analytics events with this name, as "value/level".
  std::vector<std::string> Events(const std::string& name) {
    std::vector<std::string> out;
    for (const auto& e : LumaFox::SDK::TrackingManager::Instance()->GetQueue())
      if (e.eventName == name) out.push_back(e.value + "/" + e.level);
    return out;
  }

  static platform::EngineOptions Options(std::shared_ptr<platform::FakeHttpTransport> transport) {
    platform::EngineOptions options;
    options.httpTransport = std::move(transport);
    return options;
  }

  // Nothing leaves the machine: every request is answered by the fake transport.
  std::shared_ptr<platform::FakeHttpTransport> http = std::make_shared<platform::FakeHttpTransport>();
  testing_support::TestEngine t{Options(http)};
  ScriptedAdService* ads = nullptr;
  MaxMediation* mediation = nullptr;
};

}  // namespace ads_tests
