#pragma once
// The rig points of a character model (hands and head), where the games hang
// held items and the hat. Sits on the model's animated object.
#include <cstdint>

#include "platform/core/GameObject.h"
#include "platform/render/Material.h"

class CharacterPrefab : public platform::MonoBehaviour {
 public:
  // Face ids the characters ask for; the models have no face textures, so
  // SetFace changes nothing.
  enum FACE : int32_t { NORMAL = 0, HAPPY = 1, SAD = 2, ANGRY = 3, FIRE = 4 };

  platform::Ref<platform::Transform> rightHandPoint;
  platform::Ref<platform::Transform> leftHandPoint;
  platform::Ref<platform::Transform> headPoint;

  // Re-parent `item` under the rig point, keeping its world placement when
  // `worldPositionStays`. A missing point or item does nothing.
  void AttachedToLeftHand(platform::Transform* item, bool worldPositionStays);
  void AttachedToRightHand(platform::Transform* item, bool worldPositionStays);
  void AttachedToHead(platform::Transform* item, bool worldPositionStays);

  // No effect; returns no material.
  platform::Material* SetFace(int32_t faceID);

  void Fields(platform::FieldVisitor& v) override;
};
