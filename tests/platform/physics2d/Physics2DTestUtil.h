#pragma once
// Small builders for 2D physics tests: objects with a body and a collider in
// one call, a resources folder of a test's own, and a component that records
// the contact hooks it receives.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/physics2d/BoxCollider2D.h"
#include "platform/physics2d/CapsuleCollider2D.h"
#include "platform/physics2d/CircleCollider2D.h"
#include "platform/physics2d/Collision2D.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/physics2d/Rigidbody2D.h"

namespace physics2d_test {

using namespace platform;

inline GameObject* Make(const std::string& name, Vector2 at) {
  GameObject* go = GameObject::Create(name);
  go->transform()->SetPosition(Vector3(at.x, at.y, 0.0f));
  return go;
}

inline Rigidbody2D* AddBody(GameObject* go, RigidbodyType2D type = RigidbodyType2D::Dynamic) {
  auto* rb = go->AddComponent<Rigidbody2D>();
  rb->SetBodyType(type);
  return rb;
}

inline BoxCollider2D* AddBox(GameObject* go, Vector2 size, bool trigger = false) {
  auto* box = go->AddComponent<BoxCollider2D>();
  box->SetSize(size);
  box->SetIsTrigger(trigger);
  return box;
}

inline CircleCollider2D* AddCircle(GameObject* go, float radius, bool trigger = false) {
  auto* c = go->AddComponent<CircleCollider2D>();
  c->SetRadius(radius);
  c->SetIsTrigger(trigger);
  return c;
}

// A resources folder of its own, for project settings and assets.
class TempResources {
 public:
  TempResources() {
    static int counter = 0;
    dir = std::filesystem::temp_directory_path() /
          ("lumafox-p2d-res-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(dir);
  }
  ~TempResources() { std::filesystem::remove_all(dir); }
  void Write(const std::string& rel, const std::string& text) {
    std::filesystem::create_directories((dir / rel).parent_path());
    std::ofstream(dir / rel) << text;
  }
  EngineOptions Options() const {
    EngineOptions o;
    o.resourcesDir = dir;
    return o;
  }
  std::filesystem::path dir;
};

// A static floor whose top is at y = top.
inline GameObject* MakeFloor(float top = 0.0f, float width = 40.0f) {
  GameObject* go = Make("Floor", Vector2(0.0f, top - 0.5f));
  AddBox(go, Vector2(width, 1.0f));
  return go;
}

// Records every contact hook as "Enter:Other", "Stay:Other", "Exit:Other"
// ("Exit:-" when the other side is gone); collisions are prefixed "C", triggers "T".
class HookRecorder : public MonoBehaviour {
 public:
  std::vector<std::string> log;
  std::vector<Collision2D> collisions;  // copies of what collision hooks saw
  int count(const std::string& entry) const {
    int n = 0;
    for (auto& e : log) n += e == entry;
    return n;
  }
  static std::string NameOf(Collider2D* c) { return c && c->gameObject() ? c->gameObject()->name : "-"; }

  void OnCollisionEnter2D(Collision2D& c) override { Note("CEnter:", c); }
  void OnCollisionStay2D(Collision2D& c) override { Note("CStay:", c); }
  void OnCollisionExit2D(Collision2D& c) override { Note("CExit:", c); }
  void OnTriggerEnter2D(Collider2D* other) override { log.push_back("TEnter:" + NameOf(other)); }
  void OnTriggerStay2D(Collider2D* other) override { log.push_back("TStay:" + NameOf(other)); }
  void OnTriggerExit2D(Collider2D* other) override { log.push_back("TExit:" + NameOf(other)); }

 private:
  void Note(const char* what, Collision2D& c) {
    log.push_back(what + NameOf(c.collider()));
    collisions.push_back(c);
  }
};

}  // namespace physics2d_test
