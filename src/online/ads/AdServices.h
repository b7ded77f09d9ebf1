#pragma once
// Where the ad managers find the ad mediation and audio-ad services. Each
// engine has its own pair, the simulated desktop services unless something
// (a test) installs others before first use.
//
//   AdServices::SetMediation(std::make_unique<ScriptedAdService>());
//   AdServices::Mediation()->LoadRewardedAd("rv");
#include <memory>

#include "online/ads/AdMediationService.h"
#include "online/ads/AudioAdService.h"

namespace LumaFox::SDK {

class AdServices {
 public:
  // The current engine's services, created on first use; none without an engine.
  static AdMediationService* Mediation();
  static AudioAdService* Audio();
  // Replace the current engine's services; subscriptions to the old ones are lost.
  static void SetMediation(std::unique_ptr<AdMediationService> service);
  static void SetAudio(std::unique_ptr<AudioAdService> service);
};

}  // namespace LumaFox::SDK
