// Ropes: which swipes cut them, what a cut does (once), the line following the
// hanging end, and the end leaving the level through a dead zone.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "PiecesTestUtil.h"
#include "games/pullthepin/pieces/RopeItem.h"
#include "platform/core/Registry.h"

using namespace pieces_test;
using PullThePinGame::RopeItem;

namespace {

// Stands in for the content bound to a rope's cut: remembers every velocity.
class CutListener : public MonoBehaviour {
 public:
  std::vector<Vector2> velocities;
  void OnCut(Vector2 v) { velocities.push_back(v); }
};
auto registerListener = Register<CutListener>("PiecesTest.CutListener").Method("OnCut", &CutListener::OnCut);

class RopeTest : public PieceLevel {
 protected:
  RopeItem* rope = nullptr;
  CutListener* listener = nullptr;

  // The template's rope: holder at (0, 4), its weight 1.5 below.
  void SetUp() override {
    PieceLevel::SetUp();
    rope = PlaceItem<RopeItem>("Rope", Vector3(0.0f, 4.0f, 0.0f));
    listener = GameObject::Create("Listener")->AddComponent<CutListener>();
    rope->RopeCutEvent.bindings.push_back({listener, "OnCut", {}});
    Begin();
    Step();
  }
  Vector3 Holder() const { return rope->holder->position(); }
  Vector3 End() const { return rope->item->position(); }
};

TEST_F(RopeTest, HangsFromItsHolderAndIsRegisteredWithTheLevel) {
  Step(25);
  EXPECT_FALSE(rope->IsRopeCut());
  EXPECT_NEAR(Vector3::Distance(Holder(), End()), 1.5f, 0.02f);
  ASSERT_EQ(game->ropesItem.size(), 1u);
  EXPECT_EQ(game->ropesItem[0].get(), rope);
}

struct SwipeCase {
  const char* name;
  // Ends of the swipe relative to the rope: x in world units from the rope,
  // y as a share of the way from the holder (0) to the hanging end (1).
  Vector2 from, to;
  bool cuts;
};
// Cases print as their names.
void PrintTo(const SwipeCase& c, std::ostream* os) { *os << c.name; }

class RopeSwipe : public RopeTest, public ::testing::WithParamInterface<SwipeCase> {};

TEST_P(RopeSwipe, CutsWhenTheSwipeMeetsTheRope) {
  const SwipeCase& c = GetParam();
  const Vector3 h = Holder(), e = End();
  auto at = [&](Vector2 p) { return Vector3(h.x + p.x, h.y + (e.y - h.y) * p.y, 0.0f); };
  game->CheckRopeItemCut(at(c.from), at(c.to));
  EXPECT_EQ(rope->IsRopeCut(), c.cuts);
}

INSTANTIATE_TEST_SUITE_P(Swipes, RopeSwipe,
                         ::testing::Values(SwipeCase{"AcrossTheMiddle", {-1, 0.5f}, {1, 0.5f}, true},
                                           SwipeCase{"EndsOnTheHangingEnd", {-1, 1}, {0, 1}, true},
                                           SwipeCase{"StartsOnTheHolder", {0, 0}, {1, -0.5f}, true},
                                           SwipeCase{"StopsShortOfTheRope", {-1, 0.5f}, {-0.05f, 0.5f}, false},
                                           SwipeCase{"PassesBelowTheEnd", {-1, 1.2f}, {1, 1.2f}, false},
                                           SwipeCase{"AlongsideTheRope", {0.2f, 0}, {0.2f, 1}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RopeTest, ACutLetsTheEndFallAndReportsItsVelocityOnce) {
  Step(10);
  game->CheckRopeItemCut(Vector3(-1, 3.2f, 0), Vector3(1, 3.2f, 0));
  ASSERT_TRUE(rope->IsRopeCut());
  EXPECT_FALSE(rope->distanceJoint->enabled());
  EXPECT_EQ(rope->ropeLine->positionCount(), 0);
  ASSERT_EQ(listener->velocities.size(), 1u);
  EXPECT_LT(listener->velocities[0].magnitude(), 0.5f);  // it hung still

  const float before = End().y;
  Step(20);
  EXPECT_LT(End().y, before - 0.5f);  // nothing holds it any more
  EXPECT_EQ(rope->ropeLine->positionCount(), 0);

  // A second swipe over where the rope was does nothing.
  game->CheckRopeItemCut(Vector3(-1, 3.2f, 0), Vector3(1, 3.2f, 0));
  rope->CutTheRope();
  EXPECT_EQ(listener->velocities.size(), 1u);
}

TEST_F(RopeTest, TheCutReportsTheVelocityOfASwingingEnd) {
  rope->item->GetComponent<Rigidbody2D>()->SetVelocity(Vector2(3.0f, 0.0f));
  Step(3);
  const Vector2 swinging = rope->item->GetComponent<Rigidbody2D>()->velocity();
  rope->CutTheRope();
  ASSERT_EQ(listener->velocities.size(), 1u);
  EXPECT_NEAR(listener->velocities[0].x, swinging.x, 1e-4f);
  EXPECT_NEAR(listener->velocities[0].y, swinging.y, 1e-4f);
}

TEST_F(RopeTest, TheLineFollowsTheSwingingEnd) {
  rope->item->GetComponent<Rigidbody2D>()->SetVelocity(Vector2(3.0f, 0.0f));
  for (int i = 0; i < 10; ++i) {
    Step();
    ASSERT_EQ(rope->ropeLine->positionCount(), 2);
    EXPECT_EQ(rope->ropeLine->GetPosition(0), Holder());
    EXPECT_EQ(rope->ropeLine->GetPosition(1), End());
  }
  EXPECT_GT(End().x, 0.3f);  // it did swing
}

TEST_F(RopeTest, ACutEndThatFallsIntoADeadZoneLeavesTheLevel) {
  Place("Blocks/DeadZone", Vector3(0.0f, -2.0f, 0.0f));
  Ref<GameObject> end = rope->gameObject();
  rope->CutTheRope();
  Step(80);
  EXPECT_FALSE(end);
  EXPECT_TRUE(game->ropesItem.empty() || !game->ropesItem[0]);
}

}  // namespace

namespace {

// The hanging girl: the rope's cut hands the end's velocity to her.
class HangingTest : public PieceLevel {
 protected:
  RopeItem* rope = nullptr;
  Character* girl = nullptr;
  void SetUp() override {
    PieceLevel::SetUp();
    Floor(0.0f);
    // Hung below the characters parent, as the levels do, so that she counts.
    GameObject* setUp = Place("RopeCharacter", Vector3(0.0f, 5.0f, 0.0f));
    setUp->transform()->SetParent(characters, true);
    rope = setUp->GetComponentInChildren<RopeItem>();
    girl = setUp->GetComponentInChildren<Character>();
    ASSERT_TRUE(rope && girl);
    Begin();
    Step(5);
  }
};

TEST_F(HangingTest, TheGirlHangsTiedUntilTheRopeIsCut) {
  EXPECT_EQ(girl->GetState(), STATE::TIE_UP);
  EXPECT_TRUE(girl->IsTiedUp());
  EXPECT_EQ(girl->body->bodyType(), RigidbodyType2D::Kinematic);
  const float hanging = girl->transform()->position().y;
  Step(30);
  EXPECT_NEAR(girl->transform()->position().y, hanging, 0.05f);
}

TEST_F(HangingTest, ACutDropsTheGirlWithTheRopesVelocityAndSheLands) {
  rope->item->GetComponent<Rigidbody2D>()->SetVelocity(Vector2(2.0f, 0.0f));
  Step(2);
  const Vector2 swing = rope->item->GetComponent<Rigidbody2D>()->velocity();
  game->CheckRopeItemCut(Vector3(-1, 4.4f, 0), Vector3(1, 4.4f, 0));
  ASSERT_TRUE(rope->IsRopeCut());
  EXPECT_FALSE(girl->IsTiedUp());
  EXPECT_EQ(girl->GetState(), STATE::FALL);
  EXPECT_EQ(girl->transform()->parent(), characters);
  EXPECT_EQ(girl->body->bodyType(), RigidbodyType2D::Dynamic);
  EXPECT_NEAR(girl->body->velocity().x, swing.x, 1e-3f);
  EXPECT_NEAR(girl->body->velocity().y, swing.y, 1e-3f);
  Step(150);
  EXPECT_NEAR(girl->transform()->position().y, 0.0f, 0.05f);  // on the floor
  EXPECT_EQ(girl->GetState(), STATE::IDLE);                    // she had no speed
}

}  // namespace
