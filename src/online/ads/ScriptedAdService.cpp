/*
 * Implements the recording and event-raising halves of the scripted ad services. Calls from the
 * game are appended to a list, and the last unit created or loaded is remembered per format. The
 * event methods invoke the game's listeners before they return, so the order of the test's calls
 * is the order the game sees.
 */
#include "online/ads/ScriptedAdService.h"

#include <algorithm>

namespace LumaFox::SDK {

void ScriptedAdService::CreateBanner(const std::string& adUnit, BannerPosition position) {
  bannerPosition = position;
  // LastUnit indexes this array with the numeric value of AdFormat, so the fixed indexes used for
  // storing must agree with that enum.
  lastUnits[0] = adUnit;
  Record("CreateBanner", adUnit);
}

void ScriptedAdService::SetBannerBackgroundColor(const std::string& adUnit, const platform::Color& color) {
  bannerColor = color;
  Record("SetBannerBackgroundColor", adUnit);
}

bool ScriptedAdService::IsInterstitialReady(const std::string& adUnit) const {
  auto it = interstitialReady.find(adUnit);
  // A unit that was never loaded has no entry and counts as not ready.
  return it != interstitialReady.end() && it->second;
}

void ScriptedAdService::ShowInterstitial(const std::string& adUnit) {
  interstitialReady[adUnit] = false;
  Record("ShowInterstitial", adUnit);
}

int ScriptedAdService::CallCount(const std::string& name) const {
  return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.name == name; }));
}

void ScriptedAdService::CompleteInitialization() {
  // Set before the event, so a listener that asks IsInitialized gets true.
  initialized = true;
  OnSdkInitializedEvent.Invoke();
}

void ScriptedAdService::Loaded(AdFormat format, const std::string& adUnit) {
  const std::string unit = adUnit.empty() ? LastUnit(format) : adUnit;
  // Marked ready before the event, so a listener may check or show the ad at once. A show clears
  // the mark, and the next one needs another Loaded.
  if (format == AdFormat::INTERSTITIAL) interstitialReady[unit] = true;
  Callbacks(format).OnAdLoadedEvent.Invoke(unit);
}

void ScriptedAdService::LoadFailed(AdFormat format, int errorCode, const std::string& adUnit) {
  Callbacks(format).OnAdLoadFailedEvent.Invoke(adUnit.empty() ? LastUnit(format) : adUnit, errorCode);
}

void ScriptedAdService::Displayed(AdFormat format, const std::string& adUnit) {
  Callbacks(format).OnAdDisplayedEvent.Invoke(adUnit.empty() ? LastUnit(format) : adUnit);
}

void ScriptedAdService::DisplayFailed(AdFormat format, int errorCode, const std::string& adUnit) {
  Callbacks(format).OnAdDisplayFailedEvent.Invoke(adUnit.empty() ? LastUnit(format) : adUnit, errorCode);
}

void ScriptedAdService::Hidden(AdFormat format, const std::string& adUnit) {
  Callbacks(format).OnAdHiddenEvent.Invoke(adUnit.empty() ? LastUnit(format) : adUnit);
}

void ScriptedAdService::Clicked(AdFormat format, const std::string& adUnit) {
  Callbacks(format).OnAdClickedEvent.Invoke(adUnit.empty() ? LastUnit(format) : adUnit);
}

void ScriptedAdService::RewardReceived(const std::string& adUnit) {
  Rewarded.OnAdReceivedRewardEvent.Invoke(adUnit.empty() ? LastUnit(AdFormat::REWARDED) : adUnit);
}

void ScriptedAdService::RevenuePaid(AdFormat format, const std::string& adUnit, const AdInfo* info) {
  // Unlike the other events, an empty unit is passed on as it is.
  Callbacks(format).OnAdRevenuePaidEvent.Invoke(adUnit, info);
}

void ScriptedAudioAdUnit::SetInteractiveButton(AudioAdPosition position, int x, int y, int size,
                                               const platform::Color& color, bool pulse) {
  buttonPosition = position;
  buttonX = x;
  buttonY = y;
  buttonSize = size;
  buttonColor = color;
  buttonPulse = pulse;
}

std::unique_ptr<AudioAdUnit> ScriptedAudioAdService::CreateAudioLogoAd() {
  auto created = std::make_unique<ScriptedAudioAdUnit>();
  // A non-owning pointer: it is valid only while the game keeps the returned unit, and the next
  // creation overwrites it.
  unit = created.get();
  ++unitsCreated;
  return created;
}

}  // namespace LumaFox::SDK
