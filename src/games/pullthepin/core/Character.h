#pragma once
// The base of every figure that walks through a pin level (hero, girl, bad
// boys): a 25-state machine with its animations and emoji, walking, turning at
// walls, falling and landing, the side rays that look for others, the contact
// rules (dead zones, characters, end points, obstacles, liquids), fire, freeze,
// ties, portals and the turning of the visible model. Subclasses change the
// reactions through the virtual hooks.
#include <cstdint>
#include <vector>

#include "games/pullthepin/core/Game.h"
#include "games/pullthepin/core/GameItem.h"
#include "platform/core/Routine.h"
#include "platform/math/Math.h"

class EmojiHandler;
class CharacterPrefab;

namespace platform {
class Animator;
class Rigidbody2D;
class CapsuleCollider2D;
class BoxCollider2D;
class Collider2D;
}  // namespace platform

namespace PullThePinGame {

class Toilet;

class Character : public GameItem {
 public:
  enum class STATE : int32_t {
    NONE = 0,
    IDLE = 1,
    WALK = 2,
    FALL = 3,
    WIN = 4,
    ATTACK = 5,
    CHASING = 6,
    DETECTED = 7,
    DEAD = 8,
    FLUSHING = 9,
    PICK_UP = 10,
    DANCE = 11,
    SLAP = 12,
    BEING_SLAP = 13,
    GIVE = 14,
    GRAB = 15,
    IN_PAIN = 16,
    PANIC = 17,
    TIE_UP = 18,
    EXIT_DOOR = 19,
    FREEZE = 20,
    CHAIR_TIED = 21,
    SCARE = 22,
    APPAL = 23,
    HIT_BALLOON = 24,
  };
  enum class TIED_STATE : int32_t { NONE = 0, HANGING_TIED = 1, CHAIR_TIED = 2 };

  // ---- set by the character template or the level
  platform::Ref<platform::Rigidbody2D> body;
  platform::Ref<platform::Transform> leftPosition, rightPosition;  // side-ray origins
  platform::Ref<platform::Animator> animator;
  platform::Ref<platform::Transform> deadFXPoint;
  platform::Ref<platform::CapsuleCollider2D> groundCheckCol;  // on while alive
  platform::Ref<platform::BoxCollider2D> deadCol;             // on once dead
  platform::Ref<EmojiHandler> emojiHandler;                   // optional
  TIED_STATE tieState = TIED_STATE::NONE;
  float speed = 1.0f;  // units per second; 0 stands
  platform::Vector2 direction{1.0f, 0.0f};
  platform::Ref<platform::Transform> display;  // the model's node, turned to face

  // ---- run state
  STATE state = STATE::NONE;
  platform::Vector2 lastPos;

  static constexpr const char* GROUND_LAYER = "Ground";
  static constexpr const char* CHARACTER_LAYER = "Character";
  static constexpr const char* DEADZONE_LAYER = "DeadZone";
  static constexpr const char* ITEM_LAYER = "Item";
  static constexpr const char* GHOST_LAYER = "Ghost";

  int32_t groundLayer = -1, characterLayer = -1, girlCharacterLayer = -1, safeAreaLayer = -1, deadZoneLayer = -1,
          waterLayer = -1, gasLayer = -1, obstacleLayer = -1;
  platform::Vector3 localScale{1.0f, 1.0f, 1.0f};
  int32_t raycastMask = -1;  // -1: not computed yet
  float startSpeed = 0.5f;
  bool isGameBegin = false;
  float ticker = 0.0f;
  static constexpr float FLUSH_TIMER = 0.5f;
  platform::Quaternion nextRotation;
  platform::Ref<CharacterPrefab> _characterPrefab;
  bool isOnFire = false;
  platform::RoutineHandle delayFire;
  bool isOnFreeze = false;
  platform::RoutineHandle delayFreeze;
  int32_t goUpChecker = 0;
  static constexpr int32_t MAX_CHECKER = 5;
  STATE lastState = STATE::NONE;
  bool shouldResetVelocity = false;
  float nextGravityScale = 1.0f;
  platform::Ref<Toilet> hitObstacle;
  bool isWaitingLose = false;  // fate sealed: later state changes are ignored

  // ---- hooks for the subclasses (slot order)
  virtual ROLE GetRole();
  virtual int32_t GetLayerMask();
  virtual void TriggerPinRunning();
  virtual void TriggerPinFinish();
  virtual void LookAtPos(platform::Vector3 pos);
  virtual void TriggerHitOtherCharacter(Character* other);
  virtual void TriggerHitDeadZone();
  virtual void TriggerHitEndPoint(platform::Transform* node);
  virtual void TriggerSlap();
  virtual void TriggerDetected();
  virtual void TriggerAppal();
  virtual void TriggerIdle();
  virtual void TriggerPain();
  virtual void TriggerHitBalloon();
  virtual void TriggerPanic();
  virtual void TriggerDead();
  virtual void TurnIntoOtherThing();
  virtual void TriggerScare();
  virtual void TriggerWin();
  virtual bool CheckHitTarget(platform::GameObject* obj);
  virtual bool CanRayCast();
  virtual void ForceRayCastBothSide();
  virtual bool IsFalling();
  virtual bool IsAttacking();
  virtual bool IsDead();
  // A character whose loss is under way (the hero ballooned, caught, dead or
  // transformed): the level is not won while one is.
  virtual bool IsLosing() const { return false; }
  virtual bool TriggerPinAction();
  virtual void SetState(STATE s);

  // ---- plain operations
  float Speed() const { return speed; }
  void SetSpeed(float value) { speed = value; }
  bool IsTiedUp() const { return tieState != TIED_STATE::NONE; }
  STATE GetState() const { return state; }
  void TriggerOnFire();
  void TriggerOnFreeze();
  void TriggerUnTie(platform::Vector2 velocity);
  void TriggerUnTieFromChair();
  void TransportTo(platform::Vector3 p);
  void SetNextRotation(platform::Quaternion r) { nextRotation = r; }

  // ---- framework and engine hooks
  void BeginGame() override;
  void EndGame() override;
  void FixedUpdateGame(float dt) override;
  void LateUpdateGame(float dt) override;
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  // Turns the model towards nextRotation, whether or not the game runs.
  void Update() override;
  void OnDisable() override;
  // The contact rules. An object that already touches this character (through
  // another of its colliders, or another of ours: the ground capsule and the
  // contact sensor) counts once.
  void OnTriggerEnter2D(platform::Collider2D* other) override;
  void OnTriggerExit2D(platform::Collider2D* other) override;
  void Fields(platform::FieldVisitor& v) override;

 protected:
  // Enables the dead box, disables the ground capsule and moves the object to "Ghost".
  void DeathSwitch();
  // nextRotation looks along v with +y up.
  void Face(platform::Vector3 v);
  void FaceCamera();

 private:
  platform::Routine FireRoutine();
  platform::Routine FreezeRoutine();
  void ApplyState(STATE s);
  void HitObstacle(platform::Collider2D* other);
  void HitDrop(platform::Collider2D* other);
  void ContactRule(platform::Collider2D* other);

  struct Touching {
    platform::Ref<platform::GameObject> object;
    int count = 0;
  };
  std::vector<Touching> touching_;
};

}  // namespace PullThePinGame
