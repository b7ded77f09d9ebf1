// What a pin does when it is let go after a short drag, and when another pin's
// body reaches it after it has arrived; and the cave pin, whose two platforms'
// end caps must find their paths free too.
#include <gtest/gtest.h>

#include "games/pullthepin/core/Level.h"

namespace core_test {
namespace {

using STATE = Pin::STATE;
using Kind = PointerSample::Kind;

constexpr Vector2 kPinAt{0.0f, -2.0f};  // pulled up: its bar runs down to y -5
constexpr Vector3 kOnBar{0.0f, -4.0f, 0.0f};
constexpr float kShortDrag = 0.3f;  // less than the 0.5 that launches a pin

struct Release {
  const char* name;
  bool obstructed;
};

class ShortDrag : public ::testing::TestWithParam<Release> {};

// A drag of 0.3 then let go: a free pin runs on from where it was let go; an
// obstructed one stays there, active, and can be pulled again.
TEST_P(ShortDrag, LettingGo) {
  Level level;
  Pin* pin = level.AddPin(kPin, kPinAt);
  GameObject* bar = level.Box("Bar", "PinBody", {0.0f, 0.5f}, {1.0f, 0.28f});
  bar->SetActive(false);
  level.Begin();
  ASSERT_EQ(pin->GetState(), STATE::ACTIVE);
  bar->SetActive(GetParam().obstructed);  // nothing has told the pin yet
  level.t.Step();

  level.Pointer(Kind::Down, kOnBar);
  level.t.Step();
  level.Pointer(Kind::Move, kOnBar + Vector3(0.0f, kShortDrag / 2, 0.0f));
  level.t.Step();
  level.Pointer(Kind::Move, kOnBar + Vector3(0.0f, kShortDrag, 0.0f));
  level.t.Step();
  ASSERT_EQ(pin->GetState(), STATE::ACTIVE) << "a short drag launches nothing";
  ASSERT_NEAR(pin->transform()->position().y, kPinAt.y + kShortDrag, 1e-3f);
  level.Pointer(Kind::Up, kOnBar + Vector3(0.0f, kShortDrag, 0.0f));
  level.t.Step();
  EXPECT_FALSE(pin->isTouchDown);

  if (GetParam().obstructed) {
    EXPECT_EQ(pin->GetState(), STATE::ACTIVE);
    level.t.Step(40);
    EXPECT_EQ(pin->GetState(), STATE::ACTIVE);
    EXPECT_NEAR(pin->transform()->position().y, kPinAt.y + kShortDrag, 1e-3f) << "it stays where it was let go";
  } else {
    EXPECT_EQ(pin->GetState(), STATE::RUNNING);
    EXPECT_NEAR(pin->currentPos.y, kPinAt.y + kShortDrag, 1e-3f) << "it runs from where it was let go";
    level.t.Step(40);
    EXPECT_EQ(pin->GetState(), STATE::DONE);
    EXPECT_NEAR(pin->transform()->position().y, kPinAt.y + 3.5f, 1e-3f);
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, ShortDrag, ::testing::Values(Release{"Free", false}, Release{"Obstructed", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PinContact, AFinishedPinTouchedByAnotherPinEasesBackAndIsActiveAgain) {
  Level level;
  Pin* a = level.AddPin(kPin, kPinAt);
  Pin* b = level.AddPin(kPin, {6.0f, 6.0f}, 90.0f);  // out of the way
  level.Begin();
  level.Tap(kOnBar);
  level.t.Step(40);
  ASSERT_EQ(a->GetState(), STATE::DONE);
  const float done = a->transform()->position().y;
  ASSERT_NEAR(done, kPinAt.y + 3.5f, 1e-3f);

  // b is put across a's bar where it now is (y from -1.5 to 1.5).
  b->transform()->SetPosition({-1.5f, 0.0f, 0.0f});
  level.t.Step(2);
  EXPECT_EQ(a->GetState(), STATE::GO_BACK);
  level.t.Step(5);
  const float y = a->transform()->position().y;
  EXPECT_LT(y, done);
  EXPECT_GT(y, kPinAt.y);
  level.t.Step(20);
  EXPECT_EQ(a->GetState(), STATE::ACTIVE);
  EXPECT_NEAR(a->transform()->position().y, kPinAt.y, 1e-3f);
}

// ---------------------------------------------------------------- cave pin

constexpr const char* kCavePin = "Prefabs/PullThePin/Core/CavePin";

using Cap = platform::Ref<Transform> PullThePinGame::CavePin::*;

struct CapCase {
  const char* name;
  Cap cap;
};

class CavePinCap : public ::testing::TestWithParam<CapCase> {};

// A small bar in the path of an end cap, a unit beyond it: the pin is
// locked, and a tap only makes it jump and ease back. Without the bar it slides.
TEST_P(CavePinCap, ABarInFrontOfOneCapLocksThePin) {
  Vector3 capAt;
  {
    Level level;
    auto* cave = dynamic_cast<PullThePinGame::CavePin*>(level.AddPin(kCavePin, kPinAt));
    ASSERT_NE(cave, nullptr);
    ASSERT_TRUE(cave->*GetParam().cap);
    level.Begin();
    EXPECT_EQ(cave->GetState(), STATE::ACTIVE) << "nothing in the way";
    capAt = (cave->*GetParam().cap)->position();
    level.Tap(kOnBar);
    EXPECT_EQ(cave->GetState(), STATE::RUNNING);
  }
  Level level;
  auto* cave = dynamic_cast<PullThePinGame::CavePin*>(level.AddPin(kCavePin, kPinAt));
  ASSERT_NE(cave, nullptr);
  GameObject* bar = level.Box("Bar", "PinBody", {capAt.x, capAt.y + 1.0f}, {0.3f, 0.2f});
  bar->SetActive(false);
  level.Begin();
  ASSERT_EQ(cave->GetState(), STATE::ACTIVE);
  bar->SetActive(true);  // nothing has told the pin yet
  level.t.Step();
  // The plain pin's paths are clear of the bar: the caps' find it.
  EXPECT_FALSE(cave->Pin::HasBlockedTarget());
  EXPECT_TRUE(cave->HasBlockedTarget());
  level.Tap(kOnBar);
  EXPECT_EQ(cave->GetState(), STATE::GO_BACK);
  level.t.Step(20);
  EXPECT_EQ(cave->GetState(), STATE::ACTIVE);
  EXPECT_NEAR(cave->transform()->position().y, kPinAt.y, 1e-3f);
  level.game->TriggerUnlockedPins();
  EXPECT_EQ(cave->GetState(), STATE::LOCKED);
}

INSTANTIATE_TEST_SUITE_P(Caps, CavePinCap,
                         ::testing::Values(CapCase{"LowerLeft", &PullThePinGame::CavePin::lLeftEnd},
                                           CapCase{"LowerRight", &PullThePinGame::CavePin::lRightEnd},
                                           CapCase{"UpperLeft", &PullThePinGame::CavePin::uLeftEnd},
                                           CapCase{"UpperRight", &PullThePinGame::CavePin::uRightEnd}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace core_test
