#include "views/HeadlessAutoPlay.h"

#include <fstream>
#include <sstream>

#include "app/GameApplication.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/window/Window.h"
#include "shop/ShopView.h"
#include "ui/views/UIManager.h"
#include "views/AgeView.h"
#include "views/RateView.h"
#include "views/UpdateView.h"

namespace {
const auto kRegisterHeadlessAutoPlay = platform::Register<HeadlessAutoPlay>("HeadlessAutoPlay");

bool Waits(LumaFox::UIView* view) {
  if (auto* shop = dynamic_cast<ShopView*>(view))
    return ShopView::location == ShopView::Location::RESULT && shop->state == ShopView::State::START;
  return dynamic_cast<AgeView*>(view) || dynamic_cast<RateView*>(view) || dynamic_cast<UpdateView*>(view);
}
}  // namespace

bool HeadlessAutoPlay::Tap(LumaFox::UIView* view) {
  if (!Waits(view)) return false;
  if (auto* shop = dynamic_cast<ShopView*>(view))
    shop->NextLevel();
  else if (auto* age = dynamic_cast<AgeView*>(view))
    age->OnAgreePressed();
  else
    view->OnClose();
  return true;
}

std::unique_ptr<autoplay::ScriptPlayer> HeadlessAutoPlay::SolutionFor(const std::string& level) {
  platform::Engine* engine = platform::Engine::Current();
  if (!engine || level.empty()) return nullptr;
  const std::filesystem::path path = engine->resourcesDir() / "Replays" / (level + ".solution.replay");
  std::ifstream in(path);
  if (!in) {
    platform::Log::Warning("autoplay: no solution for " + level + " (" + path.string() + ")");
    return nullptr;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  autoplay::Script script;
  std::string error;
  if (!autoplay::ParseScript(ss.str(), script, error)) {
    platform::Log::Error("autoplay: " + path.string() + ": " + error);
    return nullptr;
  }
  return std::make_unique<autoplay::ScriptPlayer>(std::move(script));
}

void HeadlessAutoPlay::PlayLevel(bool held) {
  GameApplication* app = GameApplication::Instance();
  BaseGame::BaseGame* game = app ? app->GetCurrentGame() : nullptr;
  if (!game || game->runState != BaseGame::BaseGame::RunState::RUNNING) {
    if (!game) playing = nullptr;
    return;
  }
  if (playing.get() != game) {
    // A level (or the same level again) has begun: its solution from the start.
    playing = game;
    player = SolutionFor(app->GetLevelName());
    frame = 1;  // the replayer's first frame is the one stepped with the begin
    if (player) platform::Log::Info("autoplay: playing the solution of " + app->GetLevelName());
  }
  if (!player || held) return;
  std::string error;
  if (!player->Inject(frame++, error)) {
    platform::Log::Error("autoplay: " + app->GetLevelName() + ": " + error);
    player.reset();
  }
}

void HeadlessAutoPlay::Update() {
  // Without --autoplay a headless run shows every screen as a player would see
  // it: nothing is answered, nothing is played.
  if (!enabled) return;
  if (platform::WindowSystem* window = platform::WindowSystem::Get(); window && window->isOpen()) return;
  LumaFox::UIManager* manager = LumaFox::UIManager::Instance();
  LumaFox::UIView* top = nullptr;
  if (manager && manager->IsReady()) {
    for (LumaFox::UILayer layer : {LumaFox::UILayer::OVERLAY, LumaFox::UILayer::FOREGROUND}) {
      std::vector<LumaFox::UIView*> views = manager->GetViews(layer);
      if (!views.empty() && Waits(views.back())) {
        top = views.back();
        break;
      }
    }
  }
  // A player answers a prompt over the level (the age gate) before playing
  // on: the level's solution waits while one is open.
  PlayLevel(top != nullptr);
  if (!manager || !manager->IsReady()) return;
  if (!top) {
    waiting = nullptr;
    return;
  }
  if (waiting.get() != top) {
    waiting = top;
    waitedFor = 0.0f;
  }
  waitedFor += platform::Time::unscaledDeltaTime();
  if (waitedFor < tapDelay) return;
  Tap(top);
  waiting = nullptr;
}

void HeadlessAutoPlay::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("tapDelay", tapDelay);
}
