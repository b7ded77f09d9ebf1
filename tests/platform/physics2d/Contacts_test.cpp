// Contact and trigger hooks: what they carry, who receives them, which pairs
// of body kinds raise them, and the queue's safety when hooks destroy things.
#include <gtest/gtest.h>

#include "Physics2DTestUtil.h"
#include "support/TestEngine.h"

using namespace platform;
using namespace physics2d_test;

// Builds small scenes, advances them with t.Step and checks which hooks the overlapping or
// touching pairs raised. A HookRecorder on an object logs each hook as a short string: C for a
// collision or T for a trigger, then the event, then the partner's name, with "-" for a partner
// already destroyed. Scenes start with a TestEngine, and the objects, their bodies and their
// colliders are made after it. The later tests put Destroyer or Rearranger on the zone, so that
// the scene changes from inside a hook while other hooks of the same step may still be waiting.
TEST(Contacts2D, CollisionHooksCarryBothSidesContactsAndImpactVelocity) {
  testing_support::TestEngine t;
  GameObject* floor = MakeFloor(0.0f);
  auto* floorLog = floor->AddComponent<HookRecorder>();
  GameObject* ball = Make("Ball", Vector2(0.0f, 2.0f));
  Rigidbody2D* rb = AddBody(ball);
  CircleCollider2D* circle = AddCircle(ball, 0.5f);
  auto* ballLog = ball->AddComponent<HookRecorder>();
  t.Step(60);

  // The ball's lower edge starts 1.5 m up and needs a little over half a second to land, so about
  // half of the 60 steps of 0.02 s are left for stays. The bound of 10 leaves room for the exact
  // landing step.
  ASSERT_EQ(ballLog->count("CEnter:Floor"), 1);
  EXPECT_EQ(floorLog->count("CEnter:Ball"), 1);
  EXPECT_GT(ballLog->count("CStay:Floor"), 10);
  EXPECT_EQ(ballLog->count("CExit:Floor"), 0);

  // The first recorded collision is the one from the impact. Once the ball rests, the relative
  // velocity is close to zero, so a later entry would not do for the velocity check.
  const Collision2D& seenByBall = ballLog->collisions.front();
  EXPECT_EQ(seenByBall.collider(), floor->GetComponent<BoxCollider2D>());
  EXPECT_EQ(seenByBall.otherCollider(), circle);
  EXPECT_EQ(seenByBall.rigidbody(), nullptr);  // the floor has no body
  EXPECT_EQ(seenByBall.otherRigidbody(), rb);
  EXPECT_EQ(seenByBall.gameObject(), floor);
  // An ASSERT, because contacts()[0] is read next and must not be reached with an empty list.
  ASSERT_GE(seenByBall.contactCount(), 1);
  EXPECT_NEAR(seenByBall.contacts()[0].normal.y, 1.0f, 1e-4f);  // from the floor towards the ball
  EXPECT_NEAR(seenByBall.contacts()[0].point.y, 0.0f, 0.02f);
  // Falling about 1.5 m: the floor comes up at the ball at some 5 m/s.
  EXPECT_GT(seenByBall.relativeVelocity().y, 4.5f);

  // The same impact from the other side: collider() and gameObject() name the partner of whoever
  // listens, so they swap, and the normal and the relative velocity change sign.
  const Collision2D& seenByFloor = floorLog->collisions.front();
  EXPECT_EQ(seenByFloor.collider(), circle);
  EXPECT_EQ(seenByFloor.rigidbody(), rb);
  EXPECT_EQ(seenByFloor.gameObject(), ball);
  EXPECT_NEAR(seenByFloor.contacts()[0].normal.y, -1.0f, 1e-4f);
  EXPECT_LT(seenByFloor.relativeVelocity().y, -4.5f);

  // Lifted away: each side gets one exit.
  ball->transform()->SetPosition(Vector3(0.0f, 5.0f, 0.0f));
  t.Step();
  EXPECT_EQ(ballLog->count("CExit:Floor"), 1);
  EXPECT_EQ(floorLog->count("CExit:Ball"), 1);
}

TEST(Contacts2D, HooksReachTheColliderObjectAndTheBodyObjectOnceEach) {
  testing_support::TestEngine t;
  MakeFloor(0.0f);
  // A body on the parent, its collider on a child.
  GameObject* car = Make("Car", Vector2(0.0f, 1.0f));
  // The wheel's collider belongs to the car's body, so one contact concerns two objects. The crate
  // is the opposite case: collider object and body object are the same, and its count of 1 shows
  // that it is not called twice.
  AddBody(car);
  auto* carLog = car->AddComponent<HookRecorder>();
  GameObject* wheel = Make("Wheel", Vector2(0.0f, 1.0f));
  wheel->transform()->SetParent(car->transform(), true);
  AddCircle(wheel, 0.3f);
  auto* wheelLog = wheel->AddComponent<HookRecorder>();
  // A body and collider on one object.
  GameObject* crate = Make("Crate", Vector2(3.0f, 1.0f));
  AddBody(crate);
  AddBox(crate, Vector2(0.5f, 0.5f));
  auto* crateLog = crate->AddComponent<HookRecorder>();
  t.Step(60);
  EXPECT_EQ(carLog->count("CEnter:Floor"), 1);
  EXPECT_EQ(wheelLog->count("CEnter:Floor"), 1);
  EXPECT_EQ(crateLog->count("CEnter:Floor"), 1);
}

namespace {

// None and Static both stay put under physics, but only Static has a Rigidbody2D, so the two are
// separate cases.
enum class Mover { None, Kinematic, Dynamic, Static };

struct TriggerCase {
  const char* name;
  Mover aKind, bKind;  // body kinds; None: a collider without a body
  bool aTrigger, bTrigger;
  bool moveByTransform;  // A starts apart and is moved in by its transform
};

// Makes one side of a pair: a 1 by 1 box, solid or trigger, with a body unless the kind is None,
// and a recorder.
GameObject* MakeSide(const char* name, Vector2 at, Mover kind, bool trigger) {
  GameObject* go = Make(name, at);
  switch (kind) {
    case Mover::Kinematic: AddBody(go, RigidbodyType2D::Kinematic); break;
    // Without gravity the dynamic side stays where the test puts it, so enters and exits come from
    // placement alone.
    case Mover::Dynamic: AddBody(go, RigidbodyType2D::Dynamic)->SetGravityScale(0.0f); break;
    case Mover::Static: AddBody(go, RigidbodyType2D::Static); break;
    case Mover::None: break;
  }
  AddBox(go, Vector2(1.0f, 1.0f), trigger);
  go->AddComponent<HookRecorder>();
  return go;
}

}  // namespace

TEST(Contacts2D, TriggersFireForEveryPairOfBodyKinds) {
  const TriggerCase cases[] = {
      {"two kinematic triggers", Mover::Kinematic, Mover::Kinematic, true, true, false},
      {"kinematic trigger and kinematic collider", Mover::Kinematic, Mover::Kinematic, true, false, false},
      {"trigger without a body moved onto a static box", Mover::None, Mover::None, true, false, true},
      {"static box moved into a trigger without a body", Mover::None, Mover::None, false, true, true},
      {"kinematic trigger moved onto a static body", Mover::Kinematic, Mover::Static, true, false, true},
      {"dynamic body into a static trigger", Mover::Dynamic, Mover::None, false, true, true},
  };
  for (const TriggerCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh engine for each case, since all of them reuse the names A and B and count from an
    // empty log.
    testing_support::TestEngine t;
    // With B at 0.4 and boxes 1 wide, A at 0 overlaps it by 0.6, while A at -5 ends at -4.5, far
    // from B's left edge at -0.1.
    GameObject* a = MakeSide("A", Vector2(c.moveByTransform ? -5.0f : 0.0f, 0.0f), c.aKind, c.aTrigger);
    GameObject* b = MakeSide("B", Vector2(0.4f, 0.0f), c.bKind, c.bTrigger);
    auto* logA = a->GetComponent<HookRecorder>();
    auto* logB = b->GetComponent<HookRecorder>();
    t.Step(3);
    if (c.moveByTransform) {
      // Three quiet steps prove that the pair was really apart, so the enter counted below comes
      // from the move.
      EXPECT_TRUE(logA->log.empty());
      a->transform()->SetPosition(Vector3(0.0f, 0.0f, 0.0f));
      t.Step(3);
    }
    EXPECT_EQ(logA->count("TEnter:B"), 1);
    EXPECT_EQ(logB->count("TEnter:A"), 1);
    // Both paths give three steps of overlap: the first raises the enter, the other two a stay
    // each.
    EXPECT_EQ(logA->count("TStay:B"), 2);
    EXPECT_EQ(logA->count("CEnter:B") + logB->count("CEnter:A"), 0);  // triggers never collide

    a->transform()->SetPosition(Vector3(-5.0f, 0.0f, 0.0f));
    // The second step shows that the exit is raised once and not repeated.
    t.Step(2);
    EXPECT_EQ(logA->count("TExit:B"), 1);
    EXPECT_EQ(logB->count("TExit:A"), 1);
  }
}

TEST(Contacts2D, BodyTeleportedIntoATriggerRaisesEnterOnTheNextStep) {
  struct Case {
    const char* name;
    RigidbodyType2D kind;
    bool byRigidbody;  // Rigidbody2D::SetPosition, else the transform
  };
  const Case cases[] = {
      {"dynamic, by transform", RigidbodyType2D::Dynamic, false},
      {"dynamic, by body", RigidbodyType2D::Dynamic, true},
      {"kinematic, by transform", RigidbodyType2D::Kinematic, false},
      {"kinematic, by body", RigidbodyType2D::Kinematic, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TestEngine t;
    // Keeps the dynamic hero at y 0 until it is teleported; otherwise it would fall during the
    // five steps before.
    Physics2D::SetGravity(Vector2());
    GameObject* zone = Make("Portal", Vector2(10.0f, 0.0f));
    AddBox(zone, Vector2(1.0f, 1.0f), true);
    auto* zoneLog = zone->AddComponent<HookRecorder>();
    GameObject* hero = Make("Hero", Vector2(0.0f, 0.0f));
    Rigidbody2D* rb = AddBody(hero, c.kind);
    AddCircle(hero, 0.25f);
    t.Step(5);
    if (c.byRigidbody)
      rb->SetPosition(Vector2(10.0f, 0.0f));
    else
      hero->transform()->SetPosition(Vector3(10.0f, 0.0f, 0.0f));
    t.Step();
    // Comparing the whole log also rules out a stay or an exit in the same step as the enter.
    EXPECT_EQ(zoneLog->log, std::vector<std::string>{"TEnter:Hero"});
    // The step must not write an older pose back over the teleport, whichever way it was given.
    EXPECT_NEAR(hero->transform()->position().x, 10.0f, 1e-5f);
  }
}

namespace {

// On its first enter, destroys the other of the two visitors.
class Destroyer : public MonoBehaviour {
 public:
  std::vector<std::string> seen;
  GameObject* first = nullptr;
  GameObject* second = nullptr;
  // Records the name before destroying, so the size of seen is the number of enters that got
  // through. If A arrives first, B is the victim, and the other way round.
  void OnTriggerEnter2D(Collider2D* other) override {
    seen.push_back(other->gameObject()->name);
    GameObject* victim = other->gameObject() == first ? second : first;
    Destroy(victim);
  }
};

}  // namespace

TEST(Contacts2D, AColliderDestroyedByAnEarlierHookIsSkippedInTheQueue) {
  testing_support::TestEngine t;
  Physics2D::SetGravity(Vector2());
  GameObject* zone = Make("Zone", Vector2(0.0f, 0.0f));
  AddBox(zone, Vector2(4.0f, 4.0f), true);
  auto* destroyer = zone->AddComponent<Destroyer>();
  auto* zoneLog = zone->AddComponent<HookRecorder>();
  GameObject* a = Make("A", Vector2(-1.0f, 0.0f));
  AddBody(a, RigidbodyType2D::Kinematic);
  AddCircle(a, 0.3f);
  auto* logA = a->AddComponent<HookRecorder>();
  GameObject* b = Make("B", Vector2(1.0f, 0.0f));
  AddBody(b, RigidbodyType2D::Kinematic);
  // The circles at -1 and 1 lie inside the zone, which reaches from -2 to 2, and 1.4 apart, so the
  // zone is the only thing either one meets.
  AddCircle(b, 0.3f);
  auto* logB = b->AddComponent<HookRecorder>();
  // Both must be set before the first step, because the enters arrive in it and the hook picks its
  // victim from them.
  destroyer->first = a;
  destroyer->second = b;
  // A Ref reads as null once its object is destroyed; the raw pointers a and b cannot tell.
  Ref<GameObject> refA(a), refB(b);

  t.Step();
  // Both entered in the same step; whichever came first destroyed the other,
  // whose own enter (and the zone's enter for it) never ran.
  ASSERT_EQ(destroyer->seen.size(), 1u);
  // Exactly one of the two is gone. Which one depends on the queue's order, which the test leaves
  // open.
  EXPECT_NE(refA.get() == nullptr, refB.get() == nullptr);
  // Chosen through the Ref, because the victim's recorder went with its object and must not be
  // read.
  HookRecorder* survivor = refA ? logA : logB;
  EXPECT_EQ(survivor->log, std::vector<std::string>{"TEnter:Zone"});
  // More steps, to show that the skipped enter is not delivered late.
  t.Step(3);
  EXPECT_EQ(destroyer->seen.size(), 1u);
  // The zone heard one visitor arrive, and of no one leaving.
  EXPECT_EQ(zoneLog->count("TEnter:A") + zoneLog->count("TEnter:B"), 1);
  EXPECT_EQ(zoneLog->count("TExit:-"), 0);
}

TEST(Contacts2D, ExitIsRaisedWhenOneSideIsDisabledOrDestroyed) {
  testing_support::TestEngine t;
  Physics2D::SetGravity(Vector2());
  GameObject* zone = Make("Zone", Vector2(0.0f, 0.0f));
  AddBox(zone, Vector2(4.0f, 4.0f), true);
  auto* zoneLog = zone->AddComponent<HookRecorder>();
  GameObject* drop = Make("Drop", Vector2(0.0f, 0.0f));
  AddBody(drop, RigidbodyType2D::Kinematic);
  CircleCollider2D* circle = AddCircle(drop, 0.3f);
  auto* dropLog = drop->AddComponent<HookRecorder>();
  t.Step();
  ASSERT_EQ(zoneLog->count("TEnter:Drop"), 1);

  // Disabled: both sides hear of it, with the real partner.
  circle->SetEnabled(false);
  // Each change is followed by a step before the logs are read. Switching the circle back on
  // counts as a new arrival, which takes the zone's enters from 1 to 2.
  t.Step();
  EXPECT_EQ(zoneLog->count("TExit:Drop"), 1);
  EXPECT_EQ(dropLog->count("TExit:Zone"), 1);
  circle->SetEnabled(true);
  t.Step();
  EXPECT_EQ(zoneLog->count("TEnter:Drop"), 2);

  // Deactivated object: the same.
  drop->SetActive(false);
  t.Step();
  EXPECT_EQ(zoneLog->count("TExit:Drop"), 2);
  drop->SetActive(true);
  t.Step();
  EXPECT_EQ(zoneLog->count("TEnter:Drop"), 3);

  // Destroyed: the survivor gets its exit with the partner as none.
  Destroy(drop);
  t.Step(2);
  EXPECT_EQ(zoneLog->count("TExit:-"), 1);
  // The exit is still the last entry after two steps, so no stay follows for the destroyed
  // partner.
  EXPECT_EQ(zoneLog->log.back(), "TExit:-");
}

TEST(Contacts2D, CollisionExitIsRaisedWhenTheOtherSideIsDestroyed) {
  testing_support::TestEngine t2;
  GameObject* floor = MakeFloor(0.0f);
  auto* floorLog = floor->AddComponent<HookRecorder>();
  // With radius 0.5 at height 0.5 the ball starts just touching the floor, so ten steps are enough
  // for the enter.
  GameObject* ball = Make("Ball", Vector2(0.0f, 0.5f));
  AddBody(ball);
  AddCircle(ball, 0.5f);
  t2.Step(10);
  ASSERT_EQ(floorLog->count("CEnter:Ball"), 1);
  Destroy(ball);
  t2.Step(2);
  EXPECT_EQ(floorLog->count("CExit:-"), 1);
}

namespace {

// Hooks that rearrange the scene while the queue is being delivered.
class Rearranger : public MonoBehaviour {
 public:
  Transform* newParent = nullptr;
  int enters = 0;
  // The visitor's name picks what happens to it: destroyed, deactivated or moved under newParent.
  // The enter is counted before any of that.
  void OnTriggerEnter2D(Collider2D* other) override {
    ++enters;
    if (other->gameObject()->name == "Doomed") Destroy(other->gameObject());
    if (other->gameObject()->name == "Sleepy") other->gameObject()->SetActive(false);
    if (other->gameObject()->name == "Mover") other->transform()->SetParent(newParent, true);
  }
};

}  // namespace

TEST(Contacts2D, HooksMayDestroyDeactivateAndReparentSafely) {
  testing_support::TestEngine t;
  Physics2D::SetGravity(Vector2());
  GameObject* zone = Make("Zone", Vector2(0.0f, 0.0f));
  AddBox(zone, Vector2(6.0f, 6.0f), true);
  auto* hooks = zone->AddComponent<Rearranger>();
  hooks->newParent = Make("Elsewhere", Vector2(20.0f, 0.0f))->transform();
  for (const char* name : {"Doomed", "Sleepy", "Mover"}) {
    GameObject* go = Make(name, Vector2(0.0f, 0.0f));
    AddBody(go, RigidbodyType2D::Kinematic);
    AddCircle(go, 0.3f);
    // Recorders on the visitors give the queue listeners on the very objects that the zone's hook
    // changes.
    go->AddComponent<HookRecorder>();
  }
  t.Step(5);
  // One enter for each visitor over five steps: none is lost to another's change, and reparenting
  // raises no second one.
  EXPECT_EQ(hooks->enters, 3);
  EXPECT_EQ(GameObject::Find("Doomed"), nullptr);
  GameObject* mover = GameObject::Find("Mover");
  ASSERT_NE(mover, nullptr);
  EXPECT_EQ(mover->transform()->parent(), hooks->newParent);
}
