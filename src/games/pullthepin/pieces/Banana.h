#pragma once
// A banana peel: a living character that touches it dies; a water balloon
// that touches it makes it disappear.
#include "games/pullthepin/core/GameItem.h"

namespace PullThePinGame {

class Banana : public GameItem {
 public:
  void OnCollisionEnter2D(platform::Collision2D& collision) override;
};

}  // namespace PullThePinGame
