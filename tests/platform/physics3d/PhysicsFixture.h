#pragma once
// Shared scaffolding of the 3D physics tests: a fresh engine and builders for
// the few kinds of objects the tests put into the world.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics3d/Collider.h"
#include "platform/physics3d/Physics.h"
#include "platform/physics3d/Rigidbody.h"
#include "platform/physics3d/WheelCollider.h"
#include "support/TestEngine.h"

namespace physics3d_test {

using namespace platform;

// `position` is local to `parent` when there is one.
inline GameObject* MakeBox(const std::string& name, Vector3 position, Vector3 size, Transform* parent = nullptr) {
  GameObject* go = GameObject::Create(name);
  if (parent) {
    go->transform()->SetParent(parent, false);
    go->transform()->SetLocalPosition(position);
  } else {
    go->transform()->SetPosition(position);
  }
  go->AddComponent<BoxCollider>()->size = size;
  return go;
}

inline Rigidbody* MakeBody(const std::string& name, Vector3 position, Vector3 size, float mass = 1.0f) {
  GameObject* go = MakeBox(name, position, size);
  auto* rb = go->AddComponent<Rigidbody>();
  rb->SetMass(mass);
  return rb;
}

// A static floor whose top face is at y = 0.
inline GameObject* MakeFloor(float half = 50.0f) {
  return MakeBox("Floor", Vector3(0, -0.5f, 0), Vector3(2 * half, 1, 2 * half));
}

class PhysicsTest : public ::testing::Test {
 protected:
  testing_support::TestEngine engine;
  // Runs whole frames of the fixed step (one physics step each).
  void Steps(int n) { engine.Step(n, Time::fixedDeltaTime()); }
};

}  // namespace physics3d_test
