#pragma once
// A small pin level built in code for the hazard tests: the level's game with
// its characters' parent, girls and heroes made of a body, a solid capsule, a
// wider sensor and the usual rig points, walls, and the hazard templates.
#include <string>

#include "games/pullthepin/core/Character.h"
#include "games/pullthepin/core/Game.h"
#include "platform/core/GameObject.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Resources.h"
#include "platform/physics2d/BoxCollider2D.h"
#include "platform/physics2d/CapsuleCollider2D.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/physics2d/Rigidbody2D.h"
#include "support/TestEngine.h"

namespace hazard_tests {

using namespace platform;
using PullThePinGame::Character;
using PullThePinGame::ROLE;
using STATE = Character::STATE;

// The hero, as far as the hazards care: a character of the hero's role.
class TestHero : public Character {
 public:
  ROLE GetRole() override { return ROLE::GUY; }
};

class HazardLevel {
 public:
  static constexpr float kFrame = 0.02f;

  testing_support::TestEngine t;
  PullThePinGame::Game* game = nullptr;
  Transform* characters = nullptr;

  HazardLevel() {
    GameObject* g = GameObject::Create("Game");
    game = g->AddComponent<PullThePinGame::Game>();
    characters = GameObject::Create("Characters")->transform();
    characters->SetParent(g->transform());
    game->charactersParent = characters;
    game->duckPref = Template("Prefabs/PullThePin/BadBoys/Duck");
    game->fatGuyPref = Template("Prefabs/PullThePin/BadBoys/FatGuy");
    game->poisonPrefab = Template("Prefabs/PullThePin/BadBoys/PoisonBottle");
  }

  static Prefab* Template(const std::string& path) { return Resources::Load<Prefab>(path); }

  // A girl (the base character's role) or, with T = TestHero, the hero.
  template <class T = Character>
  T* MakeCharacter(const std::string& name, Vector3 feet, float speed = 0.0f, Vector2 direction = {1, 0}) {
    GameObject* go = GameObject::Create(name);
    go->layer = LayerMask::NameToLayer("Character");
    go->transform()->SetParent(characters);
    go->transform()->SetPosition(feet);
    auto* body = go->AddComponent<Rigidbody2D>();
    body->SetFreezeRotation(true);
    auto* capsule = go->AddComponent<CapsuleCollider2D>();
    capsule->SetSize({0.6f, 1.2f});
    capsule->SetOffset({0.0f, 0.6f});
    auto* sensor = go->AddComponent<CapsuleCollider2D>();
    sensor->SetSize({0.8f, 1.2f});
    sensor->SetOffset({0.0f, 0.6f});
    sensor->SetIsTrigger(true);
    auto* dead = go->AddComponent<BoxCollider2D>();
    dead->SetSize({1.1f, 0.3f});
    dead->SetOffset({0.0f, 0.15f});
    dead->SetEnabled(false);
    T* c = go->AddComponent<T>();
    c->body = body;
    c->groundCheckCol = capsule;
    c->deadCol = dead;
    c->display = Child(go, "Display", {0, 0, 0});
    c->leftPosition = Child(go, "LeftRay", {-0.46f, 0.6f, 0});
    c->rightPosition = Child(go, "RightRay", {0.46f, 0.6f, 0});
    c->deadFXPoint = Child(go, "FXPoint", {0, 0.8f, 0});
    c->speed = speed;
    c->direction = direction;
    return c;
  }

  // A template instance below the characters' parent, its feet at `feet`.
  template <class T>
  T* Place(const std::string& path, Vector3 feet) {
    GameObject* go = Instantiate(Template(path), characters);
    if (!go) return nullptr;
    go->transform()->SetPosition(feet);
    return go->GetComponent<T>();
  }

  // A static block on a layer ("Ground" unless told).
  GameObject* Block(const std::string& name, Vector2 center, Vector2 size, const std::string& layer = "Ground") {
    GameObject* go = GameObject::Create(name);
    go->layer = LayerMask::NameToLayer(layer);
    go->transform()->SetPosition({center.x, center.y, 0});
    go->AddComponent<BoxCollider2D>()->SetSize(size);
    return go;
  }
  // The floor the characters stand on: its top at y = 0.
  GameObject* Floor(float width = 12.0f) { return Block("Floor", {0, -0.25f}, {width, 0.5f}); }

  // One frame first: the game's first run puts it in IDLE, as the level loop
  // expects, and the level loop then begins it.
  void Begin() {
    t.Step(1, kFrame);
    game->BeginGame(false);
    Physics2D::SyncTransforms();
  }
  // Runs whole frames for about `seconds`.
  void Run(float seconds) { t.Step(Frames(seconds), kFrame); }
  static int Frames(float seconds) { return static_cast<int>(seconds / kFrame + 0.5f); }

  // Frames until `done` holds, at most `seconds`; false when it never did.
  template <class F>
  bool RunUntil(F done, float seconds) {
    for (int i = 0; i < Frames(seconds); ++i) {
      if (done()) return true;
      t.Step(1, kFrame);
    }
    return done();
  }

  static Transform* Child(GameObject* parent, const std::string& name, Vector3 local) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    go->transform()->SetLocalPosition(local);
    return go->transform();
  }
};

}  // namespace hazard_tests
