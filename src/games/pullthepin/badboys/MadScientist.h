#pragma once
// The mad scientist: a bad boy that throws one poison bottle at the girl or
// the hero once it sees them, then keeps its attack pose. Killed, it dissolves
// during its second second and leaves the level.
#include <vector>

#include "games/pullthepin/core/Character.h"
#include "minigame/helpers/HumanAnimationCatcher.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"

namespace PullThePinGame {

class MadScientist : public Character {
 public:
  platform::Ref<platform::Renderer> meshRenderer;
  platform::Ref<platform::Texture> dissolveTexture;
  // The animation-event relay; the one on the animator's object when there is an animator.
  platform::Ref<HumanAnimationCatcher> catcher;

  static constexpr float DISAPPEAR_TIMER = 2.0f;

  std::vector<platform::Ref<platform::Material>> materials;
  // Unit vector from the scientist's model towards the target, taken when it aims.
  platform::Vector3 throwDirection;

  static constexpr float ATTACK_TIMER = 1.5f;

  platform::Ref<Character> target;

  ROLE GetRole() override;
  void Awake() override;
  void BeginGame() override;
  void UpdateGame(float dt) override;
  bool CheckHitTarget(platform::GameObject* obj) override;
  void TriggerHitOtherCharacter(Character* other) override;
  void TriggerDead() override;
  void TriggerHitDeadZone() override;

  // "ThrowEvent" of the attack animation: the bottle leaves the hand.
  void OnThrowEvent();

  void SetDissolveAmount(float amount);
  void Fields(platform::FieldVisitor& v) override;

 private:
  // Aims at a girl or the hero; false (and nothing) for anyone else.
  bool AimAt(Character* character);
};

}  // namespace PullThePinGame
