#pragma once
// The water balloon: bursts on a living character (who is soaked), on another
// balloon or on a banana, leaving its splash behind.
#include "games/pullthepin/core/GameItem.h"

namespace PullThePinGame {

class Bomb : public GameItem {
 public:
  bool isExplode = false;
  // The splash, switched on where the balloon was.
  platform::Ref<platform::GameObject> objExp;

  // Once only: splash on, balloon off, haptic and sound.
  void Explode();

  void Fields(platform::FieldVisitor& v) override;
  void OnCollisionEnter2D(platform::Collision2D& collision) override;
};

}  // namespace PullThePinGame
