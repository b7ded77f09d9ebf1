#pragma once
// The in-game view and the driver of the level loop: it loads each level's
// scene additively, ends and unloads the level it replaces, begins the new
// level's game, polls it every frame for its end, shows the win or lose icon,
// reloads a lost level, and after a won level records it, opens the reward
// screen and loads the next level behind a fade. Around that it keeps the HUD:
// level title, progress bar, dialog bubble, skip, home and debug buttons.
//
// The load and unload routines run on GameApplication, so they outlive the
// view being covered by the reward screen.
#include <memory>
#include <set>
#include <string>
#include <vector>

// The renderer's headers come before the UI image (they share the name Image).
#include "platform/render/Sprite.h"
#include "platform/anim/Animator.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/events/EventData.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "ui/views/UIView.h"
#include "ui/widgets/ProgressText.h"
#include "views/ResultIcon.h"

class ShopView;

class GameView : public LumaFox::UIView {
 public:
  enum class State : int32_t { PREPARE = 0, RUN = 1, SHOW_ICON = 2, SKIP_CHECK = 3, GIFT_CHECK = 4, RESULT = 5 };
  enum class GameResult : int32_t { UNKNOWN = 1, WIN = 2, LOSE = 3 };

  static constexpr float dialogTimer = 5.0f;
  static constexpr int MAX_PHRASE = 68;
  // The level loaded for a name the build lacks.
  static constexpr const char* FALLBACK_LEVEL = "PullThePin_1";

  // ---- set on the template
  platform::Ref<platform::Text> levelTitle;
  platform::Ref<ResultIcon> resultIcon;
  platform::Ref<platform::ui::Image> progressBar;
  // The bar with its frame: hidden at each level's start, shown once the level's game reports progress
  // (kinds without a measure of progress never show an empty bar).
  platform::Ref<platform::GameObject> progressFrame;
  // Flag "show", trigger "active".
  platform::Ref<platform::Animator> dialogAnimator;
  platform::Ref<platform::Text> dialogContent;
  platform::Ref<platform::Button> ResetButton;
  // Flag "available": a skip can be offered.
  platform::Ref<platform::Animator> SkipButton;
  platform::Ref<platform::GameObject> homeButtonObject;
  bool homeButtonVisible = false;
  // Shown only in debug mode; it also holds the debug-only win and next buttons.
  platform::Ref<platform::GameObject> debugButton;
  platform::Ref<platform::CanvasGroup> hudGroup;
  platform::Ref<LumaFox::ProgressText> progressText;

  // ---- the loop
  State state = State::PREPARE;
  GameResult gameResult = GameResult::UNKNOWN;
  std::string levelName;
  std::string loadingLevelName;
  std::shared_ptr<platform::SceneLoadOperation> delayLevelLoadOperation;
  std::string endContentID;
  bool isReady = false;
  float nextProgress = 0.0f;
  float currentProgress = 0.0f;
  bool complementUser = false;
  platform::RoutineHandle closeDialogCoroutine;
  bool isHUDVisible = true;

  // ---- called by the start-up and other views
  void Begin();
  void SetReady() { isReady = true; }
  void LoadLevel(const std::string& name);
  bool IsRunning() const { return state == State::RUN; }
  // The level progress bar that the puzzle kinds fill (0 to 1).
  void FillBar(float percentage);
  void TriggerDialog(const std::string& text);
  void HideDialog();
  void EndGiftView();
  void ToggleVisibility();
  void EnableHUD(bool visible);
  void ShowProgressText();
  void HideProgressText();
  void SetProgressText(int value, int maxValue);
  void ResetComplement() { complementUser = false; }
  // A level load is under way (or the first load waits for the level list).
  bool IsLoadingLevel() const { return !loadingLevelName.empty() || awaitingLevelList; }
  bool HasRewardedVideo() const;
  bool IsHUDVisible() const { return isHUDVisible; }
  // The scene of the level being played; none before the first load.
  platform::Scene* CurrentLevelScene() const { return levelScene.get(); }

  // Scenes found unplayable in this run (a scene or template that fails to
  // load, or no game in it): never loaded again, never counted as won.
  const std::set<std::string>& BrokenLevels() const { return brokenLevels; }

  // ---- bound to the template's buttons
  void RefreshLevel();
  void NextLevel();
  void OnHomeClicked();
  void ShowDebugView();
  // Debug-only controls: they sit under the debug button's object. Both act
  // only while a level runs: never while one loads or its result icon shows.
  void ForceNextLevel();
  void CheckWinState();

  void SetState(State newState);
  void UpdateLevelInfo();

  // ---- view hooks
  void Awake() override;
  void OnLoaded() override;
  void OnUnloaded() override;
  void OnEnable() override;
  void Update() override;
  void Fields(platform::FieldVisitor& v) override;

 private:
  static platform::Routine WaitForLevelListThenLoad(platform::Ref<GameView> view);
  // `fadeIn`: the screen was faded out without a reward screen to pop; it
  // fades in once the level has loaded.
  static platform::Routine LoadLevelRoutine(platform::Ref<GameView> view, platform::Ref<ShopView> shopView,
                                            bool fadeIn);
  static platform::Routine UnloadLevelRoutine(platform::Ref<platform::Scene> scene);
  static platform::Routine GoHome(platform::Ref<GameView> view, bool withCallback);
  static platform::Routine WaitForVersionCheck(platform::Ref<GameView> view);
  // Hides the bubble once it has been seen for dialogTimer seconds.
  static platform::Routine CloseDialogOnceRead(platform::Ref<GameView> view);
  // Whether another view stands over this one (the age gate, the splash, a
  // prompt) or is on its way in or out.
  bool CoveredByAView() const;

  void DelayLoadLevel(const std::string& name);
  void StartLoadRoutine(ShopView* shopView, bool fadeIn = false);
  // The scene to load for the listed level `name`: the fallback level for a
  // name that is not a level scene of the build.
  static std::string SceneFor(const std::string& name);
  // After a scene could not be played: the next scene to try (the current
  // level's, once every broken level has been left out; else the fallback
  // level), empty when none is left.
  std::string NextPlayableScene();
  bool IsActiveLevel() const { return state == State::RUN && !IsLoadingLevel(); }
  void OnFinishPlayingResultIcon();
  void OnRewardedVideoStatusChange(bool available);
  void RefreshSkipButton();
  void SetSkipAvailable(bool available);
  void ShowHomeButton(bool visible);
  bool FirstTouchBeganOffUI();
  void StepProgressBar(float dt);
  void PollGame();
  void EnterResult();
  void ShowStartDialog();
  void CheckNewVersion();
  void ShowUpdateViewIfNewer();
  static std::string LevelTitleText();

  // The touch-over-UI test of the home button.
  platform::PointerEventData testHitEventData;
  std::vector<platform::RaycastResult> testHitResults;
  int uiLayer = 5;

  platform::Ref<platform::Scene> levelScene;
  std::set<std::string> brokenLevels;
  bool awaitingLevelList = false;
  int resultIconToken = 0;
  int videoStatusToken = 0;
};
