/*
 * Decides which drops destroy each other and carries out their deaths. A contact looks the pair up
 * in a symmetric table and burns both drops, while a dead-zone trigger removes one without smoke
 * or haptics. Both paths share isBurned, set before the drop is deleted and its event invoked, so
 * overlapping contacts cannot report one death twice. The layer numbers compared in both callbacks
 * come from Awake.
 */
#include "games/pullthepin/liquids/DropItem.h"

#include "games/pullthepin/core/Game.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Registry.h"
#include "platform/core/Serialization.h"
#include "platform/physics2d/Collider2D.h"
#include "platform/physics2d/Collision2D.h"
#include "ui/sound/HapticFeedback.h"

namespace PullThePinGame::Water2D {

namespace {
const auto kRegisterDrop = platform::Register<DropItem>("PullThePinGame.Water2D.DropItem").Method("SelfBurned", &DropItem::SelfBurned);

// Which kinds destroy each other on contact: water quenches lava, both soak
// paper; gas passes through everything.
constexpr bool kReacts[4][4] = {
    //            WATER  LAVA   PAPER  GAS
    /* WATER */ {false, true, true, false},
    /* LAVA  */ {true, false, true, false},
    /* PAPER */ {true, true, false, false},
    /* GAS   */ {false, false, false, false},
};

bool Known(DROP_TYPE t) { return static_cast<int32_t>(t) >= 0 && static_cast<int32_t>(t) < 4; }
}  // namespace

bool DropsReact(DROP_TYPE a, DROP_TYPE b) {
  // A kind outside the table reacts with nothing, which also keeps the index below in range. For
  // example, WATER (0) against LAVA (1) reads row 0, column 1 and gives true.
  if (!Known(a) || !Known(b)) return false;
  return kReacts[static_cast<int32_t>(a)][static_cast<int32_t>(b)];
}

void DropItem::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  v("dropType", dropType);
}

void DropItem::Awake() {
  paperLayer = platform::LayerMask::NameToLayer("EndPoint");
  waterLayer = platform::LayerMask::NameToLayer("Water");
  deadZoneLayer = platform::LayerMask::NameToLayer("DeadZone");
}

void DropItem::SelfBurned() {
  if (isBurned) return;
  // Set first, so that a call coming back here through the event or another contact ends at the
  // check above.
  isBurned = true;
  if (Game* g = game.get()) g->GenerateSmokeFXAt(transform()->position());
  LumaFox::HapticFeedback::Generate(LumaFox::UIFeedbackType::ImpactLight);
  Delete();
  itemDeadEvent.Invoke();
}

void DropItem::OnCollisionEnter2D(platform::Collision2D& collision) {
  if (dropType == DROP_TYPE::GAS) return;
  platform::GameObject* other = collision.gameObject();
  // The layer test is only a cheap filter; the object must also carry a DropItem to react.
  if (!other || (other->layer != waterLayer && other->layer != paperLayer)) return;
  DropItem* otherDrop = other->GetComponent<DropItem>();
  if (!otherDrop || !DropsReact(dropType, otherDrop->dropType)) return;
  // One callback burns both drops. If the other drop is told of the same contact, its own calls
  // find both flags set and do nothing.
  SelfBurned();
  otherDrop->SelfBurned();
}

void DropItem::OnTriggerEnter2D(platform::Collider2D* other) {
  if (isBurned || !other || !other->gameObject() || other->gameObject()->layer != deadZoneLayer) return;
  // Fallen out of the level: it dies quietly, and only once.
  isBurned = true;
  Delete();
  itemDeadEvent.Invoke();
}

}  // namespace PullThePinGame::Water2D
