#include "views/HeadlessAutoPlay.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/GameApplication.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/window/Window.h"
#include "shop/ShopView.h"
#include "ui/views/UIManager.h"
#include "shop/grid/ShopCategoryPanel.h"
#include "shop/grid/ShopItemButton.h"
#include "views/AgeView.h"
#include "views/GameView.h"
#include "views/GiftView.h"
#include "views/RateView.h"
#include "views/UpdateView.h"

namespace {
const auto kRegisterHeadlessAutoPlay = platform::Register<HeadlessAutoPlay>("HeadlessAutoPlay");

bool Waits(LumaFox::UIView* view) {
  if (auto* shop = dynamic_cast<ShopView*>(view))
    return ShopView::location == ShopView::Location::RESULT && shop->state == ShopView::State::START &&
           !shop->IsInAnimation();
  if (auto* gift = dynamic_cast<GiftView*>(view)) return gift->state == GiftView::State::CHECK;
  return dynamic_cast<AgeView*>(view) || dynamic_cast<RateView*>(view) || dynamic_cast<UpdateView*>(view);
}

bool Press(const platform::Ref<platform::Button>& button) {
  if (!button || !button->gameObject()->activeInHierarchy() || !button->interactable()) return false;
  button->Press();
  return true;
}

bool Press(const platform::Ref<platform::GameObject>& go) {
  return go && Press(platform::Ref<platform::Button>(go->GetComponent<platform::Button>()));
}

// A line of what the driver did, with the frame (to take screenshots of it).
void Report(const std::string& what) {
  platform::Log::Info("autoplay: " + what + " (frame " + std::to_string(platform::Time::frameCount()) + ")");
}

LumaFox::UIView* TopView(LumaFox::UILayer layer) {
  LumaFox::UIManager* manager = LumaFox::UIManager::Instance();
  if (!manager) return nullptr;
  std::vector<LumaFox::UIView*> views = manager->GetViews(layer);
  return views.empty() ? nullptr : views.back();
}
}  // namespace

bool HeadlessAutoPlay::TapReward(ShopView* shop) {
  // Every second reward through the rewarded video, when one is offered.
  if (++rewardScreens % 2 == 0 && Press(shop->doubleCashButton)) {
    Report("the reward through the video");
    return true;
  }
  Report("the reward as it is");
  return Press(shop->getCashButton) || Press(shop->continueButton) || (shop->NextLevel(), true);
}

bool HeadlessAutoPlay::Tap(LumaFox::UIView* view) {
  if (!Waits(view)) return false;
  if (auto* shop = dynamic_cast<ShopView*>(view))
    return TapReward(shop);
  if (auto* gift = dynamic_cast<GiftView*>(view)) {
    if (gift->HasRewardedVideo() && Press(gift->earnButton)) return true;
    return Press(gift->cancelButton);
  }
  if (auto* age = dynamic_cast<AgeView*>(view))
    age->OnAgreePressed();
  else
    view->OnClose();
  return true;
}

namespace {
// A script from the resources' "Replays/"; empty when it cannot be read or
// parsed (logged).
std::unique_ptr<autoplay::ScriptPlayer> LoadScript(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) return nullptr;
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

std::filesystem::path ReplaysDir() {
  platform::Engine* engine = platform::Engine::Current();
  return engine ? engine->resourcesDir() / "Replays" : std::filesystem::path();
}

bool ExpectsLoss(const std::unique_ptr<autoplay::ScriptPlayer>& player) {
  return player && player->script().expect == autoplay::Outcome::Lost;
}
}  // namespace

std::unique_ptr<autoplay::ScriptPlayer> HeadlessAutoPlay::SolutionFor(const std::string& level) {
  const std::filesystem::path dir = ReplaysDir();
  if (dir.empty() || level.empty()) return nullptr;
  const std::filesystem::path path = dir / (level + ".solution.replay");
  if (!std::filesystem::exists(path)) {
    platform::Log::Warning("autoplay: no solution for " + level + " (" + path.string() + ")");
    return nullptr;
  }
  return LoadScript(path);
}

std::unique_ptr<autoplay::ScriptPlayer> HeadlessAutoPlay::WrongMovesFor(const std::string& level) {
  const std::filesystem::path dir = ReplaysDir();
  if (dir.empty() || level.empty()) return nullptr;
  const std::string prefix = level + ".";
  const std::string suffix = ".replay";
  if (std::filesystem::exists(dir / (prefix + "wrong" + suffix)))
    if (auto wrong = LoadScript(dir / (prefix + "wrong" + suffix)); ExpectsLoss(wrong)) return wrong;
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > prefix.size() + suffix.size() && name.starts_with(prefix) && name.ends_with(suffix) &&
        name != prefix + "solution" + suffix && name != prefix + "wrong" + suffix)
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names)
    if (auto script = LoadScript(dir / name); ExpectsLoss(script)) return script;
  return nullptr;
}

void HeadlessAutoPlay::AfterWrongMoves(BaseGame::BaseGame* game) {
  if (lossReported) return;
  GameApplication* app = GameApplication::Instance();
  const std::string level = app ? app->GetLevelName() : lastLevel;
  if (game->HasLost()) {
    // The lose icon plays and the level starts again by itself.
    Report("lost " + level + " by its wrong moves; it starts again");
    lossReported = true;
    return;
  }
  if (game->HasWon()) {
    platform::Log::Warning("autoplay: the wrong moves of " + level + " won it");
    lossReported = true;
    return;
  }
  // Wrong moves that leave the level neither won nor lost: once the script's
  // time is up, the player retries through the HUD.
  if (!player || !player->Done() || frame < static_cast<long>(player->script().limitSeconds * 60.0)) return;
  auto* view = dynamic_cast<GameView*>(TopView(LumaFox::UILayer::FOREGROUND));
  if (!view || !Press(view->ResetButton)) return;
  Report("the retry button: " + level + " is neither won nor lost after its wrong moves");
  lossReported = true;
}

void HeadlessAutoPlay::PlayLevel() {
  GameApplication* app = GameApplication::Instance();
  BaseGame::BaseGame* game = app ? app->GetCurrentGame() : nullptr;
  if (!game || game->runState != BaseGame::BaseGame::RunState::RUNNING) {
    if (!game)
      playing = nullptr;
    else if (playingWrongMoves && playing.get() == game)
      AfterWrongMoves(game);
    return;
  }
  if (playing.get() != game) {
    // A level (or the same level again) has begun: its script from the start.
    playing = game;
    ++levelsBegun;
    const std::string level = app->GetLevelName();
    const bool firstTry = level != lastLevel;
    lastLevel = level;
    player.reset();
    playingWrongMoves = lossReported = false;
    if (firstTry) {
      // The first try of every fourth level with wrong moves, from the second
      // such level on, goes wrong; the
      // retry (the same level begun again) plays its solution.
      if (auto wrong = WrongMovesFor(level); wrong && PlaysWrongMoves(++levelsWithWrongMoves)) {
        player = std::move(wrong);
        playingWrongMoves = true;
        platform::Log::Info("autoplay: playing the wrong moves of " + level);
      }
    }
    if (!player) {
      player = SolutionFor(level);
      if (player) platform::Log::Info("autoplay: playing the solution of " + level);
    }
    frame = 1;  // the replayer's first frame is the one stepped with the begin
  }
  if (!player) return;
  // The level waits while the shop covers it (opened from the home button;
  // a level's own HUD, such as the colour-fill buttons, is played through),
  // and while a prompt over everything (the age gate) waits for an answer: a
  // player answers it before playing on.
  if (dynamic_cast<ShopView*>(TopView(LumaFox::UILayer::FOREGROUND))) return;
  if (LumaFox::UIView* overlay = TopView(LumaFox::UILayer::OVERLAY); overlay && Waits(overlay)) return;
  // A view on its way in or out still covers the screen.
  if (LumaFox::UIManager* manager = LumaFox::UIManager::Instance(); manager && !manager->IsReady()) return;
  if (playingWrongMoves) AfterWrongMoves(game);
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
  if (VisitShop(platform::Time::unscaledDeltaTime())) return;
  PlayLevel();
  LumaFox::UIManager* manager = LumaFox::UIManager::Instance();
  if (!manager || !manager->IsReady()) return;
  LumaFox::UIView* top = nullptr;
  for (LumaFox::UILayer layer : {LumaFox::UILayer::OVERLAY, LumaFox::UILayer::FOREGROUND}) {
    std::vector<LumaFox::UIView*> views = manager->GetViews(layer);
    if (!views.empty() && Waits(views.back())) {
      top = views.back();
      break;
    }
  }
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

bool HeadlessAutoPlay::VisitShop(float dt) {
  if (visitStep == 0) {
    // At the start of the second level, before its first move.
    GameApplication* app = GameApplication::Instance();
    BaseGame::BaseGame* game = app ? app->GetCurrentGame() : nullptr;
    auto* view = dynamic_cast<GameView*>(TopView(LumaFox::UILayer::FOREGROUND));
    if (!game || !view || levelsBegun != 1 || rewardScreens < 1 || !view->IsRunning() || view->IsLoadingLevel() ||
        playing.get() != nullptr)
      return false;
    if (!Press(view->homeButtonObject)) return false;
    Report("the shop from the home button");
    visitStep = 1;
    visitTimer = 0.0f;
    return true;
  }
  if (visitStep >= 5) return false;
  LumaFox::UIManager* manager = LumaFox::UIManager::Instance();
  auto* shop = dynamic_cast<ShopView*>(TopView(LumaFox::UILayer::FOREGROUND));
  if (!manager || !manager->IsReady() || (!shop && visitStep < 4)) return true;
  visitTimer += dt;
  if (visitTimer < tapDelay * 2.0f) return true;
  visitTimer = 0.0f;
  switch (visitStep) {
    case 1:
      shop->OpenPanel();
      Report("the shop's panel");
      break;
    case 2: {
      // The first tile it can afford, on the tabs in order.
      bool bought = false;
      for (int tab = 0; tab < static_cast<int>(shop->tabs.size()) && !bought; ++tab) {
        if (tab == ShopView::CASH_TAB) continue;
        shop->SelectTab(tab);
        for (auto& tile : shop->itemPanel->itemButtons)
          if (tile && tile->statusType == ShopItemButton::StatusType::CASH) {
            tile->SelectItem();
            Report("bought " + tile->GetData()->name);
            bought = true;
            break;
          }
      }
      break;
    }
    case 3:
      shop->SelectTab(-1);
      Report("the shop's panel closed");
      break;
    case 4:
      if (shop) Press(shop->backButton);
      break;
  }
  ++visitStep;
  return true;
}

void HeadlessAutoPlay::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("tapDelay", tapDelay);
}
