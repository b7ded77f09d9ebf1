/*
 * Bursts a balloon once, when it touches a living character, another balloon or a banana. Contacts
 * end in Explode, where isExplode turns repeated calls into no-ops before the shared Burst helper
 * receives the effect object and the sound.
 */
#include "games/pullthepin/pieces/Bomb.h"

#include "games/pullthepin/core/Character.h"
#include "games/pullthepin/pieces/Banana.h"
#include "games/pullthepin/pieces/PieceContacts.h"
#include "platform/core/Registry.h"

namespace PullThePinGame {

void Bomb::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  v("isExplode", isExplode)("objExp", objExp);
}

void Bomb::Explode() {
  if (isExplode) return;
  isExplode = true;
  Burst(*this, objExp.get(), LumaFox::ExSoundIDs::SFX_WATER_BOMB);
}

void Bomb::OnCollisionEnter2D(platform::Collision2D& collision) {
  if (isExplode || !game) return;
  // A dead character takes no hit and does not burst the balloon.
  if (auto* c = TouchedBy<Character>(collision); c && !c->IsDead()) {
    c->TriggerHitBalloon();
    gameObject()->SetActive(false);
    Explode();
    return;
  }
  // Another balloon or a banana bursts it as well.
  if (TouchedBy<Bomb>(collision) || TouchedBy<Banana>(collision)) Explode();
}

static auto registerBomb = platform::Register<Bomb>("PullThePinGame.Bomb").Method("Explode", &Bomb::Explode);

}  // namespace PullThePinGame
