// The small scene behaviours: timed self-destruction, steady spinning, the
// stepwise turntable and the 2D collision relay.
#include <gtest/gtest.h>

#include "WidgetFixture.h"
#include "platform/core/Time.h"
#include "platform/physics2d/BoxCollider2D.h"
#include "platform/physics2d/CircleCollider2D.h"
#include "platform/physics2d/Collision2D.h"
#include "platform/physics2d/Rigidbody2D.h"
#include "ui/widgets/AutoDestroy.h"
#include "ui/widgets/AutoRotation.h"
#include "ui/widgets/Physic2DDispatcher.h"
#include "ui/widgets/RotationDelay.h"

namespace {

using namespace platform;
using namespace widgets_test;

// Angle in degrees, which lets the tests allow for small drift without comparing quaternion
// components.
float AngleBetween(Quaternion a, Quaternion b) { return Quaternion::Angle(a, b); }

// ---------------------------------------------------------------- AutoDestroy

TEST_F(WidgetTest, AutoDestroyRemovesItsObjectAfterItsTime) {
  struct Case {
    float time;
    float aliveAt, goneAt;
  };
  // The first object is still there at 0.8 seconds and gone by 1.3. For a time of 0 the negative
  // aliveAt skips the first check, as there is no moment at which the object must still exist.
  for (const Case c : {Case{1.0f, 0.8f, 1.3f}, Case{0.0f, -1.0f, 0.1f}}) {
    GameObject* go = GameObject::Create("Spark");
    go->AddComponent<LumaFox::AutoDestroy>()->time = c.time;
    // The reference turns false once its object is destroyed; the raw pointer could not tell.
    Ref<GameObject> ref(go);
    float elapsed = 0.0f;
    if (c.aliveAt > 0.0f) {
      Run(c.aliveAt);
      elapsed = c.aliveAt;
      EXPECT_TRUE(ref) << "time " << c.time;
    }
    // Only the rest is run: 1.3 - 0.8 = 0.5 seconds in the first case, the full 0.1 in the second.
    Run(c.goneAt - elapsed);
    EXPECT_FALSE(ref) << "time " << c.time;
  }
}

// ---------------------------------------------------------------- AutoRotation

TEST_F(WidgetTest, AutoRotationSpinsAboutTheObjectsOwnAxes) {
  GameObject* go = GameObject::Create("Coin");
  go->transform()->SetLocalRotation(Quaternion::Euler(0, 0, 90));
  go->AddComponent<LumaFox::AutoRotation>()->direction = Vector3(0, 90, 0);
  Run(1.0f);
  // The spin stands on the right of the product, which applies it about the object's own axes.
  // Because of the starting tilt of 90 degrees, the reverse order would give a different rotation.
  const Quaternion expected = Quaternion::Euler(0, 0, 90) * Quaternion::Euler(0, 90, 0);
  EXPECT_LT(AngleBetween(go->transform()->localRotation(), expected), 0.5f);
}

TEST_F(WidgetTest, AutoRotationWithoutADirectionStaysPut) {
  GameObject* go = GameObject::Create("Coin");
  go->transform()->SetLocalRotation(Quaternion::Euler(10, 20, 30));
  // The direction is left as the component sets it, which must amount to no rotation at all.
  go->AddComponent<LumaFox::AutoRotation>();
  Run(1.0f);
  EXPECT_LT(AngleBetween(go->transform()->localRotation(), Quaternion::Euler(10, 20, 30)), 0.01f);
}

// ---------------------------------------------------------------- RotationDelay

class RotationDelayTest : public WidgetTest {
 protected:
  void SetUp() override {
    GameObject* go = GameObject::Create("Turntable");
    // The object stays inactive until display is set, because the component reads the model's
    // angle when it becomes active. The first test finds curAngle at 30 before any frame has run.
    go->SetActive(false);
    display = GameObject::Create("Model")->transform();
    display->SetLocalEulerAngles({0, 30, 0});
    delay = go->AddComponent<LumaFox::RotationDelay>();
    delay->display = display;
    go->SetActive(true);
  }
  float AngleTo(float y) const { return AngleBetween(display->localRotation(), Quaternion::Euler(0, y, 0)); }
  // Divides the timings evenly: a turn of 0.15 seconds takes 6 frames and a pause of 0.5 seconds
  // takes 20.
  static constexpr float kDt = 0.025f;

  Transform* display = nullptr;
  LumaFox::RotationDelay* delay = nullptr;
};

TEST_F(RotationDelayTest, FirstStepTurnsToZeroThenNinetyDegreeStepsWithPauses) {
  EXPECT_FLOAT_EQ(delay->curAngle, 30.0f);
  // Half way through the first step, which heads for the unset target, zero.
  Run(0.075f, kDt);
  // 0.075 is half of 0.15 seconds, so the model is half way from 30 to 0 degrees.
  EXPECT_LT(AngleTo(15), 1.0f);

  // Record when each step ends (the pause begins) and where it left the display.
  std::vector<float> stepEnds;
  float heldAngle = 0.0f;
  bool wasWaiting = false;
  // Five steps need about 0.15 + 4 * 0.65 = 2.75 seconds. The bound of 400 frames, or 10 seconds,
  // keeps a turntable that never pauses from hanging the test.
  for (int frame = 0; frame < 400 && stepEnds.size() < 5; ++frame) {
    t.Step(1, kDt);
    if (delay->isWaiting && !wasWaiting) {
      // Uses the number of steps recorded before this one: the first ends at 0 degrees, the second
      // at 90, the fifth at 360.
      heldAngle = 90.0f * static_cast<float>(stepEnds.size());
      stepEnds.push_back(Time::time());
      EXPECT_LT(AngleTo(heldAngle), 0.01f) << "step " << stepEnds.size();
    } else if (delay->isWaiting) {
      EXPECT_LT(AngleTo(heldAngle), 0.01f) << "pause after step " << stepEnds.size();
    }
    wasWaiting = delay->isWaiting;
  }
  ASSERT_EQ(stepEnds.size(), 5u);
  EXPECT_NEAR(stepEnds[0], 0.15f, kDt + 1e-4f);
  // Later steps: a 0.5 s pause and a 0.15 s turn each, give or take a frame.
  for (size_t k = 1; k < stepEnds.size(); ++k) EXPECT_NEAR(stepEnds[k] - stepEnds[k - 1], 0.65f, kDt + 1e-4f) << k;
  // curAngle grows by 90 with each finished step from its starting 30 and so reads 480 here, while
  // the display stands at 360. It must not be taken for the angle on show.
  EXPECT_FLOAT_EQ(delay->curAngle, 30.0f + 5 * 90.0f);
}

TEST_F(RotationDelayTest, AStepBlendsLinearlyBetweenItsEnds) {
  // Run through the first step and its pause.
  bool paused = false;
  // Ends on the first frame that is no longer waiting after a pause, which is where the turn from
  // 0 to 90 degrees begins with its ticker still at 0.
  for (int frame = 0; frame < 100 && !(paused && !delay->isWaiting); ++frame) {
    t.Step(1, kDt);
    paused = paused || delay->isWaiting;
  }
  ASSERT_TRUE(paused);
  ASSERT_FALSE(delay->isWaiting);
  for (int frame = 1; frame <= 3; ++frame) {
    t.Step(1, kDt);
    const float share = delay->ticker / delay->rotationTimer;
    // One frame is 0.025 / 0.15 = 1/6 of the turn, so the three frames should show 15, 30 and 45
    // degrees.
    EXPECT_NEAR(share, frame / 6.0f, 1e-3f);
    EXPECT_LT(AngleTo(90.0f * share), 0.05f) << frame;
  }
}

// ---------------------------------------------------------------- Physic2DDispatcher

TEST_F(WidgetTest, Physic2DDispatcherPassesCollisionsOnWhenSomeoneListens) {
  GameObject* floor = GameObject::Create("Floor");
  // The floor is 1 high and centred at -0.5, so its top lies at y = 0. The ball's lowest point
  // starts at 1.5 - 0.5 = 1, clear of it, so contact begins only after a fall.
  floor->transform()->SetPosition({0, -0.5f, 0});
  floor->AddComponent<BoxCollider2D>()->SetSize({20, 1});
  GameObject* ball = GameObject::Create("Ball");
  ball->transform()->SetPosition({0, 1.5f, 0});
  ball->AddComponent<Rigidbody2D>();
  ball->AddComponent<CircleCollider2D>()->SetRadius(0.5f);
  auto* dispatcher = ball->AddComponent<LumaFox::Physic2DDispatcher>();
  // A second ball nobody listens to: its contacts go nowhere.
  GameObject* quiet = GameObject::Create("Quiet");
  quiet->transform()->SetPosition({5, 1.5f, 0});
  quiet->AddComponent<Rigidbody2D>();
  quiet->AddComponent<CircleCollider2D>()->SetRadius(0.5f);
  // Its callback stays unset, so landing must pass without a call to an empty function.
  quiet->AddComponent<LumaFox::Physic2DDispatcher>();

  std::vector<std::string> hits;
  // The collision names the other object, which is why the ball's own dispatcher is expected to
  // report "Floor".
  dispatcher->collisionEnter2D = [&](Collision2D& c) { hits.push_back(c.gameObject()->name); };
  t.Step(60);
  // One entry only: a ball resting on the floor is not a new contact, and the quiet ball's landing
  // must not show up here.
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0], "Floor");
}

}  // namespace
