/*
 * Moves characters between two linked portals without bouncing them back. A portal's trigger
 * counts the colliders of an object inside it and asks the linker only on the first one. For a
 * walk into A, StartTransportCharacter puts the character in APortalHit and moves it to B; B's
 * trigger then finds it in that list, removes it and leaves it where it is. The next entry into B,
 * after it has left, is a new trip to A.
 */
#include "games/pullthepin/pieces/Portal.h"

#include <algorithm>

#include "games/pullthepin/core/Character.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Registry.h"
#include "platform/physics2d/Collider2D.h"

namespace PullThePinGame {

namespace {

using CharacterList = std::vector<platform::Ref<Character>>;

bool Holds(const CharacterList& list, const Character* c) {
  return std::any_of(list.begin(), list.end(), [c](const platform::Ref<Character>& r) { return r.get() == c; });
}

}  // namespace

// ---------------------------------------------------------------- PortalItem

void PortalItem::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  v("activeFX", activeFX)("linker", linker);
}

void PortalItem::Awake() {
  GameItem::Awake();
  characterLayer = platform::LayerMask::NameToLayer("Character");
}

void PortalItem::SetLinker(PortalLinker* value) { linker = value; }

void PortalItem::TriggerActiveFX() {
  if (!activeFX) return;
  if (activeFX->isPlaying()) activeFX->Stop(true);
  activeFX->Play(true);
}

void PortalItem::OnTriggerEnter2D(platform::Collider2D* other) {
  if (!other) return;
  platform::GameObject* obj = other->gameObject();
  // Entries whose object has been destroyed are dropped first, so that they do not pile up.
  std::erase_if(inside_, [](const Inside& i) { return !i.object; });
  for (Inside& i : inside_) {
    if (i.object.get() == obj) {
      ++i.count;  // another collider of something already inside
      return;
    }
  }
  // Recorded before the transport starts. On arrival the second collider of a character then only
  // raises the count; without that it would find the list already cleared and send the character
  // back.
  inside_.push_back({obj, 1});
  PortalLinker* l = linker.get();
  if (!l || obj->layer != characterLayer) return;
  auto* c = obj->GetComponent<Character>();
  if (!c) return;
  if (l->IsCharacterTransportFromOtherSide(c, this)) {
    // It has just arrived here from the other side: let it walk out.
    l->RemoveTransportCharacter(c, this);
    return;
  }
  l->StartTransportCharacter(c, this);
}

void PortalItem::OnTriggerExit2D(platform::Collider2D* other) {
  platform::GameObject* obj = other ? other->gameObject() : nullptr;
  // With two colliders inside, the first exit takes the count from 2 to 1 and keeps the entry, the
  // second reaches 0 and drops it. While the entry stands, the object cannot start another trip
  // here.
  std::erase_if(inside_, [obj](Inside& i) { return !i.object || (i.object.get() == obj && --i.count <= 0); });
}

// An inactive portal hears no exits: whatever was inside enters afresh.
void PortalItem::OnDisable() { inside_.clear(); }

// ---------------------------------------------------------------- PortalLinker

void PortalLinker::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  v("portalA", portalA)("portalB", portalB);
}

void PortalLinker::BeginGame() {
  GameItem::BeginGame();
  if (portalA) portalA->SetLinker(this);
  if (portalB) portalB->SetLinker(this);
}

bool PortalLinker::IsCharacterTransportFromOtherSide(Character* c, PortalItem* p) const {
  // Arriving at B means having left A, so B is checked against A's list and the other way round.
  return Holds(p == portalB.get() ? APortalHit : BPortalHit, c);
}

void PortalLinker::RemoveTransportCharacter(Character* c, PortalItem* p) {
  CharacterList& list = p == portalB.get() ? APortalHit : BPortalHit;
  std::erase_if(list, [c](const platform::Ref<Character>& r) { return r.get() == c; });
}

void PortalLinker::StartTransportCharacter(Character* c, PortalItem* p) {
  const bool fromA = p == portalA.get();
  CharacterList& list = fromA ? APortalHit : BPortalHit;
  PortalItem* destination = fromA ? portalB.get() : portalA.get();
  if (!Holds(list, c)) list.push_back(c);
  if (destination) c->TransportTo(destination->transform()->position());
  if (portalA) portalA->TriggerActiveFX();
  if (portalB) portalB->TriggerActiveFX();
}

static auto registerPortal = platform::Register<PortalItem>("PullThePinGame.PortalItem")
                                 .Method("TriggerActiveFX", &PortalItem::TriggerActiveFX);
static auto registerLinker = platform::Register<PortalLinker>("PullThePinGame.PortalLinker");

}  // namespace PullThePinGame
