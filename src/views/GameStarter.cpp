/*
 * Brings up the scene in a fixed order: texts, application, configuration, then the in-game view
 * and, once the view manager has settled, its ready mark and the music. The view is begun as soon
 * as it is shown, so its level can load while it still waits for SetReady.
 */
#include "views/GameStarter.h"

#include "app/GameApplication.h"
#include "foundation/Logger.h"
#include "app/DefaultGameConfig.h"
#include "platform/core/Application.h"
#include "platform/core/Registry.h"
#include "ui/localization/Localization.h"
#include "ui/sound/SoundSystem.h"
#include "ui/views/UIManager.h"
#include "views/GameView.h"

namespace {
const auto kRegisterGameStarter = platform::Register<GameStarter>("GameStarter");
constexpr const char* kTag = "[Boot]";
}  // namespace

// The in-game view raises this to 60 when it loads.
void GameStarter::Awake() { platform::Application::SetTargetFrameRate(45); }

void GameStarter::Start() { StartCoroutine(StartRoutine(platform::Ref<GameStarter>(this))); }

// Static with a Ref to the starter, because the object may be destroyed while the routine waits
// for the manager.
platform::Routine GameStarter::StartRoutine(platform::Ref<GameStarter> self) {
  if (auto* localization = LumaFox::Localization::Instance()) localization->Initialize();
  GameApplication* app = GameApplication::Instance();
  app->Init();
  app->ApplyGameConfig(DefaultGameConfig());

  LumaFox::UIManager* manager = LumaFox::UIManager::Instance();
  if (!manager) {
    LumaFox::Logger::Error("The start scene has no view manager", kTag);
    co_return;
  }
  manager->PushView("UI/Views/GameView", LumaFox::UILayer::FOREGROUND, [self](LumaFox::UIView* shown) {
    auto* view = dynamic_cast<GameView*>(shown);
    // Another view type leaves `gameView` unset, and SetReady is then skipped.
    if (!view || !self) return;
    self->gameView = view;
    view->Begin();
  });
  co_await manager->WaitForReady();
  if (!self) co_return;
  if (self->gameView) self->gameView->SetReady();
  if (auto* sound = LumaFox::SoundSystem::Instance()) sound->PlayBGM(LumaFox::ExSoundIDs::BGM);
}
