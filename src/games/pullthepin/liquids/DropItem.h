#pragma once
// One drop of a liquid: a small physics circle that reacts with drops of
// other kinds (water quenches lava, both soak paper) and dies in dead zones.
// Each drop reports its death exactly once, to the spawner that poured it.
#include <cstdint>

#include "games/pullthepin/core/GameItem.h"
#include "platform/core/Action.h"

namespace PullThePinGame::Water2D {

// The kinds of liquid. Water and lava drops sit on the layer "Water", paper
// (the treasure) on "EndPoint", gas on "Gas".
enum class DROP_TYPE : int32_t { WATER = 0, LAVA = 1, PAPER = 2, GAS = 3 };

// Whether drops of kinds `a` and `b` destroy each other when they touch.
bool DropsReact(DROP_TYPE a, DROP_TYPE b);

class DropItem : public GameItem {
 public:
  DROP_TYPE dropType = DROP_TYPE::WATER;
  // Layer numbers of "EndPoint", "Water" and "DeadZone", looked up on creation.
  int32_t paperLayer = -1;
  int32_t waterLayer = -1;
  int32_t deadZoneLayer = -1;
  // The drop has died (burned or fallen); it never dies twice.
  bool isBurned = false;
  // Told once when the drop dies; the spawner counts its drops here.
  platform::Action<> itemDeadEvent;

  // Destroys the drop once: smoke, a light haptic, leaves the game, reports its death.
  void SelfBurned();

  void Fields(platform::FieldVisitor& v) override;
  void Awake() override;
  void OnCollisionEnter2D(platform::Collision2D& collision) override;
  void OnTriggerEnter2D(platform::Collider2D* other) override;
};

}  // namespace PullThePinGame::Water2D
