#pragma once
// The hero: he wears the active "guy" shop model, walks through the level,
// turns to girls, end points and paper drops he sees, and wins by reaching
// them. His death loses the level when the death animation has ended.
#include "games/pullthepin/core/Character.h"
#include "minigame/helpers/HumanAnimationCatcher.h"
#include "platform/core/Resources.h"
#include "platform/render/ParticleSystem.h"
#include "shop/models/CharacterPrefab.h"

namespace PullThePinGame {

class Guy : public Character {
 public:
  platform::Ref<platform::Prefab> rainBowPref;
  platform::Ref<platform::ParticleSystem> rainbowFX;
  platform::Ref<HumanAnimationCatcher> catcher;
  platform::Ref<CharacterPrefab> characterHandler;
  // A character sent to WIN when the attack animation lands; content may set it.
  platform::Ref<Character> target;
  // The paper drop being picked up, counted at the pick event.
  platform::Ref<platform::Transform> toiletPaper;

  static constexpr float FINISH_ANGLE = 10.0f;  // degrees towards the girl at the meeting
  static constexpr float ATTACK_TIMER = 1.5f;
  static constexpr float PANIC_TIMER = 1.0f;
  static constexpr float HIT_BALLOON_TIMER = 2.0f;
  static constexpr float MEET_DISTANCE = 0.7f;  // closest x gap between the two at the meeting
  static constexpr const char* SHOP_CATEGORY = "guy";

  ROLE GetRole() override { return ROLE::GUY; }
  void BeginGame() override;
  void EndGame() override;
  void UpdateGame(float dt) override;
  int32_t GetLayerMask() override;
  void TriggerPinFinish() override;
  void TriggerHitOtherCharacter(Character* other) override;
  void TriggerHitDeadZone() override;
  void TriggerHitEndPoint(platform::Transform* node) override;
  // Ballooned, caught, dead or turned into a figure: he counts no target.
  bool IsLosing() const override;
  void TriggerDetected() override;
  void TriggerPain() override;
  void TriggerPanic() override;
  void TriggerDead() override;
  void TriggerWin() override;
  bool CheckHitTarget(platform::GameObject* obj) override;

  // The meeting with a girl: both win, the level counts a target.
  void CheckHitCharacter(Character* other);

  // ---- clip events of the model
  void OnWinEndEvent();
  void OnDeadEndEvent();
  void OnPickItemEvent();
  void OnAttackHitEvent();

  void Fields(platform::FieldVisitor& v) override;

 private:
  bool modelReady_ = false;
  int deadEndToken_ = 0;
  int pickToken_ = 0;
  int winEndToken_ = 0;
};

}  // namespace PullThePinGame
