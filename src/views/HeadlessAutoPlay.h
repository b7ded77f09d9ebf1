#pragma once
// A test driver for headless runs (--autoplay): without a window nobody taps,
// so the game would stop at the first screen that waits for the player. This
// stands in for the player then: after `tapDelay` seconds it answers the age
// gate, takes the reward screen's continue button and closes the rating and
// update prompts, and it plays each level with its recorded solution
// ("Replays/<Level>.solution.replay" in the resources). Every second reward
// is taken through the rewarded video, a full gift bar is opened with one,
// and once, at the start of the second level, it visits the shop through the
// home button, buys the first item it can afford and goes back. It does
// nothing unless `enabled` is set, and nothing while a window is open.
#include <memory>
#include <string>

#include "app/autoplay/ScriptPlayer.h"
#include "minigame/BaseGame.h"
#include "platform/core/Component.h"
#include "ui/views/UIView.h"

class HeadlessAutoPlay : public platform::MonoBehaviour {
 public:
  float tapDelay = 0.5f;
  // Set from the command line (--autoplay); nothing is played without it.
  inline static bool enabled = false;

  void Update() override;
  void Fields(platform::FieldVisitor& v) override;

  // The script that solves a level, from the resources; empty when it has none
  // or it cannot be read (logged).
  static std::unique_ptr<autoplay::ScriptPlayer> SolutionFor(const std::string& level);

 private:
  // Taps the view's waiting button; false when the view waits for nothing.
  bool Tap(LumaFox::UIView* view);
  // Taps the view's waiting button; false when the view waits for nothing.
  bool TapReward(class ShopView* shop);
  // Plays the current level's solution into the pointer input.
  void PlayLevel();
  // The one visit to the shop from a level; true while it is under way.
  bool VisitShop(float dt);
  int rewardScreens = 0;
  int levelsBegun = 0;
  int visitStep = 0;  // 0: not yet, 1..4: under way, 5: done
  float visitTimer = 0.0f;
  platform::Ref<BaseGame::BaseGame> playing;
  std::unique_ptr<autoplay::ScriptPlayer> player;
  long frame = 0;
  platform::Ref<LumaFox::UIView> waiting;
  float waitedFor = 0.0f;
};
