#pragma once
// The girl the player protects: she wears the active "girl" shop model, runs
// to the hero when she sees him, cheers when they meet, and loses the level
// the moment she dies, falls into a dead zone or stays too long under a
// water balloon.
#include <functional>

#include "games/pullthepin/core/Character.h"
#include "minigame/helpers/HumanAnimationCatcher.h"
#include "platform/core/Resources.h"
#include "platform/render/ParticleSystem.h"
#include "shop/models/CharacterPrefab.h"

namespace PullThePinGame {

class Girl : public Character {
 public:
  // The rainbow effect played over the model when the win animation ends.
  platform::Ref<platform::Prefab> rainBowPref;
  platform::Ref<platform::ParticleSystem> rainbowFX;
  // Relay of the model's clip events, and the model's rig.
  platform::Ref<HumanAnimationCatcher> catcher;
  platform::Ref<CharacterPrefab> characterHandler;
  // Called when the slap animation lands; content may set it.
  std::function<void()> slapCallback;

  static constexpr float HIT_BALLOON_TIMER = 2.0f;
  static constexpr const char* SHOP_CATEGORY = "girl";

  ROLE GetRole() override { return ROLE::GIRL; }
  void BeginGame() override;
  void UpdateGame(float dt) override;
  void TriggerHitOtherCharacter(Character* other) override;
  void TriggerHitDeadZone() override;
  void TriggerSlap() override;
  void TriggerDetected() override;
  void TriggerDead() override;
  void TriggerWin() override;
  bool CheckHitTarget(platform::GameObject* obj) override;
  void SetState(STATE s) override;

  // ---- clip events of the model
  void OnWinEndEvent();
  void OnSlapEnd();

  void Fields(platform::FieldVisitor& v) override;

 private:
  bool modelReady_ = false;  // the shop model is made once, however often the level begins
};

}  // namespace PullThePinGame
