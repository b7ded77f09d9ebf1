#pragma once
// The audio ads: after an interstitial closes (or fails to show), an audio
// logo ad plays at most once per `delayTimer` seconds, polled for up to two
// seconds until the audio-ad service has one available.
#include <memory>
#include <string>

#include "foundation/Singleton.h"
#include "foundation/Utils.h"
#include "online/ads/AudioAdService.h"
#include "platform/core/Routine.h"

namespace LumaFox {

class PlayOnManager : public Utilities::SingletonPersistent<PlayOnManager> {
 public:
  using DateTime = Utils::DateTime;
  static constexpr const char* TAG = "[PlayOnManager]";
  // Polling of an unavailable ad: every CHECK_INTERVAL seconds, for at most MAX_WAIT.
  static constexpr float CHECK_INTERVAL = 0.1f;
  static constexpr float MAX_WAIT = 2.0f;

  // ---- set on the component
  bool IsInitializeAtStart = true;
  // The audio-ad SDK's app key and store id: when empty, `Initialize` takes the
  // deployment settings of `GameInfo` ("audioAdAppKey", "audioAdStoreId").
  std::string YOUR_APP_KEY;
  std::string IOS_APPSTORE_ID;
  bool testMode = false;

  // ---- state
  std::unique_ptr<SDK::AudioAdUnit> adUnit;
  float startTimer = 0.0f;  // seconds since start-up of the last audio ad (or of set-up)
  float delayTimer = 30.0f;  // least gap between audio ads; the start-up may replace it
  DateTime banReqTimer{};
  int32_t banCount = 0;
  bool isMuteEnabled = false;

  void Initialize();
  void SetMuteEnabled(bool flag) { isMuteEnabled = flag; }
  // Unmutes the unit and shows it.
  void ShowBanner();
  // Starts the show routine when `delayTimer` seconds have passed since the last one.
  void CheckShowAds();
  // Interstitial closed or failed to show: each runs CheckShowAds.
  void ShowAudioAds(const std::string& adUnitId);
  void ShowAudioAds(const std::string& adUnitId, const std::string& errorInfo);
  void ShowAudioAds(const std::string& adUnitId, int errorCode);

  void Start() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;
  void Fields(platform::FieldVisitor& v) override;

 private:
  void CreateAdUnit();
  void SubscribeToInterstitials();
  void UnsubscribeFromInterstitials();
  static platform::Routine ShowRoutine(platform::Ref<PlayOnManager> self);

  platform::RoutineHandle showing;
  int hiddenToken = 0, failedToken = 0;
  void* subscribedService = nullptr;
};

}  // namespace LumaFox
