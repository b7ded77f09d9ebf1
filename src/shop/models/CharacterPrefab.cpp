/*
 * Hangs items on the rig's hand and head points by re-parenting their transforms. The three attach
 * methods differ only in the point they hand to one shared helper, which holds the null checks.
 */
#include "shop/models/CharacterPrefab.h"

#include "platform/core/Registry.h"

namespace {

void Attach(platform::Transform* point, platform::Transform* item, bool worldPositionStays) {
  if (!point || !item) return;
  item->SetParent(point, worldPositionStays);
}

}  // namespace

// With `worldPositionStays` false the item keeps its local offsets, so it moves along with the
// hand point's frame.
void CharacterPrefab::AttachedToLeftHand(platform::Transform* item, bool worldPositionStays) {
  Attach(leftHandPoint.get(), item, worldPositionStays);
}

void CharacterPrefab::AttachedToRightHand(platform::Transform* item, bool worldPositionStays) {
  Attach(rightHandPoint.get(), item, worldPositionStays);
}

void CharacterPrefab::AttachedToHead(platform::Transform* item, bool worldPositionStays) {
  Attach(headPoint.get(), item, worldPositionStays);
}

// Callers get null for every face id, so the result can't be used as a material unchecked.
platform::Material* CharacterPrefab::SetFace(int32_t /*faceID*/) { return nullptr; }

void CharacterPrefab::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("rightHandPoint", rightHandPoint)("leftHandPoint", leftHandPoint)("headPoint", headPoint);
}

static auto registerCharacterPrefab = platform::Register<CharacterPrefab>("CharacterPrefab");
