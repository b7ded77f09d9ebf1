// Contact and trigger callbacks: who receives them, what they carry, when
// they are skipped, and how the layer collision matrix filters them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

#include "PhysicsFixture.h"
#include "platform/core/ProjectSettings.h"

using namespace platform;
using namespace physics3d_test;

namespace {

// Records every contact callback of its object, by kind and other object.
class ContactLog : public MonoBehaviour {
 public:
  std::vector<std::string> events;  // stays are counted instead
  int collisionStays = 0;
  int triggerStays = 0;
  // A copy, so that tests can read it after the callback has returned.
  Collision lastEnter;
  // Optional hook, run last in OnCollisionEnter. The event is on record by then, even if the hook
  // destroys something.
  std::function<void(Collision&)> onEnter;

  void OnCollisionEnter(Collision& c) override {
    events.push_back("enter " + c.collider->gameObject()->name);
    lastEnter = c;
    if (onEnter) onEnter(c);
  }
  void OnCollisionStay(Collision&) override { ++collisionStays; }
  // The name is taken from the other collider, so that object must still exist when the exit is
  // delivered.
  void OnCollisionExit(Collision& c) override { events.push_back("exit " + c.collider->gameObject()->name); }
  void OnTriggerEnter(Collider* other) override { events.push_back("trigger-enter " + other->gameObject()->name); }
  void OnTriggerStay(Collider*) override { ++triggerStays; }
  void OnTriggerExit(Collider* other) override { events.push_back("trigger-exit " + other->gameObject()->name); }
};

using Strings = std::vector<std::string>;
using ContactTest = PhysicsTest;

// The crate has a body but no collider of its own; its child Shell carries the box. One landing
// must therefore reach three logs: the body's object, the child that was touched, and the floor.
TEST_F(ContactTest, CollisionReachesTheColliderAndItsBodyWithTheOtherSide) {
  GameObject* floor = MakeFloor();
  auto* floorLog = floor->AddComponent<ContactLog>();
  GameObject* crate = GameObject::Create("Crate");
  crate->transform()->SetPosition({0, 2, 0});
  auto* rb = crate->AddComponent<Rigidbody>();
  auto* crateLog = crate->AddComponent<ContactLog>();
  GameObject* shell = MakeBox("Shell", Vector3::zero(), Vector3::one(), crate->transform());
  auto* shellLog = shell->AddComponent<ContactLog>();

  // Stops in the step of the landing, before later callbacks can blur the picture. The box falls
  // 1.5 m, which takes about 0.55 s or 28 steps.
  for (int i = 0; i < 100 && crateLog->events.empty(); ++i) Steps(1);
  EXPECT_EQ(crateLog->events, Strings{"enter Floor"});
  EXPECT_EQ(shellLog->events, Strings{"enter Floor"});
  EXPECT_EQ(floorLog->events, Strings{"enter Shell"});

  const Collision& onCrate = crateLog->lastEnter;
  EXPECT_EQ(onCrate.collider, floor->GetComponent<Collider>());
  // The floor has no Rigidbody, so there is none to report.
  EXPECT_EQ(onCrate.rigidbody, nullptr);
  EXPECT_EQ(onCrate.gameObject, floor);
  // Without this, an empty contact list would let the loop below pass unchecked.
  ASSERT_GT(onCrate.contactCount(), 0);
  for (const ContactPoint& p : onCrate.contacts) {
    EXPECT_NEAR(p.normal.y, 1.0f, 1e-3f);  // from the floor towards the crate
    EXPECT_NEAR(p.point.y, 0.0f, 0.05f);
    EXPECT_EQ(p.thisCollider, shell->GetComponent<Collider>());
    EXPECT_EQ(p.otherCollider, floor->GetComponent<Collider>());
  }
  // The velocity is that of the other side as seen from the receiver: 0 minus about -5.4 m/s is
  // positive.
  EXPECT_GT(onCrate.relativeVelocity.y, 1.0f);  // the floor rises towards the falling crate
  EXPECT_GT(onCrate.impulse.y, 0.0f);

  const Collision& onFloor = floorLog->lastEnter;
  // The floor is told of the child as the collider, but of the crate as rigidbody and game object.
  EXPECT_EQ(onFloor.collider, shell->GetComponent<Collider>());
  EXPECT_EQ(onFloor.rigidbody, rb);
  EXPECT_EQ(onFloor.gameObject, crate);  // the body's object
  ASSERT_GT(onFloor.contactCount(), 0);
  // The same contact seen from the floor has its normal and impulse reversed.
  EXPECT_NEAR(onFloor.GetContact(0).normal.y, -1.0f, 1e-3f);
  EXPECT_LT(onFloor.impulse.y, 0.0f);

  Steps(10);
  // At least one stay for each of the ten steps, and the same number on both sides.
  EXPECT_GE(crateLog->collisionStays, 10);
  EXPECT_EQ(crateLog->collisionStays, floorLog->collisionStays);

  // A teleport upwards breaks the contact, and the exit arrives with the next step.
  crate->transform()->SetPosition({0, 5, 0});
  Steps(1);
  // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(crateLog->events, (Strings{"enter Floor", "exit Floor"}));
  EXPECT_EQ(shellLog->events, (Strings{"enter Floor", "exit Floor"}));
  EXPECT_EQ(floorLog->events, (Strings{"enter Shell", "exit Shell"}));
}

// A callback may destroy an object whose own contact from the same step is still waiting to be
// reported. That contact must be dropped on both sides, and no exit may follow for it.
TEST_F(ContactTest, ColliderDestroyedByAnEarlierCallbackIsSkipped) {
  GameObject* floor = MakeFloor();
  auto* floorLog = floor->AddComponent<ContactLog>();
  // Both crates start at the same height, so they fall the same 0.5 m and touch down together.
  Rigidbody* left = MakeBody("Left", {-2, 1, 0}, Vector3::one());
  Rigidbody* right = MakeBody("Right", {2, 1, 0}, Vector3::one());
  auto* leftLog = left->gameObject()->AddComponent<ContactLog>();
  auto* rightLog = right->gameObject()->AddComponent<ContactLog>();
  // Both land in the same step; the first callback destroys the other crate.
  floorLog->onEnter = [&](Collision& c) {
    Destroy(c.gameObject == left->gameObject() ? right->gameObject() : left->gameObject());
  };
  for (int i = 0; i < 100 && floorLog->events.empty(); ++i) Steps(1);
  ASSERT_EQ(floorLog->events.size(), 1u);
  // Which crate is reported first is left open, so the test works out the survivor from the log.
  const bool leftFirst = floorLog->events[0] == "enter Left";
  // Reads the survivor's log alone; the other log belongs to the destroyed crate.
  EXPECT_EQ((leftFirst ? leftLog : rightLog)->events, Strings{"enter Floor"});
  Steps(5);
  EXPECT_EQ(floorLog->events.size(), 1u);  // no exit for the destroyed crate either
}

// The zone spans x from 4 to 6 and the mover is 1 wide, so they touch between x = 3.5 and 6.5. In
// moves of 0.25 the mover reaches 3.5 at move 14 and ends at 10, well past the zone.
TEST_F(ContactTest, KinematicBodyMovedIntoAStaticTriggerEntersStaysAndExits) {
  GameObject* zone = MakeBox("Zone", {5, 0.5f, 0}, {2, 2, 2});
  zone->GetComponent<BoxCollider>()->isTrigger = true;
  auto* zoneLog = zone->AddComponent<ContactLog>();
  Rigidbody* mover = MakeBody("Mover", {0, 0.5f, 0}, Vector3::one());
  mover->SetIsKinematic(true);
  auto* moverLog = mover->gameObject()->AddComponent<ContactLog>();
  // A plain static collider passing through the trigger does not count.
  GameObject* drifter = MakeBox("Drifter", {0, 0.5f, 0.6f}, Vector3::one());

  // Negative until the first event, so the position is noted once.
  float enteredAt = -1;
  for (int i = 0; i < 40; ++i) {
    mover->transform()->Translate({0.25f, 0, 0});
    drifter->transform()->Translate({0.25f, 0, 0});
    Steps(1);
    if (enteredAt < 0 && !zoneLog->events.empty()) enteredAt = mover->transform()->position().x;
  }
  EXPECT_EQ(zoneLog->events, (Strings{"trigger-enter Mover", "trigger-exit Mover"}));
  // The drifter overlaps the mover as well (z from 0.1 to 0.5), and this log shows that a static
  // and a kinematic collider report nothing to each other.
  EXPECT_EQ(moverLog->events, (Strings{"trigger-enter Zone", "trigger-exit Zone"}));
  // Touching faces at exactly 3.5 may or may not count as overlap, so one more move is allowed.
  EXPECT_GE(enteredAt, 3.5f);
  EXPECT_LE(enteredAt, 3.75f);
  EXPECT_GT(zoneLog->triggerStays, 5);
  EXPECT_EQ(zoneLog->triggerStays, moverLog->triggerStays);
}

TEST_F(ContactTest, TriggerOnABodyMovesWithItAndIgnoresItsOwnColliders) {
  MakeFloor();
  GameObject* coin = MakeBox("Coin", {0, 0.5f, 6}, Vector3::one());
  coin->GetComponent<BoxCollider>()->isTrigger = true;
  auto* coinLog = coin->AddComponent<ContactLog>();
  Rigidbody* car = MakeBody("Car", {0, 0.5f, 0}, Vector3::one());
  // Placed relative to the car. The sensor spans z from 0.35 to 0.85: it overlaps the car's box,
  // which ends at 0.5, and sticks out 0.35 in front.
  GameObject* sensor = MakeBox("Sensor", {0, 0, 0.6f}, {0.5f, 0.5f, 0.5f}, car->transform());
  sensor->GetComponent<BoxCollider>()->isTrigger = true;
  auto* sensorLog = sensor->AddComponent<ContactLog>();
  Steps(5);
  EXPECT_TRUE(sensorLog->events.empty());  // touches its own body's box, which does not count
  for (int i = 0; i < 100; ++i) {
    // Set again before each step, because friction with the floor would slow the car. The sensor
    // has 4.65 m to go at about 0.06 m per step, roughly 80 of the 100 steps.
    car->SetVelocity({0, 0, 3});
    Steps(1);
  }
  ASSERT_FALSE(sensorLog->events.empty());
  // Just the first event is checked: the car's own box reaches the coin a few steps later and may
  // add more.
  EXPECT_EQ(sensorLog->events.front(), "trigger-enter Coin");
  ASSERT_FALSE(coinLog->events.empty());
  EXPECT_EQ(coinLog->events.front(), "trigger-enter Sensor");
}

TEST_F(ContactTest, IgnoredLayerPairsPassThroughEachOther) {
  GameObject* floor = MakeFloor();
  floor->layer = 9;
  Rigidbody* ghost = MakeBody("Ghost", {-2, 1, 0}, Vector3::one());
  ghost->gameObject()->layer = 8;
  Rigidbody* solid = MakeBody("Solid", {2, 1, 0}, Vector3::one());
  Physics::IgnoreLayerCollision(8, 9);
  // Set as (8, 9) and read as (9, 8): the order of the two layers must not matter.
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
  // The solid crate stays on layer 0, so it serves as the control that still lands.
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(0, 9));
  Steps(100);
  EXPECT_LT(ghost->transform()->position().y, -2.0f);
  EXPECT_NEAR(solid->transform()->position().y, 0.5f, 0.02f);

  // Restored: the ghost lands like the others.
  Physics::IgnoreLayerCollision(8, 9, false);
  ghost->transform()->SetPosition({-2, 2, 0});
  // After two seconds of falling the ghost moves at almost 20 m/s; clearing that makes it land
  // from rest.
  ghost->SetVelocity(Vector3::zero());
  Steps(100);
  EXPECT_NEAR(ghost->transform()->position().y, 0.5f, 0.02f);
}

// An engine whose project settings name two layers and keep them apart.
class SettingsMatrixTest : public ::testing::Test {
 protected:
  // The process id keeps test processes that run side by side out of each other's folder. Setup
  // and cleanup both call this, so they agree on the path.
  static std::filesystem::path Dir() {
    return std::filesystem::temp_directory_path() / ("lumafox-physics3d-settings-" + std::to_string(::getpid()));
  }
  static platform::EngineOptions Options() {
    const std::filesystem::path dir = Dir();
    std::filesystem::create_directories(dir);
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the engine starts.
    std::ofstream(dir / "ProjectSettings.json")
        << R"({"layers": {"8": "Ghost", "9": "Ground"}, "ignoreCollisions": [["Ghost", "Ground"]]})";
    platform::EngineOptions o;
    o.resourcesDir = dir;
    return o;
  }
  ~SettingsMatrixTest() override {
    std::error_code ec;
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::filesystem::remove_all(Dir(), ec);
  }
  // Options() runs while this member is being initialised, so the settings are on disk before the
  // engine is constructed.
  testing_support::TestEngine engine{Options()};
};

TEST_F(SettingsMatrixTest, ProjectSettingsMatrixFiltersContactsAndTriggers) {
  ASSERT_EQ(LayerMask::NameToLayer("Ghost"), 8);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(8, 9));
  GameObject* floor = MakeFloor();
  floor->layer = LayerMask::NameToLayer("Ground");
  // The pad spans y from 2 to 6, so both crates start inside it. The solid one rests with its top
  // at y = 1, below the pad, which accounts for its exit; the ghost passes through without an
  // event.
  GameObject* pad = MakeBox("Pad", {0, 4, 5}, {4, 4, 4});
  pad->layer = LayerMask::NameToLayer("Ground");
  pad->GetComponent<BoxCollider>()->isTrigger = true;
  auto* padLog = pad->AddComponent<ContactLog>();

  Rigidbody* ghost = MakeBody("Ghost", {-1, 3, 5}, Vector3::one());
  ghost->gameObject()->layer = LayerMask::NameToLayer("Ghost");
  Rigidbody* solid = MakeBody("Solid", {1, 3, 5}, Vector3::one());
  engine.Step(100, 0.02f);
  EXPECT_LT(ghost->transform()->position().y, -2.0f);
  EXPECT_NEAR(solid->transform()->position().y, 0.5f, 0.02f);
  EXPECT_EQ(padLog->events, (Strings{"trigger-enter Solid", "trigger-exit Solid"}));

  // Queries follow their masks, not the matrix.
  RaycastHit hit;
  // The ray meets the pad's near face at z = 3, after 33 m, although the pad's layer is barred
  // from touching the ghost's.
  ASSERT_TRUE(Physics::Raycast(Ray({-1, 4, -30}, {0, 0, 1}), hit, 100, LayerMask::GetMask({"Ground"})));
  EXPECT_EQ(hit.gameObject(), pad);
}

}  // namespace
