/*
 * Awake reads the application's showEasterEgg flag and switches the egg's object on or off by it;
 * a later touch by a living character who is not a bad boy passes the egg's id to the application,
 * opens the gift view and ends in Explode.
 */
#include "games/pullthepin/pieces/EasterEgg.h"

#include "app/GameApplication.h"
#include "foundation/Logger.h"
#include "games/pullthepin/core/Character.h"
#include "games/pullthepin/pieces/PieceContacts.h"
#include "platform/core/Registry.h"
#include "shop/models/AssignModel.h"

namespace PullThePinGame {

void EasterEgg::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  v("isExplode", isExplode)("objExp", objExp);
}

void EasterEgg::Awake() {
  GameItem::Awake();
  GameApplication* app = GameApplication::Instance();
  // No application instance counts as no eggs.
  show = app && app->showEasterEgg;
  gameObject()->SetActive(show);
}

void EasterEgg::Explode() {
  if (isExplode) return;
  isExplode = true;
  Burst(*this, objExp.get(), LumaFox::ExSoundIDs::SFX_COLLECT_ITEM_1);
}

void EasterEgg::OnCollisionEnter2D(platform::Collision2D& collision) {
  if (isExplode || !game) return;
  auto* c = TouchedBy<Character>(collision);
  if (!c || c->IsDead() || c->GetRole() == ROLE::BAD_BOY) return;
  if (GameApplication* app = GameApplication::Instance()) {
    if (auto* model = GetComponent<AssignModel>())
      app->SetCurrentEggId(model->eggId);
    else
      LumaFox::Logger::Error("The egg has no model chooser; the egg id stays as it was", "EasterEgg", this);
    // Comes after the id is set, so that whatever reacts to the view opening already finds this
    // egg's id.
    app->SetShowGiftView(true);
  }
  Explode();
}

static auto registerEgg = platform::Register<EasterEgg>("PullThePinGame.EasterEgg").Method("Explode", &EasterEgg::Explode);

}  // namespace PullThePinGame
