#pragma once
// A pair of portals: a character entering one is placed at the other. The
// linker remembers who is on the way so that the arrival portal does not send
// the character straight back.
#include <cstdint>
#include <vector>

#include "games/pullthepin/core/GameItem.h"
#include "platform/render/ParticleSystem.h"

namespace PullThePinGame {

class Character;
class PortalLinker;

class PortalItem : public GameItem {
 public:
  platform::Ref<platform::ParticleSystem> activeFX;
  platform::Ref<PortalLinker> linker;
  int32_t characterLayer = -1;

  void SetLinker(PortalLinker* value);
  // Restarts the flash effect with its children.
  void TriggerActiveFX();

  void Fields(platform::FieldVisitor& v) override;
  void Awake() override;
  // A character counts once while any of its colliders is inside: the
  // character templates carry a body capsule and a wider contact sensor, and
  // an arrival puts both inside at once.
  void OnTriggerEnter2D(platform::Collider2D* other) override;
  void OnTriggerExit2D(platform::Collider2D* other) override;
  void OnDisable() override;

 private:
  struct Inside {
    platform::Ref<platform::GameObject> object;
    int count = 0;
  };
  std::vector<Inside> inside_;
};

class PortalLinker : public GameItem {
 public:
  platform::Ref<PortalItem> portalA;
  platform::Ref<PortalItem> portalB;
  // Characters on their way from A (to B), and from B (to A).
  std::vector<platform::Ref<Character>> APortalHit;
  std::vector<platform::Ref<Character>> BPortalHit;

  // Whether c is on its way from the portal other than p (so it arrives at p).
  bool IsCharacterTransportFromOtherSide(Character* c, PortalItem* p) const;
  // Forgets that c is on its way to p.
  void RemoveTransportCharacter(Character* c, PortalItem* p);
  // Sends c from p to the other portal.
  void StartTransportCharacter(Character* c, PortalItem* p);

  void Fields(platform::FieldVisitor& v) override;
  void BeginGame() override;
};

}  // namespace PullThePinGame
