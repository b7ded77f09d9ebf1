#include "app/boot/BootExt.h"

#include "app/DefaultGameConfig.h"
#include "app/GameApplication.h"
#include "online/ads/PlayOnManager.h"
#include "platform/core/Registry.h"
#include "ui/sound/SoundSystem.h"
#include "ui/views/UIManager.h"
#include "views/GameView.h"

namespace {
const auto kRegisterBootExt = platform::Register<BootExt>("BootExt");
}

GameView* BootExt::PushedGameView() const { return gameView.get(); }

void BootExt::OnGameConfigResponse(const LumaFox::GameConfig& config) {
  Boot::OnGameConfigResponse(config);
  GameApplication* app = GameApplication::Instance();
  if (LumaFox::PlayOnManager* audioAds = LumaFox::PlayOnManager::Instance(); audioAds && config.audioAdsTimer > 0)
    audioAds->delayTimer = config.audioAdsTimer;
  // The boot scene's reward amounts are the ones the application pays out.
  if (gameParameters) app->gameParameters = gameParameters;
  // The level list, thresholds, flags and codes, the reward amounts; this
  // also releases the application's initialisation.
  app->ApplyGameConfig(config);
}

platform::Routine BootExt::PushGameView() {
  co_await Boot::PushGameView();
  platform::Ref<LumaFox::UIManager> ui = LumaFox::UIManager::Instance();
  if (!ui) co_return;
  platform::Ref<BootExt> self(this);
  ui->PushView(GAME_VIEW, LumaFox::UILayer::FOREGROUND, [self](LumaFox::UIView* shown) {
    auto* view = dynamic_cast<GameView*>(shown);
    if (!self || !view) return;
    self->gameView = view;
    view->Begin();
  });
  co_await ui->WaitForReady();
}

void BootExt::OnStartBooting() {
  Boot::OnStartBooting();
  GameApplication::Instance()->Init();
}

void BootExt::OnEndBooting() {
  Boot::OnEndBooting();
  if (GameView* view = gameView.get()) view->SetReady();
  if (auto* sound = LumaFox::SoundSystem::Instance()) sound->PlayBGM(LumaFox::ExSoundIDs::BGM);
  // This platform always knows the tracking status and has no permission
  // prompt, so the ads start right away.
  StartAds();
}

void BootExt::onInitFinished() {
  if (!GameApplication::NeedRequestAuthorizationTracking() ||
      LumaFox::SDK::LumaFoxSDK::GetAuthorizationTrackingStatus() != LumaFox::AuthorizationTrackingStatus::NOT_DETERMINED)
    StartAds();
}

void BootExt::StartAds() {
  SetupAds();
  if (LumaFox::PlayOnManager* audioAds = LumaFox::PlayOnManager::Instance()) audioAds->Initialize();
}

LumaFox::GameConfig BootExt::FallbackGameConfig() const { return DefaultGameConfig(); }

void BootExt::Fields(platform::FieldVisitor& v) {
  Boot::Fields(v);
  v("gameParameters", gameParameters);
}
