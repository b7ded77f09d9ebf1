// The level's tutorial hand: it shows after its delay (and after the touches
// that come before its move), traces rounds until the next touch, and never
// comes back once the player has made that move. The first levels of the kinds
// that teach their gesture this way carry one.
#include "minigame/helpers/TutorialHandUntilTouch.h"

#include <gtest/gtest.h>

#include <string>

#include "app/GameApplication.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneLoader.h"
#include "platform/input/Input.h"
#include "support/TestEngine.h"

using namespace platform;
using STATE = HandTutorialPath::STATE;

namespace {

class TutorialHandTest : public ::testing::Test {
 protected:
  testing_support::TestEngine t;
  SpriteRenderer* picture = nullptr;

  TutorialHandUntilTouch* MakeLevelHand(float delay, int touchesBefore = 0) {
    GameObject* root = GameObject::Create("Tutorial");
    root->SetActive(false);
    GameObject* handObject = GameObject::Create("Hand");
    handObject->transform()->SetParent(root->transform(), false);
    picture = handObject->AddComponent<SpriteRenderer>();
    GameObject* points = GameObject::Create("Points");
    points->transform()->SetParent(root->transform(), false);
    for (float x : {0.0f, 2.0f}) {
      GameObject* p = GameObject::Create("Point");
      p->transform()->SetParent(points->transform(), false);
      p->transform()->SetLocalPosition({x, 0, 0});
    }
    auto* path = root->AddComponent<HandTutorialPath>();
    path->handDisplay = picture;
    path->pointsRoot = points->transform();
    auto* untilTouch = root->AddComponent<TutorialHandUntilTouch>();
    untilTouch->hand = path;
    untilTouch->delay = delay;
    untilTouch->touchesBefore = touchesBefore;
    root->SetActive(true);
    return untilTouch;
  }
  void Touch(PointerSample::Kind kind) { Input::InjectPointer({0, kind, {100, 100}}); }
  void Tap() {
    Touch(PointerSample::Kind::Down);
    t.Step(1, 1.0f / 60.0f);
    Touch(PointerSample::Kind::Up);
    t.Step(1, 1.0f / 60.0f);
  }
  bool Shown() const { return picture->gameObject()->activeSelf(); }
};

TEST_F(TutorialHandTest, ShowsAfterItsDelayAndGoesAtTheFirstTouchForGood) {
  TutorialHandUntilTouch* level = MakeLevelHand(0.5f);
  t.Step(20, 1.0f / 60.0f);  // a third of a second
  EXPECT_EQ(level->hand->state, STATE::HIDE);
  EXPECT_FALSE(Shown());
  t.Step(30, 1.0f / 60.0f);
  EXPECT_NE(level->hand->state, STATE::HIDE) << "shown once the delay is over";
  EXPECT_TRUE(Shown());
  Tap();
  EXPECT_EQ(level->hand->state, STATE::HIDE);
  EXPECT_FALSE(Shown());
  t.Step(600, 1.0f / 60.0f);
  EXPECT_EQ(level->hand->state, STATE::HIDE) << "no new round after the player touched";
}

TEST_F(TutorialHandTest, ATouchBeforeTheDelayKeepsTheHandAway) {
  TutorialHandUntilTouch* level = MakeLevelHand(1.0f);
  t.Step(5, 1.0f / 60.0f);
  Tap();
  t.Step(120, 1.0f / 60.0f);
  EXPECT_EQ(level->hand->state, STATE::HIDE);
  EXPECT_FALSE(Shown());
}

TEST_F(TutorialHandTest, AHandForALaterMoveWaitsForTheTouchesBeforeIt) {
  TutorialHandUntilTouch* level = MakeLevelHand(0.5f, 1);
  t.Step(120, 1.0f / 60.0f);
  EXPECT_FALSE(Shown()) << "the first move is the player's own";
  Tap();  // the first pin
  t.Step(20, 1.0f / 60.0f);
  EXPECT_FALSE(Shown()) << "the delay counts from that touch";
  t.Step(20, 1.0f / 60.0f);
  EXPECT_TRUE(Shown());
  Tap();  // the rope
  t.Step(300, 1.0f / 60.0f);
  EXPECT_EQ(level->hand->state, STATE::HIDE);
  EXPECT_FALSE(Shown());
}

}  // namespace

// The first level of each kind that shows its gesture with a level hand: the
// hand is there, shows a moment after the start, and goes at the first touch.
namespace {

class FirstLevelHand : public ::testing::TestWithParam<std::string> {};

TEST_P(FirstLevelHand, ShowsTheGestureUntilTheFirstTouch) {
  testing_support::TestEngine t;
  GameApplication::Instance()->InitShop();
  t->scenes().LoadNow(GetParam(), LoadSceneMode::Single);
  t.Step(1, 1.0f / 60.0f);
  auto* level = FindObjectOfType<TutorialHandUntilTouch>(true);
  ASSERT_NE(level, nullptr) << GetParam() << " has no tutorial hand";
  ASSERT_NE(level->hand.get(), nullptr);
  ASSERT_NE(level->hand->handDisplay.get(), nullptr);
  EXPECT_GE(level->hand->points.size(), 2u) << GetParam() << ": the hand traces a move";
  t.Step(60, 1.0f / 60.0f);
  EXPECT_NE(level->hand->state, STATE::HIDE) << GetParam() << ": the hand shows within a second";
  EXPECT_TRUE(level->hand->handDisplay->gameObject()->activeInHierarchy());
  Input::InjectPointer({0, PointerSample::Kind::Down, {270, 480}});
  t.Step(1, 1.0f / 60.0f);
  Input::InjectPointer({0, PointerSample::Kind::Up, {270, 480}});
  t.Step(300, 1.0f / 60.0f);
  EXPECT_EQ(level->hand->state, STATE::HIDE) << GetParam() << ": the hand stays away after the first touch";
}

INSTANTIATE_TEST_SUITE_P(Levels, FirstLevelHand,
                         ::testing::Values("SpotTheDifferences_1", "Reflection_1", "Amaze_1", "RingBoy_1"),
                         [](const auto& info) { return info.param; });

}  // namespace
