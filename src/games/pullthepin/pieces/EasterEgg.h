#pragma once
// The hidden egg of a level: shown only when the game configuration lists
// eggs; the hero or a girl who touches it collects it for the gift view.
#include "games/pullthepin/core/GameItem.h"

namespace PullThePinGame {

class EasterEgg : public GameItem {
 public:
  bool show = false;
  bool isExplode = false;
  // The burst, switched on where the egg was.
  platform::Ref<platform::GameObject> objExp;

  // Once only: burst on, egg off, haptic and sound.
  void Explode();

  void Fields(platform::FieldVisitor& v) override;
  void Awake() override;
  void OnCollisionEnter2D(platform::Collision2D& collision) override;
};

}  // namespace PullThePinGame
