#pragma once
// A road built in code in a fresh headless engine: straight roads along +z
// with control points 0.1 apart, the ship at their start, and a finger that
// holds the screen down and lets go like a player's. Frames are 1/60 s, as on
// a phone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/shiproad/ShipRoad.h"
#include "platform/core/ProjectSettings.h"
#include "platform/physics3d/Collider.h"
#include "platform/physics3d/Rigidbody.h"
#include "support/SteppedLevel.h"

namespace shiproad_test {

using platform::Vector2;
using platform::Vector3;

constexpr float kDt = 1.0f / 60.0f;
constexpr float kSpacing = 0.1f;

inline platform::EngineOptions Options() { return testing_support::HeadlessOptions(); }

// Control points along +z from `start`, `spacing` apart, facing +z.
inline void LayStraight(ShipRoadGame::DrawShape* s, int points, Vector3 start = Vector3::zero(),
                        float spacing = kSpacing) {
  s->cpPositions.clear();
  s->cpNormals.clear();
  s->cpForwards.clear();
  s->accumDistances.clear();
  for (int i = 0; i < points; ++i) {
    s->cpPositions.push_back(start + Vector3(0, 0, spacing * static_cast<float>(i)));
    s->cpNormals.push_back(Vector3::up());
    s->cpForwards.push_back(Vector3::forward());
    s->accumDistances.push_back(spacing * static_cast<float>(i));
  }
  s->totalDistance = spacing * static_cast<float>(points - 1);
}

// A shape object built inactive, so that it wakes with its points in place.
inline ShipRoadGame::DrawCurve* MakeRoad(const std::string& name, int points, Vector3 start = Vector3::zero()) {
  platform::GameObject* go = platform::GameObject::Create(name);
  go->SetActive(false);
  auto* shape = go->AddComponent<ShipRoadGame::DrawCurve>();
  LayStraight(shape, points, start);
  go->SetActive(true);
  return shape;
}

struct RoadSpec {
  std::vector<int> points = {200};  // control points of each road, laid one after the other
  float drawSpeed = 2.0f;
  float moveSpeed = 4.0f;
  float backSpeed = 2.0f;
  float endingSpeed = 1.0f;
  float upMaxDistance = 0.1f;
  float upSpeed = 1.0f, downSpeed = 1.0f;
};

class Road : public testing_support::SteppedEngine {
 public:
  explicit Road(const RoadSpec& spec = {}) : SteppedEngine(kDt) {
    Vector3 start = Vector3::zero();
    for (size_t i = 0; i < spec.points.size(); ++i) {
      shapes.push_back(MakeRoad("Road " + std::to_string(i + 1), spec.points[i], start));
      start += Vector3(1.0f, 0, kSpacing * static_cast<float>(spec.points[i] - 1) + 1.0f);
    }
    platform::GameObject* ship = platform::GameObject::Create("Vehicle");
    ship->layer = platform::LayerMask::NameToLayer("Character");
    ship->SetActive(false);
    pencil = ship->AddComponent<ShipRoadGame::Pencil>();
    platform::GameObject* display = platform::GameObject::Create("Display");
    display->transform()->SetParent(ship->transform(), false);
    pencil->display = display;
    pencil->upMaxDistance = spec.upMaxDistance;
    pencil->upSpeed = spec.upSpeed;
    pencil->downSpeed = spec.downSpeed;
    auto* body = ship->AddComponent<platform::Rigidbody>();
    body->SetIsKinematic(true);
    body->SetUseGravity(false);
    auto* sphere = ship->AddComponent<platform::SphereCollider>();
    sphere->isTrigger = true;
    sphere->radius = 0.2f;
    ship->SetActive(true);

    platform::GameObject* fx = platform::GameObject::Create("Explosion");
    fx->AddComponent<platform::ParticleSystem>();
    explosion = fx->AddComponent<LumaFox::ParticleSystemLifeCheck>();

    platform::GameObject* go = platform::GameObject::Create("Game");
    game = go->AddComponent<ShipRoadGame::Game>();
    for (auto* s : shapes) game->shapes.push_back(s);
    game->pencil = pencil;
    game->explosionFX = explosion;
    game->drawSpeed = spec.drawSpeed;
    game->moveSpeed = spec.moveSpeed;
    game->backSpeed = spec.backSpeed;
    game->endingSpeed = spec.endingSpeed;
    Step();
  }

  void Begin() {
    game->BeginGame(false);
    Step();  // INTRO: the ship is set up on the road and waits
  }

  // The finger goes down or up in the middle of the screen.
  void Press() { testing_support::InjectPointer(platform::PointerSample::Kind::Down, Vector2(270, 480), -1); }
  void Release() { testing_support::InjectPointer(platform::PointerSample::Kind::Up, Vector2(270, 480), -1); }

  // A trigger box on `layer` across road 0 at distance `z`.
  platform::GameObject* PutBlock(float z, const std::string& layer) {
    platform::GameObject* block = platform::GameObject::Create("Block");
    block->layer = platform::LayerMask::NameToLayer(layer);
    block->transform()->SetPosition(Vector3(0, 0.1f, z));
    auto* box = block->AddComponent<platform::BoxCollider>();
    box->isTrigger = true;
    box->size = Vector3(2, 0.4f, 0.2f);
    return block;
  }

  float Distance(int shape = 0) const { return shapes[static_cast<size_t>(shape)]->curDistance; }

  ShipRoadGame::Game* game = nullptr;
  ShipRoadGame::Pencil* pencil = nullptr;
  LumaFox::ParticleSystemLifeCheck* explosion = nullptr;
  std::vector<ShipRoadGame::DrawCurve*> shapes;
};

}  // namespace shiproad_test
