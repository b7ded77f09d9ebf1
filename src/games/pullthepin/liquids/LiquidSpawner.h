#pragma once
// Pours a fixed number of drops of one liquid, one per frame, once its level
// begins, and counts them as they die. Losing every drop of every treasure
// (paper) spawner loses the level. Holds its liquid's sound while it pours.
//
//   {"$type": "PullThePinGame.Water2D.LiquidSpawner", "dropPrefab": {"$asset": "Prefabs/PullThePin/Liquids/WaterDrop"},
//    "DropCount": 50, "Direction": [5, 0], "dropType": 0}
//
// Direction is a force for one physics step of 0.02 s: the shipped drops
// weigh 0.1, so [5, 0] sends each one off at 1 unit per second.
#include <cstdint>

#include "games/pullthepin/core/GameItem.h"
#include "games/pullthepin/liquids/DropItem.h"
#include "platform/core/Resources.h"
#include "platform/core/Routine.h"

namespace PullThePinGame::Water2D {

class LiquidSpawner : public GameItem {
 public:
  // One drop: a template carrying a DropItem and a Rigidbody2D at its root.
  platform::Ref<platform::Prefab> dropPrefab;
  int32_t DropCount = 50;
  // The force given to each new drop for one physics step.
  platform::Vector2 Direction;
  DROP_TYPE dropType = DROP_TYPE::WATER;
  int32_t itemDeadCount = 0;

  // Each drop calls this when it dies; the last one may lose the level.
  void OnItemDeadCount();
  // Starts / stops this liquid's sound (paper has none).
  void PlaySingleSFX();
  void StopSingleSFX();

  void Fields(platform::FieldVisitor& v) override;
  void Start() override;
  void OnDestroy() override;

 private:
  platform::Routine Pour();
};

}  // namespace PullThePinGame::Water2D
