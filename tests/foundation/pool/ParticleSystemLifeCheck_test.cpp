// The particle life check: it calls back once when a played or stopped effect
// (with its children) has died out, and so brings pooled effects home.
#include <gtest/gtest.h>

#include "foundation/pool/GameObjectPool.h"
#include "foundation/pool/ParticleSystemLifeCheck.h"
#include "platform/core/GameObject.h"
#include "platform/render/ParticleSystem.h"
#include "support/TestEngine.h"

using namespace platform;
using namespace LumaFox;

namespace {

// Seconds per frame. The frame counts below are chosen by it: a lifetime of 0.2 s is 4 frames, one
// of 1 s is 20.
constexpr float kDt = 0.05f;

ParticleSystem* AddEffect(GameObject* go, float lifetime) {
  auto* ps = go->AddComponent<ParticleSystem>();
  // Stopped before the fields are set, so the effect is idle until a test plays it. Looping at 40
  // particles a second, or two per frame, keeps it alive until it is stopped. Equal minimum and
  // maximum lifetimes make the time it takes to die out predictable.
  ps->Stop();
  ps->playOnAwake = false;
  ps->looping = true;
  ps->rateOverTime = 40;
  ps->startLifetimeMin = ps->startLifetimeMax = lifetime;
  return ps;
}

class LifeCheck : public ::testing::Test {
 protected:
  // Steps until the callback ran or the frames run out; the frames taken.
  int StepUntilCalled(int maxFrames) {
    // A result equal to maxFrames normally means the callback did not run, which is why callers
    // compare with less-than. If it has already run, no frame is stepped and the result is 0.
    int frames = 0;
    while (calls == 0 && frames < maxFrames) {
      t.Step(1, kDt);
      ++frames;
    }
    return frames;
  }
  testing_support::TestEngine t;
  int calls = 0;
  GameObject* calledWith = nullptr;
};

TEST_F(LifeCheck, CallsBackOnceWhenTheStoppedEffectAndItsChildrenHaveDiedOut) {
  GameObject* go = GameObject::Create("Smoke");
  AddEffect(go, 0.2f);
  GameObject* child = GameObject::Create("Sparks");
  child->transform()->SetParent(go->transform());
  AddEffect(child, 1.0f);
  auto* check = go->AddComponent<ParticleSystemLifeCheck>();
  ASSERT_EQ(check->pSystem.get(), go->GetComponent<ParticleSystem>()) << "taken from its own object";

  check->ItemStoppedCallback = [&](GameObject* obj) {
    ++calls;
    calledWith = obj;
  };
  // The idle effect already has no live particles, so a check that watched from the start would
  // call back here.
  t.Step(3, kDt);
  EXPECT_EQ(calls, 0) << "nothing is watched before Play or Stop";

  check->Play();
  EXPECT_TRUE(check->IsPlaying());
  EXPECT_TRUE(check->shouldCheckAlive);
  // 0.5 s outlasts the parent's 0.2 s lifetime, so it is the continued emission that keeps the
  // effect alive.
  t.Step(10, kDt);
  EXPECT_EQ(calls, 0) << "alive while playing";

  check->Stop();
  EXPECT_FALSE(check->IsPlaying());
  t.Step(8, kDt);  // 0.4 s: the parent's particles are gone, the child's are not
  // Passing false leaves the children out and shows that the parent alone is finished.
  EXPECT_FALSE(go->GetComponent<ParticleSystem>()->IsAlive(false));
  EXPECT_EQ(calls, 0) << "a child still has live particles";
  // The child's last particles live about 20 frames after Stop and 8 have passed, so some 12
  // remain; 40 leaves room.
  EXPECT_LT(StepUntilCalled(40), 40);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(calledWith, go);
  EXPECT_FALSE(check->ItemStoppedCallback) << "cleared after the call";
  EXPECT_TRUE(check->shouldCheckAlive) << "never cleared";
  // Since shouldCheckAlive stays set, it is the cleared callback that prevents a second call.
  t.Step(5, kDt);
  EXPECT_EQ(calls, 1);
}

TEST_F(LifeCheck, APooledEffectReturnsToItsPoolWhenItIsDone) {
  GameObject* original = GameObject::Create("Hit");
  AddEffect(original, 0.1f);
  original->AddComponent<ParticleSystemLifeCheck>();
  GameObject* parent = GameObject::Create("fx");
  GameObjectPool pool(original, 1, parent->transform());

  // As the level hands out an effect: place, activate, set the return, play.
  for (int round = 0; round < 2; ++round) {
    auto* fx = pool.Get<ParticleSystemLifeCheck>();
    ASSERT_NE(fx, nullptr);
    fx->gameObject()->SetActive(true);
    // This must be set again each round because the check clears it after calling. The pool is
    // captured by reference, so it has to outlive the wait for the effect to end.
    fx->ItemStoppedCallback = [&pool](GameObject* obj) { pool.Deactive(obj); };
    fx->Play();
    t.Step(4, kDt);
    fx->Stop();
    t.Step(10, kDt);
    EXPECT_FALSE(fx->gameObject()->activeSelf()) << "round " << round;
    // If the copy had not come home in the first round, the second Get would have made another one
    // and the identity check below would fail.
    ASSERT_EQ(pool.deactiveGroup.size(), 1u);
    EXPECT_EQ(pool.deactiveGroup[0].get(), fx->gameObject()) << "the same copy comes back each time";
    EXPECT_TRUE(pool.activeGroup.empty());
  }
}

TEST_F(LifeCheck, WithoutAnEffectThereIsNothingLeftToWaitFor) {
  auto* check = GameObject::Create("bare")->AddComponent<ParticleSystemLifeCheck>();
  EXPECT_FALSE(check->IsPlaying());
  check->ItemStoppedCallback = [&](GameObject*) { ++calls; };
  // With no particle system there is nothing alive to wait for, so the first step after Play calls
  // back. A pooled object that lacks its effect therefore still gets returned.
  check->Play();
  t.Step(1, kDt);
  EXPECT_EQ(calls, 1);
}

}  // namespace
