/*
 * Stands in for the ad networks with templates, timers and made-up results. Delayed work is queued
 * on SimulatedAdHost, whose Update runs it in unscaled time, so a load or show returns before its
 * callbacks arrive. Full-screen ads are SimulatedAdView objects that count down and report back to
 * the service when watched and when closed. The host and the views can outlive the service, so
 * their callbacks carry a weak token that expires with it. The unit list mirrors the loading state
 * for the debugging screen, through which a unit can be forced ready or failing.
 */
#include "online/ads/SimulatedAdService.h"

#include <algorithm>
#include <cmath>

#include "foundation/Logger.h"
#include "online/ads/SimulatedMediationDebugger.h"
#include "platform/core/Registry.h"
#include "platform/core/Resources.h"
#include "platform/core/Time.h"
#include "platform/text/Format.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/window/Window.h"

namespace LumaFox::SDK {

namespace {

const auto kRegisterHost = platform::Register<SimulatedAdHost>("LumaFox.SimulatedAdHost");
const auto kRegisterView = platform::Register<SimulatedAdView>("LumaFox.SimulatedAdView")
                               .Method("Close", &SimulatedAdView::Close);

constexpr const char* kTag = "[Simulated Ads]";
// The error code of an ad that is shown without being loaded.
constexpr int kNotReadyError = -24;

// Also false when there is no window system at all. SimulatedAdView::Update then closes a watched
// ad by itself, since nobody can press a button.
bool WindowOpen() {
  platform::WindowSystem* window = platform::WindowSystem::Get();
  return window && window->isOpen();
}

// A persistent root object built from a template; none (logged) when it is missing.
platform::GameObject* SpawnRoot(const char* templatePath) {
  auto* prefab = platform::Resources::Load<platform::Prefab>(templatePath);
  if (!prefab) {
    Logger::Error(std::string("No ad template ") + templatePath, kTag);
    return nullptr;
  }
  platform::GameObject* go = platform::Instantiate(prefab);
  if (go) platform::DontDestroyOnLoad(go);
  return go;
}

}  // namespace

// ---------------------------------------------------------------- host

SimulatedAdHost* SimulatedAdHost::Get() {
  // Callers must handle null: without an engine there is no Update to run their work.
  if (!platform::Engine::Current()) return nullptr;
  std::vector<SimulatedAdHost*> hosts = platform::FindObjectsOfType<SimulatedAdHost>();
  if (!hosts.empty()) return hosts.front();
  platform::GameObject* go = platform::GameObject::Create("SimulatedAds");
  platform::DontDestroyOnLoad(go);
  return go->AddComponent<SimulatedAdHost>();
}

void SimulatedAdHost::Later(float seconds, std::function<void()> work) {
  pending.push_back({platform::Time::unscaledTime() + std::max(0.0f, seconds), std::move(work)});
}

void SimulatedAdHost::Update() {
  const double now = platform::Time::unscaledTime();
  // Work may schedule more work: take the due entries out first, in order.
  std::vector<Pending> due;
  // Entries still waiting stay in front and due ones move to the back, both in scheduling order.
  // Due entries therefore run in the order they were added, not by time: if one due at 5.2 was
  // added before one due at 5.1, an Update at 5.3 runs the 5.2 entry first.
  auto split = std::stable_partition(pending.begin(), pending.end(), [now](const Pending& p) { return p.due > now; });
  std::move(split, pending.end(), std::back_inserter(due));
  pending.erase(split, pending.end());
  // Anything these entries schedule goes into the pending list and waits for the next Update, even
  // with a delay of 0.
  for (Pending& p : due)
    if (p.work) p.work();
}

// ---------------------------------------------------------------- full-screen ad

bool SimulatedAdView::AnyShown() {
  for (SimulatedAdView* view : enabled_)
    // A view of another engine alive in the process resolves to nothing here.
    if (!view->IsDestroyPending() && view->isActiveAndEnabled() && platform::Ref<SimulatedAdView>(view).get() == view)
      return true;
  return false;
}

// The shared list holds raw pointers, so a view must leave it on destruction too; erasing one that
// OnDisable already removed does nothing.
SimulatedAdView::~SimulatedAdView() { std::erase(enabled_, this); }

void SimulatedAdView::OnEnable() {
  if (std::find(enabled_.begin(), enabled_.end(), this) == enabled_.end()) enabled_.push_back(this);
}

void SimulatedAdView::OnDisable() { std::erase(enabled_, this); }

void SimulatedAdView::Start() {
  // Update can call Start as well, and the flag keeps a second call from restarting the countdown.
  // The duration is read once, so later changes to it do not affect a running ad.
  if (!started) {
    remaining = duration;
    started = true;
  }
  Refresh();
}

void SimulatedAdView::Update() {
  if (closed) return;
  if (!started) Start();
  // The countdown uses unscaled time, so a game paused through its time scale does not hold up the
  // ad. The watched callback fires once, while the ad is still on screen, which puts a reward
  // before the close.
  if (!watched) {
    remaining -= platform::Time::unscaledDeltaTime();
    if (remaining <= 0.0f) {
      remaining = 0.0f;
      watched = true;
      if (onWatched) onWatched();
    }
    Refresh();
  }
  if (watched && !WindowOpen()) Close();
}

// The flag is set first, so a second or nested call does nothing. The close callback is moved out
// and run last, after the view is marked for destruction. Clearing the watched callback means that
// an ad closed before its countdown ends gives no reward.
void SimulatedAdView::Close() {
  if (closed) return;
  closed = true;
  std::function<void()> done = std::move(onClosed);
  onClosed = nullptr;
  onWatched = nullptr;
  platform::Destroy(gameObject());
  if (done) done();
}

// Either text may be absent from the template. The remaining time is rounded up: 4.2 seconds shows
// 5 and 0.3 shows 1, so the counter does not show 0 while time is left.
void SimulatedAdView::Refresh() {
  if (title) title->SetText(rewarded ? "Rewarded video" : "Interstitial");
  if (!countdown) return;
  if (!watched)
    countdown->SetText(platform::Format(rewarded ? "Reward in {0}" : "Ad ends in {0}",
                                        static_cast<int>(std::ceil(remaining))));
  else
    countdown->SetText(rewarded ? "Reward earned" : "Ad watched");
}

void SimulatedAdView::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("title", title)("countdown", countdown)("duration", duration)("rewarded", rewarded);
}

// ---------------------------------------------------------------- ad mediation

SimulatedAdService::SimulatedAdService() = default;

SimulatedAdService::~SimulatedAdService() {
  // The screen was given a pointer to this service and may still be open, so it has to let go
  // before the service disappears.
  if (SimulatedMediationDebugger* screen = debugger.get()) screen->Detach();
}

// The work may capture the service freely, because it is skipped once the token has expired.
// Without a host it is dropped, and the callback it would have raised never comes.
void SimulatedAdService::Later(float seconds, std::function<void()> work) {
  SimulatedAdHost* host = SimulatedAdHost::Get();
  if (!host) return;
  std::weak_ptr<int> token = alive;
  host->Later(seconds, [token, work = std::move(work)] {
    if (!token.expired()) work();
  });
}

void SimulatedAdService::InitializeSdk() {
  // Checking both flags keeps a second call during the delay from raising the initialized event
  // twice.
  if (initialized || initializing) return;
  initializing = true;
  Later(initializeSeconds, [this] {
    initializing = false;
    initialized = true;
    OnSdkInitializedEvent.Invoke();
  });
}

AdInfo SimulatedAdService::Report(const std::string& adUnit) const {
  // Simulated ads earn nothing.
  return AdInfo{adUnit, NETWORK_NAME, "desktop", "simulated-creative", 0.0};
}

// ---- banner

void SimulatedAdService::CreateBanner(const std::string& adUnit, BannerPosition position) {
  banner.unit = adUnit;
  banner.position = position;
  banner.created = true;
  Track(AdFormat::BANNER, adUnit).state = UnitState::LOADING;
  // The number is copied with the request and raised by MakeUnitReady and MakeUnitFailing. If a
  // load starts at 0 and a tester then forces the unit, the number becomes 1 and this delayed
  // result is discarded, so it cannot contradict the forced one.
  const int generation = unitGeneration[adUnit];
  Later(loadSeconds, [this, adUnit, generation] {
    if (unitGeneration[adUnit] != generation) return;
    // Looked up again instead of captured, because adding units can move the vector's elements and
    // leave an old reference dangling.
    UnitInfo& info = Track(AdFormat::BANNER, adUnit);
    if (info.failing) {
      info.state = UnitState::FAILED;
      Banner.OnAdLoadFailedEvent.Invoke(adUnit, NO_FILL_ERROR);
      return;
    }
    info.state = UnitState::READY;
    banner.loaded = true;
    Banner.OnAdLoadedEvent.Invoke(adUnit);
  });
}

void SimulatedAdService::SetBannerBackgroundColor(const std::string&, const platform::Color& color) {
  // The colour is stored even when no view exists yet; BuildBannerView applies it once the
  // template has been spawned.
  banner.background = color;
  if (platform::GameObject* go = banner.view.get())
    if (platform::Transform* bg = go->transform()->Find("Strip"))
      if (auto* image = bg->gameObject()->GetComponent<platform::ui::Image>()) image->SetColor(color);
}

void SimulatedAdService::BuildBannerView() {
  if (banner.view) return;
  banner.view = SpawnRoot(BANNER_TEMPLATE);
  SetBannerBackgroundColor(banner.unit, banner.background);
}

void SimulatedAdService::ShowBanner(const std::string& adUnit) {
  if (!banner.created || banner.unit != adUnit) return;
  BuildBannerView();
  if (platform::GameObject* go = banner.view.get()) go->SetActive(true);
  // Revenue is reported once per change from hidden to shown. Repeated shows of a visible banner
  // report nothing more, while a show after HideBanner reports again.
  if (banner.shown) return;
  banner.shown = true;
  Later(0.0f, [this, adUnit] {
    // The record lives only for the duration of the event, so a listener that needs it later must
    // copy it.
    AdInfo info = Report(adUnit);
    Banner.OnAdRevenuePaidEvent.Invoke(adUnit, &info);
  });
}

void SimulatedAdService::HideBanner(const std::string& adUnit) {
  if (banner.unit != adUnit) return;
  banner.shown = false;
  if (platform::GameObject* go = banner.view.get()) go->SetActive(false);
}

// ---- interstitial and rewarded video

void SimulatedAdService::Load(AdFormat format, const std::string& adUnit, std::set<std::string>& loaded) {
  UnitInfo& unit = Track(format, adUnit);
  // A unit that is on screen or already has an ad keeps its state while another load runs.
  if (unit.state != UnitState::SHOWING && !loaded.count(adUnit)) unit.state = UnitState::LOADING;
  const int generation = unitGeneration[adUnit];
  // The set is captured by reference, which works because it is a member of the service and Later
  // skips the work once the service is gone.
  Later(loadSeconds, [this, format, adUnit, &loaded, generation] {
    if (unitGeneration[adUnit] != generation) return;
    UnitInfo& info = Track(format, adUnit);
    if (info.failing) {
      // While an ad is showing, the result of a load does not touch the state; the close callback
      // in ShowFullScreen works it out afterwards.
      if (info.state != UnitState::SHOWING) info.state = UnitState::FAILED;
      Callbacks(format).OnAdLoadFailedEvent.Invoke(adUnit, NO_FILL_ERROR);
      return;
    }
    if (info.state != UnitState::SHOWING) info.state = UnitState::READY;
    // Inserted before the event, so a listener can show the ad straight from its loaded callback.
    loaded.insert(adUnit);
    Callbacks(format).OnAdLoadedEvent.Invoke(adUnit);
  });
}

void SimulatedAdService::LoadInterstitial(const std::string& adUnit) {
  Load(AdFormat::INTERSTITIAL, adUnit, loadedInterstitials);
}

bool SimulatedAdService::IsInterstitialReady(const std::string& adUnit) const {
  return loadedInterstitials.count(adUnit) > 0;
}

void SimulatedAdService::ShowInterstitial(const std::string& adUnit) {
  ShowFullScreen(AdFormat::INTERSTITIAL, adUnit, loadedInterstitials);
}

void SimulatedAdService::LoadRewardedAd(const std::string& adUnit) { Load(AdFormat::REWARDED, adUnit, loadedRewarded); }

void SimulatedAdService::ShowRewardedAd(const std::string& adUnit) {
  ShowFullScreen(AdFormat::REWARDED, adUnit, loadedRewarded);
}

void SimulatedAdService::ShowFullScreen(AdFormat format, const std::string& adUnit, std::set<std::string>& loaded) {
  AdFormatCallbacks& callbacks = Callbacks(format);
  platform::GameObject* go = nullptr;
  SimulatedAdView* view = nullptr;
  // The order matters: with another ad on screen the test stops at the first part, and the loaded
  // ad is not used up. Otherwise the erase consumes it, so each show needs its own load.
  if (!current && loaded.erase(adUnit) > 0) {
    go = SpawnRoot(AD_TEMPLATE);
    view = go ? go->GetComponent<SimulatedAdView>() : nullptr;
    if (go && !view) platform::Destroy(go);
  }
  if (!view) {
    // The failure is delivered at the host's next Update and not inside this call, so the caller
    // can finish its own bookkeeping first.
    Later(0.0f, [&callbacks, adUnit] { callbacks.OnAdDisplayFailedEvent.Invoke(adUnit, kNotReadyError); });
    return;
  }
  const bool rewarded = format == AdFormat::REWARDED;
  Track(format, adUnit).state = UnitState::SHOWING;
  view->rewarded = rewarded;
  view->duration = rewarded ? rewardedSeconds : interstitialSeconds;
  // The view calls these callbacks directly, without going through Later, so they have to check
  // the token themselves.
  std::weak_ptr<int> token = alive;
  if (rewarded)
    view->onWatched = [this, token, adUnit] {
      if (!token.expired()) Rewarded.OnAdReceivedRewardEvent.Invoke(adUnit);
    };
  view->onClosed = [this, token, &callbacks, adUnit] {
    if (token.expired()) return;
    // Cleared before the hidden event, so a listener can show the next ad from it. If a load
    // finished while this ad was on screen, the unit is in the loaded set and becomes READY;
    // otherwise it is NOT_LOADED.
    current = nullptr;
    if (UnitInfo* info = Find(adUnit); info && info->state == UnitState::SHOWING)
      info->state = LoadedSet(info->format)->count(adUnit) ? UnitState::READY : UnitState::NOT_LOADED;
    callbacks.OnAdHiddenEvent.Invoke(adUnit);
  };
  current = view;
  Later(0.0f, [this, &callbacks, adUnit] {
    callbacks.OnAdDisplayedEvent.Invoke(adUnit);
    AdInfo info = Report(adUnit);
    callbacks.OnAdRevenuePaidEvent.Invoke(adUnit, &info);
  });
}

// ---- the debugging screen

SimulatedAdService::UnitInfo& SimulatedAdService::Track(AdFormat format, const std::string& adUnit) {
  // Units are identified by name alone, and the format given first is kept. The returned reference
  // holds only until another unit is added.
  if (UnitInfo* known = Find(adUnit)) return *known;
  units.push_back(UnitInfo{adUnit, format, UnitState::NOT_LOADED, false});
  return units.back();
}

SimulatedAdService::UnitInfo* SimulatedAdService::Find(const std::string& adUnit) {
  for (UnitInfo& info : units)
    if (info.unit == adUnit) return &info;
  return nullptr;
}

std::set<std::string>* SimulatedAdService::LoadedSet(AdFormat format) {
  // Banners have no set, since their loaded flag is kept in the banner record. MakeUnitReady and
  // MakeUnitFailing handle that format before they dereference the result.
  return format == AdFormat::INTERSTITIAL ? &loadedInterstitials : format == AdFormat::REWARDED ? &loadedRewarded : nullptr;
}

std::vector<SimulatedAdService::UnitInfo> SimulatedAdService::Units() const {
  // The correction is made on a copy: a banner unit marked READY is listed as NOT_LOADED while the
  // banner record is not loaded, and the stored state stays as it was.
  std::vector<UnitInfo> out = units;
  for (UnitInfo& info : out)
    if (info.format == AdFormat::BANNER && info.state == UnitState::READY && !banner.loaded)
      info.state = UnitState::NOT_LOADED;
  return out;
}

void SimulatedAdService::MakeUnitReady(const std::string& adUnit) {
  UnitInfo* info = Find(adUnit);
  if (!info) return;
  Logger::Important("A tester made " + adUnit + " ready", kTag);
  // Later loads succeed again, and raising the generation cancels one still pending. While the
  // unit's ad is on screen nothing else changes and no event is raised.
  info->failing = false;
  ++unitGeneration[adUnit];
  if (info->state == UnitState::SHOWING) return;
  const AdFormat format = info->format;
  info->state = UnitState::READY;
  if (format == AdFormat::BANNER) {
    if (banner.unit == adUnit) banner.loaded = true;
  } else {
    LoadedSet(format)->insert(adUnit);
  }
  // Raised inside this call, unlike the result of a normal load, so listeners have already reacted
  // when it returns.
  Callbacks(format).OnAdLoadedEvent.Invoke(adUnit);
}

void SimulatedAdService::MakeUnitFailing(const std::string& adUnit) {
  UnitInfo* info = Find(adUnit);
  if (!info) return;
  Logger::Important("A tester made " + adUnit + " fail to load", kTag);
  // The flag stays until MakeUnitReady clears it, so the game's retries fail as well.
  info->failing = true;
  ++unitGeneration[adUnit];
  if (info->state == UnitState::SHOWING) return;
  const AdFormat format = info->format;
  info->state = UnitState::FAILED;
  if (format == AdFormat::BANNER) {
    if (banner.unit == adUnit) banner.loaded = false;
  } else {
    // An ad that was already loaded is withdrawn before the failure event, so listeners no longer
    // find it ready.
    LoadedSet(format)->erase(adUnit);
  }
  Callbacks(format).OnAdLoadFailedEvent.Invoke(adUnit, NO_FILL_ERROR);
}

SimulatedMediationDebugger* SimulatedAdService::Debugger() const { return debugger.get(); }

void SimulatedAdService::ShowMediationDebugger() {
  if (debugger) return;
  platform::GameObject* go = SpawnRoot(DEBUGGER_TEMPLATE);
  SimulatedMediationDebugger* screen = go ? go->GetComponent<SimulatedMediationDebugger>() : nullptr;
  if (!screen) {
    if (go) platform::Destroy(go);
    return;
  }
  std::weak_ptr<int> token = alive;
  // The callback clears the pointer, which lets the next call open a new screen.
  screen->Attach(this, [this, token] {
    if (!token.expired()) debugger = nullptr;
  });
  debugger = screen;
}

// ---------------------------------------------------------------- audio ads

namespace {

// An audio ad without sound: it shows an icon for the given seconds and ignores the fade, button,
// popup and mute settings. It is available whenever the service is initialized and the unit is not
// already playing.
class SimulatedAudioAdUnit final : public AudioAdUnit {
 public:
  SimulatedAudioAdUnit(std::shared_ptr<const bool> serviceReady, float seconds)
      : serviceReady(std::move(serviceReady)), seconds(seconds) {
    // Listeners are attached after creation: tell them about the first ad in the next frame.
    if (SimulatedAdHost* host = SimulatedAdHost::Get()) {
      std::weak_ptr<int> token = alive;
      host->Later(0.0f, [this, token] {
        if (!token.expired()) OnAvailabilityChanged.Invoke(IsAdAvailable());
      });
    }
  }

  void SetFadeOtherSounds(bool, float) override {}
  void SetInteractiveButton(AudioAdPosition, int, int, int, const platform::Color&, bool) override {}
  void SetPopupEnabled(bool) override {}
  void SetMute(bool) override {}
  bool IsAdAvailable() const override { return *serviceReady && !playing; }

  void ShowAd() override {
    SimulatedAdHost* host = SimulatedAdHost::Get();
    // Without a host nothing could end the ad, so it is not started.
    if (!host || !IsAdAvailable()) return;
    // Set before OnShow, so a listener that asks already finds the unit unavailable. It is cleared
    // before OnClose in the same way, so the next ad can be started from there.
    playing = true;
    icon = SpawnRoot(SimulatedAudioAdService::ICON_TEMPLATE);
    OnShow.Invoke();
    std::weak_ptr<int> token = alive;
    host->Later(seconds, [this, token] {
      if (token.expired()) return;
      playing = false;
      if (platform::GameObject* go = icon.get()) platform::Destroy(go);
      OnClose.Invoke();
    });
  }

 private:
  // Shared with the service, so a unit created before Initialize becomes available afterwards, and
  // the flag stays valid if the service is destroyed first.
  std::shared_ptr<const bool> serviceReady;
  float seconds;
  bool playing = false;
  platform::Ref<platform::GameObject> icon;
  // Expires with the unit, so its pending work does nothing then.
  std::shared_ptr<int> alive = std::make_shared<int>(0);
};

}  // namespace

// The key is ignored. Writing through the shared flag also reaches units that already exist.
void SimulatedAudioAdService::Initialize(const std::string&) { *initialized = true; }

std::unique_ptr<AudioAdUnit> SimulatedAudioAdService::CreateAudioLogoAd() {
  return std::make_unique<SimulatedAudioAdUnit>(initialized, adSeconds);
}

}  // namespace LumaFox::SDK
