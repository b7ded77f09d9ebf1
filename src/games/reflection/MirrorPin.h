#pragma once
// A mirror of the laser levels: each tap on its collider (through the event
// system's 3D ray caster) turns it a quarter turn about its vertical axis.
// The beam recognises it through the rigid body of the collider it hits.
#include "games/reflection/Game.h"
#include "platform/events/EventInterfaces.h"

namespace ReflectionGame {

class MirrorPin : public GameItem, public platform::IPointerDownHandler {
 public:
  static constexpr float TURN_DEGREES = 90.0f;
  platform::Ref<platform::Transform> display;

  void Fields(platform::FieldVisitor& v) override;
  void OnPointerDown(platform::PointerEventData* eventData) override;
  // The same, as a content-bound call.
  void OnPointerDownBound(platform::BaseEventData* data);
};

}  // namespace ReflectionGame
