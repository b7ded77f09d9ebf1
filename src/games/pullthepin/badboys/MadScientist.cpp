/*
 * Runs a bad boy that throws poison at girls and guys. A contact leads to AimAt, which enters the
 * attack state and fixes the throw direction; the bottle leaves only when the animation relay
 * calls OnThrowEvent. Death restarts the shared ticker, and UpdateGame uses it to dissolve and
 * delete the body.
 */
#include "games/pullthepin/badboys/MadScientist.h"

#include "games/pullthepin/badboys/Dissolve.h"
#include "games/pullthepin/core/Game.h"
#include "platform/anim/Animator.h"
#include "platform/core/Registry.h"

namespace PullThePinGame {

using STATE = Character::STATE;

void MadScientist::Fields(platform::FieldVisitor& v) {
  Character::Fields(v);
  v("meshRenderer", meshRenderer)("dissolveTexture", dissolveTexture)("catcher", catcher);
}

ROLE MadScientist::GetRole() { return ROLE::BAD_BOY; }

void MadScientist::Awake() {
  Character::Awake();
  // A relay on the animator's own object replaces the catcher from the level data; without one,
  // that catcher stays.
  if (platform::Animator* a = animator.get())
    if (auto* relay = a->gameObject()->GetComponent<HumanAnimationCatcher>()) catcher = relay;
}

void MadScientist::BeginGame() {
  Character::BeginGame();
  SetUpDissolve(materials, meshRenderer.get(), dissolveTexture.get(), animator ? animator->transform() : nullptr);
  if (Game* g = game.get()) {
    g->InitializePoisonPool();
    g->InitializeExplosionPool();
    g->InitializeDuckPool();
  }
  if (HumanAnimationCatcher* relay = catcher.get()) {
    // The relay keeps this callback, so it holds a checked reference instead of a bare pointer: an
    // event after the scientist is gone does nothing.
    platform::Ref<MadScientist> self(this);
    relay->ThrowEvent = [self] {
      if (self) self->OnThrowEvent();
    };
  }
}

void MadScientist::SetDissolveAmount(float amount) { PullThePinGame::SetDissolveAmount(materials, amount); }

void MadScientist::UpdateGame(float dt) {
  Character::UpdateGame(dt);
  // Dead: stands for a second, dissolves during the next, then leaves.
  if (state != STATE::DEAD || ticker >= DISAPPEAR_TIMER) return;
  ticker += dt;
  if (ticker <= 1.0f) return;
  if (ticker >= DISAPPEAR_TIMER) {
    // Pinned to the limit so the test at the top stops later frames from deleting again.
    ticker = DISAPPEAR_TIMER;
    Delete();
  }
  // A ticker of 1.25 gives an amount of 0.25.
  SetDissolveAmount(ticker - 1.0f);
}

bool MadScientist::AimAt(Character* c) {
  if (!c) return false;
  const ROLE role = c->GetRole();
  if (role != ROLE::GIRL && role != ROLE::GUY) return false;
  const platform::Vector3 at = c->transform()->position();
  LookAtPos(at);
  SetState(STATE::ATTACK);
  ticker = 0.0f;
  const platform::Vector3 from = display ? display->position() : transform()->position();
  // Fixed at aiming time: a target that moves before the throw event is not followed.
  throwDirection = (at - from).normalized();
  target = c;
  return true;
}

// Reports false even when it has aimed.
bool MadScientist::CheckHitTarget(platform::GameObject* obj) {
  AimAt(obj ? obj->GetComponentInParent<Character>() : nullptr);
  return false;
}

// Contacts during an attack are ignored, so they can't change the direction of a throw under way.
void MadScientist::TriggerHitOtherCharacter(Character* other) {
  if (state != STATE::ATTACK) AimAt(other);
}

// Without the guard, a second death would restart the ticker and delay the dissolve.
void MadScientist::TriggerDead() {
  if (state == STATE::DEAD) return;
  Character::TriggerDead();
  ticker = 0.0f;
}

// Leaves at once, without the dissolve.
void MadScientist::TriggerHitDeadZone() {
  Character::TriggerHitDeadZone();
  Delete();
}

void MadScientist::OnThrowEvent() {
  Game* g = game.get();
  if (!g) return;
  if (animator) animator->ResetTrigger("attack");
  const platform::Vector3 hand = deadFXPoint ? deadFXPoint->position() : transform()->position();
  g->ThrowPoison(hand, throwDirection, gameObject());
}

// The throw event reaches the scientist through its relay only.
static auto reg = platform::Register<MadScientist>("PullThePinGame.MadScientist");

}  // namespace PullThePinGame
