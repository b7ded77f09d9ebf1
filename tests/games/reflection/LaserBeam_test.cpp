// The laser's beam on small boards built in the test: straight stretches,
// walls, turns at mirrors (one, two facing each other, two face to face that
// would bounce for ever), hits taken nearest first whatever order the physics
// reports them in, and the girl reached through the hero.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "games/reflection/Game.h"
#include "games/reflection/LaserBeam.h"
#include "games/reflection/MirrorPin.h"
#include "platform/core/GameObject.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Transform.h"
#include "platform/physics3d/Collider.h"
#include "platform/physics3d/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "support/TestEngine.h"

using platform::Vector3;
using ReflectionGame::Character;
using ReflectionGame::LaserBeam;

namespace {

constexpr float kBeamY = 0.5f;
constexpr float kHalfPane = 0.02f;  // half the mirror plate's thickness

// Reports the physics' hits in another order than nearest first.
class ReorderedBeam : public LaserBeam {
 public:
  enum class Order { AsReported, Reversed, Rotated };
  Order order = Order::AsReported;

 protected:
  std::vector<platform::RaycastHit> CastAll(const platform::Ray& ray, float length) const override {
    std::vector<platform::RaycastHit> hits = LaserBeam::CastAll(ray, length);
    if (order == Order::Reversed) std::reverse(hits.begin(), hits.end());
    if (order == Order::Rotated && hits.size() > 1) std::rotate(hits.begin(), hits.begin() + 1, hits.end());
    return hits;
  }
};

struct Board {
  testing_support::TestEngine t;
  ReflectionGame::Game* game = nullptr;
  ReflectionGame::Player* hero = nullptr;
  ReorderedBeam* laser = nullptr;

  // The laser at the origin shining along +x, its eye at the beam's height.
  Board() {
    platform::GameObject* g = platform::GameObject::Create("Game");
    game = g->AddComponent<ReflectionGame::Game>();
    platform::GameObject* h = platform::GameObject::Create("Hero");
    h->transform()->SetPosition(Vector3(0, 0, -5));  // off the beam unless a case puts him on it
    hero = h->AddComponent<ReflectionGame::Player>();
    game->player = hero;
    hero->SetGame(game);

    platform::GameObject* l = platform::GameObject::Create("Laser");
    l->transform()->SetRotation(platform::Quaternion::Euler(0, 90, 0));
    platform::GameObject* display = platform::GameObject::Create("Display");
    display->transform()->SetParent(l->transform(), false);
    platform::GameObject* eye = platform::GameObject::Create("Eye");
    eye->transform()->SetParent(display->transform(), false);
    eye->transform()->SetLocalPosition(Vector3(0, kBeamY, 0));
    platform::GameObject* spark = platform::GameObject::Create("Spark");
    spark->transform()->SetParent(l->transform(), false);
    laser = l->AddComponent<ReorderedBeam>();
    laser->display = display->transform();
    laser->eyePoint = eye->transform();
    laser->rayLine = l->AddComponent<platform::LineRenderer>();
    laser->sparkFX = spark->AddComponent<platform::ParticleSystem>();
    laser->SetGame(game);
    laser->BeginGame();
  }

  platform::GameObject* Solid(const std::string& name, Vector3 pos, float yaw, const char* layer) {
    platform::GameObject* o = platform::GameObject::Create(name);
    o->layer = platform::LayerMask::NameToLayer(layer);
    o->transform()->SetPosition(pos);
    o->transform()->SetRotation(platform::Quaternion::Euler(0, yaw, 0));
    return o;
  }
  // A mirror plate whose glass runs along its local x axis; yaw 45 is "\",
  // 135 is "/", 90 faces the laser square on.
  ReflectionGame::MirrorPin* Mirror(Vector3 pos, float yaw) {
    platform::GameObject* o = Solid("Mirror", pos, yaw, "Obstacle");
    o->AddComponent<platform::Rigidbody>()->SetIsKinematic(true);
    auto* box = o->AddComponent<platform::BoxCollider>();
    box->center = Vector3(0, 0.45f, 0);
    box->size = Vector3(0.8f, 0.9f, 2 * kHalfPane);
    auto* m = o->AddComponent<ReflectionGame::MirrorPin>();
    m->SetGame(game);
    return m;
  }
  void Wall(Vector3 pos) {
    platform::GameObject* o = Solid("Wall", pos, 0, "Obstacle");
    auto* box = o->AddComponent<platform::BoxCollider>();
    box->center = Vector3(0, 0.45f, 0);
    box->size = Vector3(1, 0.9f, 1);
  }
  template <class T>
  T* Person(const std::string& name, Vector3 pos, T* existing = nullptr) {
    platform::GameObject* o = existing ? existing->gameObject() : Solid(name, pos, 0, "Character");
    o->layer = platform::LayerMask::NameToLayer("Character");
    o->transform()->SetPosition(pos);
    auto* capsule = o->AddComponent<platform::CapsuleCollider>();
    capsule->center = Vector3(0, 0.6f, 0);
    capsule->radius = 0.3f;
    capsule->height = 1.2f;
    T* c = existing ? existing : o->template AddComponent<T>();
    c->SetGame(game);
    return c;
  }

  void Trace() {
    t.Step(1, 1.0f / 60.0f);
    laser->UpdateGame(1.0f / 60.0f);
  }
};

void ExpectNear(const Vector3& a, const Vector3& b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
}

void ExpectBeam(const Board& b, const std::vector<Vector3>& expected) {
  ASSERT_EQ(b.laser->points.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) ExpectNear(b.laser->points[i], expected[i], "point " + std::to_string(i));
  // The line shows the beam exactly: the eye, each mirror hit and the end.
  ASSERT_EQ(b.laser->rayLine->positionCount(), static_cast<int>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i)
    ExpectNear(b.laser->rayLine->GetPosition(static_cast<int>(i)), expected[i], "line point " + std::to_string(i));
  EXPECT_EQ(b.laser->contactMirrorCount + 2, static_cast<int>(expected.size()));
}

}  // namespace

TEST(LaserBeam, FollowsStraightStretchesAndTurnsAtMirrors) {
  const Vector3 eye(0, kBeamY, 0);
  struct MirrorAt {
    Vector3 pos;
    float yaw;
  };
  struct Case {
    const char* name;
    std::vector<MirrorAt> mirrors;
    std::vector<Vector3> walls;
    std::vector<Vector3> beam;
    bool sparkPlays;
  };
  // The beam meets a plate at 45 degrees on its face, half the plate's
  // thickness before its middle line: k off along each axis.
  const float k = kHalfPane * std::sqrt(2.0f);
  const Case cases[] = {
      {"nothing in the way: ten units from the eye", {}, {}, {eye, {10, kBeamY, 0}}, false},
      {"a wall ends the beam where it meets it", {}, {{3, 0, 0}}, {eye, {2.5f, kBeamY, 0}}, true},
      // After a turn the spark plays at the end even when the last stretch hit nothing.
      {"a \"/\" mirror turns the beam from +x to +z",
       {{{2, 0, 0}, 135}},
       {},
       {eye, {2 - k, kBeamY, 0}, {2 - k, kBeamY, 10}},
       true},
      {"a \"\\\" mirror turns the beam from +x to -z",
       {{{2, 0, 0}, 45}},
       {},
       {eye, {2 - k, kBeamY, 0}, {2 - k, kBeamY, -10}},
       true},
      {"two facing mirrors send it on parallel, three units over",
       {{{2, 0, 0}, 135}, {{2, 0, 3}, 135}},
       {},
       {eye, {2 - k, kBeamY, 0}, {2 - k, kBeamY, 3 - 2 * k}, {12 - k, kBeamY, 3 - 2 * k}},
       true},
      {"two facing mirrors, then a wall",
       {{{2, 0, 0}, 135}, {{2, 0, 3}, 135}},
       {{6, 0, 3}},
       {eye, {2 - k, kBeamY, 0}, {2 - k, kBeamY, 3 - 2 * k}, {5.5f, kBeamY, 3 - 2 * k}},
       true},
      {"a mirror behind a wall is never reached", {{{5, 0, 0}, 135}}, {{3, 0, 0}}, {eye, {2.5f, kBeamY, 0}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board b;
    for (const MirrorAt& m : c.mirrors) b.Mirror(m.pos, m.yaw);
    for (const Vector3& w : c.walls) b.Wall(w);
    // Twice: the second trace starts from the first one's points.
    for (int frame = 0; frame < 2; ++frame) {
      b.Trace();
      ExpectBeam(b, c.beam);
    }
    EXPECT_EQ(b.laser->sparkFX->isPlaying(), c.sparkPlays);
    if (c.sparkPlays) ExpectNear(b.laser->sparkFX->transform()->position(), c.beam.back(), "spark");
  }
}

TEST(LaserBeam, MirrorsFaceToFaceStopAfterThirtyTwoReflections) {
  // Both plates stand square across the beam: it would bounce between them
  // for ever. Past 32 reflections it ends on the mirror it meets.
  struct Case {
    const char* name;
    float gap;  // the mirrors stand at +gap and -gap
  };
  for (const Case& c : {Case{"wide apart", 3.0f}, Case{"close together", 0.6f}}) {
    SCOPED_TRACE(c.name);
    Board b;
    ReflectionGame::MirrorPin* right = b.Mirror({c.gap, 0, 0}, 90);
    b.Mirror({-c.gap, 0, 0}, 90);
    b.Trace();
    EXPECT_EQ(b.laser->contactMirrorCount, LaserBeam::MAX_REFLECTIONS);
    std::vector<Vector3> beam{{0, kBeamY, 0}};
    const float face = c.gap - kHalfPane;
    for (int i = 0; i <= LaserBeam::MAX_REFLECTIONS; ++i) beam.push_back({i % 2 == 0 ? face : -face, kBeamY, 0});
    ExpectBeam(b, beam);
    EXPECT_TRUE(b.laser->sparkFX->isPlaying());
    // Turning one mirror to "/" frees the beam: it shrinks back to three points.
    right->transform()->SetRotation(platform::Quaternion::Euler(0, 135, 0));
    b.Trace();
    const float k = kHalfPane * std::sqrt(2.0f);
    ExpectBeam(b, {{0, kBeamY, 0}, {c.gap - k, kBeamY, 0}, {c.gap - k, kBeamY, 10}});
  }
}

TEST(LaserBeam, TakesHitsNearestFirstWhateverOrderThePhysicsReports) {
  using Order = ReorderedBeam::Order;
  struct Case {
    const char* name;
    bool heroOnTheWay;
    bool girl;
    bool wall;
    bool mirror;
    std::vector<Vector3> beam;
    bool won;
  };
  const Vector3 eye(0, kBeamY, 0);
  const Case cases[] = {
      {"a wall before a mirror", false, false, true, true, {eye, {2.5f, kBeamY, 0}}, false},
      {"the hero before the girl: the beam shines past him", true, true, false, false, {eye, {3.7f, kBeamY, 0}}, true},
      {"a wall before the girl", false, true, true, false, {eye, {2.5f, kBeamY, 0}}, false},
      {"a wall before the girl and a mirror", false, true, true, true, {eye, {2.5f, kBeamY, 0}}, false},
  };
  for (const Case& c : cases) {
    for (Order order : {Order::AsReported, Order::Reversed, Order::Rotated}) {
      SCOPED_TRACE(std::string(c.name) + ", order " + std::to_string(static_cast<int>(order)));
      Board b;
      b.laser->order = order;
      if (c.heroOnTheWay) b.Person<ReflectionGame::Player>("Hero", {1.5f, 0, 0}, b.hero);
      if (c.girl) b.game->enemy = b.Person<ReflectionGame::Enemy>("Girl", {4, 0, 0});
      if (c.wall) b.Wall({3, 0, 0});
      if (c.mirror) b.Mirror({5, 0, 0}, 135);
      b.Trace();
      ExpectBeam(b, c.beam);
      EXPECT_EQ(b.game->isTriggerWinCamera, c.won);
      EXPECT_EQ(b.hero->GetState() == Character::STATE::WIN, c.won);
    }
  }
}

TEST(LaserBeam, OnlyTheFirstArrivalAtTheGirlCounts) {
  Board b;
  auto* girl = b.Person<ReflectionGame::Enemy>("Girl", {4, 0, 0});
  b.game->enemy = girl;
  b.game->maxTarget = 2;  // the level asks for one more girl than it can count
  b.Trace();
  EXPECT_EQ(girl->GetState(), Character::STATE::WIN);
  EXPECT_EQ(b.hero->GetState(), Character::STATE::WIN);
  EXPECT_EQ(b.game->target, 1);
  b.Trace();
  b.Trace();
  EXPECT_EQ(b.game->target, 1) << "the hero has won: later arrivals only move the beam's end";
  EXPECT_FALSE(b.game->isTriggerWinCamera);
  ExpectNear(b.laser->points.back(), {3.7f, kBeamY, 0}, "end");
}

TEST(LaserBeam, ShowsNoBeamBeforeItsFirstTrace) {
  // Begun but not yet traced: the line is the eye twice, never a stale beam.
  Board b;
  ExpectBeam(b, {{0, kBeamY, 0}, {0, kBeamY, 0}});
  b.Mirror({2, 0, 0}, 135);
  b.Trace();
  ASSERT_EQ(b.laser->points.size(), 3u);
  b.laser->BeginGame();  // the level begins again
  ExpectBeam(b, {{0, kBeamY, 0}, {0, kBeamY, 0}});
}
