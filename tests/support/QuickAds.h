#pragma once
// The simulated ad mediation started for a test: no waits before the first
// loads and no interstitial cool-down, stepped until its first loads are done.
#include "online/ads/AdsFrequencyDef.h"
#include "online/ads/MaxMediation.h"
#include "platform/core/GameObject.h"
#include "support/TestEngine.h"

namespace testing_support {

inline LumaFox::MaxMediation* StartQuickAds(TestEngine& t) {
  auto* mediation = platform::GameObject::Create("Ads")->AddComponent<LumaFox::MaxMediation>();
  LumaFox::SDK::AdsFrequencyDef quick;
  quick.DelayLoadBanner = 0;
  quick.DelayLoadRV = 0;
  quick.Interstitial = 0;
  mediation->SetAdsFrequency(quick);
  mediation->Initialize("desktop");
  t.Step(40, 0.05f);  // initialisation and the first loads
  return mediation;
}

}  // namespace testing_support
