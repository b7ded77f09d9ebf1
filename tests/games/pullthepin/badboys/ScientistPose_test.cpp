// The mad scientist throws his bottle once and then holds his attack pose for
// the rest of the level: the model never goes back to standing idle.
#include <gtest/gtest.h>

#include "games/pullthepin/badboys/HazardLevel.h"
#include "games/pullthepin/badboys/MadScientist.h"
#include "platform/anim/Animator.h"

namespace hazard_tests {
namespace {

using PullThePinGame::MadScientist;

TEST(Scientist, HoldsHisAttackPoseAfterTheThrow) {
  HazardLevel level;
  level.Floor();
  auto* scientist = level.Place<MadScientist>("Prefabs/PullThePin/BadBoys/MadScientist", {-2.0f, 0, 0});
  Ref<Character> girl = level.MakeCharacter("Girl", {1.5f, 0, 0});
  level.Begin();
  ASSERT_NE(scientist->animator.get(), nullptr);
  Animator* animator = scientist->animator.get();
  level.game->TriggerPinAction();
  ASSERT_EQ(scientist->GetState(), STATE::ATTACK);

  // The throw comes from the attack clip: it is playing by then.
  ASSERT_TRUE(level.RunUntil([&] { return !girl || !girl->gameObject()->activeSelf(); }, 3.0f))
      << "the bottle never reached the girl";
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Attack"));
  // Long past the clip's end, still in the pose, with no move under way.
  for (int second = 0; second < 4; ++second) {
    level.Run(1.0f);
    SCOPED_TRACE(second);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Attack"))
        << animator->GetCurrentAnimatorStateInfo(0).name;
    EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).name.empty()) << animator->GetNextAnimatorStateInfo(0).name;
  }
}

}  // namespace
}  // namespace hazard_tests
