#pragma once
// Small pieces shared by the level pieces that react to what touches them and
// burst when they do (water balloon, easter egg).
#include "platform/core/GameObject.h"
#include "ui/sound/SoundIDs.h"

namespace platform {
class Collision2D;
}

namespace PullThePinGame {

// The component of type T on the object that hit (its body's object, or the
// collider's when it has no body).
template <class T>
T* TouchedBy(platform::Collision2D& collision);

// Leaves `effect` where the piece was (under the piece's parent, same world
// placement) and switches it on, switches the piece off, and plays the heavy
// haptic cue and `sound`.
void Burst(platform::Component& piece, platform::GameObject* effect, LumaFox::ExSoundIDs sound);

}  // namespace PullThePinGame

#include "platform/physics2d/Collision2D.h"

namespace PullThePinGame {

template <class T>
T* TouchedBy(platform::Collision2D& collision) {
  platform::GameObject* go = collision.gameObject();
  return go ? go->GetComponent<T>() : nullptr;
}

}  // namespace PullThePinGame
