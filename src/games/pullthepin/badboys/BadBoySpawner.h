#pragma once
// Places one bad-boy variant per level: the game hands out a shuffled id and
// the spawner instantiates that entry of its template list below itself.
#include <vector>

#include "games/pullthepin/core/Character.h"
#include "games/pullthepin/core/GameItem.h"
#include "platform/core/Resources.h"

namespace PullThePinGame {

class BadBoySpawner : public GameItem {
 public:
  // The variants this spawner may place; the level's drawn id picks one
  // (clamped to the list).
  std::vector<platform::Ref<platform::Prefab>> badBoyPref;
  // Given to the spawned character.
  float speed = 1.0f;
  // The spawned one.
  platform::Ref<Character> badBoy;

  // Spawns the variant; an empty list spawns nothing and reports the level as faulty.
  void BeginGame() override;
  void Fields(platform::FieldVisitor& v) override;
};

}  // namespace PullThePinGame
