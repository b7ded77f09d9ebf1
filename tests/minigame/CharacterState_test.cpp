// The state switch the 3D kinds' characters share and what each state shows
// on the character's rig.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "minigame/CharacterState.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Resources.h"
#include "platform/core/Transform.h"
#include "support/TestEngine.h"

using namespace platform;

namespace {

// The numbers differ from CAR_STATE below: 2 is WALK here and RUN there, while NONE, IDLE and WIN
// match. EnterState is called with both enums.
enum class STATE : int32_t { NONE = 0, IDLE = 1, WALK = 2, WIN = 3, DETECTED = 4, RUN = 5 };
// A kind whose characters neither walk nor get caught.
enum class CAR_STATE : int32_t { NONE = 0, IDLE = 1, RUN = 2, WIN = 3 };

// Carries the three fields the tests watch around EnterState. Starting at NONE makes a first
// switch to another state count as a change.
template <class TState>
struct FakeCharacter {
  TState state = TState::NONE;
  TState lastState = TState::NONE;
  bool isWaitingLose = false;
};

// SetUp registers these names as triggers and TakeTriggers reads them back in this order, so a cue
// under another name would go unseen.
const char* const kTriggers[] = {"idle", "cheer", "detect"};

class CharacterStateTest : public ::testing::Test {
 protected:
  // Declared first, so the engine is built before the other members and before SetUp creates
  // objects in it.
  testing_support::TestEngine t;
  std::unique_ptr<AnimatorController> controller = std::make_unique<AnimatorController>();
  Animator* rig = nullptr;
  EmojiHandler* emoji = nullptr;

  // Builds a rig with the walk flag and all the triggers, plus the real emoji bubble from its
  // prefab. A failed ASSERT here also keeps the test body from running, so no test uses a null
  // emoji.
  void SetUp() override {
    controller->AddParameter(BaseGame::WALK_FLAG, AnimatorControllerParameterType::Bool);
    for (const char* trigger : kTriggers) controller->AddParameter(trigger, AnimatorControllerParameterType::Trigger);
    rig = GameObject::Create("Rig")->AddComponent<Animator>();
    rig->SetRuntimeAnimatorController(controller.get());
    GameObject* bubble = Instantiate(Resources::Load<Prefab>("Prefabs/MiniGame/EmojiHandler"));
    ASSERT_NE(bubble, nullptr);
    emoji = bubble->GetComponent<EmojiHandler>();
    ASSERT_NE(emoji, nullptr);
    // With no sprite set, ShownEmoji reads -1 until a state shows a picture.
    emoji->spriteRenderer->SetSprite(nullptr);
  }

  // The triggers set on the rig, comma-separated, cleared for the next look.
  std::string TakeTriggers() {
    std::string out;
    for (const char* trigger : kTriggers) {
      // A trigger is read through GetBool. The reset below makes each call report only what was
      // set since the previous one.
      if (!rig->GetBool(trigger)) continue;
      out += out.empty() ? trigger : std::string(",") + trigger;
      rig->ResetTrigger(trigger);
    }
    return out;
  }
  // The picture in the bubble: which emoji was shown last (-1 none).
  int ShownEmoji() const {
    Sprite* shown = emoji->spriteRenderer->GetSprite();
    // Matches by pointer and returns the index, which the tests compare with EMOJI values, so the
    // prefab's sprite order has to follow that enum.
    for (size_t i = 0; i < emoji->sprites.size(); ++i)
      if (emoji->sprites[i].get() == shown) return static_cast<int>(i);
    return -1;
  }
};

struct CueCase {
  STATE state;
  bool walking;  // the walk flag after entering, from walking
  const char* triggers;
  int emoji;  // shown emoji, -1 none
};

// Only IDLE clears the walk flag, and only WIN and DETECTED change the bubble.
const CueCase kCues[] = {
    {STATE::IDLE, false, "idle", -1},
    {STATE::WALK, true, "", -1},
    {STATE::WIN, true, "cheer", static_cast<int>(EmojiHandler::EMOJI::IN_LOVE)},
    {STATE::DETECTED, true, "detect", static_cast<int>(EmojiHandler::EMOJI::AWWW)},
    {STATE::RUN, true, "", -1},
};

}  // namespace

TEST_F(CharacterStateTest, EachStateShowsItsCueTable) {
  for (const CueCase& c : kCues) {
    FakeCharacter<STATE> ch;
    // The bubble is shared by all rows: without this, RUN would still show the picture DETECTED
    // left behind.
    emoji->spriteRenderer->SetSprite(nullptr);
    // Starting from true tells a state that clears the flag from one that leaves it alone. That
    // WALK sets it is checked in the next test.
    rig->SetBool(BaseGame::WALK_FLAG, true);
    EXPECT_TRUE(BaseGame::EnterState(ch, c.state, rig, emoji));
    const std::string name = std::to_string(static_cast<int>(c.state));
    EXPECT_EQ(ch.state, c.state) << name;
    EXPECT_EQ(rig->GetBool(BaseGame::WALK_FLAG), c.walking) << name;
    EXPECT_EQ(TakeTriggers(), c.triggers) << name;
    EXPECT_EQ(ShownEmoji(), c.emoji) << name;
  }
}

TEST_F(CharacterStateTest, TheSwitchIgnoresRepeatsAndAWaitingLose) {
  FakeCharacter<STATE> ch;
  ASSERT_TRUE(BaseGame::EnterState(ch, STATE::IDLE, rig, emoji));
  EXPECT_EQ(ch.lastState, STATE::IDLE) << "the first state counts as the last one too";
  // Empties the "idle" set by the first switch, so the check after the repeated switch sees only
  // new triggers.
  TakeTriggers();
  EXPECT_FALSE(BaseGame::EnterState(ch, STATE::IDLE, rig, emoji));
  EXPECT_EQ(TakeTriggers(), "") << "the same state again fires nothing";

  // IDLE has just cleared the walk flag, so finding it true below proves that WALK sets it.
  ASSERT_TRUE(BaseGame::EnterState(ch, STATE::WALK, rig, emoji));
  EXPECT_EQ(ch.lastState, STATE::IDLE);
  EXPECT_TRUE(rig->GetBool(BaseGame::WALK_FLAG));

  // From here a switch is refused whole: no new state, no trigger, no picture.
  ch.isWaitingLose = true;
  EXPECT_FALSE(BaseGame::EnterState(ch, STATE::WIN, rig, emoji));
  EXPECT_EQ(ch.state, STATE::WALK);
  EXPECT_EQ(TakeTriggers(), "");
  EXPECT_EQ(ShownEmoji(), -1) << "a character waiting for its lose never cheers";
}

TEST_F(CharacterStateTest, ARigWithoutAnimatorOrBubbleShowsWhatItHas) {
  FakeCharacter<CAR_STATE> car;
  EXPECT_TRUE(BaseGame::EnterState(car, CAR_STATE::IDLE, nullptr, emoji));
  EXPECT_EQ(ShownEmoji(), -1);
  // The missing rig takes away only the trigger; the state and the bubble still change.
  EXPECT_TRUE(BaseGame::EnterState(car, CAR_STATE::WIN, nullptr, emoji));
  EXPECT_EQ(ShownEmoji(), static_cast<int>(EmojiHandler::EMOJI::IN_LOVE));
  EXPECT_EQ(car.lastState, CAR_STATE::IDLE);

  FakeCharacter<STATE> bare;
  EXPECT_TRUE(BaseGame::EnterState(bare, STATE::WIN, rig, nullptr));
  EXPECT_EQ(TakeTriggers(), "cheer");
}
