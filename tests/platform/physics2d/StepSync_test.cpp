// What the step keeps in line with the objects even where it saves work:
// sleeping bodies are not written back, yet every way of moving one while it
// sleeps still reaches its transform; only the pairs that began or stopped
// touching are looked at again, yet every pair hears exactly what it did; the
// hooks of a collider are cached, yet listeners that come and go are heard.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "Physics2DTestUtil.h"
#include "platform/core/Resources.h"
#include "platform/physics2d/Physics2DSystem.h"
#include "platform/physics2d/PhysicsMaterial2D.h"
#include "support/TestEngine.h"

using namespace platform;
using namespace physics2d_test;

namespace {

class StayListener : public MonoBehaviour {
 public:
  int stays = 0;
  void OnCollisionStay2D(Collision2D&) override { ++stays; }
};
class EnterListener : public MonoBehaviour {
 public:
  int enters = 0;
  void OnCollisionEnter2D(Collision2D&) override { ++enters; }
};
const auto kRegistered = (Register<StayListener>("Test.Physics2D.StepSync.StayListener"),
                          Register<EnterListener>("Test.Physics2D.StepSync.EnterListener"), true);

bool Near(Vector3 a, Vector2 b) { return std::abs(a.x - b.x) < 1e-5f && std::abs(a.y - b.y) < 1e-5f; }

// A box body without gravity at (0, 5), put to sleep and left asleep for a few steps.
Rigidbody2D* SleepingBox(testing_support::TestEngine& t, GameObject*& go, RigidbodyType2D type) {
  go = Make("Body", Vector2(0.0f, 5.0f));
  Rigidbody2D* rb = AddBody(go, type);
  rb->SetGravityScale(0.0f);
  AddBox(go, Vector2(1.0f, 1.0f));
  t.Step(2);
  rb->Sleep();
  t.Step(3);
  return rb;
}

// A body without gravity on "Cart" at (0, 5) with a 1x1 box, and an object
// `childName` at (0, 7) below it.
GameObject* CartWithChild(Rigidbody2D*& cartBody, const std::string& childName) {
  GameObject* cart = Make("Cart", Vector2(0.0f, 5.0f));
  cartBody = AddBody(cart);
  cartBody->SetGravityScale(0.0f);
  AddBox(cart, Vector2(1.0f, 1.0f));
  GameObject* child = Make(childName, Vector2(0.0f, 7.0f));
  child->transform()->SetParent(cart->transform(), true);
  return child;
}

}  // namespace

TEST(StepSync2D, PosesSetOnSleepingBodiesReachTheirTransforms) {
  struct Case {
    const char* name;
    RigidbodyType2D type;
    std::function<void(Rigidbody2D*)> move;
    Vector2 expected;
    float expectedDegrees;
  };
  const Case cases[] = {
      {"placed, then put back to sleep", RigidbodyType2D::Dynamic,
       [](Rigidbody2D* rb) {
         rb->SetPosition(Vector2(3.0f, 2.0f));
         rb->Sleep();
       },
       Vector2(3.0f, 2.0f), 0.0f},
      {"turned, then put back to sleep", RigidbodyType2D::Dynamic,
       [](Rigidbody2D* rb) {
         rb->SetRotation(30.0f);
         rb->Sleep();
       },
       Vector2(0.0f, 5.0f), 30.0f},
      {"placed while awake", RigidbodyType2D::Dynamic, [](Rigidbody2D* rb) { rb->SetPosition(Vector2(-2.0f, 5.0f)); },
       Vector2(-2.0f, 5.0f), 0.0f},
      {"static body placed", RigidbodyType2D::Static, [](Rigidbody2D* rb) { rb->SetPosition(Vector2(1.0f, 1.0f)); },
       Vector2(1.0f, 1.0f), 0.0f},
      {"static body moved", RigidbodyType2D::Static, [](Rigidbody2D* rb) { rb->MovePosition(Vector2(4.0f, 6.0f)); },
       Vector2(4.0f, 6.0f), 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TestEngine t;
    GameObject* go = nullptr;
    Rigidbody2D* rb = SleepingBox(t, go, c.type);
    ASSERT_TRUE(rb->IsSleeping());
    c.move(rb);
    t.Step();
    EXPECT_TRUE(Near(go->transform()->position(), c.expected)) << go->transform()->position().x << ", "
                                                              << go->transform()->position().y;
    EXPECT_NEAR(go->transform()->eulerAngles().z, c.expectedDegrees, 1e-3f);
    // And it stays where it was put over later quiet steps.
    t.Step(3);
    EXPECT_TRUE(Near(go->transform()->position(), c.expected));
  }
}

TEST(StepSync2D, EveryPairHearsWhatItDidWhileOthersCarryOver) {
  // Each step, each watched object hears one event per pair it is in, an
  // enter exactly when the pair began and an exit exactly when it ended, as
  // Box2D's own contacts tell, while most pairs carry over from step to step.
  struct Scene {
    const char* name;
    // Makes the scene; returns the objects to watch.
    std::function<std::vector<GameObject*>(TempResources&)> make;
    int minEnters, minExits;  // what the scene is for happened
  };
  const Scene scenes[] = {
      {"balls raining on boxes resting on the floor",
       [](TempResources&) {
         MakeFloor(0.0f);
         std::vector<GameObject*> boxes;
         for (int i = 0; i < 6; ++i) {
           GameObject* box = Make("Box" + std::to_string(i), Vector2(-5.0f + 2.0f * static_cast<float>(i), 0.5f));
           AddBody(box);
           AddBox(box, Vector2(1.0f, 1.0f));
           boxes.push_back(box);
         }
         for (int i = 0; i < 5; ++i) {
           GameObject* ball = Make("Ball" + std::to_string(i), Vector2(-5.2f + 2.1f * static_cast<float>(i), 2.0f + i));
           AddBody(ball)->SetVelocity(Vector2(i % 2 ? 2.0f : -1.5f, 0.0f));
           AddCircle(ball, 0.3f);
         }
         return boxes;
       },
       3, 1},
      // Fast elastic balls between walls: pairs begin and end again within
      // one step, as continuous collision moves balls back along their paths.
      {"fast balls bouncing in a closed room",
       [](TempResources& res) {
         res.Write("Physics/Elastic.asset.json", R"({"$type": "PhysicsMaterial2D", "friction": 0, "bounciness": 1})");
         auto* elastic = Resources::Load<PhysicsMaterial2D>("Physics/Elastic");
         const struct {
           const char* name;
           Vector2 at, size;
         } walls[] = {{"Floor", {0.0f, -3.0f}, {7.0f, 1.0f}}, {"Ceiling", {0.0f, 3.0f}, {7.0f, 1.0f}},
                      {"Left", {-3.0f, 0.0f}, {1.0f, 7.0f}}, {"Right", {3.0f, 0.0f}, {1.0f, 7.0f}}};
         std::vector<GameObject*> watched;
         for (const auto& w : walls) AddBox(Make(w.name, w.at), w.size)->SetSharedMaterial(elastic);
         for (int i = 0; i < 16; ++i) {
           GameObject* ball =
               Make("Ball" + std::to_string(i), Vector2(-1.8f + 1.2f * (i % 4), -1.8f + 1.2f * (i / 4)));
           Rigidbody2D* rb = AddBody(ball);
           rb->SetGravityScale(0.0f);
           rb->SetVelocity(Vector2(40.0f + 7.0f * i, 55.0f - 9.0f * i));
           AddCircle(ball, 0.2f)->SetSharedMaterial(elastic);
           watched.push_back(ball);
         }
         return watched;
       },
       20, 20},
  };
  for (const Scene& scene : scenes) {
    SCOPED_TRACE(scene.name);
    TempResources res;
    testing_support::TestEngine t(res.Options());
    const std::vector<GameObject*> watched = scene.make(res);
    std::map<GameObject*, HookRecorder*> recorders;
    for (GameObject* go : watched) recorders[go] = go->AddComponent<HookRecorder>();
    auto* sys = t.engine().GetSystem<Physics2DSystem>();
    ASSERT_NE(sys, nullptr);
    // The names of the objects touching `go` in Box2D's world right now.
    auto touching = [&](GameObject* go) {
      std::set<std::string> names;
      b2Body* body = nullptr;
      for (b2Body* b = sys->world().GetBodyList(); b; b = b->GetNext())
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
          if (reinterpret_cast<Collider2D*>(f->GetUserData().pointer)->gameObject() == go) body = b;
      if (!body) return names;
      for (b2ContactEdge* ce = body->GetContactList(); ce; ce = ce->next) {
        if (!ce->contact->IsTouching()) continue;
        b2Fixture* f = ce->other == ce->contact->GetFixtureA()->GetBody() ? ce->contact->GetFixtureA()
                                                                            : ce->contact->GetFixtureB();
        names.insert(reinterpret_cast<Collider2D*>(f->GetUserData().pointer)->gameObject()->name);
      }
      return names;
    };
    std::map<GameObject*, std::set<std::string>> before;
    int enters = 0, exits = 0;
    for (int step = 0; step < 200; ++step) {
      for (auto& [go, rec] : recorders) rec->log.clear();
      t.Step();
      for (GameObject* go : watched) {
        SCOPED_TRACE(go->name + " at step " + std::to_string(step));
        const std::set<std::string> now = touching(go);
        std::multiset<std::string> expected;
        for (const std::string& name : now) expected.insert((before[go].count(name) ? "CStay:" : "CEnter:") + name);
        for (const std::string& name : before[go])
          if (!now.count(name)) expected.insert("CExit:" + name);
        const std::multiset<std::string> heard(recorders[go]->log.begin(), recorders[go]->log.end());
        EXPECT_EQ(heard, expected);
        for (const std::string& e : recorders[go]->log) {
          enters += e.rfind("CEnter:", 0) == 0;
          exits += e.rfind("CExit:", 0) == 0;
        }
        before[go] = now;
      }
    }
    EXPECT_GE(enters, scene.minEnters);
    EXPECT_GE(exits, scene.minExits);
  }
}

TEST(StepSync2D, ListenersAddedOrSwappedOnAnObjectAreHeard) {
  struct Case {
    const char* name;
    // A listener of enters only goes and a listener of stays comes before the
    // next step: the object keeps its number of components.
    bool swapInOneFrame;
  };
  const Case cases[] = {{"added", false}, {"swapped within a frame", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TestEngine t;
    MakeFloor(0.0f);
    GameObject* box = Make("Box", Vector2(0.0f, 0.5f));
    AddBody(box);
    AddBox(box, Vector2(1.0f, 1.0f));
    t.Step(5);
    // A listener made elsewhere changes nothing for the resting pair.
    Make("Elsewhere", Vector2(20.0f, 20.0f))->AddComponent<StayListener>();
    t.Step(2);
    if (c.swapInOneFrame) {
      auto* first = box->AddComponent<EnterListener>();
      t.Step(2);
      ASSERT_EQ(first->enters, 0);  // the pair began before it came
      Destroy(first);
    }
    auto* listener = box->AddComponent<StayListener>();
    t.Step(3);
    EXPECT_EQ(listener->stays, 3);
  }
}

TEST(StepSync2D, ChangesMadeWhileNoTransformMovesStillReachTheWorld) {
  // A scene where nothing moves between steps, so the step has no pose to
  // compare: every other way of changing a body must still be seen.
  struct Case {
    const char* name;
    std::function<void(GameObject* go, Rigidbody2D* rb)> change;
    std::function<void(GameObject* go, Rigidbody2D* rb)> check;
  };
  const Case cases[] = {
      {"kinematic MovePosition on a sleeping body",
       [](GameObject*, Rigidbody2D* rb) {
         rb->SetBodyType(RigidbodyType2D::Kinematic);
         rb->MovePosition(Vector2(2.0f, 5.0f));
       },
       [](GameObject* go, Rigidbody2D* rb) {
         EXPECT_TRUE(Near(go->transform()->position(), Vector2(2.0f, 5.0f)));
         EXPECT_TRUE(Near(Vector3(rb->position().x, rb->position().y, 0.0f), Vector2(2.0f, 5.0f)));
       }},
      {"dynamic MoveRotation on a sleeping body",
       [](GameObject*, Rigidbody2D* rb) { rb->MoveRotation(45.0f); },
       // A dynamic body turns by velocity, which its angular drag trims a little.
       [](GameObject* go, Rigidbody2D*) { EXPECT_NEAR(go->transform()->eulerAngles().z, 45.0f, 0.1f); }},
      {"frozen x set on a sleeping body, then pushed",
       [](GameObject*, Rigidbody2D* rb) {
         rb->SetConstraints(RigidbodyConstraints2D::FreezePositionX);
         rb->SetVelocity(Vector2(3.0f, 1.0f));
       },
       [](GameObject* go, Rigidbody2D*) {
         EXPECT_NEAR(go->transform()->position().x, 0.0f, 1e-5f);
         EXPECT_GT(go->transform()->position().y, 5.0f);
       }},
      {"its transform set by the game",
       [](GameObject* go, Rigidbody2D*) { go->transform()->SetPosition(Vector3(-3.0f, 4.0f, 0.0f)); },
       [](GameObject* go, Rigidbody2D* rb) {
         EXPECT_TRUE(Near(go->transform()->position(), Vector2(-3.0f, 4.0f)));
         EXPECT_TRUE(Near(Vector3(rb->position().x, rb->position().y, 0.0f), Vector2(-3.0f, 4.0f)));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TestEngine t;
    GameObject* go = nullptr;
    Rigidbody2D* rb = SleepingBox(t, go, RigidbodyType2D::Dynamic);
    ASSERT_TRUE(rb->IsSleeping());
    c.change(go, rb);
    t.Step(5);
    c.check(go, rb);
  }
}

TEST(StepSync2D, ABodyInsideAMovingBodysObjectFollowsIt) {
  // Writing a body's pose back moves the objects below it: a kinematic body
  // on a child object is placed where its moved transform now is.
  testing_support::TestEngine t;
  Rigidbody2D* cartBody = nullptr;
  GameObject* flag = CartWithChild(cartBody, "Flag");
  GameObject* cart = cartBody->gameObject();
  Rigidbody2D* flagBody = AddBody(flag, RigidbodyType2D::Kinematic);
  AddCircle(flag, 0.2f);
  t.Step(2);
  cartBody->SetVelocity(Vector2(5.0f, 0.0f));
  t.Step(10);
  cartBody->SetVelocity(Vector2(0.0f, 0.0f));
  t.Step(2);
  EXPECT_NEAR(cart->transform()->position().x, 1.0f, 1e-3f);
  EXPECT_NEAR(flag->transform()->position().x, cart->transform()->position().x, 1e-5f);
  EXPECT_NEAR(flagBody->position().x, flag->transform()->position().x, 1e-5f);
  EXPECT_NEAR(flagBody->position().y, 7.0f, 1e-5f);
}

TEST(StepSync2D, BodiesUnderOneParentAreWrittenWhereTheirBodiesAre) {
  // Bodies share a parent (moved, turned, scaled), two sit under another
  // body, and the game moves the parent between steps: every object written
  // after its parent ends each step where its body is.
  struct Case {
    const char* name;
    Vector3 parentAt;
    float parentAngle;
    Vector3 parentScale;
    Vector3 parentMoveEachStep;  // by the game, between steps
  };
  const Case cases[] = {
      {"plain parent", Vector3(0.0f, 0.0f, 0.0f), 0.0f, Vector3(1.0f, 1.0f, 1.0f), Vector3()},
      {"moved and turned", Vector3(3.0f, -2.0f, 1.0f), 30.0f, Vector3(1.0f, 1.0f, 1.0f), Vector3()},
      {"uneven scale", Vector3(-1.0f, 4.0f, 0.0f), -45.0f, Vector3(2.0f, 0.5f, 1.0f), Vector3()},
      {"moved by the game", Vector3(1.0f, 1.0f, 0.0f), 10.0f, Vector3(1.0f, 1.0f, 1.0f), Vector3(0.25f, -0.1f, 0.0f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TestEngine t;
    GameObject* spawner = Make("Spawner", Vector2());
    Transform* parent = spawner->transform();
    parent->SetPosition(c.parentAt);
    parent->SetRotation(Quaternion::Euler(0.0f, 0.0f, c.parentAngle));
    parent->SetLocalScale(c.parentScale);
    std::vector<GameObject*> drops;
    for (int i = 0; i < 3; ++i) {
      GameObject* drop = Make("Drop", Vector2(2.0f * i, 3.0f));
      drop->transform()->SetParent(parent, true);
      Make("Look", Vector2(2.0f * i, 3.0f))->transform()->SetParent(drop->transform(), true);
      drops.push_back(drop);
    }
    // Bodies on objects below the first drop, one written before it (which then
    // moves with it, and is placed where it went at the next step) and one after.
    auto addRider = [&](float y) {
      GameObject* rider = Make("Rider", Vector2(0.0f, y));
      rider->transform()->SetParent(drops[0]->transform(), true);
      Rigidbody2D* rb = AddBody(rider);
      rb->SetGravityScale(0.0f);
      AddCircle(rider, 0.2f);
      return rb;
    };
    std::vector<Rigidbody2D*> bodies;
    bodies.push_back(addRider(5.0f));
    for (GameObject* drop : drops) {
      bodies.push_back(AddBody(drop));
      AddCircle(drop, 0.3f);
    }
    bodies.push_back(addRider(7.0f));
    t.Step(1);
    for (size_t i = 0; i < bodies.size(); ++i) {
      bodies[i]->SetVelocity(Vector2(1.0f + i, 2.0f - i));
      bodies[i]->SetAngularVelocity(90.0f * (i + 1));
    }
    for (int step = 0; step < 5; ++step) {
      parent->SetPosition(parent->position() + c.parentMoveEachStep);
      t.Step(1);
      for (size_t i = 1; i < bodies.size(); ++i) {
        SCOPED_TRACE(i);
        const Vector3 p = bodies[i]->transform()->position();
        EXPECT_NEAR(p.x, bodies[i]->position().x, 1e-4f);
        EXPECT_NEAR(p.y, bodies[i]->position().y, 1e-4f);
        const float angle = bodies[i]->transform()->rotation().eulerAngles().z;
        EXPECT_NEAR(Mathf::DeltaAngle(angle, bodies[i]->rotation()), 0.0f, 1e-2f);
      }
    }
  }
}

TEST(StepSync2D, ScalingAMovingBodysObjectsReshapesTheirColliders) {
  // A body written back every step, with a box on its own object and a ball
  // on a child object: the game scales one of the two objects between steps,
  // and the next step's shapes have the new size.
  struct Case {
    const char* name;
    bool scaleChild;
    float boxHalf, ballRadius;  // expected after the scale
  };
  const Case cases[] = {{"the body's own object", false, 1.0f, 0.5f}, {"the child object", true, 0.5f, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TestEngine t;
    Rigidbody2D* rb = nullptr;
    GameObject* part = CartWithChild(rb, "Part");
    GameObject* cart = rb->gameObject();
    AddCircle(part, 0.25f);
    t.Step(2);
    rb->SetVelocity(Vector2(1.0f, 0.0f));
    t.Step(3);
    (c.scaleChild ? part : cart)->transform()->SetLocalScale(Vector3(2.0f, 2.0f, 1.0f));
    t.Step(1);
    auto* sys = t.engine().GetSystem<Physics2DSystem>();
    ASSERT_NE(sys, nullptr);
    float boxHalf = 0.0f, ballRadius = 0.0f;
    for (b2Body* b = sys->world().GetBodyList(); b; b = b->GetNext())
      for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
        if (f->GetType() == b2Shape::e_circle) {
          ballRadius = f->GetShape()->m_radius;
        } else if (f->GetType() == b2Shape::e_polygon) {
          const auto* box = static_cast<const b2PolygonShape*>(f->GetShape());
          for (int i = 0; i < box->m_count; ++i) boxHalf = std::max(boxHalf, std::abs(box->m_vertices[i].x));
        }
      }
    EXPECT_NEAR(boxHalf, c.boxHalf, 1e-3f);
    EXPECT_NEAR(ballRadius, c.ballRadius, 1e-3f);
    EXPECT_GT(cart->transform()->position().x, 0.05f);  // still moving with its body
  }
}
