#include "online/ads/MaxMediation.h"

#include "platform/core/Registry.h"

namespace LumaFox {

namespace {
const auto kRegisterMaxMediation = platform::Register<MaxMediation>("LumaFox.MaxMediation");
}

void MaxMediation::Initialize(const std::string&) {}
void MaxMediation::SetUserID(const std::string&) {}
void MaxMediation::SetAdsFrequency(const std::optional<SDK::AdsFrequencyDef>&) {}
void MaxMediation::ShowBanner() {
  if (!isAdsTurnedOff) shouldShowBanner = true;
}
void MaxMediation::HideBanner() { shouldShowBanner = false; }
void MaxMediation::TurnOffAds() { isAdsTurnedOff = true; }
void MaxMediation::TurnOnAds() { isAdsTurnedOff = false; }
void MaxMediation::ShowInterstitial(ClosedCallback callbackClosed) {
  if (callbackClosed) callbackClosed();
}
int MaxMediation::RegisterRewardedLoadedCallback(std::function<void()> callback) {
  return rewardedVideoLoadedCallback += std::move(callback);
}
void MaxMediation::UnRegisterRewardedLoadedCallback(int token) { rewardedVideoLoadedCallback -= token; }
void MaxMediation::ShowRewardedVideo(RewardedCallback, ClosedCallback closedCallback) {
  if (closedCallback) closedCallback();
}
float MaxMediation::GetMaxLTV() const { return 0.0f; }
void MaxMediation::AddMaxLTV(float) {}
void MaxMediation::OnApplicationPause(bool) {}
void MaxMediation::OnDestroy() {}
void MaxMediation::Fields(platform::FieldVisitor& v) { MonoBehaviour::Fields(v); }

}  // namespace LumaFox
