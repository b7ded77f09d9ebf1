#pragma once
// Car lift: a car with a liftable cabin rolls along a track of obstacles. The
// first tap starts it; every later tap raises or lowers the cabin. An obstacle
// met head-on bounces the car back; one touched from above or below moves the
// cabin out of its way. The car tilts with the ground. At the end point the
// camera closes in and the level is won.
#include <cstdint>
#include <vector>

#include "minigame/Game.h"
#include "minigame/GroundDrag.h"
#include "minigame/helpers/EmojiHandler.h"
#include "minigame/helpers/HandTutorialPath.h"
#include "platform/core/Routine.h"
#include "platform/physics3d/Collider.h"
#include "platform/physics3d/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"

namespace CarLift {

class GameItem;
class GameCamera;
class Player;

class Game : public ::BaseGame::Game<Game, GameItem> {
 public:
  static constexpr float WinFoV = 50.0f;
  static constexpr float WIN_TIMER = 0.5f;

  platform::Ref<HandTutorialPath> tutorialPath;
  std::vector<platform::Ref<platform::Camera>> mainCamera;
  platform::Ref<platform::Transform> cameraTransform;
  platform::Vector3 defaultCamPos;
  platform::Vector3 defaultCamAngle;
  std::vector<float> defaultOthorSize;
  std::vector<float> defaultFoV;
  platform::Vector3 camDestPos;
  platform::Vector3 camOffset;
  int width = 0, height = 0;
  platform::Ref<GameCamera> gameCamera;
  platform::Ref<Player> player;
  int target = 0;
  int maxTarget = 1;
  bool isTriggerWinCamera = false;
  float ticker = 0;
  int cameraCount = 0;

  void Fields(platform::FieldVisitor& v) override;
  void Awake() override;
  void BeginGame(bool isRefresh) override;
  void UpdateGame(float dt) override;
  // Taps act in every run state (not only once the game has begun).
  void OnPointerDown(platform::BaseEventData* data) override;

  void CheckTarget(platform::Vector3 winPos);
  // Levels count one end point: a level asking for more is refused as faulty.
  bool HasSupportedTargets() const { return maxTarget <= 1; }
};

class GameItem : public ::BaseGame::GameItem<Game, GameItem> {};

class Character : public GameItem {
 public:
  enum class STATE : int32_t { NONE = 0, IDLE = 1, RUN = 2, WIN = 3 };

  platform::Ref<EmojiHandler> emojiHandler;
  STATE state = STATE::NONE;
  float ticker = 0;
  STATE lastState = STATE::NONE;
  bool isWaitingLose = false;

  void Fields(platform::FieldVisitor& v) override;
  virtual void TriggerIdle() { SetState(STATE::IDLE); }
  virtual void TriggerWin() { SetState(STATE::WIN); }
  virtual void SetState(STATE next);
  STATE GetState() const { return state; }
};

class Player : public Character {
 public:
  static constexpr float MIN_SPEED = 0.1f;
  static constexpr float LIFT_TIMER = 0.1f;

  platform::Ref<platform::Transform> display;
  platform::Ref<platform::Transform> cabin;
  bool isBodyUp = false;
  float minCarHeight = 0, maxCarHeight = 0;
  platform::Ref<platform::Transform> cachedTransform;
  platform::Ref<platform::Rigidbody> body;
  platform::Ref<platform::Collider> cabinCollider;
  float speed = 0;
  float upSpeed = 2, downSpeed = 3;
  float direction = 90, targetDirection = 90;
  platform::Vector3 cabinTargetPosition;
  float rotateSpeed = 40;
  std::vector<platform::Ref<platform::Transform>> wheels;
  platform::Ref<platform::ParticleSystem> starHit;
  bool isRunning = false;
  platform::Vector3 cabinBasePosition;
  int raycastMask = -1;
  platform::RoutineHandle bounceUpDown;
  bool isReachHeight = true;

  void Fields(platform::FieldVisitor& v) override;
  void Awake() override;
  void BeginGame() override;
  void UpdateGame(float dt) override;
  void OnCollisionEnter(platform::Collision& collision) override;
  void SetState(STATE next) override;

  void LiftCabin();
  platform::Routine BounceBack();
  platform::Routine BounceUpDown(platform::Vector3 pos);
  void MoveUpDown(float dt);
  platform::Vector3 GetPosition() const;
  bool IsRunning() const { return isRunning; }
  bool IsActive() const { return state == STATE::IDLE || state == STATE::RUN; }
  void Run() { SetState(STATE::RUN); }
  void SetRunning(bool running) { isRunning = running; }
  void SetCabinTargetPosition(platform::Vector3 p) { cabinTargetPosition = p; }
  void SetPosition(platform::Vector3 p);
  void SetTargetDirection(platform::Vector3 dir);
  // A bounce-back is under way. Every head-on contact starts one, also while
  // an earlier one runs: the car then backs off farther.
  bool IsBouncingBack() const { return bouncesRunning_ > 0; }
  int BouncesRunning() const { return bouncesRunning_; }

 private:
  void StopWobble();
  int bouncesRunning_ = 0;
};

// The ground games' camera rig, further behind the car; it follows the car
// while it waits for the first tap too.
class GameCamera : public ::BaseGame::GroundFollowCamera<GameItem, Player> {
 public:
  static constexpr float Z_OFFSET = 1.5f;

  void LateUpdateGame(float dt) override;
};

class EndPoint : public GameItem {
 public:
  void OnTriggerEnter(platform::Collider* other) override;
};

class Obstacle : public GameItem {};

class Confetti : public platform::MonoBehaviour {
 public:
  platform::Ref<platform::ParticleSystem> confetti;
  void Fields(platform::FieldVisitor& v) override;
  void OnTriggerEnter(platform::Collider* other) override;
};

}  // namespace CarLift
