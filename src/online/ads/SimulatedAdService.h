#pragma once
// The desktop's ad services: no network, placeholder ads. Loads succeed after
// `loadSeconds`; an interstitial or rewarded video is a full-screen card on
// the top UI layer with a countdown and a close button (a rewarded video pays
// when watched to the end); the banner is a strip at the bottom of the screen;
// an audio ad is a small icon in a corner for a few seconds. Without a window
// nobody can press close, so a watched ad then closes itself.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "online/ads/AdMediationService.h"
#include "online/ads/AudioAdService.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"

namespace LumaFox::SDK {

class SimulatedMediationDebugger;

// Runs the simulated services' delayed work inside the frame (Update).
class SimulatedAdHost : public platform::MonoBehaviour {
 public:
  // The host of the current engine, created (persistent) on first use.
  static SimulatedAdHost* Get();
  // Runs `work` once `seconds` of unscaled time have passed (0: next Update).
  void Later(float seconds, std::function<void()> work);
  void Update() override;

 private:
  struct Pending {
    double due;
    std::function<void()> work;
  };
  std::vector<Pending> pending;
};

// The full-screen placeholder ad (template "UI/Ads/SimulatedAd").
class SimulatedAdView : public platform::MonoBehaviour {
 public:
  platform::Ref<platform::Text> title;
  platform::Ref<platform::Text> countdown;

  // Seconds until the ad counts as watched.
  float duration = 5.0f;
  bool rewarded = false;
  std::function<void()> onWatched;  // the countdown ran out
  std::function<void()> onClosed;   // the view is gone

  // True while a full-screen ad of the current engine is up (active,
  // enabled, not on its way out): what covers the whole screen now, asked
  // every frame without a search of the scene.
  static bool AnyShown();

  ~SimulatedAdView() override;
  bool IsWatched() const { return watched; }
  float Remaining() const { return remaining; }
  // The close button: ends the ad, watched or not.
  void Close();

  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;
  void Fields(platform::FieldVisitor& v) override;

 private:
  void Refresh();
  // The views between their OnEnable and OnDisable, of every engine.
  static inline std::vector<SimulatedAdView*> enabled_;
  float remaining = 0.0f;
  bool started = false, watched = false, closed = false;
};

class SimulatedAdService final : public AdMediationService {
 public:
  static constexpr const char* AD_TEMPLATE = "UI/Ads/SimulatedAd";
  static constexpr const char* BANNER_TEMPLATE = "UI/Ads/SimulatedBanner";
  static constexpr const char* NETWORK_NAME = "Simulated";
  static constexpr const char* DEBUGGER_TEMPLATE = "UI/Ads/SimulatedMediationDebugger";
  // The error code of a load that a tester made fail ("no fill").
  static constexpr int NO_FILL_ERROR = 204;

  // Where an ad unit stands, as the debugging screen lists it.
  enum class UnitState { LOADING, READY, FAILED, SHOWING, NOT_LOADED };
  struct UnitInfo {
    std::string unit;
    AdFormat format = AdFormat::BANNER;
    UnitState state = UnitState::NOT_LOADED;
    bool failing = false;  // its loads fail until it is made ready
  };

  float initializeSeconds = 0.0f;
  float loadSeconds = 0.5f;
  float interstitialSeconds = 3.0f;
  float rewardedSeconds = 5.0f;

  SimulatedAdService();
  ~SimulatedAdService() override;

  void SetSdkKey(const std::string& key) override { sdkKey = key; }
  void InitializeSdk() override;
  bool IsInitialized() const override { return initialized; }
  void SetUserId(const std::string& id) override { userId = id; }

  void CreateBanner(const std::string& adUnit, BannerPosition position) override;
  void SetBannerBackgroundColor(const std::string& adUnit, const platform::Color& color) override;
  void ShowBanner(const std::string& adUnit) override;
  void HideBanner(const std::string& adUnit) override;

  void LoadInterstitial(const std::string& adUnit) override;
  bool IsInterstitialReady(const std::string& adUnit) const override;
  void ShowInterstitial(const std::string& adUnit) override;

  void LoadRewardedAd(const std::string& adUnit) override;
  void ShowRewardedAd(const std::string& adUnit) override;

  // The debugging screen: every ad unit the game has used, with its state;
  // a tester makes a unit ready at once, or makes its loads fail.
  void ShowMediationDebugger() override;
  SimulatedMediationDebugger* Debugger() const;
  const std::string& UserId() const { return userId; }
  bool HasSdkKey() const { return !sdkKey.empty(); }
  // The units in the order the game first used them.
  std::vector<UnitInfo> Units() const;
  // Ready now (a loaded event follows at once); later loads succeed again.
  void MakeUnitReady(const std::string& adUnit);
  // Loaded ad dropped, a load-failed event now, and every later load fails
  // until MakeUnitReady. A unit on screen keeps its ad. Unknown units: nothing.
  void MakeUnitFailing(const std::string& adUnit);

  // The full-screen ad on screen, if any; the banner strip while shown.
  SimulatedAdView* CurrentAd() const { return current.get(); }
  platform::GameObject* BannerObject() const { return banner.view.get(); }

 private:
  struct BannerState {
    std::string unit;
    bool created = false, loaded = false, shown = false;
    BannerPosition position = BannerPosition::BOTTOM_CENTER;
    platform::Color background{0, 0, 0, 0};
    platform::Ref<platform::GameObject> view;
  };
  // Runs `work` later on the host unless this service is gone by then.
  void Later(float seconds, std::function<void()> work);
  void Load(AdFormat format, const std::string& adUnit, std::set<std::string>& loaded);
  void ShowFullScreen(AdFormat format, const std::string& adUnit, std::set<std::string>& loaded);
  void BuildBannerView();
  AdInfo Report(const std::string& adUnit) const;
  UnitInfo& Track(AdFormat format, const std::string& adUnit);
  UnitInfo* Find(const std::string& adUnit);
  std::set<std::string>* LoadedSet(AdFormat format);

  std::string sdkKey, userId;
  bool initialized = false, initializing = false;
  std::set<std::string> loadedInterstitials, loadedRewarded;
  BannerState banner;
  platform::Ref<SimulatedAdView> current;
  std::vector<UnitInfo> units;
  // Raised by the tester's choices, so a load already on its way is dropped.
  std::map<std::string, int> unitGeneration;
  platform::Ref<SimulatedMediationDebugger> debugger;
  std::shared_ptr<int> alive = std::make_shared<int>(0);
};

class SimulatedAudioAdService final : public AudioAdService {
 public:
  static constexpr const char* ICON_TEMPLATE = "UI/Ads/SimulatedAudioAd";
  // Seconds an audio ad plays.
  float adSeconds = 4.0f;

  void SetTestMode(bool) override {}
  // The simulation needs no key: it serves ads once initialised, with one or without.
  void Initialize(const std::string& appKey) override;
  bool IsInitialized() const override { return *initialized; }
  bool NeedsAppKey() const override { return false; }
  std::unique_ptr<AudioAdUnit> CreateAudioLogoAd() override;
  void OnPause(bool) override {}

 private:
  // Shared with the units, which serve ads only once the service is initialised.
  std::shared_ptr<bool> initialized = std::make_shared<bool>(false);
};

}  // namespace LumaFox::SDK
