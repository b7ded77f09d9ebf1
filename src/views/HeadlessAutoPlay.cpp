#include "views/HeadlessAutoPlay.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/GameApplication.h"
#include "online/ads/MaxMediation.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#include "platform/core/Application.h"
#include "platform/core/Registry.h"
#include "platform/events/EventSystem.h"
#include "platform/input/Input.h"
#include "platform/render/Graphics.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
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

// Whether a full-screen ad (a rewarded video or an interstitial) covers the
// game: a player watches it and taps nothing under it until it has closed.
bool AdShowing() {
  LumaFox::MaxMediation* mediation = LumaFox::MaxMediation::Instance();
  return mediation && (mediation->isRewardedVideoShowing || mediation->isShowingInterstitial);
}

bool Waits(LumaFox::UIView* view) {
  if (AdShowing()) return false;
  if (auto* shop = dynamic_cast<ShopView*>(view))
    return ShopView::location == ShopView::Location::RESULT && shop->state == ShopView::State::START &&
           !shop->IsInAnimation();
  if (auto* gift = dynamic_cast<GiftView*>(view)) return gift->state == GiftView::State::CHECK;
  return dynamic_cast<AgeView*>(view) || dynamic_cast<RateView*>(view) || dynamic_cast<UpdateView*>(view);
}

// A line of what the driver did, with the frame (to take screenshots of it).
void Report(const std::string& what) {
  platform::Log::Info("autoplay: " + what + " (frame " + std::to_string(platform::Time::frameCount()) + ")");
}

// The screen point a finger presses on a control: the middle of its
// rectangle as its canvas shows it. False when it has no rectangle or the
// middle lies off the screen.
bool ScreenPointOf(platform::GameObject* go, platform::Vector2& out) {
  auto* rect = go ? dynamic_cast<platform::RectTransform*>(go->transform()) : nullptr;
  if (!rect) return false;
  platform::Canvas* canvas = go->GetComponentInParent<platform::Canvas>();
  const platform::Camera* camera = canvas ? canvas->eventCamera() : nullptr;
  const platform::Rect box = platform::RectTransformUtility::WorldRectToScreenRect(rect, camera);
  out = box.center();
  return box.width > 0 && box.height > 0 && out.x >= 0 && out.y >= 0 && out.x < platform::Screen::width() &&
         out.y < platform::Screen::height();
}

// Whether a finger at `point` lands on the button (its own graphic or one of
// its children): nothing drawn over it, such as a fade or a screen on its way
// out, would take the tap.
bool LandsOn(platform::Button* button, platform::Vector2 point) {
  platform::EventSystem* events = platform::EventSystem::current();
  if (!events) return true;
  platform::PointerEventData data;
  data.pointerId = -1;
  data.position = point;
  std::vector<platform::RaycastResult> hits;
  events->RaycastAll(data, hits);
  return !hits.empty() && hits.front().gameObject &&
         hits.front().gameObject->transform()->IsChildOf(button->gameObject()->transform());
}

// A tap where a player's finger would press the button: a press and a
// release at the middle of its rectangle, through the same pointer input a
// finger uses. False, without a tap, while the button is shown but not yet
// interactable, or while something drawn over it would take the tap. A
// button that is missing or hidden, or that lies off the screen, stops the
// run with an error naming it: a player would be stuck there too.
bool Touch(platform::Button* button, const std::string& what) {
  std::string problem;
  platform::Vector2 point;
  if (!button)
    problem = "there is no " + what;
  else if (!button->gameObject()->activeInHierarchy())
    problem = "the " + what + " is hidden";
  else if (!ScreenPointOf(button->gameObject(), point))
    problem = "the " + what + " is off the screen";
  if (!problem.empty()) {
    platform::Log::Error("autoplay: stuck: " + problem + " (frame " + std::to_string(platform::Time::frameCount()) + ")");
    platform::Application::Quit(HeadlessAutoPlay::kExitStuck);
    return false;
  }
  if (!button->interactable() || !LandsOn(button, point)) return false;
  platform::Input::InjectPointer({-1, platform::PointerSample::Kind::Down, point});
  platform::Input::InjectPointer({-1, platform::PointerSample::Kind::Up, point});
  Report("tapped the " + what + " at (" + std::to_string(static_cast<int>(point.x)) + ", " +
         std::to_string(static_cast<int>(point.y)) + ")");
  return true;
}

bool Touch(const platform::Ref<platform::Button>& button, const std::string& what) { return Touch(button.get(), what); }
bool Touch(const platform::Ref<platform::GameObject>& go, const std::string& what) {
  return Touch(go ? go->GetComponent<platform::Button>() : nullptr, what);
}

// Whether a button is there for a player to press now.
bool Shown(platform::Button* button) {
  return button && button->gameObject()->activeInHierarchy() && button->interactable();
}
bool Shown(const platform::Ref<platform::Button>& button) { return Shown(button.get()); }
bool Shown(const platform::Ref<platform::GameObject>& go) {
  return go && Shown(go->GetComponent<platform::Button>());
}

// The shown button under `root` whose click calls `method` (with `argument`,
// when given): how a player finds a screen's button without a name for it.
platform::Button* ButtonCalling(platform::Component* root, const std::string& method,
                                const platform::Json& argument = nullptr) {
  if (!root) return nullptr;
  for (platform::Button* button : root->GetComponentsInChildren<platform::Button>(false))
    for (const platform::EventBinding& call : button->onClick.persistent.bindings)
      if (call.method == method && (argument.is_null() || call.argument == argument)) return button;
  return nullptr;
}


LumaFox::UIView* TopView(LumaFox::UILayer layer) {
  LumaFox::UIManager* manager = LumaFox::UIManager::Instance();
  if (!manager) return nullptr;
  std::vector<LumaFox::UIView*> views = manager->GetViews(layer);
  return views.empty() ? nullptr : views.back();
}
}  // namespace

bool HeadlessAutoPlay::TapReward(ShopView* shop) {
  // A gift just won opens the shop's panel on it over the reward screen; the
  // player looks, closes the panel, and the reward's buttons are back.
  if (shop->IsPanelShown()) {
    if (waitedFor < kLookAtGiftSeconds) return false;
    if (!Touch(ButtonCalling(shop, "SelectTab", -1), "shop's close-panel button")) return false;
    Report("the panel over the reward screen closed");
    return true;
  }
  // Each reward screen counts once, however many frames its button takes to
  // become active.
  if (rewardScreen.get() != shop) {
    rewardScreen = shop;
    ++rewardScreens;
  }
  if (TakesRewardThroughVideo(rewardScreens) && Shown(shop->doubleCashButton)) {
    if (!Touch(shop->doubleCashButton, "reward screen's double-cash button")) return false;
    Report("the reward through the video");
    return true;
  }
  // Without a video the take-the-cash button shows; with one, the continue
  // button pays the same plain reward.
  const bool tapped = Shown(shop->getCashButton) && shop->getCashButton->gameObject() != shop->continueButton.get()
                          ? Touch(shop->getCashButton, "reward screen's take-the-cash button")
                          : Touch(shop->continueButton, "reward screen's continue button");
  if (tapped) Report("the reward as it is");
  return tapped;
}

bool HeadlessAutoPlay::Tap(LumaFox::UIView* view) {
  if (!Waits(view)) return false;
  if (auto* shop = dynamic_cast<ShopView*>(view)) return TapReward(shop);
  if (auto* gift = dynamic_cast<GiftView*>(view)) {
    if (gift->HasRewardedVideo() && Shown(gift->earnButton)) return Touch(gift->earnButton, "gift's video button");
    return Touch(gift->cancelButton, "gift's no-thanks button");
  }
  if (dynamic_cast<AgeView*>(view)) return Touch(ButtonCalling(view, "OnAgreePressed"), "age gate's agree button");
  return Touch(ButtonCalling(view, "OnClose"), "prompt's close button");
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
  if (!view || !Touch(view->ResetButton, "HUD's retry button")) return;
  Report("the retry button: " + level + " is neither won nor lost after its wrong moves");
  lossReported = true;
}

bool HeadlessAutoPlay::LevelCovered() {
  LumaFox::UIManager* manager = LumaFox::UIManager::Instance();
  if (!manager) return false;
  // A view on its way in or out, or the fade between screens, still covers it.
  if (!manager->IsReady()) return true;
  if (manager->transitionOverlay && manager->transitionOverlay->gameObject()->activeInHierarchy()) return true;
  // The shop from the home button, or a view over the HUD that waits for an
  // answer (the age gate); a level's own HUD, such as the colour-fill
  // buttons, is played through.
  LumaFox::UIView* top = TopView(LumaFox::UILayer::FOREGROUND);
  if (dynamic_cast<ShopView*>(top) || (top && Waits(top))) return true;
  // A prompt over everything that waits for an answer.
  LumaFox::UIView* overlay = TopView(LumaFox::UILayer::OVERLAY);
  return overlay && Waits(overlay);
}

void HeadlessAutoPlay::ShootLevel(const std::string& suffix) {
  if (levelShots.empty()) return;
  GameApplication* app = GameApplication::Instance();
  char place[8];
  std::snprintf(place, sizeof place, "%02d", levelsBegun);
  std::error_code ec;
  std::filesystem::create_directories(levelShots, ec);
  const std::string path = (std::filesystem::path(levelShots) /
                            (std::string(place) + "-" + (app ? app->GetLevelName() : lastLevel) + suffix + ".png"))
                               .string();
  platform::ScreenCapture::CaptureScreenshot(path);
  Report("shot of " + (app ? app->GetLevelName() : lastLevel) + suffix + " in " + path);
}

void HeadlessAutoPlay::PlayLevel() {
  GameApplication* app = GameApplication::Instance();
  BaseGame::BaseGame* game = app ? app->GetCurrentGame() : nullptr;
  if (!game || game->runState != BaseGame::BaseGame::RunState::RUNNING) {
    if (!game)
      playing = nullptr;
    else if (playingWrongMoves && playing.get() == game)
      AfterWrongMoves(game);
    else if (playing.get() == game && game->HasWon() && framesSinceWin >= 0 && ++framesSinceWin == kWonShotFrames)
      ShootLevel("-won");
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
    framesSinceWin = 0;
    levelShot = false;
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
  // A script counts its frames from the level's begin, as the level runs (a
  // level's moving parts go on under a cover). A player touches the level only
  // while nothing covers it (a screen, the age gate, the fade-in): a move due
  // while it is covered waits, and the script's clock with it, so the first
  // moves of a level started under the age gate or the fade after the reward
  // screen are not lost on the cover.
  const bool covered = LevelCovered();
  if (!covered && !levelShot && frame >= kShotFrame) {
    levelShot = true;
    ShootLevel(playingWrongMoves ? "-wrong" : "");
  }
  if (covered) {
    if (!player->Due(frame)) ++frame;
    return;
  }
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
  if (AtListEnd(platform::Time::unscaledDeltaTime())) return;
  PlayLevel();
  if (AtStopLevel()) return;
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
  // A button shown but not yet active is tried again the next frame; after a
  // tap the same screen gets its next tap only once it has had time to answer
  // (a reward screen that is leaving still shows its buttons for a while).
  if (Tap(top)) waitedFor = tapDelay - kRetapSeconds;
}

bool HeadlessAutoPlay::AtListEnd(float dt) {
  if (listEndTimer < 0.0f) return true;  // the run is over
  GameApplication* app = GameApplication::Instance();
  auto* shop = dynamic_cast<ShopView*>(TopView(LumaFox::UILayer::FOREGROUND));
  if (listEndTimer == 0.0f && (!app || !app->IsAtEndLevel() || !shop ||
                                ShopView::location != ShopView::Location::RESULT || !shop->CanGoNext()))
    return false;
  // The last level's reward is paid and the screen has told the player that
  // more levels are coming: the run ends there, a moment later.
  listEndTimer += dt;
  if (listEndTimer < kListEndSeconds) return false;
  Report("the whole list is played; the reward screen of its last level says more levels are coming");
  listEndTimer = -1.0f;
  platform::Application::Quit(0);
  return true;
}

bool HeadlessAutoPlay::AtStopLevel() {
  if (stopAtLevel.empty()) return false;
  if (stopped) return true;
  // The level begun after a reward screen (not the run's first), once it
  // shows and has had its picture.
  if (!playing || !levelShot || rewardScreens < 1 || lastLevel != stopAtLevel) return false;
  Report("the run ends at " + stopAtLevel + ", begun after the reward screen of the level before it");
  stopped = true;
  platform::Application::Quit(0);
  return true;
}

bool HeadlessAutoPlay::VisitShop(float dt) {
  if (visitStep == 0) {
    // At the start of the second level, once it shows, before its first move.
    GameApplication* app = GameApplication::Instance();
    BaseGame::BaseGame* game = app ? app->GetCurrentGame() : nullptr;
    auto* view = dynamic_cast<GameView*>(TopView(LumaFox::UILayer::FOREGROUND));
    // The levels begun before this one: the driver may have begun it already, under the fade.
    const int before = playing.get() == game ? levelsBegun - 1 : levelsBegun;
    if (!game || !view || before != 1 || rewardScreens < 1 || !view->IsRunning() || view->IsLoadingLevel() ||
        (playing && (!player || player->Started() > 0)) || LevelCovered())
      return false;
    if (!Shown(view->homeButtonObject) || !Touch(view->homeButtonObject, "HUD's home button")) return false;
    Report("the shop from the home button");
    visitStep = 1;
    visitTimer = 0.0f;
    return true;
  }
  if (visitStep >= 5) return false;
  LumaFox::UIManager* manager = LumaFox::UIManager::Instance();
  auto* shop = dynamic_cast<ShopView*>(TopView(LumaFox::UILayer::FOREGROUND));
  visitTimer += dt;
  if (!shop && visitStep == 1 && visitTimer > kAnswerSeconds) {
    // A tap on the home button that opened nothing: a player would be stuck.
    platform::Log::Error("autoplay: stuck: the HUD's home button did not open the shop (frame " +
                         std::to_string(platform::Time::frameCount()) + ")");
    platform::Application::Quit(kExitStuck);
    visitStep = 5;
    return false;
  }
  if (!manager || !manager->IsReady() || (!shop && visitStep < 4)) return true;
  if (visitTimer < std::max(kVisitStepSeconds, tapDelay)) return true;
  visitTimer = 0.0f;
  switch (visitStep) {
    case 1:
      Touch(ButtonCalling(shop, "OpenPanel"), "shop's open button");
      break;
    case 2: {
      // The first tile it can afford, on the tabs in order: one tap a turn.
      if (shop->activeTab == visitTab) {
        for (auto& tile : shop->itemPanel->itemButtons)
          if (tile && tile->statusType == ShopItemButton::StatusType::CASH && Shown(tile->button)) {
            if (Touch(tile->button, "shop's tile " + tile->GetData()->name)) Report("bought " + tile->GetData()->name);
            ++visitStep;
            return true;
          }
        if (++visitTab == ShopView::CASH_TAB) ++visitTab;
      }
      if (visitTab >= static_cast<int>(shop->tabs.size())) {
        Report("nothing in the shop is affordable");
        break;
      }
      Touch(ButtonCalling(shop, "SelectTab", visitTab), "shop's tab " + std::to_string(visitTab));
      return true;
    }
    case 3:
      Touch(ButtonCalling(shop, "SelectTab", -1), "shop's close-panel button");
      break;
    case 4:
      if (shop) Touch(shop->backButton, "shop's back button");
      break;
  }
  ++visitStep;
  return true;
}

void HeadlessAutoPlay::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("tapDelay", tapDelay);
}
