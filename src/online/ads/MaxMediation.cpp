#include "online/ads/MaxMediation.h"

#include "platform/core/Registry.h"

namespace LumaFox {

namespace {
const auto kRegisterMaxMediation = platform::Register<MaxMediation>("LumaFox.MaxMediation");
}

void MaxMediation::ShowRewardedVideo(std::function<void(bool)> rewardedCallback, std::function<void()> closedCallback) {
  if (rewardedCallback) rewardedCallback(false);
  if (closedCallback) closedCallback();
}

void MaxMediation::ShowInterstitial(std::function<void()> closedCallback) {
  if (closedCallback) closedCallback();
}

}  // namespace LumaFox
