#pragma once
// The ads interface of the game: banner, interstitial and rewarded video.
// Until the mediation SDK is built in it is never initialised, has no video
// ready, ends every interstitial at once and answers every rewarded video
// with "no reward", so the views take their "no ad" road.
#include <functional>

#include "foundation/Singleton.h"
#include "platform/core/Action.h"

namespace LumaFox {

class MaxMediation : public Utilities::SingletonPersistent<MaxMediation> {
 public:
  bool IsInitialized() const { return isInitialize; }
  bool IsRewardedVideoReady() const { return isRewardedVideoReady; }

  void ShowBanner() { shouldShowBanner = true; }
  void HideBanner() { shouldShowBanner = false; }
  // `rewardedCallback` tells whether the reward was earned; `closedCallback` follows.
  void ShowRewardedVideo(std::function<void(bool)> rewardedCallback, std::function<void()> closedCallback = {});
  // `closedCallback` runs when the interstitial is over, or at once when none is shown.
  void ShowInterstitial(std::function<void()> closedCallback = {});
  void TurnOffAds() { isAdsTurnedOff = true; }

  // Raised with the new readiness of the rewarded video.
  platform::Action<bool> RewardedVideoStatusChange;

  bool isInitialize = false;
  bool isRewardedVideoReady = false;
  bool shouldShowBanner = false;
  bool isAdsTurnedOff = false;
};

}  // namespace LumaFox
