#pragma once
// A small pin level for the pieces' tests: a running game with a characters
// parent, the real piece templates placed by resource path, plain figures
// (body, ground capsule, dead box) that walk or stand, and frames of 0.02 s.
#include <gtest/gtest.h>

#include <string>

#include "games/pullthepin/core/Character.h"
#include "games/pullthepin/core/Game.h"
#include "platform/core/GameObject.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Resources.h"
#include "platform/physics2d/BoxCollider2D.h"
#include "platform/physics2d/CapsuleCollider2D.h"
#include "platform/physics2d/Rigidbody2D.h"
#include "support/TestEngine.h"

namespace pieces_test {

using namespace platform;
using PullThePinGame::Character;
using PullThePinGame::ROLE;
using STATE = Character::STATE;

inline constexpr const char* kPieces = "Prefabs/PullThePin/Pieces/";

// A figure whose role the test chooses (the hero, a girl or a bad boy).
class Figure : public Character {
 public:
  ROLE role = ROLE::GIRL;
  ROLE GetRole() override { return role; }
};

class PieceLevel : public ::testing::Test {
 protected:
  testing_support::TestEngine t;
  PullThePinGame::Game* game = nullptr;
  Transform* characters = nullptr;

  void SetUp() override {
    GameObject* go = GameObject::Create("Game");
    game = go->AddComponent<PullThePinGame::Game>();
    characters = GameObject::Create("Characters")->transform();
    game->charactersParent = characters;
    game->cutterObj = Resources::Load<Prefab>("Prefabs/PullThePin/Core/RopeCutter");
    Step();  // the game's first run puts it in IDLE, waiting for its level to begin
  }

  // A piece template placed at `at` (its root's world position).
  GameObject* Place(const std::string& name, Vector3 at, Vector3 euler = Vector3::zero()) {
    Prefab* prefab = Resources::Load<Prefab>(std::string(kPieces) + name);
    EXPECT_NE(prefab, nullptr) << name;
    if (!prefab) return nullptr;
    return Instantiate(prefab, at, Quaternion::Euler(euler));
  }
  template <class T>
  T* PlaceItem(const std::string& name, Vector3 at, Vector3 euler = Vector3::zero()) {
    GameObject* go = Place(name, at, euler);
    T* item = go ? go->GetComponentInChildren<T>(true) : nullptr;
    EXPECT_NE(item, nullptr) << name;
    return item;
  }
  // A full-width floor whose top is at y = top.
  GameObject* Floor(float top = 0.0f) { return Place("Blocks/Floor_9", Vector3(0.0f, top - 0.25f, 0.0f)); }

  // A figure 1.2 tall standing with its feet (its origin, as in the character
  // templates) at `feet`, below the characters parent.
  Figure* MakeFigure(Vector2 feet, float speed = 0.0f, ROLE role = ROLE::GIRL, const char* layer = "Character") {
    GameObject* go = GameObject::Create("Figure");
    go->SetActive(false);
    go->transform()->SetParent(characters, false);
    go->transform()->SetPosition(Vector3(feet.x, feet.y, 0.0f));
    go->layer = LayerMask::NameToLayer(layer);
    auto* rb = go->AddComponent<Rigidbody2D>();
    rb->SetFreezeRotation(true);
    auto* capsule = go->AddComponent<CapsuleCollider2D>();
    capsule->SetSize(Vector2(0.6f, 1.2f));
    capsule->SetOffset(Vector2(0.0f, 0.6f));
    auto* dead = go->AddComponent<BoxCollider2D>();
    dead->SetSize(Vector2(1.2f, 0.4f));
    dead->SetOffset(Vector2(0.0f, 0.2f));
    dead->SetEnabled(false);
    auto* figure = go->AddComponent<Figure>();
    figure->body = rb;
    figure->groundCheckCol = capsule;
    figure->deadCol = dead;
    figure->speed = speed;
    figure->role = role;
    go->SetActive(true);
    if (game->runState == BaseGame::BaseGame::RunState::RUNNING) game->AddObject(figure);
    return figure;
  }

  void Begin() { game->BeginGame(false); }
  void Step(int frames = 1) { t.Step(frames, 0.02f); }
};

}  // namespace pieces_test
