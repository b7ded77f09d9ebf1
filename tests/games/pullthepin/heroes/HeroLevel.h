#pragma once
// A small pin level for the hero and girl tests: the level's game with its
// characters' parent, the shop catalogue loaded (the characters wear its
// active models), a floor, and the hero and girl templates placed on it.
#include <gtest/gtest.h>

#include <string>

#include "app/GameApplication.h"
#include "games/pullthepin/core/Game.h"
#include "games/pullthepin/heroes/Girl.h"
#include "games/pullthepin/heroes/Guy.h"
#include "games/pullthepin/liquids/DropItem.h"
#include "platform/core/GameObject.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Resources.h"
#include "platform/physics2d/BoxCollider2D.h"
#include "platform/physics2d/CircleCollider2D.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/physics2d/Rigidbody2D.h"
#include "support/TestEngine.h"

namespace heroes_test {

using namespace platform;
using PullThePinGame::Character;
using PullThePinGame::Game;
using PullThePinGame::Girl;
using PullThePinGame::Guy;
using STATE = Character::STATE;

inline constexpr const char* kGuy = "Prefabs/PullThePin/Characters/Guy";
inline constexpr const char* kGirl = "Prefabs/PullThePin/Characters/Girl";

class HeroLevel {
 public:
  static constexpr float kFrame = 0.02f;

  testing_support::TestEngine t;
  GameApplication* app = GameApplication::Instance();
  Game* game = nullptr;
  Transform* characters = nullptr;

  explicit HeroLevel(bool loadShop = true) {
    if (loadShop) {
      EXPECT_TRUE(app->InitShop());
    }
    GameObject* g = GameObject::Create("Game");
    game = g->AddComponent<Game>();
    characters = GameObject::Create("Characters")->transform();
    characters->SetParent(g->transform());
    game->charactersParent = characters;
  }

  template <class T>
  T* Place(const char* path, float x, float speed = 0.0f) {
    Prefab* prefab = Resources::Load<Prefab>(path);
    EXPECT_NE(prefab, nullptr) << path;
    GameObject* go = Instantiate(prefab, {x, 0, 0}, Quaternion::identity(), characters);
    T* c = go ? go->GetComponent<T>() : nullptr;
    EXPECT_NE(c, nullptr) << path;
    if (c) c->speed = speed;
    return c;
  }
  Guy* AddGuy(float x, float speed = 0.0f) { return Place<Guy>(kGuy, x, speed); }
  Girl* AddGirl(float x, float speed = 0.0f) { return Place<Girl>(kGirl, x, speed); }

  // The ground the characters stand on: its top at y = 0.
  GameObject* Floor(float width = 14.0f) {
    GameObject* go = GameObject::Create("Floor");
    go->layer = LayerMask::NameToLayer("Ground");
    go->transform()->SetPosition({0, -0.25f, 0});
    go->AddComponent<BoxCollider2D>()->SetSize({width, 0.5f});
    return go;
  }

  // An end point, or with `paper` a paper drop (a drop item on the end-point layer).
  GameObject* EndPoint(Vector2 at, bool paper) {
    GameObject* go = GameObject::Create(paper ? "Paper" : "EndPoint");
    go->layer = LayerMask::NameToLayer("EndPoint");
    go->transform()->SetPosition({at.x, at.y, 0});
    if (paper) {
      go->AddComponent<Rigidbody2D>();
      go->AddComponent<CircleCollider2D>()->SetRadius(0.13f);
      go->AddComponent<PullThePinGame::Water2D::DropItem>()->dropType = PullThePinGame::Water2D::DROP_TYPE::PAPER;
    } else {
      go->AddComponent<BoxCollider2D>()->SetIsTrigger(true);
    }
    return go;
  }

  // Lets the game's first-run routine make it idle, then begins the level.
  void Begin() {
    t.Step(1, kFrame);
    game->BeginGame(false);
    Physics2D::SyncTransforms();
  }
  void Run(float seconds) { t.Step(Frames(seconds), kFrame); }
  static int Frames(float seconds) { return static_cast<int>(seconds / kFrame + 0.5f); }

  // Frames until `done` holds, at most `seconds`; the time it took, or a negative number.
  template <class F>
  float RunUntil(F done, float seconds) {
    for (int i = 0; i <= Frames(seconds); ++i) {
      if (done()) return static_cast<float>(i) * kFrame;
      t.Step(1, kFrame);
    }
    return -1.0f;
  }

  bool Lost() const { return game->HasEnd() && !game->HasWon(); }
  static int Layer(const char* name) { return LayerMask::NameToLayer(name); }
};

}  // namespace heroes_test
