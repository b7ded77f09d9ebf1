// The emoji bubble as its template builds it: the picture chosen by value,
// the pop-up on "show", and the bubble gone again when the clip ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "minigame/helpers/EmojiHandler.h"
#include "platform/core/Resources.h"
#include "platform/core/Transform.h"
#include "support/TestEngine.h"

using namespace platform;
using EMOJI = EmojiHandler::EMOJI;

namespace {

// Builds the emoji bubble from its prefab in a fresh engine for each test and checks the picture,
// the animator state and the bubble's scale after TriggerEmoji. SetUp finds the component and the
// child named Bubble, which the accessors then read without a null check, so its fatal asserts
// have to pass first. The picture is expected to change inside the TriggerEmoji call, while the
// pop-up is driven by the animator and needs stepped frames to show.
class EmojiTest : public ::testing::Test {
 protected:
  testing_support::TestEngine t;

  void SetUp() override {
    Prefab* prefab = Resources::Load<Prefab>("Prefabs/MiniGame/EmojiHandler");
    ASSERT_NE(prefab, nullptr);
    GameObject* go = Instantiate(prefab);
    ASSERT_NE(go, nullptr);
    emoji = go->GetComponent<EmojiHandler>();
    ASSERT_NE(emoji, nullptr);
    bubble = go->transform()->Find("Bubble");
    ASSERT_NE(bubble, nullptr);
    // Two frames run before a test body starts, so the checks of the resting bubble read an
    // animator that has already been updated.
    t.Step(2);
  }

  bool BubbleShown() const { return bubble->gameObject()->activeSelf(); }
  float BubbleScale() const { return bubble->localScale().x; }
  Sprite* Shown() const { return emoji->spriteRenderer->GetSprite(); }
  std::string StateName() const { return emoji->animator->GetCurrentAnimatorStateInfo(0).name; }

  EmojiHandler* emoji = nullptr;
  Transform* bubble = nullptr;
};

}  // namespace

TEST_F(EmojiTest, TheTemplateHasOnePicturePerEmojiAndStartsHidden) {
  ASSERT_EQ(emoji->sprites.size(), 5u);
  const char* paths[] = {"Textures/Generated/Icons/heart", "Textures/Generated/MiniGame/Emoji/happy",
                         "Textures/Generated/MiniGame/Emoji/sad", "Textures/Generated/MiniGame/Emoji/angry",
                         "Textures/Generated/MiniGame/Emoji/awww"};
  // Pointers are compared, so this relies on loading a path twice giving the same Sprite. The
  // order matters as well, because the other tests index sprites by the enum's value.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(emoji->sprites[i].get(), Resources::Load<Sprite>(paths[i])) << i;
  ASSERT_TRUE(emoji->spriteRenderer);
  EXPECT_TRUE(emoji->spriteRenderer->transform()->IsChildOf(bubble)) << "the picture sits in the bubble";
  ASSERT_TRUE(emoji->animator);
  EXPECT_TRUE(emoji->animator->HasParameter(EmojiHandler::SHOW_TRIGGER));
  EXPECT_FALSE(BubbleShown());
  EXPECT_EQ(StateName(), "Hidden");
}

TEST_F(EmojiTest, EachEmojiShowsItsPicture) {
  for (EMOJI e : {EMOJI::IN_LOVE, EMOJI::HAPPY, EMOJI::SAD, EMOJI::ANGRY, EMOJI::AWWW}) {
    // From the second emoji on the bubble is already up, so the loop also covers changing the
    // picture in the Show state.
    emoji->TriggerEmoji(e);
    EXPECT_EQ(Shown(), emoji->sprites[static_cast<int>(e)].get()) << static_cast<int>(e);
    t.Step(1);
    EXPECT_EQ(StateName(), "Show") << static_cast<int>(e);
  }
}

TEST_F(EmojiTest, AValueOutsideThePicturesDoesNothing) {
  Sprite* before = Shown();
  // -1 is just below the range and 5 just past the five pictures. Each value goes in both as a
  // plain int and cast to EMOJI.
  for (int index : {-1, 5, 99}) {
    emoji->TriggerEmoji(index);
    emoji->TriggerEmoji(static_cast<EMOJI>(index));
    EXPECT_EQ(Shown(), before) << index;
  }
  // A trigger left pending in the animator would only show once frames run.
  t.Step(5);
  EXPECT_FALSE(BubbleShown());
  EXPECT_EQ(StateName(), "Hidden");
}

TEST_F(EmojiTest, TheBubblePopsUpHoldsAndGoes) {
  emoji->TriggerEmoji(EMOJI::SAD);
  struct Moment {
    float seconds;
    bool shown;
    float minScale, maxScale;
  };
  // The pop-up overshoots a little, settles at full size, then shrinks away.
  const Moment moments[] = {
      {0.05f, true, 0.3f, 1.0f}, {0.15f, true, 1.1f, 1.25f}, {0.5f, true, 1.0f, 1.0f},
      {1.2f, true, 1.0f, 1.0f},  {1.4f, true, 0.05f, 0.6f},  {1.5f, false, 0.0f, 0.05f},
      {3.0f, false, 0.0f, 0.0f},
  };
  float now = 0;
  for (const Moment& m : moments) {
    // Time carries over between moments, so the table must stay in ascending order. The small
    // tolerance absorbs rounding in the sum of 0.05 steps, which could otherwise add a frame too
    // many.
    while (now < m.seconds - 1e-4f) {
      t.Step(1, 0.05f);
      now += 0.05f;
    }
    EXPECT_EQ(BubbleShown(), m.shown) << m.seconds << " s";
    EXPECT_GE(BubbleScale(), m.minScale - 1e-4f) << m.seconds << " s";
    EXPECT_LE(BubbleScale(), m.maxScale + 1e-4f) << m.seconds << " s";
  }
  EXPECT_EQ(StateName(), "Hidden");
}

TEST_F(EmojiTest, ShowingAgainWhileUpStartsThePopUpOver) {
  emoji->TriggerEmoji(EMOJI::HAPPY);
  t.Step(20, 0.05f);  // 1 s in
  emoji->TriggerEmoji(EMOJI::ANGRY);
  EXPECT_EQ(Shown(), emoji->sprites[3].get());
  // A single pop-up is gone by 1.5 s, so full size at 1.75 s means the clip really restarted.
  t.Step(15, 0.05f);  // 1.75 s after the first, 0.75 s after the second
  EXPECT_TRUE(BubbleShown());
  EXPECT_FLOAT_EQ(BubbleScale(), 1.0f);
  // This ends 1.55 s after the second trigger, just past the end of its pop-up.
  t.Step(16, 0.05f);
  EXPECT_FALSE(BubbleShown());
}

TEST_F(EmojiTest, ABubbleMissingAPartShowsWhatItHas) {
  GameObject* go = GameObject::Create("Bare");
  auto* bare = go->AddComponent<EmojiHandler>();
  // With the pictures filled in the value is in range, so the missing parts are all the call has
  // to cope with.
  bare->sprites = emoji->sprites;
  bare->TriggerEmoji(EMOJI::HAPPY);  // neither picture holder nor animator: nothing to do

  bare->spriteRenderer = go->AddComponent<SpriteRenderer>();
  bare->TriggerEmoji(EMOJI::AWWW);
  EXPECT_EQ(bare->spriteRenderer->GetSprite(), emoji->sprites[4].get());
  t.Step(2);
}
