// Which components contact hooks go to: the hooks a registered type overrides
// are known from its registration, and only those reach it. Pairs nobody
// listens to stay quiet, even asleep, yet listeners added later, sleeping
// pairs and pairs that wake and separate are still heard.
#include <gtest/gtest.h>

#include "Physics2DTestUtil.h"
#include "platform/physics2d/Physics2DSystem.h"
#include "support/TestEngine.h"

using namespace platform;
using namespace physics2d_test;

namespace {

class NoContactHooks : public MonoBehaviour {
 public:
  void Update() override {}
};

class EntersOnly : public MonoBehaviour {
 public:
  int enters = 0;
  void OnCollisionEnter2D(Collision2D&) override { ++enters; }
};

class EntersOnlyChild : public EntersOnly {};

class StayCounter : public MonoBehaviour {
 public:
  int stays = 0, exits = 0;
  void OnCollisionStay2D(Collision2D& c) override {
    ++stays;
    lastContacts = c.contactCount();
  }
  void OnCollisionExit2D(Collision2D&) override { ++exits; }
  int lastContacts = 0;
};

class TriggerStays : public MonoBehaviour {
 public:
  int stays = 0;
  void OnTriggerStay2D(Collider2D*) override { ++stays; }
};

// Overrides a hook where the registry cannot see it: counted as handled.
class HiddenExit : public MonoBehaviour {
 private:
  void OnCollisionExit2D(Collision2D&) override {}
};

const auto kRegistered = (Register<NoContactHooks>("Test.Physics2D.NoContactHooks"),
                          Register<EntersOnly>("Test.Physics2D.EntersOnly"),
                          Register<EntersOnlyChild>("Test.Physics2D.EntersOnlyChild"),
                          Register<StayCounter>("Test.Physics2D.StayCounter"),
                          Register<TriggerStays>("Test.Physics2D.TriggerStays"),
                          Register<HiddenExit>("Test.Physics2D.HiddenExit"), true);

constexpr uint16_t kTracked = 0x3f;  // the six 2D hooks

// A box dropped on the floor, left until it sleeps.
struct RestingBox {
  GameObject* floor;
  GameObject* box;
  Rigidbody2D* rb;
  explicit RestingBox(testing_support::TestEngine& t) {
    floor = MakeFloor(0.0f);
    box = Make("Box", Vector2(0.0f, 0.6f));
    rb = AddBody(box);
    AddBox(box, Vector2(1.0f, 1.0f));
    for (int i = 0; i < 400 && !rb->IsSleeping(); ++i) t.Step();
  }
};

}  // namespace

TEST(HookRouting2D, RegistrationFindsTheContactHooksATypeOverrides) {
  struct Case {
    std::type_index type;
    uint16_t hooks;
  };
  const Case cases[] = {
      {typeid(NoContactHooks), 0},
      {typeid(EntersOnly), Component::kContactEnter2D},
      {typeid(EntersOnlyChild), Component::kContactEnter2D},  // inherited override
      {typeid(StayCounter), Component::kContactStay2D | Component::kContactExit2D},
      {typeid(TriggerStays), Component::kTriggerStay2D},
      {typeid(HiddenExit), Component::kContactExit2D},
  };
  for (const Case& c : cases) {
    const TypeInfo* info = Registry::Get().Find(c.type);
    ASSERT_NE(info, nullptr) << c.type.name();
    EXPECT_EQ(info->contactHooks & kTracked, c.hooks) << info->name;
  }
  // The engine's own components handle none of them.
  EXPECT_EQ(Registry::Get().Find("Rigidbody2D")->contactHooks & kTracked, 0);
  EXPECT_EQ(Registry::Get().Find("BoxCollider2D")->contactHooks & kTracked, 0);

  testing_support::TestEngine t;
  GameObject* go = Make("Probe", Vector2());
  EXPECT_EQ(go->AddComponent<EntersOnly>()->contactHooks() & kTracked, Component::kContactEnter2D);
  // Types that never registered hear everything.
  EXPECT_EQ(go->AddComponent<HookRecorder>()->contactHooks(), Component::kAllContactHooks);
}

TEST(HookRouting2D, OnlyTheHandlersOfAHookAreCalled) {
  testing_support::TestEngine t;
  MakeFloor(0.0f);
  GameObject* ball = Make("Ball", Vector2(0.0f, 1.0f));
  AddBody(ball);
  AddCircle(ball, 0.25f);
  auto* enters = ball->AddComponent<EntersOnly>();
  auto* stays = ball->AddComponent<StayCounter>();
  auto* everything = ball->AddComponent<HookRecorder>();
  t.Step(60);
  EXPECT_EQ(enters->enters, 1);
  EXPECT_GT(stays->stays, 10);
  EXPECT_GE(stays->lastContacts, 1);
  EXPECT_EQ(everything->count("CEnter:Floor"), 1);
  EXPECT_EQ(everything->count("CStay:Floor"), stays->stays);
}

TEST(HookRouting2D, SleepingPairsKeepTheirStaysForListenersAndExitWhenTheySeparate) {
  testing_support::TestEngine t;
  RestingBox scene(t);
  ASSERT_TRUE(scene.rb->IsSleeping());
  // Nobody listens yet; a listener that arrives while the pair sleeps hears it
  // from the next step, on both sides.
  auto* boxSide = scene.box->AddComponent<StayCounter>();
  auto* floorSide = scene.floor->AddComponent<StayCounter>();
  t.Step(10);
  EXPECT_TRUE(scene.rb->IsSleeping());
  EXPECT_EQ(boxSide->stays, 10);
  EXPECT_EQ(floorSide->stays, 10);
  EXPECT_GE(boxSide->lastContacts, 1);
  EXPECT_TRUE(scene.box->GetComponent<BoxCollider2D>()->IsTouching(scene.floor->GetComponent<BoxCollider2D>()));

  // Woken and lifted away: both sides hear the exit, and the stays stop.
  scene.box->transform()->SetPosition(Vector3(0.0f, 5.0f, 0.0f));
  t.Step();
  EXPECT_EQ(boxSide->exits, 1);
  EXPECT_EQ(floorSide->exits, 1);
  const int staysAfter = boxSide->stays;
  t.Step(5);
  EXPECT_EQ(boxSide->stays, staysAfter);
  EXPECT_FALSE(scene.box->GetComponent<BoxCollider2D>()->IsTouching(scene.floor->GetComponent<BoxCollider2D>()));
}

TEST(HookRouting2D, ListenersGoneOrMovedAreFollowed) {
  testing_support::TestEngine t;
  RestingBox scene(t);
  auto* stays = scene.box->AddComponent<StayCounter>();
  t.Step(3);
  ASSERT_EQ(stays->stays, 3);
  // The listener goes: nothing more reaches it, nothing breaks.
  Destroy(stays);
  t.Step(3);

  // A collider on a child whose body is its parent: a listener on the parent
  // hears the child's pairs, also after the child moves under another body.
  GameObject* cart = Make("Cart", Vector2(4.0f, 0.6f));
  AddBody(cart);
  auto* cartStays = cart->AddComponent<StayCounter>();
  GameObject* wheel = Make("Wheel", Vector2(4.0f, 0.6f));
  wheel->transform()->SetParent(cart->transform(), true);
  AddBox(wheel, Vector2(1.0f, 1.0f));
  t.Step(30);
  EXPECT_GT(cartStays->stays, 10);

  GameObject* other = Make("Other", Vector2(4.0f, 0.6f));
  AddBody(other);
  auto* otherStays = other->AddComponent<StayCounter>();
  wheel->transform()->SetParent(other->transform(), true);
  Destroy(cart->GetComponent<Rigidbody2D>());
  t.Step(30);
  EXPECT_GT(otherStays->stays, 10);
}

TEST(HookRouting2D, TriggerStaysReachOnlyTheirListeners) {
  testing_support::TestEngine t;
  GameObject* zone = Make("Zone", Vector2());
  AddBox(zone, Vector2(2.0f, 2.0f), true);
  GameObject* crate = Make("Crate", Vector2());
  AddBody(crate, RigidbodyType2D::Kinematic);
  AddBox(crate, Vector2(0.5f, 0.5f));
  t.Step(3);
  auto* listener = zone->AddComponent<TriggerStays>();
  t.Step(4);
  EXPECT_EQ(listener->stays, 4);
}
