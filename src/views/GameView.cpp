/*
 * Runs the level loop: a level scene loads next to the ones already open, its game is polled until
 * it ends, an icon shows the result, and then a loss reloads while a win passes through the shop
 * to the next level. `state` says where the loop stands, and SetState runs what a step starts;
 * `loadingLevelName` holds the level chosen but not yet in play. Routines that span a load or a
 * screen change run on the application and hold the view by Ref, testing it again after a wait.
 * The HUD, dialog bubble and skip button follow alongside.
 */
#include "views/GameView.h"

#include <algorithm>
#include <cctype>

#include "app/GameApplication.h"
#include "app/boot/ContentErrorWatch.h"
#include "foundation/InputWrapper.h"
#include "foundation/Logger.h"
#include "minigame/BaseGame.h"
#include "online/ads/MaxMediation.h"
#include "online/backend/TrackingManager.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/events/EventSystem.h"
#include "platform/input/Input.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/physics3d/Physics.h"
#include "platform/text/Format.h"
#include "platform/util/Random.h"
#include "shop/ShopView.h"
#include "ui/localization/Localization.h"
#include "ui/sound/HapticFeedback.h"
#include "ui/sound/SoundSystem.h"
#include "ui/views/UIManager.h"
#include "views/DebugView.h"
#include "views/NewVersionChecker.h"

using LumaFox::UILayer;
using LumaFox::UIManager;
using platform::Ref;
using platform::Routine;

namespace {

const auto kRegisterGameView = platform::Register<GameView>("GameView")
                                   .Method("RefreshLevel", &GameView::RefreshLevel)
                                   .Method("NextLevel", &GameView::NextLevel)
                                   .Method("OnHomeClicked", &GameView::OnHomeClicked)
                                   .Method("ShowDebugView", &GameView::ShowDebugView)
                                   .Method("ForceNextLevel", &GameView::ForceNextLevel)
                                   .Method("CheckWinState", &GameView::CheckWinState)
                                   .Method("ToggleVisibility", &GameView::ToggleVisibility)
                                   .Method("FillBar", &GameView::FillBar)
                                   .Method("TriggerDialog", &GameView::TriggerDialog);

constexpr const char* kShopViewPath = "UI/Views/ShopView";

void SendEvent(const std::string& name, const std::string& value = "") {
  if (auto* tracking = LumaFox::SDK::TrackingManager::Instance()) tracking->SendEvent(name, value);
}

LumaFox::MaxMediation* Mediation() { return LumaFox::MaxMediation::Instance(); }

// Automatic physics stepping, both worlds at once: off while a level loads.
void SetPhysicsStepping(bool on) {
  platform::Physics2D::SetAutoSimulation(on);
  platform::Physics::SetAutoSimulation(on);
}

void Push(const std::string& path, UILayer layer, UIManager::ViewCallback callback = {}) {
  // Without a manager nothing is pushed and the callback never runs, so no caller may count on
  // being called back.
  if (UIManager* manager = UIManager::Instance()) manager->PushView(path, layer, std::move(callback));
}

std::string UpperCase(std::string text) {
  // The parameter is an unsigned char because std::toupper is undefined for negative values, which
  // a plain char can hold for non-ASCII bytes.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

}  // namespace

// The level's game learns its view through here (declared with the game).
void BaseGame::BaseGame::SetGameView(GameView* view) { gameView = view; }

// ---------------------------------------------------------------- view hooks

void GameView::Awake() {
  UIView::Awake();
  testHitEventData = platform::PointerEventData();
  testHitEventData.pointerId = -1;
  testHitResults.clear();
  // Looked up once here; FirstTouchBeganOffUI compares the layer of what a touch hits with it.
  uiLayer = platform::LayerMask::NameToLayer("UI");
}

void GameView::OnLoaded() {
  UIView::OnLoaded();
  platform::Application::SetTargetFrameRate(60);

  Ref<GameView> self(this);
  if (resultIcon) {
    resultIconToken = resultIcon->OnFinishPlaying += [self] {
      if (self) self->OnFinishPlayingResultIcon();
    };
    resultIcon->SetActive(false);
  }
  levelName.clear();
  loadingLevelName.clear();
  isReady = false;
  // Set directly rather than through SetState: this is a reset, not a step of the loop.
  state = State::PREPARE;
  gameResult = GameResult::UNKNOWN;
  ShowHomeButton(false);

  LumaFox::MaxMediation* mediation = Mediation();
  // The event below reports only later changes, so the present availability has to be read once
  // here.
  SetSkipAvailable(mediation && mediation->IsRewardedVideoReady());
  if (mediation) {
    videoStatusToken = mediation->RewardedVideoStatusChange += [self](bool available) {
      if (self) self->OnRewardedVideoStatusChange(available);
    };
  }
  bool debug = GameApplication::Instance()->IsDebugMode();
  // Comes after the ad check so that debug mode wins: there the skip needs no video.
  if (debug) SetSkipAvailable(true);
  if (debugButton) debugButton->SetActive(debug);
}

void GameView::OnUnloaded() {
  if (resultIcon && resultIconToken) resultIcon->OnFinishPlaying -= resultIconToken;
  if (LumaFox::MaxMediation* mediation = Mediation(); mediation && videoStatusToken)
    mediation->RewardedVideoStatusChange -= videoStatusToken;
  // Zero means not subscribed, so a second unload does not unsubscribe again.
  resultIconToken = videoStatusToken = 0;
  UIView::OnUnloaded();
}

void GameView::OnEnable() {
  RefreshSkipButton();
  // A full-screen prompt that covered the view while its result icon played
  // reset the icon's animator on the way; the icon plays again, so its end
  // still moves the loop on.
  if (state == State::SHOW_ICON && resultIcon) resultIcon->PlayAnimation(gameResult == GameResult::WIN);
}

void GameView::Update() {
  // While the view animates, the bar stands still and the game is not polled; an end reached
  // meanwhile is first asked about on a later frame.
  if (IsInAnimation()) return;
  if (homeButtonVisible && FirstTouchBeganOffUI()) ShowHomeButton(false);
  StepProgressBar(platform::Time::deltaTime());
  if (state == State::RUN) PollGame();
}

void GameView::Fields(platform::FieldVisitor& v) {
  UIView::Fields(v);
  v("levelTitle", levelTitle)("resultIcon", resultIcon)("progressBar", progressBar)("progressFrame", progressFrame)("dialogAnimator", dialogAnimator)(
      "dialogContent", dialogContent)("ResetButton", ResetButton)("SkipButton", SkipButton)(
      "homeButtonObject", homeButtonObject)("debugButton", debugButton)("hudGroup", hudGroup)("progressText",
                                                                                              progressText);
}

// ---------------------------------------------------------------- starting levels

void GameView::Begin() {
  GameApplication* app = GameApplication::Instance();
  app->BeginLevel();
  // The age gate only covers this view. It does not hold the load back, so the level is prepared
  // underneath it.
  if (!app->HasAge()) Push("UI/Views/AgeView", UILayer::FOREGROUND);
  if (app->IsLevelListReady()) {
    LoadLevel(app->GetLevelName());
    return;
  }
  // The first name is only known once the list is built; asking earlier
  // would credit a later win to a level that was never played.
  awaitingLevelList = true;
  ShowHomeButton(false);
  // Hosted by the application, since a view that gets covered, for instance by the age gate,
  // cannot keep its own coroutines going.
  app->StartCoroutine(WaitForLevelListThenLoad(Ref<GameView>(this)));
}

Routine GameView::WaitForLevelListThenLoad(Ref<GameView> view) {
  co_await platform::Until{[] { return GameApplication::Instance()->IsLevelListReady(); }};
  if (!view) co_return;
  view->awaitingLevelList = false;
  view->LoadLevel(GameApplication::Instance()->GetLevelName());
}

void GameView::LoadLevel(const std::string& name) {
  if (IsLoadingLevel()) return;
  // Choosing and loading are separate steps: this one only records the name. EnterResult uses it
  // alone, so that the next level is fixed before the shop opens and loaded after it.
  DelayLoadLevel(name);
  if (loadingLevelName.empty()) return;  // nothing playable is left
  StartLoadRoutine(nullptr);
}

std::string GameView::SceneFor(const std::string& name) {
  // Both the application and the scene manager must know the name. Broken levels are not
  // considered here; the callers check `brokenLevels` on the result.
  if (!GameApplication::Instance()->HasScene(name) || !platform::SceneManager::HasScene(name)) return FALLBACK_LEVEL;
  return name;
}

void GameView::DelayLoadLevel(const std::string& name) {
  // The first choice stands until its load has finished or been given up; later requests are
  // ignored. If nothing can be played the name stays empty, which is how LoadLevel notices.
  if (!loadingLevelName.empty()) return;
  std::string chosen = SceneFor(name);
  // A level found broken earlier in this run is not tried again.
  if (brokenLevels.count(chosen)) chosen = NextPlayableScene();
  if (chosen.empty()) {
    LumaFox::Logger::Error("No playable level is left to load");
    return;
  }
  ShowHomeButton(false);
  loadingLevelName = chosen;
  platform::Log::Error("=====Loading level: " + chosen);
}

std::string GameView::NextPlayableScene() {
  // This moves the application's position in the level list as it searches. With A and B broken
  // and A current, SkipLevel is called twice and C is returned. A name without a scene turns into
  // the fallback, so it is passed over too once the fallback is broken. An empty result means that
  // nothing is left.
  GameApplication* app = GameApplication::Instance();
  // Each pass leaves one level out, so the walk ends.
  for (;;) {
    const std::string chosen = SceneFor(app->GetLevelName());
    if (!brokenLevels.count(chosen)) return chosen;
    if (!app->SkipLevel()) break;
  }
  // Every level left to play is broken: the fallback level, while it plays.
  if (!brokenLevels.count(FALLBACK_LEVEL) && platform::SceneManager::HasScene(FALLBACK_LEVEL)) return FALLBACK_LEVEL;
  return {};
}

void GameView::StartLoadRoutine(ShopView* shopView, bool fadeIn) {
  // A null `shopView` means there is no shop to wait for and close. `fadeIn` tells the routine
  // that the screen is already dark and must be lit again at the end.
  GameApplication::Instance()->StartCoroutine(
      LoadLevelRoutine(Ref<GameView>(this), Ref<ShopView>(shopView), fadeIn));
}

namespace {
Ref<BaseGame::BaseGame> FindGame(platform::Scene* scene) {
  if (!scene) return {};
  for (platform::GameObject* root : scene->GetRootGameObjects())
    if (BaseGame::BaseGame* game = root->GetComponentInChildren<BaseGame::BaseGame>(true)) return Ref<BaseGame::BaseGame>(game);
  return {};
}
}  // namespace

Routine GameView::LoadLevelRoutine(Ref<GameView> view, Ref<ShopView> shopView, bool fadeIn) {
  // Remembered now because `shopView` turns null once the shop is popped, while the fade-in at the
  // end still depends on it.
  const bool withShop = static_cast<bool>(shopView);
  const bool fadedOut = withShop || fadeIn;
  if (withShop) {
    // A shop that disappears also ends the wait, otherwise the load would hang for good.
    co_await platform::Until{[shopView] { return !shopView || shopView->CanGoNext(); }};
    if (!view) co_return;
    view->RefreshSkipButton();
    if (UIManager* manager = UIManager::Instance()) co_await manager->FadeOut();
    if (UIManager* manager = UIManager::Instance()) {
      if (shopView) manager->PopView(shopView.get());
      co_await manager->WaitForReady();
    }
    if (!view) co_return;
  }

  // The pending level loads; one that cannot be played (its scene or a
  // template fails to load, or it holds no game) is unloaded again, left out
  // without being counted, and the next level loads in its place.
  Ref<platform::Scene> loaded;
  Ref<BaseGame::BaseGame> game;
  for (;;) {
    // From here on physics is off, so each exit up to the point where the new level takes over
    // must switch it on again. A retry comes back through this line.
    SetPhysicsStepping(false);
    const std::string name = view->loadingLevelName;
    // A fresh watch for each attempt, started before the load, so that the errors of one broken
    // level are not held against the next.
    LumaFox::ContentErrorWatch contentErrors;
    auto op = platform::SceneManager::LoadSceneAsync(name, platform::LoadSceneMode::Additive);
    view->delayLevelLoadOperation = op;
    co_await op;
    contentErrors.Stop();
    if (!view) {
      SetPhysicsStepping(true);
      co_return;
    }
    view->delayLevelLoadOperation.reset();
    std::string fault;
    // The checks build on each other: the scene is searched for a game only if it loaded without
    // content errors, and `game` is set by the last test itself. An empty `fault` therefore means
    // that both scene and game are there.
    if (op->failed || !op->scene)
      fault = "its scene could not be loaded";
    else if (contentErrors.Any())
      fault = "its content is broken (" + contentErrors.First() + ")";
    else if (!(game = FindGame(op->scene.get())))
      fault = "its scene holds no game";
    if (fault.empty()) {
      loaded = op->scene.get();
      break;
    }
    LumaFox::Logger::Error("The level " + name + " cannot be played: " + fault + "; it is left out");
    // Must be recorded before NextPlayableScene is asked, or it could return the same level and
    // the loop would not end.
    view->brokenLevels.insert(name);
    if (op->scene) co_await UnloadLevelRoutine(Ref<platform::Scene>(op->scene.get()));
    if (!view) {
      SetPhysicsStepping(true);
      co_return;
    }
    const std::string next = view->NextPlayableScene();
    if (next.empty()) {
      LumaFox::Logger::Error("No playable level is left to load");
      SetPhysicsStepping(true);
      view->loadingLevelName.clear();
      // Nothing to play, but the screen is not left dark or behind the icon.
      view->SetState(State::PREPARE);
      view->ShowHomeButton(true);
      if (fadedOut)
        if (UIManager* manager = UIManager::Instance()) co_await manager->FadeIn();
      co_return;
    }
    view->loadingLevelName = next;
    platform::Log::Error("=====Loading level: " + next);
  }

  // Compared before `levelName` is overwritten below. Replaying a level after a loss gives true,
  // and so does the fallback following itself. The flag goes to EndGame and BeginGame and
  // suppresses the version check.
  const bool isRefresh = view->levelName == view->loadingLevelName;
  GameApplication* app = GameApplication::Instance();
  // The old game stays current and its scene loaded until a playable replacement is in hand; only
  // then is it ended and cleared.
  if (BaseGame::BaseGame* previous = app->GetCurrentGame()) {
    previous->EndGame(isRefresh);
    app->SetCurrentGame(nullptr);
  }
  // The level being replaced goes, whichever scenes were loaded around it.
  if (Ref<platform::Scene> replaced = view->levelScene; replaced) co_await UnloadLevelRoutine(replaced);
  if (!view) {
    SetPhysicsStepping(true);
    co_return;
  }

  // Zero makes the bar drop at once instead of sliding back. The frame is hidden afterwards and
  // returns with the first positive progress; clearing `complementUser` allows one phrase for the
  // new level.
  view->FillBar(0.0f);
  if (view->progressFrame) view->progressFrame->SetActive(false);
  view->complementUser = false;
  SetPhysicsStepping(true);
  // The pending name becomes the current one only now; clearing it lets DelayLoadLevel accept a
  // choice again.
  view->levelName = view->loadingLevelName;
  view->loadingLevelName.clear();
  view->levelScene = loaded;
  app = GameApplication::Instance();
  app->SetCurrentGame(game.get());

  // The scene is in place but its game does not begin before the view is marked ready. On the
  // first start that is when the view manager has settled.
  co_await platform::Until{[view] { return !view || view->isReady; }};
  if (!view) co_return;

  // The wait above may have lasted many frames, so the game is tested again.
  if (game) {
    game->SetGameView(view.get());
    game->BeginGame(isRefresh);
    game->SetDialogAction([view](const std::string& text) {
      if (view) view->TriggerDialog(text);
    });
    // Update starts polling from here. After a loss this is also what takes the result icon away,
    // so the icon covers the whole reload.
    view->SetState(State::RUN);
    view->ShowStartDialog();
    if (!isRefresh) view->CheckNewVersion();
    if (!view->homeButtonVisible) view->ShowHomeButton(true);
  }
  if (fadedOut) {
    if (UIManager* manager = UIManager::Instance()) co_await manager->FadeIn();
    if (!view) co_return;
  }
  app = GameApplication::Instance();
  if (app->IsDebugMode()) view->SetSkipAvailable(true);
  // Sent for replays as well, so it counts attempts: index 12 gives "level_attempts_12" with the
  // level's name as value.
  SendEvent(platform::Format("{0}_{1}", "level_attempts", app->GetLevelIndex()), view->levelName);
  view->UpdateLevelInfo();
}

Routine GameView::UnloadLevelRoutine(Ref<platform::Scene> scene) {
  if (!scene) co_return;
  // Held as Refs because switching one root off may destroy another.
  std::vector<Ref<platform::GameObject>> roots;
  for (platform::GameObject* root : scene->GetRootGameObjects()) roots.emplace_back(root);
  for (auto& root : roots)
    if (root) root->SetActive(false);
  // Gives the objects a frame to react to being switched off before their scene is unloaded.
  co_await platform::NextFrame{};
  if (!scene) co_return;
  auto unload = platform::SceneManager::UnloadSceneAsync(scene.get());
  auto unused = platform::SceneManager::UnloadUnusedAssets();
  // Both run at once; the routine ends when both have finished.
  co_await unload;
  co_await unused;
}

// ---------------------------------------------------------------- the loop

void GameView::SetState(State newState) {
  // Entering the current state again does nothing, so a view is not pushed twice and a win is not
  // counted twice by a repeated call.
  if (newState == state) return;
  if (state == State::SHOW_ICON && resultIcon) resultIcon->SetActive(false);
  state = newState;
  switch (state) {
    case State::SHOW_ICON:
      if (resultIcon) {
        // `gameResult` must be set before SHOW_ICON is entered, since the icon is chosen from it
        // here.
        const bool won = gameResult == GameResult::WIN;
        resultIcon->SetActive(true);
        resultIcon->RandomizeIcon(won);
        resultIcon->PlayAnimation(won);
      }
      break;
    case State::SKIP_CHECK: Push("UI/Views/SkipView", UILayer::FOREGROUND); break;
    case State::GIFT_CHECK: Push("UI/Views/GiftView", UILayer::FOREGROUND); break;
    case State::RESULT: EnterResult(); break;
    case State::PREPARE:
    case State::RUN: break;
  }
}

void GameView::PollGame() {
  // A level that is being replaced is no longer watched.
  if (IsLoadingLevel()) return;
  BaseGame::BaseGame* game = GameApplication::Instance()->GetCurrentGame();
  if (!game) {
    // A missing game is treated as a loss: the icon plays and its end loads the level again, so
    // the loop does not stall.
    gameResult = GameResult::LOSE;
    SetState(State::SHOW_ICON);
    ShowHomeButton(false);
    return;
  }
  // Leaving RUN below stops the polling, so the haptic, the sound and the icon come once per ended
  // game.
  if (!game->HasEnd()) return;
  HideDialog();
  const bool won = game->HasWon();
  gameResult = won ? GameResult::WIN : GameResult::LOSE;
  LumaFox::HapticFeedback::Generate(won ? LumaFox::UIFeedbackType::Success : LumaFox::UIFeedbackType::Error);
  if (auto* sound = LumaFox::SoundSystem::Instance())
    sound->PlaySFX(won ? LumaFox::ExSoundIDs::SFX_LEVEL_COMPLETED : LumaFox::ExSoundIDs::SFX_LEVEL_FAILED);
  SetState(State::SHOW_ICON);
}

void GameView::OnFinishPlayingResultIcon() {
  // The icon may finish after something else has moved the loop on; such a late event must not
  // start a second load.
  if (state != State::SHOW_ICON) return;
  if (gameResult == GameResult::WIN) {
    SetState(State::RESULT);
    return;
  }
  HideDialog();
  // A loss does not advance the application, so this asks for the same level again.
  LoadLevel(GameApplication::Instance()->GetLevelName());
}

void GameView::EnterResult() {
  GameApplication* app = GameApplication::Instance();
  // Name and index are read before NextLevel moves on, so that the event reports the level just
  // won and not the one to come.
  const std::string name = app->GetLevelName();
  LumaFox::Logger::Important("Completed Level " + name, LumaFox::Logger::TAG);
  SendEvent(platform::Format("{0}_{1}", "completed_level", app->GetLevelIndex()), name);
  app->NextLevel();
  // Only reserves the next level. GoHome starts the load once the shop is open, and the load then
  // waits for the shop's CanGoNext.
  DelayLoadLevel(app->GetLevelName());
  ShopView::location = ShopView::Location::RESULT;
  app->StartCoroutine(GoHome(Ref<GameView>(this), true));
}

Routine GameView::GoHome(Ref<GameView> view, bool withCallback) {
  if (UIManager* manager = UIManager::Instance()) co_await manager->FadeOut();
  Ref<UIManager> manager = UIManager::Instance();
  if (!view) co_return;
  // Shared between this routine and the push callback, as neither is sure to outlive the other.
  auto opened = std::make_shared<bool>(false);
  if (manager) {
    manager->PushView(kShopViewPath, UILayer::FOREGROUND, [view, opened, withCallback](LumaFox::UIView* shown) {
      auto* shop = dynamic_cast<ShopView*>(shown);
      if (!shop) return;
      *opened = true;
      // After a win the load routine takes over the shop and closes it when the player goes on.
      // From the home button `withCallback` is false and the running level is left alone.
      if (withCallback && view && !view->loadingLevelName.empty()) view->StartLoadRoutine(shop);
    });
    co_await manager->WaitForReady();
  }
  if (*opened || !view) co_return;
  // Without the screen the loop goes on: the pending level loads (after a
  // win) or the level stays (from the home button), and the screen fades in.
  LumaFox::Logger::Error(std::string("The shop view \"") + kShopViewPath + "\" could not be opened; " +
                         (withCallback ? "the next level loads without the reward screen" : "the level goes on"));
  if (withCallback && !view->loadingLevelName.empty()) {
    // The screen is dark from the fade at the top, so the load routine is told to light it again.
    view->StartLoadRoutine(nullptr, true);
    co_return;
  }
  if (manager) co_await manager->FadeIn();
}

// ---------------------------------------------------------------- buttons

void GameView::RefreshLevel() {
  // While the icon plays, its end already decides what comes next; a reload started now would
  // compete with it. OnHomeClicked and NextLevel refuse for the same reason.
  if (IsLoadingLevel() || state == State::SHOW_ICON) return;
  HideDialog();
  LoadLevel(GameApplication::Instance()->GetLevelName());
}

void GameView::OnHomeClicked() {
  if (IsLoadingLevel() || state == State::SHOW_ICON) return;
  ShopView::location = ShopView::Location::GAME;
  GameApplication::Instance()->StartCoroutine(GoHome(Ref<GameView>(this), false));
}

void GameView::NextLevel() {
  if (IsLoadingLevel() || state == State::SHOW_ICON) return;
  HideDialog();
  GameApplication* app = GameApplication::Instance();
  // Debug mode jumps straight to the next level, with no video, icon, shop or completion event.
  if (app->IsDebugMode()) {
    app->NextLevel();
    LoadLevel(app->GetLevelName());
    return;
  }
  SendEvent("rewarded_video_place", "skip");
  SendEvent("RV_GAMEVIEW_SKIP");
  if (LumaFox::MaxMediation* mediation = Mediation()) {
    mediation->ShowRewardedVideo([](bool rewarded) {
      if (!rewarded) return;
      // The reward only marks the running game as won. PollGame then sees the end and the win
      // takes its usual way, so the level must not be advanced here as well.
      if (BaseGame::BaseGame* game = GameApplication::Instance()->GetCurrentGame()) game->SetWin();
    });
  }
}

void GameView::ForceNextLevel() {
  if (!IsActiveLevel()) return;
  GameApplication* app = GameApplication::Instance();
  if (app->IsDebugMode()) {
    app->NextLevel();
    LoadLevel(app->GetLevelName());
    return;
  }
  SetSkipAvailable(false);
  // Goes past the icon; EnterResult advances the level and opens the shop.
  SetState(State::RESULT);
}

void GameView::CheckWinState() {
  if (!IsActiveLevel()) return;
  SetState(State::RESULT);
}

void GameView::ShowDebugView() {
  Push("UI/Views/Debug", UILayer::FOREGROUND, [self = platform::Ref<GameView>(this)](LumaFox::UIView* shown) {
    if (auto* debug = dynamic_cast<DebugView*>(shown)) debug->hud = self;
  });
}

void GameView::EndGiftView() {
  // Only the gift step may be ended this way; otherwise a stray call would enter RESULT and
  // advance the level.
  if (state != State::GIFT_CHECK) return;
  RefreshSkipButton();
  SetState(State::RESULT);
}

// ---------------------------------------------------------------- HUD

void GameView::FillBar(float percentage) {
  // Sets a target that StepProgressBar approaches over time, while a drop is applied at once: at
  // 0.3 shown, 0.8 slides up, but at 0.8 shown, 0.3 jumps down. Values above 1 are cut to 1.
  percentage = std::min(percentage, 1.0f);
  if (percentage > 0.0f && progressFrame && !progressFrame->activeSelf()) progressFrame->SetActive(true);
  nextProgress = percentage;
  if (currentProgress > nextProgress) {
    currentProgress = nextProgress;
    if (progressBar) progressBar->SetFillAmount(currentProgress);
  }
  // `complementUser` keeps this to one phrase per level, however often the progress is reported
  // above one half.
  if (nextProgress >= 0.5f && !complementUser) {
    complementUser = true;
    platform::Engine* engine = platform::Engine::Current();
    int phrase = engine ? engine->random().RangeInclusive(1, MAX_PHRASE) : 1;
    TriggerDialog(LumaFox::Localization::GetTextWithID(platform::Format("ENDING_PHRASE_{0}", phrase)));
  }
}

void GameView::StepProgressBar(float dt) {
  if (nextProgress <= currentProgress) return;
  // The seconds are added directly to the fill, so a full bar takes one second and a rise from 0.2
  // to 0.5 about 0.3 seconds.
  currentProgress = std::min(currentProgress + dt, nextProgress);
  if (progressBar) progressBar->SetFillAmount(currentProgress);
}

void GameView::TriggerDialog(const std::string& text) {
  if (dialogContent) dialogContent->SetText(text);
  if (dialogAnimator) {
    // An open bubble gets the "active" trigger to mark the new text; a closed one is opened
    // through the "show" flag.
    if (dialogAnimator->GetBool("show"))
      dialogAnimator->SetTrigger("active");
    else
      dialogAnimator->SetBool("show", true);
  }
  // Restarted for each text, or the timer of the previous one would close the new text early.
  if (closeDialogCoroutine) StopCoroutine(closeDialogCoroutine);
  closeDialogCoroutine = {};
  // A covered view cannot host the timed close; the bubble waits until it is shown again.
  if (!gameObject()->activeInHierarchy()) return;
  closeDialogCoroutine = StartCoroutine(CloseDialogOnceRead(Ref<GameView>(this)));
}

Routine GameView::CloseDialogOnceRead(Ref<GameView> view) {
  // The reading time counts only while the level is seen: a bubble shown under
  // the age gate or the splash is still there for its five seconds once they go.
  float seen = 0.0f;
  while (seen < dialogTimer) {
    co_await platform::NextFrame{};
    if (!view) co_return;
    if (!view->CoveredByAView()) seen += platform::Time::deltaTime();
  }
  // Must stay the last step: HideDialog stops the very coroutine that is running here.
  view->HideDialog();
}

bool GameView::CoveredByAView() const {
  UIManager* manager = UIManager::Instance();
  if (!manager) return false;
  if (!manager->IsReady()) return true;  // a view still on its way in or out
  if (!manager->IsLayerEmpty(UILayer::OVERLAY)) return true;
  const std::vector<LumaFox::UIView*> above = manager->GetViews(UILayer::FOREGROUND);
  // The last foreground view is the topmost one. With no foreground views at all, the level counts
  // as seen.
  return !above.empty() && above.back() != this;
}

void GameView::HideDialog() {
  // Acts only while a timed close is pending. A bubble shown while the view was inactive has none
  // and is left as it is.
  if (!closeDialogCoroutine) return;
  if (dialogAnimator && dialogAnimator->GetBool("show")) dialogAnimator->SetBool("show", false);
  StopCoroutine(closeDialogCoroutine);
  closeDialogCoroutine = {};
}

void GameView::ShowStartDialog() {
  const std::string name = UpperCase(GameApplication::Instance()->GetLevelName());
  LumaFox::Logger::Important("Start Level " + name, LumaFox::Logger::TAG);
  // A level that brings something new says so in its own words ("START_PULLTHEPIN_7");
  // any other level shows its kind's prompt.
  const std::string own = "START_" + name;
  // The kind is the part before the first underscore, so "PULLTHEPIN_7" falls back to
  // "PULLTHEPIN"; a name without one is used whole.
  const std::string id = LumaFox::Localization::contents.count(own) ? own : name.substr(0, name.find('_'));
  if (dialogContent) TriggerDialog(LumaFox::Localization::GetTextWithID(id));
}

std::string GameView::LevelTitleText() {
  const int number = GameApplication::Instance()->GetLevelNumber();
  std::string title = platform::Format(LumaFox::Localization::GetTextWithID("UI_LEVEL"), number);
  // A lookup that yields the id itself means there is no text for it, so a built-in title such as
  // "LEVEL 12" is used.
  if (title == "UI_LEVEL") title = platform::Format("LEVEL {0}", number);
  return title;
}

void GameView::UpdateLevelInfo() {
  if (levelTitle) levelTitle->SetText(LevelTitleText());
}

void GameView::EnableHUD(bool visible) {
  if (levelTitle) levelTitle->SetText(visible ? LevelTitleText() : std::string());
  // The group only turns transparent and its objects stay active, so they keep their state while
  // hidden.
  if (hudGroup) hudGroup->SetAlpha(visible ? 1.0f : 0.0f);
}

void GameView::ToggleVisibility() {
  isHUDVisible = !isHUDVisible;
  EnableHUD(isHUDVisible);
  if (BaseGame::BaseGame* game = GameApplication::Instance()->GetCurrentGame()) game->ToggleInternalHUD(isHUDVisible);
}

void GameView::ShowProgressText() {
  if (progressText && isHUDVisible) progressText->Show();
}

void GameView::HideProgressText() {
  // Unlike showing and setting, hiding ignores `isHUDVisible`, so a counter can be put away while
  // the HUD is off.
  if (progressText) progressText->Hide();
}

void GameView::SetProgressText(int value, int maxValue) {
  if (progressText && isHUDVisible) progressText->SetText(value, maxValue);
}

void GameView::ShowHomeButton(bool visible) {
  homeButtonVisible = visible;
  if (homeButtonObject) homeButtonObject->SetActive(visible);
}

bool GameView::FirstTouchBeganOffUI() {
  if (platform::Input::touchCount() < 1) return false;
  platform::Touch touch = platform::Input::GetTouch(0);
  // Only the frame in which the first touch starts counts; a finger held or dragged does not.
  if (touch.phase != platform::TouchPhase::Began) return false;
  // A touch that begins over UI (the age gate's button, the play button) is
  // not a touch on the level, also when its press already closed that UI.
  if (LumaFox::InputWrapper::IsPointerOverGameObject(0)) return false;
  platform::EventSystem* events = platform::EventSystem::current();
  // With no event system there is no UI to hit, so the touch counts as one on the level.
  if (!events) return true;
  testHitEventData.position = touch.position;
  testHitResults.clear();
  events->RaycastAll(testHitEventData, testHitResults);
  for (const platform::RaycastResult& hit : testHitResults)
    if (hit.gameObject && hit.gameObject->layer == uiLayer) return false;
  return true;
}

// ---------------------------------------------------------------- skip button and ads

bool GameView::HasRewardedVideo() const {
  // Debug mode counts as having a video, because NextLevel skips without one there.
  if (GameApplication::Instance()->IsDebugMode()) return true;
  LumaFox::MaxMediation* mediation = Mediation();
  return mediation && mediation->IsRewardedVideoReady();
}

void GameView::RefreshSkipButton() { SetSkipAvailable(HasRewardedVideo()); }

void GameView::SetSkipAvailable(bool available) {
  if (SkipButton) SkipButton->SetBool("available", available);
}

void GameView::OnRewardedVideoStatusChange(bool available) { SetSkipAvailable(available); }

// ---------------------------------------------------------------- new build on the store

void GameView::CheckNewVersion() {
  NewVersionChecker* checker = NewVersionChecker::Instance();
  if (!checker) return;
  if (checker->IsChecking()) {
    // An inactive view cannot host the wait, so the check is then left until another level begins.
    if (gameObject()->activeInHierarchy()) StartCoroutine(WaitForVersionCheck(Ref<GameView>(this)));
    return;
  }
  ShowUpdateViewIfNewer();
}

Routine GameView::WaitForVersionCheck(Ref<GameView> view) {
  co_await platform::Until{[] {
    NewVersionChecker* checker = NewVersionChecker::Instance();
    return !checker || !checker->IsChecking();
  }};
  if (view) view->ShowUpdateViewIfNewer();
}

void GameView::ShowUpdateViewIfNewer() {
  NewVersionChecker* checker = NewVersionChecker::Instance();
  if (!checker || !checker->HasNewVersionOnStore()) return;
  checker->ResetChecker();
  Push("UI/Views/UpdateView", UILayer::FOREGROUND);
}
