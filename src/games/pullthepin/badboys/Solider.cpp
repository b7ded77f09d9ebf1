/*
 * Takes a bad boy from sighting to outcome: CheckHitTarget turns a ray hit into a chase,
 * TriggerHitOtherCharacter turns a contact into the catch, and UpdateGame counts ticker up to the
 * loss or the removal. The catch pose sets the inherited isWaitingLose, which blocks later state
 * changes, so the timer and the clip events carry the scene from there. Those events come through
 * an animation relay that BeginGame subscribes to and EndGame releases, and both handlers do
 * nothing until target is set.
 */
#include "games/pullthepin/badboys/Solider.h"

#include <cmath>

#include "foundation/Logger.h"
#include "games/pullthepin/badboys/Dissolve.h"
#include "games/pullthepin/badboys/HazardFeedback.h"
#include "games/pullthepin/core/Game.h"
#include "platform/anim/Animator.h"
#include "platform/core/Registry.h"

namespace PullThePinGame {

using STATE = Character::STATE;

void Solider::Fields(platform::FieldVisitor& v) {
  Character::Fields(v);
  v("meshRenderer", meshRenderer)("dissolveTexture", dissolveTexture)("bulletPoint", bulletPoint)(
      "dummyParents", dummyParents)("catcher", catcher);
}

ROLE Solider::GetRole() { return ROLE::BAD_BOY; }

// A relay set in the fields wins; otherwise the animator's object is searched and the result kept
// in catcher. Null means BeginGame subscribes to nothing.
HumanAnimationCatcher* Solider::Catcher() {
  if (!catcher && animator) catcher = animator->gameObject()->GetComponent<HumanAnimationCatcher>();
  return catcher.get();
}

void Solider::BeginGame() {
  Character::BeginGame();
  SetUpDissolve(materials, meshRenderer.get(), dissolveTexture.get(), animator ? animator->transform() : nullptr);
  // A level may begin again: never listen twice.
  if (HumanAnimationCatcher* old = boundCatcher_.get()) {
    // The tokens belong to the relay that issued them, so they are handed back before the code
    // below overwrites them.
    old->CatchedEvent -= catchedToken_;
    old->PunchHitEvent -= punchToken_;
  }
  boundCatcher_ = nullptr;
  if (HumanAnimationCatcher* relay = Catcher()) {
    platform::Ref<Solider> self(this);
    catchedToken_ = relay->CatchedEvent += [self] {
      if (self) self->OnCatchedEvent();
    };
    punchToken_ = relay->PunchHitEvent += [self] {
      if (self) self->OnPunchedHitEvent();
    };
    boundCatcher_ = relay;
  }
}

void Solider::EndGame() {
  Character::EndGame();
  if (HumanAnimationCatcher* relay = boundCatcher_.get()) {
    // Released through boundCatcher_, not Catcher(): the public catcher field may have changed
    // since BeginGame.
    relay->CatchedEvent -= catchedToken_;
    relay->PunchHitEvent -= punchToken_;
  }
  boundCatcher_ = nullptr;
}

void Solider::OnDestroy() {
  Character::OnDestroy();
  materials.clear();
}

// The namespace is required, because this member hides the free function of the same name.
void Solider::SetDissolveAmount(float amount) { PullThePinGame::SetDissolveAmount(materials, amount); }

void Solider::UpdateGame(float dt) {
  Character::UpdateGame(dt);
  switch (state) {
    case STATE::DEAD:
    case STATE::HIT_BALLOON:
      if (ticker < DISAPPEAR_TIMER) {
        ticker += dt;
        if (ticker >= DISAPPEAR_TIMER) {
          // With ticker held at the limit the outer test fails from now on, so the explosion and
          // Delete happen once.
          ticker = DISAPPEAR_TIMER;
          if (Game* g = game.get()) g->GenerateExplosionFXAt(transform()->position());
          Delete();
        }
      }
      break;
    case STATE::SCARE:
      if (ticker < FINISH_TIMER) {
        ticker += dt;
        if (ticker >= FINISH_TIMER) SetLose();
      }
      // Everyone holds still while the camera looks at the catch.
      if (Game* g = game.get()) g->StopMovingAllCharaters();
      break;
    case STATE::GRAB:
      if (ticker < FINISH_TIMER) {
        ticker += dt;
        if (ticker >= FINISH_TIMER) SetLose();
      }
      break;
    case STATE::ATTACK:
      if (ticker < ATTACK_TIMER) {
        ticker += dt;
        if (ticker >= ATTACK_TIMER) TriggerWin();
      }
      break;
    default:
      break;
  }
}

bool Solider::CheckHitTarget(platform::GameObject* obj) {
  Character* c = obj ? obj->GetComponentInParent<Character>() : nullptr;
  if (!c) return false;
  const ROLE role = c->GetRole();
  if (role != ROLE::GIRL && role != ROLE::GUY) return false;
  target = c;
  // Based on startSpeed, not speed, so a second sighting does not multiply again: a startSpeed of
  // 0.5 gives 2 both times.
  speed = 4.0f * startSpeed;
  LookAtPos(c->transform()->position());
  SetState(STATE::CHASING);
  // Not a stop: the ray to the other side may still find someone, who then
  // becomes the target.
  return false;
}

void Solider::TriggerHitOtherCharacter(Character* other) {
  switch (state) {
    case STATE::WIN:
    case STATE::ATTACK:
    case STATE::DEAD:
    case STATE::GRAB:
    case STATE::SCARE:
      return;
    default:
      break;
  }
  if (!other || other->GetState() == STATE::WIN || other->GetRole() == ROLE::BAD_BOY) return;

  platform::Transform* me = transform();
  platform::Transform* them = other->transform();
  // Keep a gap between the two so the catch reads at phone size.
  constexpr float kGap = 0.7f;
  const float dx = me->position().x - them->position().x;
  // The soldier moves, not the target, and stays on its side: at 1.0 against 1.2, dx is -0.2 and
  // it goes to 0.5. With dx at 0 it goes to the right.
  if (std::fabs(dx) < kGap) {
    platform::Vector3 p = me->position();
    p.x = them->position().x + kGap * (dx < 0 ? -1.0f : 1.0f);
    me->SetPosition(p);
  }
  // Comes after the shift, since LookAtPos does nothing when both x values are equal.
  LookAtPos(them->position());
  target = other;
  other->LookAtPos(me->position());
  if (dx < 0) them->SetLocalScale(platform::Vector3(-1, 1, 1));
  other->TriggerAppal();
  SetState(STATE::SCARE);
  // SetState does not reset ticker for SCARE, so the countdown to the loss is started here.
  ticker = 0.0f;
  if (Game* g = game.get()) {
    g->TriggerLockedPins();
    g->TriggerZoomCam((me->position() + them->position()) * 0.5f);
  }
}

void Solider::TriggerDead() {
  // Keeps a second kill from running DeathSwitch again.
  if (state != STATE::DEAD) Character::TriggerDead();
}

void Solider::TriggerHitDeadZone() {
  Character::TriggerHitDeadZone();
  Delete();
}

void Solider::OnPunchedHitEvent() {
  Character* t = target.get();
  if (!t) return;
  t->TriggerDead();
  if (Game* g = game.get())
    if (platform::Transform* fx = t->deadFXPoint.get()) g->GenerateHitFXAt(fx->position());
  PlayRandomImpactSFX();
  Haptic(LumaFox::UIFeedbackType::ImpactMedium);
}

void Solider::OnCatchedEvent() {
  Character* t = target.get();
  if (!t) return;
  platform::Transform* model = t->display.get();
  platform::Transform* hands = dummyParents.get();
  if (!model || !hands) {
    // A template without its hold point, or a target without a model: the
    // catch cannot be shown, so the level ends here as lost.
    LumaFox::Logger::Error(std::string("Soldier \"") + gameObject()->name + "\" cannot hold \"" + t->gameObject()->name + "\": " +
                           (hands ? "the caught character has no model" : "the soldier has no hold point"));
    if (!HasEnd()) SetLose();
    return;
  }
  model->SetParent(hands, false);
  t->TriggerDetected();
}

// The clip events reach the soldier through its relay only (not by name), so
// that a relay on the soldier's own object does not call it twice.
static auto reg = platform::Register<Solider>("PullThePinGame.Solider");

}  // namespace PullThePinGame
