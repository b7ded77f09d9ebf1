/*
 * Gives the game's characters their shared behaviour: a state machine, walking and falling, side
 * sight, and reactions to what they touch. Physics steps, contacts and outside triggers all go
 * through SetState, which decides whether a change is allowed and hands it to ApplyState for the
 * animation, emoji and body changes. FixedUpdateGame moves the root and compares its position with
 * lastPos to notice walls, drops and landings, while Update turns only the display model.
 * BeginGame must run first, since it caches the layers, sets lastPos and opens the contact rules.
 * Subclasses change the outcome by overriding the Trigger methods and CheckHitTarget.
 */
#include "games/pullthepin/core/Character.h"

#include <algorithm>

#include "foundation/events/BoundEvents.h"
#include "games/pullthepin/liquids/DropItem.h"
#include "games/pullthepin/pieces/ObstacleItem.h"
#include "minigame/helpers/EmojiHandler.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/physics2d/BoxCollider2D.h"
#include "platform/physics2d/CapsuleCollider2D.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/physics2d/Rigidbody2D.h"
#include "platform/util/Random.h"
#include "shop/models/CharacterPrefab.h"
#include "ui/sound/HapticFeedback.h"
#include "games/pullthepin/core/Sound.h"

namespace PullThePinGame {

using platform::Quaternion;
using platform::RigidbodyType2D;
using platform::Vector2;
using platform::Vector3;
using STATE = Character::STATE;

namespace {

constexpr float kSideRayLength = 10.0f;
constexpr float kObstacleKillSpeed = 2.5f;  // units per second
constexpr float kTurnRate = 10.0f;
// Least advance along direction, in units per physics step, that counts as getting on. It does not
// scale with speed: at a step of 0.02 s, a speed of 0.25 or less would turn the character round on
// every step.
constexpr float kAdvanceThreshold = 0.005f;

Vector2 XY(const Vector3& v) { return {v.x, v.y}; }

}  // namespace

// ---------------------------------------------------------------- creation and lifetime

void Character::Awake() {
  // Without this, Update would turn the model towards an unset rotation before BeginGame chooses a
  // facing.
  if (display) nextRotation = display->rotation();
  if (body) nextGravityScale = body->gravityScale();
  // A character that starts tied up is held from the start, not only once the
  // level begins: the first level of a run waits for the start-up to finish
  // with its physics running, and a girl on a rope would fall off meanwhile.
  if (IsTiedUp() && body && body->bodyType() == RigidbodyType2D::Dynamic)
    body->SetBodyType(RigidbodyType2D::Kinematic);
}

void Character::OnEnable() {
  // SetState ignores a repeated WALK, so a character switched back on in mid-walk has its walking
  // flag restored here.
  if (state == STATE::WALK && animator && !animator->GetBool("IsWalking")) animator->SetBool("IsWalking", true);
}

void Character::OnDisable() {
  // An inactive object hears no exits: whatever it touched starts afresh.
  touching_.clear();
}

void Character::OnDestroy() {
  // A pending routine would otherwise resume and call TriggerDead on a destroyed character.
  StopCoroutine(delayFire);
  StopCoroutine(delayFreeze);
}

void Character::BeginGame() {
  GameItem::BeginGame();
  using platform::LayerMask;
  groundLayer = LayerMask::NameToLayer(GROUND_LAYER);
  characterLayer = LayerMask::NameToLayer(CHARACTER_LAYER);
  girlCharacterLayer = LayerMask::NameToLayer(ITEM_LAYER);
  safeAreaLayer = LayerMask::NameToLayer("EndPoint");
  deadZoneLayer = LayerMask::NameToLayer(DEADZONE_LAYER);
  waterLayer = LayerMask::NameToLayer("Water");
  gasLayer = LayerMask::NameToLayer("Gas");
  obstacleLayer = LayerMask::NameToLayer("Obstacle");
  // Must be set before the first physics step, which would otherwise read the distance from an old
  // position as a move or a drop.
  lastPos = XY(transform()->position());
  localScale = transform()->localScale();
  _characterPrefab = animator ? animator->GetComponent<CharacterPrefab>() : nullptr;
  switch (tieState) {
    case TIED_STATE::HANGING_TIED:
      SetState(STATE::TIE_UP);
      FaceCamera();
      break;
    case TIED_STATE::CHAIR_TIED:
      SetState(STATE::CHAIR_TIED);
      FaceCamera();
      break;
    case TIED_STATE::NONE:
      if (speed > 0.0f) {
        SetState(STATE::WALK);
        Face({direction.x, direction.y, 0.0f});
      } else {
        SetState(STATE::IDLE);
        FaceCamera();
      }
      break;
  }
  // Contacts made before this point are counted in touching_ but run no rule, and they run none
  // later until the object has left and entered again.
  isGameBegin = true;
}

void Character::EndGame() {
  GameItem::EndGame();
  isGameBegin = false;
}

// ---------------------------------------------------------------- facing

void Character::Face(Vector3 v) { nextRotation = Quaternion::LookRotation(v, Vector3::up()); }
// Facing the camera means looking along negative z. Only the model turns; direction, and so the
// way it walks, stays as it was.
void Character::FaceCamera() { Face({0.0f, 0.0f, -1.0f}); }

void Character::Update() {
  if (!display) return;
  const Quaternion current = display->rotation();
  if (current == nextRotation) return;
  // A full turn keeps the orientation but negates the quaternion, because the cosine of half of
  // -360 degrees is -1. This matters only to a Slerp that does not choose the shorter arc by
  // itself.
  const Quaternion goal = nextRotation * Quaternion::AngleAxis(-360.0f, Vector3::up());
  // Each frame covers a share of the angle still left, so the turn slows towards its end: at 60
  // frames per second the share is 10/60, about a sixth.
  display->SetRotation(Quaternion::Slerp(current, goal, kTurnRate * platform::Time::deltaTime()));
}

// Sets the walking direction as well as the facing, so a chase heads for pos. With equal x both
// stay unchanged.
void Character::LookAtPos(Vector3 pos) {
  const float x = transform()->position().x;
  if (pos.x < x) {
    direction = {-1.0f, 0.0f};
    Face({-1.0f, 0.0f, 0.0f});
  } else if (pos.x > x) {
    direction = {1.0f, 0.0f};
    Face({1.0f, 0.0f, 0.0f});
  }
}

// ---------------------------------------------------------------- the state machine

void Character::SetState(STATE s) {
  // DEAD is final, and so is any state that sets isWaitingLose: after APPAL, for example, even
  // DEAD is refused. Callers that need an effect in spite of this must apply it outside SetState,
  // as TriggerDead does with DeathSwitch.
  if (s == state || state == STATE::DEAD || isWaitingLose) return;
  // FALL returns to lastState on landing. For the first state of all, the new state is stored
  // instead, so that a landing cannot lead back to NONE.
  lastState = state == STATE::NONE ? s : state;
  state = s;
  ApplyState(s);
}

void Character::ApplyState(STATE s) {
  using EMOJI = EmojiHandler::EMOJI;
  auto emoji = [this](EMOJI e) {
    if (emojiHandler) emojiHandler->TriggerEmoji(e);
  };
  auto trigger = [this](const char* name) {
    if (animator) animator->SetTrigger(name);
  };
  auto toKinematic = [this] {
    // Only a Dynamic body is changed; a Static one stays Static.
    if (body && body->bodyType() == RigidbodyType2D::Dynamic) body->SetBodyType(RigidbodyType2D::Kinematic);
  };
  switch (s) {
    case STATE::NONE:
    case STATE::FALL:
    case STATE::FREEZE:
      break;
    case STATE::IDLE:
      if (animator) {
        if (animator->GetBool("IsWalking")) animator->SetBool("IsWalking", false);
        animator->SetTrigger("idle");
      }
      break;
    case STATE::WALK:
      if (animator && !animator->GetBool("IsWalking")) animator->SetBool("IsWalking", true);
      break;
    case STATE::WIN:
      emoji(EMOJI::IN_LOVE);
      trigger("win");
      break;
    case STATE::ATTACK:
      trigger("attack");
      // Set after state has changed, so this state is entered normally and the next change is
      // refused.
      if (animator) isWaitingLose = true;
      break;
    case STATE::CHASING:
      emoji(EMOJI::HAPPY);
      trigger("run");
      break;
    case STATE::DETECTED:
      emoji(EMOJI::AWWW);
      trigger("detect");
      break;
    case STATE::DEAD:
      emoji(EMOJI::AWWW);
      trigger("die");
      break;
    case STATE::FLUSHING:
      emoji(EMOJI::AWWW);
      trigger("idle");
      ticker = 0.0f;
      // hitObstacle must be assigned before SetState(FLUSHING), or the character shrinks where it
      // stands instead of at the flush point.
      if (hitObstacle && hitObstacle->flushPoint) transform()->SetPosition(hitObstacle->flushPoint->position());
      LumaFox::HapticFeedback::Generate(LumaFox::UIFeedbackType::ImpactMedium);
      break;
    case STATE::PICK_UP:
      emoji(EMOJI::HAPPY);
      trigger("pick");
      FaceCamera();
      break;
    case STATE::DANCE:
      emoji(EMOJI::HAPPY);
      trigger("dance");
      FaceCamera();
      break;
    case STATE::SLAP:
      emoji(EMOJI::ANGRY);
      trigger("slap");
      break;
    case STATE::BEING_SLAP:
      emoji(EMOJI::SAD);
      trigger("beingSlap");
      break;
    case STATE::GIVE:
      emoji(EMOJI::IN_LOVE);
      trigger("give");
      break;
    case STATE::GRAB:
      trigger("grab");
      isWaitingLose = true;
      break;
    case STATE::IN_PAIN:
      emoji(EMOJI::AWWW);
      trigger("pain");
      break;
    case STATE::PANIC:
      emoji(EMOJI::AWWW);
      trigger("panic");
      // Assigned from startSpeed, so entering PANIC again does not raise the speed further.
      speed = 4.0f * startSpeed;
      break;
    case STATE::TIE_UP:
      emoji(EMOJI::SAD);
      trigger("tieUp");
      toKinematic();
      break;
    case STATE::EXIT_DOOR:
      emoji(EMOJI::HAPPY);
      trigger("walk");
      if (body) body->SetBodyType(RigidbodyType2D::Static);
      break;
    case STATE::CHAIR_TIED:
      emoji(EMOJI::SAD);
      trigger("tieChair");
      toKinematic();
      break;
    case STATE::SCARE:
      trigger("scare");
      isWaitingLose = true;
      break;
    case STATE::APPAL:
      emoji(EMOJI::AWWW);
      trigger("appal");
      isWaitingLose = true;
      break;
    case STATE::HIT_BALLOON:
      emoji(EMOJI::AWWW);
      trigger("hitBalloon");
      isWaitingLose = true;
      break;
  }
}

// ---------------------------------------------------------------- the base reactions

ROLE Character::GetRole() { return ROLE::GIRL; }

int32_t Character::GetLayerMask() {
  // -1 marks a mask not built yet; the layer names are looked up on the first call and the result
  // is kept.
  if (raycastMask == -1) raycastMask = static_cast<int32_t>(platform::LayerMask::GetMask({"Ground", "Character", "PinBody"}));
  return raycastMask;
}

void Character::TriggerPinRunning() {}
void Character::TriggerPinFinish() {}
void Character::TriggerHitOtherCharacter(Character*) {}
void Character::TriggerHitDeadZone() { gameObject()->SetActive(false); }
void Character::TriggerHitEndPoint(platform::Transform*) {}
void Character::TriggerSlap() { SetState(STATE::SLAP); }
void Character::TriggerDetected() { SetState(STATE::DETECTED); }
void Character::TriggerAppal() { SetState(STATE::APPAL); }
void Character::TriggerIdle() { SetState(STATE::IDLE); }
void Character::TriggerPanic() { SetState(STATE::PANIC); }
void Character::TriggerScare() { SetState(STATE::IDLE); }
void Character::TriggerWin() { SetState(STATE::WIN); }
bool Character::CheckHitTarget(platform::GameObject*) { return false; }
bool Character::IsFalling() { return state == STATE::FALL; }
bool Character::IsAttacking() { return state == STATE::ATTACK; }
bool Character::TriggerPinAction() { return false; }

// Wider than the DEAD state: it also covers characters in pain, panic or ice and those whose
// ending is already fixed by isWaitingLose.
bool Character::IsDead() {
  return state == STATE::DEAD || state == STATE::IN_PAIN || state == STATE::PANIC || state == STATE::FREEZE ||
         isWaitingLose;
}

bool Character::CanRayCast() { return !IsDeleted() && (state == STATE::IDLE || state == STATE::WALK); }

void Character::TriggerPain() {
  SetState(STATE::IN_PAIN);
  DeathSwitch();
}

void Character::TriggerHitBalloon() {
  SetState(STATE::HIT_BALLOON);
  DeathSwitch();
}

// DeathSwitch runs even when SetState refuses the change, so a character held in APPAL keeps that
// pose but still swaps its colliders and layer. TriggerPain and TriggerHitBalloon work the same
// way.
void Character::TriggerDead() {
  SetState(STATE::DEAD);
  DeathSwitch();
}

void Character::TurnIntoOtherThing() {
  gameObject()->SetActive(false);
  Delete();
}

void Character::DeathSwitch() {
  if (deadCol) deadCol->SetEnabled(true);
  if (groundCheckCol) groundCheckCol->SetEnabled(false);
  const int ghost = platform::LayerMask::NameToLayer(GHOST_LAYER);
  // Without a ghost layer the collider swap above still holds, and the layers stay as they are.
  if (ghost < 0) return;
  // The root and its collider children on the same layer (the contact
  // sensor); the model's own layers stay.
  const int from = gameObject()->layer;
  std::vector<platform::Transform*> stack{transform()};
  while (!stack.empty()) {
    platform::Transform* t = stack.back();
    stack.pop_back();
    // Compared with the layer read before the loop, because the root is changed first. Children
    // are visited even below an object on another layer, and a second call changes nothing.
    if (t->gameObject()->layer == from) t->gameObject()->layer = ghost;
    for (platform::Transform* c : t->children()) stack.push_back(c);
  }
}

// Looks right, then left, and stops early only if CheckHitTarget returns true. The state is tested
// once at the start, so a target found on the right does not cancel the left ray, even though it
// may have changed the state.
void Character::ForceRayCastBothSide() {
  if (!CanRayCast()) return;
  const uint32_t mask = static_cast<uint32_t>(GetLayerMask());
  platform::Scene* scene = gameObject()->scene();
  auto look = [&](platform::Transform* from, Vector2 dir) -> bool {
    if (!from) return false;
    // Only one hit is taken, and the mask includes ground and pins, so these can hide a character
    // standing behind them.
    platform::RaycastHit2D hit = platform::Physics2D::Raycast(XY(from->position()), dir, kSideRayLength, mask);
    if (!hit || !hit.transform) return false;
    platform::GameObject* obj = hit.transform->gameObject();
    // Objects of another scene are ignored, as ContactRule does for contacts.
    if (obj->scene() != scene) return false;
    return CheckHitTarget(obj);
  };
  if (look(rightPosition.get(), {1.0f, 0.0f})) return;
  look(leftPosition.get(), {-1.0f, 0.0f});
}

// ---------------------------------------------------------------- physics steps

void Character::FixedUpdateGame(float dt) {
  if (!gameObject()->activeInHierarchy()) return;
  switch (state) {
    case STATE::IDLE: {
      const Vector2 p = XY(transform()->position());
      // Any drop since the last step starts a fall, and SetState stores IDLE as the state to
      // return to.
      if (lastPos.y > p.y) SetState(STATE::FALL);
      lastPos = p;
      break;
    }
    case STATE::WALK:
    case STATE::FALL:
    case STATE::CHASING:
    case STATE::PANIC: {
      transform()->Translate(Vector3{direction.x, direction.y, 0.0f} * (speed * dt), platform::Space::Self);
      const Vector2 p = XY(transform()->position());
      const Vector2 d = p - lastPos;
      // The distance spans a whole step, including any push back by the physics, so a blocked
      // walker shows almost no advance. At speed 2 and 0.02 s a free step gives 0.04 and goes on;
      // one pushed back to 0.003 turns round. The speed test keeps a character falling from IDLE
      // at speed 0 from flipping each step.
      if (speed != 0.0f && Vector2::Dot(d, direction) <= kAdvanceThreshold) {
        // It did not get on: a wall or a character is in the way.
        direction = -direction;
        Face({direction.x, direction.y, 0.0f});
      }
      if (state == STATE::WALK) {
        if (p.y < lastPos.y) {
          lastState = STATE::WALK;
          SetState(STATE::FALL);
        }
      } else if (state == STATE::FALL) {
        if (p.y >= lastPos.y) {
          // Landing takes MAX_CHECKER + 1 steps in a row without a drop; one lower step resets the
          // count, so a short halt in mid-air does not end the fall.
          if (++goUpChecker > MAX_CHECKER) {
            // Landed; the next fall counts afresh.
            goUpChecker = 0;
            // Restored before the game is told, so that anything it asks of this character sees
            // the landed state.
            SetState(lastState);
            if (Game* g = game.get()) g->TriggerPinAction();
          }
        } else {
          goUpChecker = 0;
        }
      }
      // Stored last, because the tests above need the previous position.
      lastPos = p;
      break;
    }
    case STATE::FLUSHING: {
      if (ticker >= FLUSH_TIMER) break;
      ticker += dt;
      if (ticker >= FLUSH_TIMER) {
        // Holding ticker at the limit stops this branch from running again on later steps.
        ticker = FLUSH_TIMER;
        TriggerHitDeadZone();
        if (hitObstacle) {
          hitObstacle->Hide();
          hitObstacle = nullptr;
        }
      } else {
        const float u = 2.0f * ticker;
        // Equals (1 - u) squared, so the shrinking is fast at first and slow at the end: at 0.25 s
        // u is 0.5 and the scale 0.25, and at 0.5 s it reaches 0.
        const float s = 1.0f - u * (2.0f - u);
        transform()->SetLocalScale({s, s, s});
      }
      break;
    }
    default:
      break;
  }
}

void Character::LateUpdateGame(float) {
  if (!body) return;
  const bool dynamic = body->bodyType() == RigidbodyType2D::Dynamic;
  if (shouldResetVelocity) {
    shouldResetVelocity = false;
    if (dynamic) body->SetVelocity({0.0f, 0.0f});
  }
  // Outside a fall the gravity scale is brought back to nextGravityScale; during FALL a different
  // value set elsewhere is left alone.
  if (state != STATE::FALL && dynamic && body->gravityScale() != nextGravityScale)
    body->SetGravityScale(nextGravityScale);
}

// ---------------------------------------------------------------- contacts

void Character::OnTriggerEnter2D(platform::Collider2D* other) {
  if (!other) return;
  platform::GameObject* obj = other->gameObject();
  std::erase_if(touching_, [](const Touching& t) { return !t.object; });
  // Contacts are counted per object, so one with two colliders runs its rule on the first entry
  // only and is forgotten after the second exit.
  for (Touching& t : touching_) {
    if (t.object.get() == obj) {
      ++t.count;
      return;
    }
  }
  // Recorded before the rule runs: the rule may deactivate this character, and OnDisable then
  // clears the list. Added afterwards, the entry would outlive that clearing.
  touching_.push_back({obj, 1});
  ContactRule(other);
}

void Character::OnTriggerExit2D(platform::Collider2D* other) {
  platform::GameObject* obj = other ? other->gameObject() : nullptr;
  std::erase_if(touching_, [obj](Touching& t) {
    if (!t.object) return true;
    // The count drops only for the matching object, since && skips the decrement for the others.
    return t.object.get() == obj && --t.count <= 0;
  });
}

void Character::ContactRule(platform::Collider2D* other) {
  if (!isGameBegin) return;
  platform::GameObject* obj = other->gameObject();
  if (!obj || obj->scene() != gameObject()->scene()) return;
  // A character being flushed, tied up, burning or freezing ignores new contacts, so nothing else
  // can interrupt what is already happening to it.
  if (state == STATE::FLUSHING || IsTiedUp() || isOnFire || isOnFreeze) return;
  const int layer = obj->layer;
  if (layer == deadZoneLayer) {
    TriggerHitDeadZone();
  } else if (layer == characterLayer || layer == girlCharacterLayer) {
    // A collider on those layers that is not a character (a sensor, a prop) means nothing.
    if (Character* c = obj->GetComponent<Character>()) TriggerHitOtherCharacter(c);
  } else if (layer == safeAreaLayer) {
    TriggerHitEndPoint(other->transform());
  } else if (layer == obstacleLayer) {
    HitObstacle(other);
  } else if (layer == waterLayer || layer == gasLayer) {
    HitDrop(other);
  }
}

void Character::HitObstacle(platform::Collider2D* other) {
  ObstacleItem* obstacle = other->GetComponentInParent<ObstacleItem>();
  if (!obstacle) return;
  if (obstacle->Type == OBSTACLE_TYPE::TOILET) {
    auto* toilet = dynamic_cast<Toilet*>(obstacle);
    if (!toilet || toilet->IsOccupied()) return;
    // Set before SetState, because ApplyState reads the flush point from it. Marking the toilet
    // occupied turns away the next character.
    hitObstacle = toilet;
    toilet->SetOccupied(true);
    SetState(STATE::FLUSHING);
    return;
  }
  // Slow obstacles are harmless: a velocity of (1.5, 2) has magnitude 2.5 and does nothing, while
  // (2, 2) gives about 2.83 and kills.
  if (!obstacle->body || obstacle->body->velocity().magnitude() <= kObstacleKillSpeed) return;
  if (obstacle->Type == OBSTACLE_TYPE::ANVIL) {
    PlaySFX(LumaFox::ExSoundIDs::SFX_ANVIL);
  } else {
    PlayRandomImpactSFX();
  }
  if (Game* g = game.get()) g->GenerateHitFXAt(deadFXPoint ? deadFXPoint->position() : transform()->position());
  TriggerDead();
}

void Character::HitDrop(platform::Collider2D* other) {
  auto* drop = other->GetComponent<Water2D::DropItem>();
  if (!drop) return;
  switch (drop->dropType) {
    case Water2D::DROP_TYPE::GAS:
      TriggerDead();
      break;
    case Water2D::DROP_TYPE::LAVA:
      TriggerDead();
      if (Game* g = game.get()) g->GenerateSmokeFXAt(transform()->position());
      break;
    case Water2D::DROP_TYPE::WATER:
    case Water2D::DROP_TYPE::PAPER:
      break;
  }
}

// ---------------------------------------------------------------- fire, freeze, ties, portals

void Character::TriggerOnFire() {
  if (isOnFire) return;
  // Blocks a second ignition and, through ContactRule, all further contact reactions.
  isOnFire = true;
  if (_characterPrefab) _characterPrefab->SetFace(CharacterPrefab::FIRE);
  StopCoroutine(delayFire);
  delayFire = StartCoroutine(FireRoutine());
}

platform::Routine Character::FireRoutine() {
  // Plays the clip without entering PANIC, so state and speed stay as they were and a walking
  // character walks on for the half second before it dies.
  if (animator) animator->SetTrigger("panic");
  co_await platform::Seconds{0.5f};
  TriggerDead();
}

void Character::TriggerOnFreeze() {
  if (isOnFreeze) return;
  isOnFreeze = true;
  delayFreeze = StartCoroutine(FreezeRoutine());
}

platform::Routine Character::FreezeRoutine() {
  SetState(STATE::FREEZE);
  PlaySFX(LumaFox::ExSoundIDs::SFX_ICING);
  co_await platform::NextFrame{};
  TriggerDead();
  if (animator) animator->speed = 1.0f;
  // TriggerOnFreeze has stored the handle by now, so clearing it lasts and OnDestroy has no
  // finished routine to stop.
  delayFreeze = {};
}

void Character::TriggerUnTie(Vector2 velocity) {
  if (state != STATE::TIE_UP) return;
  if (body) {
    // Made Dynamic before the velocity is set, so the release speed goes to a body that physics
    // moves.
    body->SetBodyType(RigidbodyType2D::Dynamic);
    body->SetVelocity(velocity);
  }
  tieState = TIED_STATE::NONE;
  if (Game* g = game.get()) g->SetCharacterParent(transform());
  SetState(STATE::FALL);
  // Must follow SetState, which has just stored TIE_UP as lastState. Left like that, landing would
  // tie the character up again and make its body Kinematic.
  lastState = speed > 0.0f ? STATE::WALK : STATE::IDLE;
}

void Character::TriggerUnTieFromChair() {
  if (state != STATE::CHAIR_TIED) return;
  if (body) body->SetBodyType(RigidbodyType2D::Dynamic);
  tieState = TIED_STATE::NONE;
  SetState(STATE::IDLE);
  // Comes after the change to IDLE, because CanRayCast refuses a character in CHAIR_TIED.
  ForceRayCastBothSide();
}

void Character::TransportTo(Vector3 p) {
  // Moves lastPos along, so the jump is not taken for motion: a portal 3 units lower would
  // otherwise start a fall, and one lying behind the walker would turn it round.
  lastPos = {p.x, p.y};
  transform()->SetPosition(p);
}

// ---------------------------------------------------------------- fields

void Character::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  v("body", body)("leftPosition", leftPosition)("rightPosition", rightPosition)("animator", animator);
  v("deadFXPoint", deadFXPoint)("groundCheckCol", groundCheckCol)("deadCol", deadCol)("emojiHandler", emojiHandler);
  v("tieState", tieState)("speed", speed)("direction", direction)("display", display)("startSpeed", startSpeed);
}

static auto registerItem = platform::Register<GameItem>("PullThePinGame.GameItem");
// The listed methods are registered under these strings, so renaming a C++ method need not change
// the name it is registered by.
static auto registerCharacter =
    platform::Register<Character>("PullThePinGame.Character")
        .Method("TriggerUnTie", &Character::TriggerUnTie)
        .Method("TriggerUnTieFromChair", &Character::TriggerUnTieFromChair)
        .Method("TriggerDead", &Character::TriggerDead)
        .Method("ForceRayCastBothSide", &Character::ForceRayCastBothSide);

}  // namespace PullThePinGame
