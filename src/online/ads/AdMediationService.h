#pragma once
// The ad mediation SDK as the game sees it: the calls the game makes and the
// callbacks it subscribes to, per ad format. Implementations: the simulated
// desktop service (placeholder ads on the top UI layer), and the scripted
// service of the tests. Every callback is raised on the main thread inside a
// frame; after a show, exactly one of "hidden" or "display failed" follows.
#include <string>

#include "platform/core/Action.h"
#include "platform/math/Color.h"

namespace LumaFox::SDK {

// One revenue report of the SDK.
struct AdInfo {
  std::string adUnitIdentifier;
  std::string networkName;
  std::string networkPlacement;
  std::string creativeIdentifier;
  double revenue = 0.0;
};

enum class AdFormat { BANNER, INTERSTITIAL, REWARDED };

enum class BannerPosition { BOTTOM_CENTER, TOP_CENTER };

// The callbacks of one ad format. Each names the ad unit it is about; a
// report may name none (empty text).
struct AdFormatCallbacks {
  platform::Action<const std::string&> OnAdLoadedEvent;
  platform::Action<const std::string&, int> OnAdLoadFailedEvent;  // unit, error code
  platform::Action<const std::string&> OnAdDisplayedEvent;
  platform::Action<const std::string&, int> OnAdDisplayFailedEvent;  // unit, error code
  platform::Action<const std::string&> OnAdHiddenEvent;
  platform::Action<const std::string&> OnAdClickedEvent;
  // The report record may be absent.
  platform::Action<const std::string&, const AdInfo*> OnAdRevenuePaidEvent;
  // Rewarded videos only: the player earned the reward.
  platform::Action<const std::string&> OnAdReceivedRewardEvent;
};

class AdMediationService {
 public:
  virtual ~AdMediationService() = default;

  // ---- set-up
  virtual void SetSdkKey(const std::string& key) = 0;
  // Raises OnSdkInitializedEvent when done (possibly frames later).
  virtual void InitializeSdk() = 0;
  virtual bool IsInitialized() const = 0;
  virtual void SetUserId(const std::string& userId) = 0;

  // ---- banner
  virtual void CreateBanner(const std::string& adUnit, BannerPosition position) = 0;
  virtual void SetBannerBackgroundColor(const std::string& adUnit, const platform::Color& color) = 0;
  virtual void ShowBanner(const std::string& adUnit) = 0;
  virtual void HideBanner(const std::string& adUnit) = 0;

  // ---- interstitial
  virtual void LoadInterstitial(const std::string& adUnit) = 0;
  virtual bool IsInterstitialReady(const std::string& adUnit) const = 0;
  virtual void ShowInterstitial(const std::string& adUnit) = 0;

  // ---- rewarded video
  virtual void LoadRewardedAd(const std::string& adUnit) = 0;
  virtual void ShowRewardedAd(const std::string& adUnit) = 0;

  // ---- the SDK's own debugging screen (testers); services without one ignore it
  virtual void ShowMediationDebugger() {}

  // ---- callbacks
  platform::Action<> OnSdkInitializedEvent;
  AdFormatCallbacks Banner;
  AdFormatCallbacks Interstitial;
  AdFormatCallbacks Rewarded;

  AdFormatCallbacks& Callbacks(AdFormat format) {
    return format == AdFormat::BANNER ? Banner : format == AdFormat::INTERSTITIAL ? Interstitial : Rewarded;
  }
};

}  // namespace LumaFox::SDK
