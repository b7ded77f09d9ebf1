#pragma once
// A test scene's helper ("Scenes/TestAds"): starts the ad mediation on the
// simulated service without start-up delays, wants the banner and plays a
// rewarded video as soon as one is ready, so a screenshot shows both.
#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace LumaFox {

class SimulatedAdsDemo : public platform::MonoBehaviour {
 public:
  bool showBanner = true;
  bool showRewardedVideo = true;

  void Start() override;
  void Fields(platform::FieldVisitor& v) override;

 private:
  static platform::Routine Run(platform::Ref<SimulatedAdsDemo> self);
};

}  // namespace LumaFox
