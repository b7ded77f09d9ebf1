#pragma once
// Car ramp: while the player holds a finger down, a car drives up a ramp,
// takes off, flies with wings and thrusters, steers sideways by dragging and
// lands. Once it has come to rest a flag is planted beside it and the level is
// won two seconds later. The car runs on the engine's 3D physics: a rigid body
// on wheel colliders with an anti-roll bar on each axle; every push is an
// acceleration.
#include <cstdint>
#include <string>
#include <vector>

#include "minigame/Game.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics3d/Rigidbody.h"
#include "platform/physics3d/WheelCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/VirtualCamera.h"
#include "platform/ui/Text.h"

namespace CarRamp {

class GameItem;
class Car;
class GameCamera;
class HUD;

class Game : public ::BaseGame::Game<Game, GameItem> {
 public:
  static constexpr float WIN_TIMER = 2.0f;

  bool isPressing = false;
  bool isDragging = false;
  // Where the finger went down and where it is now, in screen pixels (z 0).
  platform::Vector3 startDragPosition;
  platform::Vector3 dragLastPos;
  platform::Ref<HUD> hud;
  platform::Ref<platform::Prefab> carPrefab;
  platform::Ref<Car> car;
  platform::Ref<GameCamera> gameCamera;
  platform::Ref<platform::Transform> startPos;
  platform::Ref<platform::Prefab> flagPrefab;
  float targetDistance = 0;
  int curDistance = 0;
  platform::Ref<platform::AudioSource> ambienceSound;
  int bonusGem = 0;
  bool isEnded = false;
  float ticker = 0;
  int bonusMutiplier = 1;
  bool hasEasterEgg = false;
  // Content check: seconds a downed car may take to come to rest. A level whose
  // car is still moving after that is faulty (logged once, and the level tests
  // fail on it); the level still ends when the car does rest.
  float maxRestTime = 10.0f;
  // Sideways throw, in metres, of a drag as long as the screen is high. The
  // drag is read on the screen, so the same finger movement steers the same
  // way on the ramp, in flight and while the camera swings between the two;
  // 16 lets the car follow the finger about as the run camera shows it.
  static constexpr float kDefaultSteerScale = 16.0f;
  float steerScale = kDefaultSteerScale;

  void Fields(platform::FieldVisitor& v) override;
  void Awake() override;
  void BeginGame(bool isRefresh) override;
  void EndGame(bool isRefresh) override;
  void UpdateGame(float dt) override;

  void ProcessPointerDown(platform::PointerEventData* data) override;
  void ProcessPointerUp(platform::PointerEventData* data) override;
  void ProcessDrag(platform::PointerEventData* data) override;

  void CheckEnd();
  void LoadData(const std::vector<std::string>& tokens, int numTokens);
  void CalculateBonusGem();
  void SetBonusMultiplier(int mul) { bonusMutiplier = mul; }
  Car* GetCar() const { return car.get(); }
  bool IsPressing() const { return isPressing; }
  void UpdateThrusterAmount(float /*amount*/) {}
  // The ground point (plane y = 0) under a screen point.
  platform::Vector3 GetGroundPosition(platform::Vector2 screenPos) const;
  // That point relative to the car.
  platform::Vector3 GetGroundOffsetPosition(platform::Vector2 screenPos) const;
  // The car's sideways throw for the finger at a screen point: its sideways
  // travel since the press, in screen heights, times `steerScale`.
  float DragThrow(platform::Vector2 screenPos) const;

  // The content check above: the car was downed longer than `maxRestTime` ago
  // and has not come to rest.
  bool HasRestFault() const { return restFault_; }
  // Seconds from the car's downing to its rest (negative until it rested).
  float RestTime() const { return restTime_; }

 private:
  float downTicker_ = 0;
  float restTime_ = -1;
  bool restFault_ = false;
};

class GameItem : public ::BaseGame::GameItem<Game, GameItem> {};

class Car : public GameItem {
 public:
  enum class State : int32_t { RUN = 0, FLY = 1, HIT = 2, END = 3 };

  static constexpr float MAX_JUMP_SPEED = 22.5f;
  static constexpr float STOP_SPEED = 1.0f;
  static constexpr float STOP_ANGULAR_SPEED = 5.0f;  // degrees per second
  static constexpr float LIMIT_RANGE = 100.0f;

  std::vector<platform::Ref<platform::WheelCollider>> motorWheels;
  std::vector<platform::Ref<platform::WheelCollider>> allWheels;
  std::vector<platform::Ref<platform::Transform>> allWheelDisplays;
  std::vector<platform::Ref<platform::ParticleSystem>> thrusters;
  float motorSpeed = 0;
  float straightForce = 0;
  float boostForce = 0;
  float runForce = 0;
  float runDownForce = 0;
  float flyForce = 0;
  float flyDownForce = 0;
  float boostTime = 0;
  float startBoostTime = 0;
  platform::Ref<platform::Transform> cachedTransform;
  platform::Ref<platform::Rigidbody> body;
  platform::Ref<platform::Transform> centerOfMass;
  State state = State::RUN;
  bool hasThruster = false;
  bool isEngineOn = false;
  platform::Ref<platform::AudioSource> boostSound;
  platform::Ref<platform::Animator> wingAnimator;
  platform::Ref<platform::ParticleSystem> starHit;
  float xThrow = 0;
  uint32_t layerMask = 0xffffffffu;
  float roll = 0;

  void Fields(platform::FieldVisitor& v) override;
  void Awake() override;
  void BeginGame() override;
  void UpdateGame(float dt) override;
  void FixedUpdateGame(float dt) override;
  void OnCollisionEnter(platform::Collision& collision) override;

  void SetState(State newState);
  State GetState() const { return state; }
  void NotifyFly();
  void HitEnergyPad(float upForce);
  void PickUpStar();
  void SetBoostTime(float value) { boostTime = startBoostTime = value; }
  platform::Vector3 GetPosition() const;
  bool HasSideView() const { return state == State::FLY; }
  bool HasThruster() const { return hasThruster; }
  float GetForwardSpeed() const;
  void SetXThrow(float x) { xThrow = x; }
  // At rest: slower than STOP_SPEED and turning slower than STOP_ANGULAR_SPEED.
  bool IsAtRest() const;

 private:
  bool Pressing() const;
  void SetMotorTorque(float torque);
  void SetWingOpen(bool open);
};

// The view: a run shot and a fly shot of the virtual-camera rig; the fly shot
// takes over exactly while the car flies.
class GameCamera : public GameItem {
 public:
  static constexpr int HIGH_PRIORITY = 11;
  static constexpr int LOW_PRIORITY = 9;

  platform::Ref<platform::Camera> viewCamera;
  platform::Ref<platform::VirtualCamera> runCamera;
  platform::Ref<platform::VirtualCamera> flyCamera;
  platform::Ref<Car> car;

  void Fields(platform::FieldVisitor& v) override;
  void UpdateGame(float dt) override;
  void SetCar(Car* c);
  platform::Camera* GetViewCamera() const { return viewCamera.get(); }
};

class HUD : public platform::MonoBehaviour {
 public:
  platform::Ref<platform::Transform> Content;
  platform::Ref<platform::Text> distanceText;

  void Fields(platform::FieldVisitor& v) override;
  void ShowInfo(int distance, int bonusMul, int bonusGem);
};

// A star or egg on the track: drawn towards the car when it comes near, picked
// up when it is close.
class Sphere : public GameItem {
 public:
  static constexpr float speed = 2.0f;
  static constexpr float MAX_DISTANCE = 6.0f;
  static constexpr float MIN_DISTANCE = 3.0f;

  platform::Ref<Car> character;

  void BeginGame() override;
  void UpdateGame(float dt) override;
};

// A pad that records a cash multiplier when the car touches it; it carries
// the level's star, or its egg when the eggs are shown.
class DoubleCashPad : public GameItem {
 public:
  int cashMultiplier = 1;
  platform::Ref<platform::Transform> starRoot;
  std::vector<platform::Ref<platform::GameObject>> starPrefabs;  // the star, then the egg

  void Fields(platform::FieldVisitor& v) override;
  void BeginGame() override;
  void OnCollisionEnter(platform::Collision& collision) override;
  // The car rides on wheel colliders, which touch nothing as collisions: a car
  // rolling over the pad counts through the pad's trigger volume too.
  void OnTriggerEnter(platform::Collider* other) override;
};

// A trigger that bounces the flying car up.
class EnergyPad : public platform::MonoBehaviour {
 public:
  float flyForce = 0;
  void Fields(platform::FieldVisitor& v) override;
  void OnTriggerEnter(platform::Collider* other) override;
};

// The trigger at the ramp's lip: the car passing it takes off.
class CarFlyDetector : public platform::MonoBehaviour {
 public:
  void OnTriggerEnter(platform::Collider* other) override;
};

// Keeps an axle level: the more compressed wheel is pushed down less than
// the other.
class AntiRollBar : public platform::MonoBehaviour {
 public:
  platform::Ref<platform::Rigidbody> body;
  platform::Ref<platform::WheelCollider> WheelL;
  platform::Ref<platform::WheelCollider> WheelR;
  float AntiRoll = 5000.0f;
  bool isOnGround = false;

  void Fields(platform::FieldVisitor& v) override;
  void FixedUpdate() override;
  bool IsOnGround() const { return isOnGround; }
};

// The car a contact belongs to: an object tagged "Player" with a car on it or above.
Car* PlayerCar(platform::GameObject* obj);

}  // namespace CarRamp
