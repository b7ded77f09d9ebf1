// The level's tutorial hand: it shows after its delay (and after the touches
// that come before its move), traces rounds until the next touch, and never
// comes back once the player has made that move.
#include "minigame/helpers/TutorialHandUntilTouch.h"

#include <gtest/gtest.h>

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
