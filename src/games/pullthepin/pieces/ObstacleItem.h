#pragma once
// Obstacles of a pin level: heavy things that fall or roll onto characters
// (anvil, rolling rock) and the toilet that flushes the first one away. The
// characters read the type, the body and the toilet's state on contact.
#include <cstdint>

#include "games/pullthepin/core/GameItem.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics2d/Rigidbody2D.h"

namespace PullThePinGame {

enum class OBSTACLE_TYPE : int32_t { ANVIL = 0, TOILET = 1, ROLLING_ROCK = 2 };

class ObstacleItem : public GameItem {
 public:
  OBSTACLE_TYPE Type = OBSTACLE_TYPE::ANVIL;
  platform::Ref<platform::Rigidbody2D> body;

  void Fields(platform::FieldVisitor& v) override;
};

// Free until the first character is flushed, then occupied for good; hidden
// once, when that flush ends.
class Toilet : public ObstacleItem {
 public:
  // Its trigger "hide" plays the toilet's exit.
  platform::Ref<platform::Animator> animator;
  // Where a flushed character is placed while it shrinks away.
  platform::Ref<platform::Transform> flushPoint;
  bool isOccupied = false;
  bool isHidden = false;

  static constexpr const char* HIDE_TRIGGER = "hide";

  bool IsOccupied() const { return isOccupied; }
  // Only ever sets the flag: a toilet never becomes free again.
  void SetOccupied(bool occupied);
  // Fires "hide" the first time; later calls do nothing.
  void Hide();

  void Fields(platform::FieldVisitor& v) override;
};

// A rock that rolls along the floor with a rumbling loop; it leaves the level
// when it falls into a dead zone.
class RollingRock : public ObstacleItem {
 public:
  platform::Ref<platform::AudioSource> rollingAmb;
  int32_t deadZoneLayer = -1;

  void Fields(platform::FieldVisitor& v) override;
  void Awake() override;
  void OnTriggerEnter2D(platform::Collider2D* other) override;
  void OnDestroy() override;
};

}  // namespace PullThePinGame
