#pragma once
// A headless pin level with real 2D physics: the game component, static
// floors and dead zones, drops and spawners made from the shipped templates,
// and optionally the game's sound system.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "games/pullthepin/core/Game.h"
#include "games/pullthepin/liquids/DropItem.h"
#include "games/pullthepin/liquids/LiquidSpawner.h"
#include "platform/core/GameObject.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Resources.h"
#include "platform/physics2d/BoxCollider2D.h"
#include "platform/physics2d/Rigidbody2D.h"
#include "support/TestEngine.h"
#include "ui/sound/SoundSystem.h"

namespace liquids_test {

using PullThePinGame::Game;
using PullThePinGame::Water2D::DROP_TYPE;
using PullThePinGame::Water2D::DropItem;
using PullThePinGame::Water2D::LiquidSpawner;
using platform::GameObject;
using platform::Vector2;
using platform::Vector3;

inline const char* KindName(DROP_TYPE t) {
  switch (t) {
    case DROP_TYPE::WATER: return "Water";
    case DROP_TYPE::LAVA: return "Lava";
    case DROP_TYPE::PAPER: return "Paper";
    case DROP_TYPE::GAS: return "Gas";
  }
  return "?";
}

inline std::string DropTemplate(DROP_TYPE t) { return std::string("Prefabs/PullThePin/Liquids/") + KindName(t) + "Drop"; }

class LiquidsFixture : public ::testing::Test {
 protected:
  // Runs n frames of 0.02 s (one physics step each).
  void Step(int frames = 1) { engine_->Step(frames); }
  platform::Engine& engine() { return engine_->engine(); }
  // A fresh engine, for cases that must start from nothing.
  void Restart(platform::EngineOptions options = {}) {
    game = nullptr;
    sound = nullptr;
    engine_.reset();
    engine_ = std::make_unique<testing_support::TestEngine>(std::move(options));
  }

  // The level's game, idle after its first run (the level loop begins it).
  Game* MakeGame() {
    game = GameObject::Create("Game")->AddComponent<Game>();
    Step(2);
    return game;
  }

  // The game's sound system from its template.
  LumaFox::SoundSystem* MakeSound() {
    auto* prefab = platform::Resources::Load<platform::Prefab>("Audio/SoundSystem");
    if (!prefab) {
      ADD_FAILURE() << "no template Audio/SoundSystem";
      return nullptr;
    }
    GameObject* go = platform::Instantiate(prefab);
    Step();
    sound = go->GetComponent<LumaFox::SoundSystem>();
    return sound;
  }

  // Whether one of the sound system's sources plays the clip of `id` now.
  bool SoundPlaying(LumaFox::ExSoundIDs id) const {
    if (!sound) return false;
    platform::AudioClip* clip = sound->clips.at(static_cast<size_t>(id)).get();
    for (platform::AudioSource* s : sound->gameObject()->GetComponentsInChildren<platform::AudioSource>())
      if (s->isPlaying() && s->clip.get() == clip) return true;
    return false;
  }

  // A static box on "Ground" (centre and full size).
  GameObject* Wall(Vector2 center, Vector2 size) {
    GameObject* go = GameObject::Create("Wall");
    go->layer = platform::LayerMask::NameToLayer("Ground");
    go->transform()->SetPosition(Vector3(center.x, center.y, 0.0f));
    go->AddComponent<platform::BoxCollider2D>()->SetSize(size);
    return go;
  }

  // An open tank: floor and two side walls around an inner area of width w, height h.
  void Tank(float cx, float bottom, float w, float h) {
    Wall({cx, bottom - 0.15f}, {w + 0.6f, 0.3f});
    Wall({cx - w / 2 - 0.15f, bottom + h / 2}, {0.3f, h});
    Wall({cx + w / 2 + 0.15f, bottom + h / 2}, {0.3f, h});
  }

  // A trigger box on "DeadZone".
  GameObject* DeadZone(Vector2 center, Vector2 size) {
    GameObject* go = Wall(center, size);
    go->name = "DeadZone";
    go->layer = platform::LayerMask::NameToLayer("DeadZone");
    go->GetComponent<platform::BoxCollider2D>()->SetIsTrigger(true);
    return go;
  }

  // A drop from its template, at `pos`, attached to the game.
  DropItem* Drop(DROP_TYPE kind, Vector2 pos) {
    auto* prefab = platform::Resources::Load<platform::Prefab>(DropTemplate(kind));
    if (!prefab) {
      ADD_FAILURE() << "no template " << DropTemplate(kind);
      return nullptr;
    }
    GameObject* go = platform::Instantiate(prefab, Vector3(pos.x, pos.y, 0.0f), platform::Quaternion::identity());
    auto* drop = go->GetComponent<DropItem>();
    if (game && drop) game->AddObject(drop);
    return drop;
  }

  // A spawner of `count` drops of `kind` at `pos` (attached when the game begins).
  LiquidSpawner* Spawner(DROP_TYPE kind, Vector2 pos, int count, Vector2 direction = {}) {
    GameObject* go = GameObject::Create(std::string(KindName(kind)) + " spawner");
    go->transform()->SetPosition(Vector3(pos.x, pos.y, 0.0f));
    auto* s = go->AddComponent<LiquidSpawner>();
    s->dropPrefab = platform::Resources::Load<platform::Prefab>(DropTemplate(kind));
    s->dropType = kind;
    s->DropCount = count;
    s->Direction = direction;
    return s;
  }

  // The live drops a spawner has poured.
  static std::vector<DropItem*> DropsOf(const LiquidSpawner* s) {
    std::vector<DropItem*> out;
    for (platform::Transform* child : s->transform()->children())
      if (auto* d = child->gameObject()->GetComponent<DropItem>()) out.push_back(d);
    return out;
  }

  std::unique_ptr<testing_support::TestEngine> engine_ = std::make_unique<testing_support::TestEngine>();
  Game* game = nullptr;
  LumaFox::SoundSystem* sound = nullptr;
};

}  // namespace liquids_test
