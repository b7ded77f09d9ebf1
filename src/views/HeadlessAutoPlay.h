#pragma once
// A test driver for headless runs (--autoplay): without a window nobody taps,
// so the game would stop at the first screen that waits for the player. This
// stands in for the player then: as soon as a screen's button is shown and
// active (after `tapDelay` seconds, none by default) it answers the age
// gate, takes the reward screen's reward and closes the rating and update
// prompts, each by a tap at the middle of the button a player presses, once a
// finger there would land on it (not on a fade or a screen drawn over it); a
// missing or hidden button stops the run with an error and exit code
// kExitStuck. It plays each level with its recorded solution
// ("Replays/<Level>.solution.replay" in the resources). On the first try of
// every fourth level of the run that has a script of wrong moves (one that
// expects the level lost, "Replays/<Level>.<name>.replay"), from the second
// such level on (so never the run's first level), it plays the wrong moves instead, sees the level lost and plays
// the solution on the retry: the level starts again by itself after the lose
// icon, and when the wrong moves leave it neither won nor lost the driver
// presses the HUD's retry button. Every third reward
// is taken through the rewarded video, a full gift bar is opened with one,
// and once, at the start of the second level, it visits the shop through the
// home button, buys the first item it can afford and goes back. It does
// nothing unless `enabled` is set, and nothing while a window is open. It
// taps nothing while a full-screen ad plays (a player watches it), looks at the
// room for a moment and closes the shop's panel that a won gift opens over
// the reward screen before taking the reward, and ends the run (exit 0) at the
// reward screen of the list's last level, or, with `stopAtLevel`, once that
// level, reached through the reward screen of the level before it, shows (and
// has had its picture).
#include <memory>
#include <string>

#include "app/autoplay/ScriptPlayer.h"
#include "minigame/BaseGame.h"
#include "platform/core/Component.h"
#include "ui/views/UIView.h"

class HeadlessAutoPlay : public platform::MonoBehaviour {
 public:
  float tapDelay = 0.0f;
  // Set from the command line (--autoplay); nothing is played without it.
  inline static bool enabled = false;
  // The exit code of a run stopped because a screen lacks the button a
  // player would press (missing, hidden or off the screen).
  static constexpr int kExitStuck = 6;
  // How long a screen may take to answer a tap before the run counts as stuck.
  static constexpr float kAnswerSeconds = 5.0f;
  // A folder for a picture of every level played (--level-shots); none when
  // empty. Each level's picture is taken at the first frame, from its
  // script's kShotFrame on, at which nothing covers it
  // ("NN-<Level>.png", "NN-<Level>-wrong.png" on a try with wrong moves, NN
  // the level's place among those begun in the run), so a level started alone
  // and the same level reached through the loop can be compared; and a
  // while after its win ("NN-<Level>-won.png").
  inline static std::string levelShots;
  static constexpr long kShotFrame = 30;
  static constexpr long kWonShotFrames = 40;
  // A level that ends the run (exit 0) once it is begun after a reward screen
  // and shows (--stop-at-level); none when empty. A stretch of the list is
  // played so: from its first level (--level) up to the level after its last.
  inline static std::string stopAtLevel;
  // The pause before each step of the shop visit: the shop's panel and tabs
  // slide in before their buttons can be found.
  static constexpr float kVisitStepSeconds = 1.0f;
  // After a tap, the time a screen has to answer before it gets another.
  static constexpr float kRetapSeconds = 0.5f;
  // How long the player looks at the room once a won gift has opened the
  // shop's panel on it over the reward screen (the room turns to a won
  // decoration meanwhile), before closing the panel.
  static constexpr float kLookAtGiftSeconds = 2.0f;

  void Update() override;
  void Fields(platform::FieldVisitor& v) override;

  // The script that solves a level, from the resources; empty when it has none
  // or it cannot be read (logged).
  static std::unique_ptr<autoplay::ScriptPlayer> SolutionFor(const std::string& level);
  // A script of wrong moves for a level, from the resources: "<Level>.wrong.replay"
  // when it expects the level lost, else the first other "<Level>.*.replay" (by
  // name, not the solution) that does; empty when there is none.
  static std::unique_ptr<autoplay::ScriptPlayer> WrongMovesFor(const std::string& level);
  // Whether the n-th level of a run (from 1) with wrong moves plays them first.
  // The second, sixth, tenth and so on.
  static bool PlaysWrongMoves(int nthWithWrongMoves) { return nthWithWrongMoves % 4 == 2; }
  // Whether the n-th reward screen of a run (from 1) is taken through the
  // rewarded video (when one is offered): the third, the twelfth, the
  // twenty-first and so on.
  static bool TakesRewardThroughVideo(int nthReward) { return nthReward % 9 == 3; }

 private:
  // Taps the view's waiting button; false when the view waits for nothing.
  bool Tap(LumaFox::UIView* view);
  // Taps the view's waiting button; false when the view waits for nothing.
  bool TapReward(class ShopView* shop);
  // Plays the current level's script into the pointer input: its solution, or
  // on some first tries its wrong moves.
  void PlayLevel();
  // Whether something covers the level, so a player could not touch it now.
  static bool LevelCovered();
  // A picture of the level playing, named by its place in the run.
  void ShootLevel(const std::string& suffix);
  // After wrong moves: reports the loss, or retries a level they left stuck.
  void AfterWrongMoves(BaseGame::BaseGame* game);
  // At the reward screen of the list's last level, once it is paid, has shown
  // that more levels are coming and lets the game go on, ends the run (exit
  // 0); true from then on.
  bool AtListEnd(float dt);
  // With `stopAtLevel`: ends the run (exit 0) once that level, begun after a
  // reward screen, has had its picture; true from then on.
  bool AtStopLevel();
  static constexpr float kListEndSeconds = 0.25f;
  float listEndTimer = 0.0f;  // -1 once the run is ended
  bool stopped = false;      // the run ended at `stopAtLevel`
  // The one visit to the shop from a level; true while it is under way.
  bool VisitShop(float dt);
  int rewardScreens = 0;  // reward screens met, each counted once
  platform::Ref<LumaFox::UIView> rewardScreen;  // the reward screen counted last
  int levelsBegun = 0;
  int visitStep = 0;  // 0: not yet, 1..4: under way, 5: done
  int visitTab = 0;   // the shop tab looked at for something affordable
  float visitTimer = 0.0f;
  platform::Ref<BaseGame::BaseGame> playing;
  std::unique_ptr<autoplay::ScriptPlayer> player;
  long frame = 0;
  std::string lastLevel;      // the level begun last, to tell a first try from a retry
  int levelsWithWrongMoves = 0;  // first tries of levels that have wrong moves
  bool playingWrongMoves = false;
  long framesSinceWin = -1;  // frames seen since the level played was won; -1 before
  bool levelShot = false;    // the level played has had its picture
  bool lossReported = false;
  platform::Ref<LumaFox::UIView> waiting;
  float waitedFor = 0.0f;
};
