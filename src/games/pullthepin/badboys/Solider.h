#pragma once
// The soldier: a bad boy that runs at the girl or the hero once it sees them,
// catches them (both freeze in a scare pose while the camera zooms in) and
// loses the level 4 s later. Killed, it vanishes in an explosion after 2 s.
#include <vector>

#include "games/pullthepin/core/Character.h"
#include "minigame/helpers/HumanAnimationCatcher.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"

namespace PullThePinGame {

class Solider : public Character {
 public:
  platform::Ref<platform::Renderer> meshRenderer;
  platform::Ref<platform::Texture> dissolveTexture;
  // Kept for the templates; nothing reads it.
  platform::Ref<platform::Transform> bulletPoint;
  // Where a caught character's model is held.
  platform::Ref<platform::Transform> dummyParents;
  // The animation-event relay; the one on the animator's object when left empty.
  platform::Ref<HumanAnimationCatcher> catcher;

  static constexpr float FINISH_TIMER = 4.0f;
  static constexpr float DISAPPEAR_TIMER = 2.0f;
  static constexpr float ATTACK_TIMER = 1.0f;

  std::vector<platform::Ref<platform::Material>> materials;
  // The character chased or caught.
  platform::Ref<Character> target;

  ROLE GetRole() override;
  void BeginGame() override;
  void EndGame() override;
  void OnDestroy() override;
  void UpdateGame(float dt) override;
  bool CheckHitTarget(platform::GameObject* obj) override;
  void TriggerHitOtherCharacter(Character* other) override;
  void TriggerDead() override;
  void TriggerHitDeadZone() override;

  // ---- animation events
  // "PunchHitEvent": the punch lands and kills the target.
  void OnPunchedHitEvent();
  // "CatchedEvent": the caught character's model is taken into the soldier's hands.
  void OnCatchedEvent();

  void SetDissolveAmount(float amount);
  void Fields(platform::FieldVisitor& v) override;

 private:
  HumanAnimationCatcher* Catcher();
  int catchedToken_ = 0;
  int punchToken_ = 0;
  platform::Ref<HumanAnimationCatcher> boundCatcher_;
};

}  // namespace PullThePinGame
