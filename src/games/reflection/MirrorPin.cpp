/*
 * Turns a mirror on a tap: presses that do not count are filtered out, the node to turn is chosen,
 * a sound plays and the rotation is set.
 */
#include "games/reflection/MirrorPin.h"

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Transform.h"
#include "platform/events/EventData.h"
#include "ui/sound/SoundSystem.h"

namespace ReflectionGame {

void MirrorPin::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  v("display", display);
}

void MirrorPin::OnPointerDown(platform::PointerEventData* eventData) {
  if (!eventData || eventData->pointerId > 0) return;
  Game* g = game.get();
  if (!g || g->HeroHasWon()) return;
  // The object that owns the tapped collider turns: the mirror itself, or the
  // part of it that the collider sits on.
  platform::Transform* turned = transform();
  // The pointer may have moved since the press, so the hit recorded at the press is preferred to
  // the current one.
  const platform::RaycastResult& press =
      eventData->pointerPressRaycast.isValid() ? eventData->pointerPressRaycast : eventData->pointerCurrentRaycast;
  if (platform::GameObject* hit = press.gameObject.get(); hit && hit->transform()->IsChildOf(transform()))
    turned = hit->transform();
  if (LumaFox::SoundSystem* s = LumaFox::SoundSystem::Instance()) s->PlaySFX(LumaFox::ExSoundIDs::SFX_POP_BUBBLE);
  // Multiplying on the right turns the node about its own up axis; four taps bring it back to
  // where it started.
  turned->SetLocalRotation(turned->localRotation() *
                           platform::Quaternion::AngleAxis(TURN_DEGREES, platform::Vector3::up()));
}

void MirrorPin::OnPointerDownBound(platform::BaseEventData* data) {
  // Other kinds of event data cast to null, which OnPointerDown ignores.
  OnPointerDown(dynamic_cast<platform::PointerEventData*>(data));
}

static auto registerMirrorPin =
    platform::Register<MirrorPin>("ReflectionGame.MirrorPin").Method("OnPointerDown", &MirrorPin::OnPointerDownBound);

}  // namespace ReflectionGame
