// The object templates of the tutorial hand and the waypoint mover build
// with their parts wired, and run as placed in a level.
#include <gtest/gtest.h>

#include <vector>

#include "minigame/helpers/HandTutorialPath.h"
#include "minigame/helpers/MovingObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Transform.h"
#include "support/TestEngine.h"

using namespace platform;
using STATE = HandTutorialPath::STATE;

namespace {

// Spawns the tutorial hand and the waypoint mover from their prefabs, away from the origin, and
// runs them with the wiring the template gives them. Spawn records a failure and returns null when
// the prefab does not load, and the tests then stop at their own null check. The hand is driven by
// engine frames, while the mover is asked for its position directly, with each answer passed back
// in as the next default.
GameObject* Spawn(const char* path, Vector3 at = {}) {
  Prefab* prefab = Resources::Load<Prefab>(path);
  EXPECT_NE(prefab, nullptr) << path;
  return prefab ? Instantiate(prefab, at, Quaternion::identity()) : nullptr;
}

}  // namespace

TEST(HelperTemplates, TheHandTracesItsPointsRoundAfterRound) {
  testing_support::TestEngine t;
  GameObject* go = Spawn("Prefabs/MiniGame/HandTutorialPath", {5, 5, 0});
  ASSERT_NE(go, nullptr);
  auto* tutorial = go->GetComponent<HandTutorialPath>();
  ASSERT_NE(tutorial, nullptr);
  ASSERT_TRUE(tutorial->handDisplay);
  EXPECT_EQ(tutorial->displayTransform.get(), tutorial->handDisplay->transform());
  EXPECT_EQ(tutorial->pointCount, 3);
  EXPECT_EQ(tutorial->state, STATE::HIDE);
  EXPECT_FALSE(tutorial->handDisplay->gameObject()->activeSelf());

  tutorial->TriggerTutorial();
  Transform* hand = tutorial->handDisplay->transform();
  // Count the rounds by the hand coming back to the first point after
  // having been near the last one.
  int rounds = 0;
  // Set near the last point and cleared once a round is counted. The many FADE_IN frames of one
  // round thus count once, and the opening fade not at all.
  bool reachedEnd = false;
  for (int i = 0; i < 500; ++i) {
    t.Step(1, 0.02f);
    Vector3 at = hand->localPosition();
    if (Vector3::Distance(at, tutorial->points[2]) < 0.1f) reachedEnd = true;
    if (reachedEnd && tutorial->state == STATE::FADE_IN && at == tutorial->points[0]) {
      ++rounds;
      reachedEnd = false;
    }
  }
  EXPECT_GE(rounds, 2);
  EXPECT_LT(Vector3::Distance(hand->position(), Vector3(5, 5, 0) + tutorial->points[0]), 3.0f)
      << "the hand moves in the template's own space";

  tutorial->Dismiss();
  EXPECT_FALSE(tutorial->handDisplay->gameObject()->activeSelf());
}

TEST(HelperTemplates, TheMoverRunsThePathWhereItIsPlaced) {
  testing_support::TestEngine t;
  GameObject* go = Spawn("Prefabs/MiniGame/MovingObject", {1, 2, 0});
  ASSERT_NE(go, nullptr);
  auto* mover = go->GetComponent<MovingObject>();
  ASSERT_NE(mover, nullptr);
  // These are world positions starting at the spawn point, unlike the hand's points, which stay
  // local.
  EXPECT_EQ(mover->Path, (std::vector<Vector3>{{1, 2, 0}, {3, 2, 0}, {3, 4, 0}}));
  EXPECT_FALSE(mover->isLoop);

  Vector3 pos = mover->Path[0];
  float far = 0;
  for (int i = 0; i < 300; ++i) {
    pos = mover->GetPosition(0.02f, pos);
    far = std::max(far, Vector3::Distance(pos, mover->Path[0]));
  }
  // The middle point is only 2 from the start and the last about 2.83, so more than 2.5 is reached
  // only on the second segment.
  EXPECT_GT(far, 2.5f) << "it got out towards the last point";
}
