// Speed of the 3D physics: ray queries over a field of colliders, and a
// fixed step of a pile of bodies and of a car on its wheels.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics3d/Collider.h"
#include "platform/physics3d/Physics.h"
#include "platform/physics3d/Rigidbody.h"
#include "platform/physics3d/WheelCollider.h"

using namespace platform;

namespace {

// The manual clock, fixed seed and in-memory preferences keep wall time, chance and saved settings
// out of the scene, so repeated runs step the same setup.
std::unique_ptr<Engine> MakeEngine() {
  EngineOptions o;
  o.inMemoryPreferences = true;
  o.clock = std::make_shared<ManualClock>();
  o.dataDir = std::filesystem::temp_directory_path() / "lumafox-physics3d-bench";
  o.randomSeed = 1;
  return std::make_unique<Engine>(o);
}

// The size goes on the collider, not the transform. The box has no body until a caller adds a
// Rigidbody.
GameObject* Box(Vector3 p, Vector3 size) {
  GameObject* go = GameObject::Create("Box");
  go->transform()->SetPosition(p);
  go->AddComponent<BoxCollider>()->size = size;
  return go;
}

void BM_RaycastAllOverField(benchmark::State& state) {
  auto engine = MakeEngine();
  const int n = static_cast<int>(state.range(0));
  for (int x = 0; x < n; ++x)
    for (int z = 0; z < n; ++z) Box(Vector3(2.0f * x, 0, 2.0f * z), Vector3::one());
  // One untimed step lets the engine take in the new colliders before the first query is measured.
  engine->Step(0.02f);
  int i = 0;
  for (auto _ : state) {
    // Cycles through the n columns. Each ray starts in front of the first row and runs along z
    // through its column's n boxes; for 30 the last stands at z = 58, well within 1000.
    const float x = static_cast<float>(i++ % n) * 2.0f;
    benchmark::DoNotOptimize(Physics::RaycastAll(Ray({x, 0, -5}, {0, 0, 1}), 1000.0f));
  }
}
BENCHMARK(BM_RaycastAllOverField)->Arg(10)->Arg(30);

void BM_StepPile(benchmark::State& state) {
  auto engine = MakeEngine();
  Box({0, -0.5f, 0}, {100, 1, 100});
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    // Ten boxes to a layer with gaps of 0.1: i = 23 lands at x = 3.3, y = 2.7.
    GameObject* go = Box(Vector3(static_cast<float>(i % 10) * 1.1f, 0.5f + 1.1f * static_cast<float>(i / 10), 0),
                         Vector3::one());
    go->AddComponent<Rigidbody>();
  }
  // The same pile is stepped throughout, so the mean covers its fall as well as later steps.
  for (auto _ : state) engine->Step(0.02f);
}
BENCHMARK(BM_StepPile)->Arg(10)->Arg(100);

void BM_StepCar(benchmark::State& state) {
  auto engine = MakeEngine();
  Box({0, -0.5f, 0}, {2000, 1, 2000});
  GameObject* root = Box({0, 0.2f, 0}, {1.8f, 0.5f, 4.0f});
  // Lifts the body's underside to 0.2 + 0.45 - 0.25 = 0.4 above the floor, leaving the wheels room
  // to carry it.
  root->GetComponent<BoxCollider>()->center = {0, 0.45f, 0};
  auto* rb = root->AddComponent<Rigidbody>();
  rb->SetMass(1000);
  const Vector3 spots[4] = {{-0.8f, 0.3f, 1.3f}, {0.8f, 0.3f, 1.3f}, {-0.8f, 0.3f, -1.3f}, {0.8f, 0.3f, -1.3f}};
  for (const Vector3& s : spots) {
    GameObject* w = GameObject::Create("Wheel");
    // Parented first, so that the spot set next is relative to the car.
    w->transform()->SetParent(root->transform(), false);
    w->transform()->SetLocalPosition(s);
    auto* wc = w->AddComponent<WheelCollider>();
    wc->radius = 0.35f;
    wc->motorTorque = 300;
  }
  for (auto _ : state) engine->Step(0.02f);
}
BENCHMARK(BM_StepCar);

}  // namespace

BENCHMARK_MAIN();
