#pragma once
// A small pin level built in code for the core tests: the level camera with
// its 2D pointer caster, the game with its two parents and effect templates,
// and helpers to place pins, characters, walls, drops and a touch surface.
#include <gtest/gtest.h>

#include <string>

#include "games/pullthepin/core/Character.h"
#include "games/pullthepin/core/Game.h"
#include "games/pullthepin/core/Pin.h"
#include "games/pullthepin/liquids/DropItem.h"
#include "platform/core/GameObject.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Resources.h"
#include "platform/events/EventTrigger.h"
#include "platform/events/PhysicsRaycasters.h"
#include "platform/input/Input.h"
#include "platform/physics2d/BoxCollider2D.h"
#include "platform/physics2d/CircleCollider2D.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/physics2d/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "support/TestEngine.h"

namespace core_test {

using namespace platform;
using PullThePinGame::Character;
using PullThePinGame::Game;
using PullThePinGame::Pin;
using PullThePinGame::ROLE;

inline constexpr const char* kPin = "Prefabs/PullThePin/Core/Pin";
inline constexpr const char* kElevatorPin = "Prefabs/PullThePin/Core/ElevatorPin";
inline constexpr const char* kCharacter = "Prefabs/PullThePin/Core/CharacterBase";

// A character whose role the test chooses and that counts what reaches it.
class ProbeCharacter : public Character {
 public:
  ROLE role = ROLE::BAD_BOY;
  int othersMet = 0;
  int rayCasts = 0;
  ROLE GetRole() override { return role; }
  void TriggerHitOtherCharacter(Character*) override { ++othersMet; }
  void ForceRayCastBothSide() override {
    ++rayCasts;
    Character::ForceRayCastBothSide();
  }
};

class Level {
 public:
  testing_support::TestEngine t;
  Camera* cam = nullptr;
  Game* game = nullptr;
  Transform* characters = nullptr;
  Transform* pins = nullptr;

  Level() {
    GameObject* camGo = GameObject::Create("Main Camera");
    camGo->tag = "MainCamera";
    camGo->transform()->SetPosition({0, 0, -10});
    cam = camGo->AddComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 8;
    camGo->AddComponent<Physics2DRaycaster>();

    GameObject* gameGo = GameObject::Create("Game");
    game = gameGo->AddComponent<Game>();
    characters = GameObject::Create("Characters")->transform();
    characters->SetParent(gameGo->transform());
    pins = GameObject::Create("Pins")->transform();
    pins->SetParent(gameGo->transform());
    game->charactersParent = characters;
    game->pinsParent = pins;
    game->mainCamera = {cam};
    game->cameraTransform = cam->transform();
    game->hitFXPrefab = Template("Prefabs/PullThePin/Core/HitFX");
    game->smokeFXPrefab = Template("Prefabs/PullThePin/Core/SmokeFX");
    game->explosionFXPrefab = Template("Prefabs/PullThePin/Core/ExplosionFX");
    game->cutterObj = Template("Prefabs/PullThePin/Core/RopeCutter");
  }

  static Prefab* Template(const std::string& path) {
    Prefab* p = Resources::Load<Prefab>(path);
    EXPECT_NE(p, nullptr) << path;
    return p;
  }

  // A pin from a template, turned by `angle` degrees about z (0: pulled towards +y).
  Pin* AddPin(const char* path, Vector2 at, float angle = 0.0f) {
    GameObject* go = Instantiate(Template(path), {at.x, at.y, 0}, Quaternion::Euler(0, 0, angle), pins);
    return go ? go->GetComponent<Pin>() : nullptr;
  }

  Character* AddCharacter(Vector2 feet, float speed) {
    GameObject* go = Instantiate(Template(kCharacter), {feet.x, feet.y, 0}, Quaternion::identity(), characters);
    Character* c = go ? go->GetComponent<Character>() : nullptr;
    if (c) c->speed = speed;
    return c;
  }

  // A bare character on a plain object (no template): a counter of what reaches it.
  ProbeCharacter* AddProbe(Vector2 feet, ROLE role, bool withBody = true) {
    GameObject* go = GameObject::Create("Probe");
    go->layer = LayerMask::NameToLayer("Character");
    go->transform()->SetParent(characters);
    go->transform()->SetPosition({feet.x, feet.y, 0});
    auto* probe = go->AddComponent<ProbeCharacter>();
    probe->role = role;
    probe->speed = 0;
    if (withBody) {
      auto* rb = go->AddComponent<Rigidbody2D>();
      rb->SetFreezeRotation(true);
      probe->body = rb;
      auto* box = go->AddComponent<BoxCollider2D>();
      box->SetSize({0.6f, 1.2f});
      box->SetOffset({0, 0.6f});
      auto* sensor = go->AddComponent<BoxCollider2D>();
      sensor->SetSize({0.8f, 1.2f});
      sensor->SetOffset({0, 0.6f});
      sensor->SetIsTrigger(true);
    }
    return probe;
  }

  // A static box (walls, floors, zones).
  GameObject* Box(const char* name, const char* layer, Vector2 center, Vector2 size, bool trigger = false) {
    GameObject* go = GameObject::Create(name);
    go->layer = LayerMask::NameToLayer(layer);
    go->transform()->SetPosition({center.x, center.y, 0});
    auto* box = go->AddComponent<BoxCollider2D>();
    box->SetSize(size);
    box->SetIsTrigger(trigger);
    return go;
  }

  // A free drop of a liquid on its layer.
  GameObject* Drop(PullThePinGame::Water2D::DROP_TYPE type, Vector2 at) {
    using PullThePinGame::Water2D::DROP_TYPE;
    const char* layer = type == DROP_TYPE::PAPER ? "EndPoint" : type == DROP_TYPE::GAS ? "Gas" : "Water";
    GameObject* go = GameObject::Create("Drop");
    go->layer = LayerMask::NameToLayer(layer);
    go->transform()->SetPosition({at.x, at.y, 0});
    go->AddComponent<Rigidbody2D>();
    go->AddComponent<CircleCollider2D>()->SetRadius(0.13f);
    go->AddComponent<PullThePinGame::Water2D::DropItem>()->dropType = type;
    return go;
  }

  // Lets the game's first-run routine make it idle, then begins the level.
  void Begin() {
    t.Step();
    game->BeginGame(false);
  }

  Vector2 Screen(Vector3 world) const {
    Vector3 s = cam->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  void Pointer(PointerSample::Kind kind, Vector3 world, int id = 0) { Input::InjectPointer({id, kind, Screen(world)}); }
  // A press and release at one place, delivered in the next frame.
  void Tap(Vector3 world) {
    Pointer(PointerSample::Kind::Down, world);
    Pointer(PointerSample::Kind::Up, world);
    t.Step();
  }
};

}  // namespace core_test
