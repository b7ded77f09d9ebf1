// Obstacles knock minions out of the train for a moment: every obstacle
// bounces at most one minion per frame, the first in the train it touches.
#include <gtest/gtest.h>

#include <vector>

#include "games/walkpaint/WalkPaintFixture.h"

namespace {

using platform::Vector3;
using walkpaint_test::Level;
using State = WalkPaint::Game::State;

TEST(WalkPaintObstacle, EachObstacleBouncesTheFirstMinionItTouches) {
  struct Case {
    const char* name;
    bool stacked;            // both minions on the same spot
    bool twoObstacles;       // a second obstacle on the second minion
    std::vector<bool> bounced;
  };
  const std::vector<Case> cases = {
      {"one obstacle, two minions on its spot", true, false, {true, false}},
      {"two obstacles, one minion each", false, true, {true, true}},
      {"one obstacle, one minion", false, false, {true, false}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Level level("WalkPaint_5");
    ASSERT_NE(level.game, nullptr);
    level.StepUntil([&] { return level.game->state == State::DRAW; }, 200);
    WalkPaint::Character* c = level.character();
    ASSERT_EQ(level.game->badBoys.size(), 2u);
    c->SpawnMinion();
    c->SpawnMinion();
    std::vector<WalkPaint::Minion*> m = {c->minions[0].get(), c->minions[1].get()};
    if (k.stacked) {
      m[1]->transform()->SetLocalPosition(m[0]->transform()->localPosition());
      m[1]->originalLocalPosition = m[0]->originalLocalPosition;
    }
    const Vector3 nudge(0.02f, 0, 0);  // the obstacle a little beside: the bounce has a direction
    level.game->badBoys[0]->display->SetPosition(m[0]->transform()->position() - nudge);
    if (k.twoObstacles) level.game->badBoys[1]->display->SetPosition(m[1]->transform()->position() - nudge);
    else level.game->badBoys[1]->display->SetPosition(Vector3(0, 0, 2.4f));
    level.Step(3);
    for (size_t i = 0; i < m.size(); ++i) {
      const float moved = (m[i]->transform()->localPosition() - m[i]->originalLocalPosition).magnitude();
      EXPECT_EQ(moved > 0.3f, k.bounced[i]) << "minion " << i << " moved " << moved;
    }
  }
}

}  // namespace
