/*
 * Runs one coroutine from Start that hands the mediation zeroed load delays, initialises it, asks
 * for the banner and then waits for a rewarded video to play, with each of the two ads switched by
 * its own serialized flag.
 */
#include "online/ads/SimulatedAdsDemo.h"

#include "foundation/Logger.h"
#include "online/ads/MaxMediation.h"
#include "platform/core/Registry.h"

namespace LumaFox {

namespace {
const auto kRegisterSimulatedAdsDemo = platform::Register<SimulatedAdsDemo>("LumaFox.SimulatedAdsDemo");
}

void SimulatedAdsDemo::Start() { StartCoroutine(Run(platform::Ref<SimulatedAdsDemo>(this))); }

platform::Routine SimulatedAdsDemo::Run(platform::Ref<SimulatedAdsDemo> self) {
  MaxMediation* mediation = MaxMediation::Instance();
  if (!mediation) {
    Logger::Error("The scene has no ad mediation", MaxMediation::TAG);
    co_return;
  }
  SDK::AdsFrequencyDef quick;
  quick.DelayLoadBanner = 0;
  quick.DelayLoadRV = 0;
  mediation->SetAdsFrequency(quick);
  mediation->Initialize("desktop");
  if (self->showBanner) mediation->ShowBanner();
  if (!self->showRewardedVideo) co_return;
  // The mediation is looked up again on each check because it may be gone by then; a missing one
  // ends the wait, and the test below then skips the video.
  co_await platform::Until{[] {
    MaxMediation* ads = MaxMediation::Instance();
    return !ads || ads->IsRewardedVideoReady();
  }};
  if (MaxMediation* ads = MaxMediation::Instance())
    ads->ShowRewardedVideo([](bool rewarded) { Logger::Info(rewarded ? "Reward earned" : "No reward", MaxMediation::TAG); });
}

void SimulatedAdsDemo::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("showBanner", showBanner)("showRewardedVideo", showRewardedVideo);
}

}  // namespace LumaFox
