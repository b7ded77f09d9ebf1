/*
 * Drives the hero from his first step to a win or a loss. Clip events from the model's relay
 * finish what the triggers start: TriggerHitEndPoint begins a pick-up that OnPickItemEvent
 * completes, and OnDeadEndEvent reports the loss after a death. Meeting the girl goes through
 * CheckHitCharacter, which puts both characters into their win and has the game lock the pins and
 * check the target. The inherited ticker is shared by the balloon, panic and attack timers, so it
 * has to start from zero when one of them begins.
 */
#include "games/pullthepin/heroes/Guy.h"

#include <cmath>

#include "games/pullthepin/heroes/HeroModel.h"
#include "games/pullthepin/liquids/DropItem.h"
#include "platform/anim/Animator.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Registry.h"
#include "platform/physics2d/CircleCollider2D.h"
#include "platform/physics2d/Rigidbody2D.h"
#include "ui/sound/HapticFeedback.h"

namespace PullThePinGame {

namespace {

// Half the turn towards the other at the meeting, as the look vector's x (10 degrees in radians).
constexpr float kFinishTurn = 0.17453292f;

// The angle serves as a sideways offset against a depth of 1: side 1 gives the direction (0.1745,
// 0, -1), about 9.9 degrees off the -z axis, and side -1 mirrors it.
platform::Quaternion FacingCameraTurned(float side) {
  return platform::Quaternion::LookRotation(platform::Vector3(side * kFinishTurn, 0.0f, -1.0f));
}

}  // namespace

void Guy::BeginGame() {
  if (!modelReady_) {
    modelReady_ = true;
    HeroModel::SetUp(*this, SHOP_CATEGORY, rainBowPref.get(), rainbowFX);
  }
  Character::BeginGame();
  platform::Animator* a = animator.get();
  if (!catcher && a) catcher = a->GetComponent<HumanAnimationCatcher>();
  if (a) characterHandler = a->GetComponent<CharacterPrefab>();
  // BeginGame can run more than once, so the handlers of the previous run are taken off by their
  // tokens first. Otherwise one clip event would call its handler twice.
  if (HumanAnimationCatcher* relay = catcher.get()) {
    // Added next to whatever else listens to the model's clips.
    relay->DeadEndEvent -= deadEndToken_;
    relay->PickItemEvent -= pickToken_;
    relay->WinEndEvent -= winEndToken_;
    deadEndToken_ = relay->DeadEndEvent += [this] { OnDeadEndEvent(); };
    pickToken_ = relay->PickItemEvent += [this] { OnPickItemEvent(); };
    winEndToken_ = relay->WinEndEvent += [this] { OnWinEndEvent(); };
  }
}

void Guy::EndGame() {
  Character::EndGame();
  if (HumanAnimationCatcher* relay = catcher.get()) {
    relay->DeadEndEvent -= deadEndToken_;
    relay->PickItemEvent -= pickToken_;
  }
  deadEndToken_ = pickToken_ = 0;
}

void Guy::UpdateGame(float dt) {
  Character::UpdateGame(dt);
  // A limit of 0 means that the current state has no losing timer, and the attack timer gets its
  // turn. Each timer acts only on the frame in which ticker crosses its limit, because the outer
  // test fails from then on.
  float limit = 0.0f;
  if (state == STATE::HIT_BALLOON) limit = HIT_BALLOON_TIMER;
  if (state == STATE::PANIC) limit = PANIC_TIMER;
  if (limit > 0.0f) {
    if (ticker < limit) {
      ticker += dt;
      if (ticker >= limit) SetLose();
    }
  } else if (state == STATE::ATTACK && ticker < ATTACK_TIMER) {
    ticker += dt;
    if (ticker >= ATTACK_TIMER)
      if (Game* g = game.get()) g->TriggerUnlockedPins();
  }
}

int32_t Guy::GetLayerMask() {
  // -1 marks a mask not built yet; the layer names are looked up once and the result is kept.
  if (raycastMask == -1)
    raycastMask = static_cast<int32_t>(platform::LayerMask::GetMask({"Ground", "Character", "PinBody", "EndPoint"}));
  return raycastMask;
}

void Guy::TriggerPinFinish() {
  Character::TriggerPinFinish();
  // Leaving ATTACK also stops the attack timer in UpdateGame, so its unlocking of the pins no
  // longer comes due.
  if (state == STATE::ATTACK) SetState(STATE::WALK);
}

void Guy::TriggerHitOtherCharacter(Character* other) {
  // While he attacks, a touch does not count as a meeting.
  if (state != STATE::ATTACK) CheckHitCharacter(other);
}

void Guy::CheckHitCharacter(Character* other) {
  if (!other || other->GetRole() != ROLE::GIRL) return;
  // An appalled character on either side prevents the win.
  if (state == STATE::APPAL || other->GetState() == STATE::APPAL) return;
  ticker = 0.0f;

  platform::Transform* self = transform();
  platform::Transform* girl = other->transform();
  // With the hero at x 0 and the girl at x 2, side is 1: he leans towards +x and she, given -side,
  // towards -x, so they turn to each other.
  const float side = girl->position().x < self->position().x ? -1.0f : 1.0f;
  nextRotation = FacingCameraTurned(side);
  other->SetNextRotation(FacingCameraTurned(-side));

  TriggerWin();
  other->TriggerWin();
  if (Game* g = game.get()) {
    g->TriggerLockedPins();
    // The target is checked at the midpoint between the two, taken before the hero is moved aside
    // below.
    g->CheckTarget((self->position() + girl->position()) * 0.5f);
  }
  if (platform::Rigidbody2D* rb = body.get()) rb->SetVelocity(platform::Vector2(0.0f, 0.0f));

  // Keep the two apart so that both models show; the hero goes to the side he came from.
  const platform::Vector3 mine = self->localPosition();
  const float girlX = girl->localPosition().x;
  if (std::fabs(mine.x - girlX) < MEET_DISTANCE) {
    // The girl stays put and only the hero moves. If MEET_DISTANCE were 1, a hero at 0.4 beside a
    // girl at 0.5 would go to -0.5. The x values are local, so the comparison relies on both
    // having matching parent spaces.
    const float sign = mine.x >= girlX ? 1.0f : -1.0f;
    self->SetLocalPosition(platform::Vector3(girlX + MEET_DISTANCE * sign, mine.y, mine.z));
  }
}

void Guy::TriggerHitDeadZone() {
  Character::TriggerHitDeadZone();
  SetLose();
}

bool Guy::IsLosing() const {
  switch (state) {
    case STATE::HIT_BALLOON:
    case STATE::APPAL:
    case STATE::DETECTED:
    case STATE::DEAD:
      return true;
    default:
      // Turned into a duck or a fat guy: gone from the level.
      return isDeleted || !gameObject()->activeInHierarchy();
  }
}

void Guy::TriggerHitEndPoint(platform::Transform* node) {
  // In these states an end point has already been dealt with or no longer matters, so a repeated
  // touch must not restart the animation or check the target again.
  if (state == STATE::DEAD || state == STATE::PICK_UP || state == STATE::DANCE) return;
  if (IsLosing()) return;
  // Forgets the paper of an earlier touch, so that a later pick event cannot attach it by mistake.
  toiletPaper = nullptr;
  if (node && node->gameObject()->GetComponent<Water2D::DropItem>()) {
    // A paper drop counts once the pick animation has it in hand.
    SetState(STATE::PICK_UP);
    toiletPaper = node;
    return;
  }
  SetState(STATE::DANCE);
  // Asked a second time because the state change just made may have left him in a losing state or
  // inactive.
  if (IsLosing()) return;
  if (Game* g = game.get()) g->CheckTarget(transform()->position());
}

void Guy::TriggerDetected() {
  Character::TriggerDetected();
  HeroModel::MoveToGhostLayer(*this);
}

void Guy::TriggerPain() { Character::TriggerPain(); }

void Guy::TriggerPanic() {
  // Without this return a repeated trigger would set ticker back to zero and keep putting off the
  // loss.
  if (state == STATE::PANIC) return;
  Character::TriggerPanic();
  LumaFox::HapticFeedback::Generate(LumaFox::UIFeedbackType::ImpactHeavy);
  ticker = 0.0f;
}

void Guy::TriggerDead() {
  // SetLose is not called here; it follows in OnDeadEndEvent, once the relay raises the event.
  Character::TriggerDead();
  LumaFox::HapticFeedback::Generate(LumaFox::UIFeedbackType::ImpactHeavy);
}

void Guy::TriggerWin() { Character::TriggerWin(); }

bool Guy::CheckHitTarget(platform::GameObject* obj) {
  if (!obj) return false;
  const int endPoint = platform::LayerMask::NameToLayer("EndPoint");
  // Anything on the EndPoint layer is accepted without a Character component. On other layers only
  // a girl counts, and he neither turns nor speeds up for the rest.
  if (obj->layer != endPoint) {
    Character* other = obj->GetComponent<Character>();
    if (!other || other->GetRole() != ROLE::GIRL) return false;
  }
  // Turn to it; a standing hero stays standing.
  LookAtPos(obj->transform()->position());
  speed = 3.0f * startSpeed;
  return true;
}

void Guy::OnWinEndEvent() { HeroModel::PlayRainbow(rainbowFX.get()); }

void Guy::OnDeadEndEvent() { SetLose(); }

void Guy::OnPickItemEvent() {
  // If the paper is gone by now this block is skipped, yet the target is still checked below.
  if (platform::Transform* paper = toiletPaper.get()) {
    platform::GameObject* go = paper->gameObject();
    if (platform::Rigidbody2D* rb = go->GetComponent<platform::Rigidbody2D>()) {
      rb->SetVelocity(platform::Vector2(0.0f, 0.0f));
      // A kinematic body ignores gravity and forces, so physics does not pull the paper out of his
      // hand.
      rb->SetBodyType(platform::RigidbodyType2D::Kinematic);
    }
    if (platform::CircleCollider2D* circle = go->GetComponent<platform::CircleCollider2D>()) circle->SetEnabled(false);
    if (CharacterPrefab* rig = characterHandler.get()) rig->AttachedToRightHand(paper, false);
    // Local values are relative to the parent, so they are reset after the attachment and not
    // before it.
    paper->SetLocalPosition(platform::Vector3(0.0f, 0.0f, 0.0f));
    paper->SetLocalRotation(platform::Quaternion::identity());
  }
  if (IsLosing()) return;
  if (Game* g = game.get()) g->CheckTarget(transform()->position());
}

void Guy::OnAttackHitEvent() {
  if (Character* t = target.get()) t->SetState(STATE::WIN);
  // Cleared so that a second hit event does not set the same character to WIN again.
  target = nullptr;
}

void Guy::Fields(platform::FieldVisitor& v) {
  Character::Fields(v);
  v("rainBowPref", rainBowPref)("rainbowFX", rainbowFX)("catcher", catcher)("characterHandler", characterHandler);
}

static auto registerGuy = platform::Register<Guy>("PullThePinGame.Guy")
                              .Method("OnWinEndEvent", &Guy::OnWinEndEvent)
                              .Method("OnDeadEndEvent", &Guy::OnDeadEndEvent)
                              .Method("OnPickItemEvent", &Guy::OnPickItemEvent)
                              .Method("OnAttackHitEvent", &Guy::OnAttackHitEvent);

}  // namespace PullThePinGame
