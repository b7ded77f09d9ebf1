#include "games/pullthepin/pieces/Banana.h"

#include "games/pullthepin/core/Character.h"
#include "games/pullthepin/pieces/Bomb.h"
#include "games/pullthepin/pieces/PieceContacts.h"
#include "platform/core/Registry.h"

namespace PullThePinGame {

void Banana::OnCollisionEnter2D(platform::Collision2D& collision) {
  if (!game) return;
  // TriggerDead is virtual: soldiers and the other figures take it their own way.
  if (auto* c = TouchedBy<Character>(collision); c && !c->IsDead()) c->TriggerDead();
  if (TouchedBy<Bomb>(collision)) Delete();
}

static auto registerBanana = platform::Register<Banana>("PullThePinGame.Banana");

}  // namespace PullThePinGame
