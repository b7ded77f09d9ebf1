/*
 * Runs one pour from its first drop to its last death. Start launches the Pour coroutine, which
 * waits until the game is attached, starts the sound, then creates the drops and subscribes to
 * each one's death event. Those events lead to OnItemDeadCount, which compares the deaths with
 * DropCount and, for paper, lowers a count of treasure spawners kept in the game. The sound ends
 * when that number is reached or when the spawner is destroyed.
 */
#include "games/pullthepin/liquids/LiquidSpawner.h"

#include "games/pullthepin/core/Game.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Serialization.h"
#include "platform/physics2d/Rigidbody2D.h"
#include "ui/sound/SoundSystem.h"

namespace PullThePinGame::Water2D {

namespace {
const auto kRegisterSpawner = platform::Register<LiquidSpawner>("PullThePinGame.Water2D.LiquidSpawner")
                                  .Method("OnItemDeadCount", &LiquidSpawner::OnItemDeadCount)
                                  .Method("PlaySingleSFX", &LiquidSpawner::PlaySingleSFX)
                                  .Method("StopSingleSFX", &LiquidSpawner::StopSingleSFX);

// The single-instance sound of each kind: start and stop (paper is silent).
struct LiquidSound {
  void (LumaFox::SoundSystem::*play)();
  void (LumaFox::SoundSystem::*stop)();
};
// Indexed by the value of DROP_TYPE, so the rows must stay in the order of the enum.
constexpr LiquidSound kSounds[4] = {
    /* WATER */ {&LumaFox::SoundSystem::PlaySingleWaterSFX, &LumaFox::SoundSystem::ForceStopWaterSFX},
    /* LAVA  */ {&LumaFox::SoundSystem::PlaySingleLavaSFX, &LumaFox::SoundSystem::ForceStopLavaSFX},
    /* PAPER */ {nullptr, nullptr},
    /* GAS   */ {&LumaFox::SoundSystem::PlaySingleGasAmb, &LumaFox::SoundSystem::StopSingleGas},
};

constexpr int kNudgeCount = 5;
// The offsets are sideways only and repeat every five drops: drop index 7 takes entry 2 and shifts
// by -0.004 in x.
const platform::Vector3 kNudges[kNudgeCount] = {
    {0.0f, 0.0f, 0.0f}, {0.004f, 0.0f, 0.0f}, {-0.004f, 0.0f, 0.0f}, {0.008f, 0.0f, 0.0f}, {-0.008f, 0.0f, 0.0f}};

// Gives null for a kind outside the table. Callers must also check the entry itself, since the
// paper row holds null pointers.
const LiquidSound* SoundOf(DROP_TYPE t) {
  const auto i = static_cast<int32_t>(t);
  return i >= 0 && i < 4 ? &kSounds[i] : nullptr;
}
}  // namespace

void LiquidSpawner::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  v("dropPrefab", dropPrefab)("DropCount", DropCount)("Direction", Direction)("dropType", dropType)(
      "itemDeadCount", itemDeadCount);
}

void LiquidSpawner::Start() { StartCoroutine(Pour()); }

platform::Routine LiquidSpawner::Pour() {
  // The game's BeginGame attaches every item of the level.
  while (!game) co_await platform::NextFrame{};
  PlaySingleSFX();
  if (DropCount > 0 && !dropPrefab) {
    platform::Log::Error("Level data is faulty: a liquid spawner has no drop template", this);
    co_return;
  }
  // The death callbacks capture this reference and test it on each call, so a death reported after
  // the spawner is gone is ignored.
  platform::Ref<LiquidSpawner> self = this;
  for (int32_t i = 0; i < DropCount; ++i) {
    if (platform::GameObject* go = platform::Instantiate(dropPrefab.get(), transform())) {
      // Drops poured on one spot would stack in a perfect column (the physics
      // has no noise); a nudge of a few millimetres lets them roll off each
      // other and spread like a liquid.
      go->transform()->SetLocalPosition(go->transform()->localPosition() + kNudges[i % kNudgeCount]);
      if (auto* drop = go->GetComponent<DropItem>()) {
        if (Game* g = game.get()) g->AddObject(drop);
        drop->itemDeadEvent = [self] {
          if (LiquidSpawner* s = self.get()) s->OnItemDeadCount();
        };
      }
      if (auto* body = go->GetComponent<platform::Rigidbody2D>()) body->AddForce(Direction);
    }
    co_await platform::NextFrame{};
  }
}

void LiquidSpawner::OnItemDeadCount() {
  ++itemDeadCount;
  // Deaths are compared with the full number to pour, not with the drops made so far. With 50 to
  // pour, 49 deaths still return here, even if no drop is alive at that moment.
  if (itemDeadCount < DropCount) return;
  if (dropType == DROP_TYPE::PAPER) {
    if (Game* g = game.get()) {
      // The count is shared by the paper spawners of the level. With two of them, the first to
      // lose its drops leaves 1, and the second brings it to 0 and loses the game.
      --g->treasureSpawnerCount;
      if (g->treasureSpawnerCount <= 0) g->SetLose();
    }
  }
  StopSingleSFX();
}

void LiquidSpawner::PlaySingleSFX() {
  const LiquidSound* s = SoundOf(dropType);
  LumaFox::SoundSystem* sound = LumaFox::SoundSystem::Instance();
  if (s && s->play && sound) (sound->*(s->play))();
}

void LiquidSpawner::StopSingleSFX() {
  const LiquidSound* s = SoundOf(dropType);
  LumaFox::SoundSystem* sound = LumaFox::SoundSystem::Instance();
  if (s && s->stop && sound) (sound->*(s->stop))();
}

// A spawner destroyed before its last drop has died would otherwise leave its sound running.
void LiquidSpawner::OnDestroy() { StopSingleSFX(); }

}  // namespace PullThePinGame::Water2D
