#pragma once
// Laser and mirrors: an emitter shoots a beam across the floor; the player taps
// mirrors to turn them a quarter turn each. When the beam reaches the girl, she
// and the hero cheer, the camera swings towards them and the level is won.
// There is no way to lose.
#include <cstdint>
#include <vector>

#include "minigame/Game.h"
#include "minigame/GroundDrag.h"
#include "minigame/PointPath.h"
#include "platform/math/Math.h"

class EmojiHandler;
class CharacterPrefab;
class HumanAnimationCatcher;

namespace platform {
class Animator;
class AudioSource;
class Camera;
class Rigidbody;
class ParticleSystem;
class Prefab;
}  // namespace platform

namespace ReflectionGame {

enum class ROLE : int32_t { GIRL = 0, GUY = 1 };

class GameItem;
class Character;
class Player;
class Enemy;
class GameCamera;
class LaserBeam;

class Game : public BaseGame::Game<Game, GameItem> {
 public:
  using Base = ::BaseGame::Game<Game, GameItem>;
  static constexpr float WinSize = 2.5f;
  static constexpr float WinFoV = 30.0f;
  static constexpr float WIN_TIMER = 0.5f;
  // Where the rig's rotation ends at the end of the win swing.
  static constexpr float WIN_PITCH = -30.0f;

  std::vector<platform::Ref<platform::Camera>> mainCamera;
  platform::Ref<platform::Transform> cameraTransform;
  platform::Vector3 defaultCamPos;
  platform::Vector3 defaultCamAngle;
  std::vector<float> defaultOthorSize;
  std::vector<float> defaultFoV;
  platform::Vector3 camDest;
  platform::Vector3 camOffset;
  platform::Ref<GameCamera> gameCamera;
  platform::Ref<Player> player;
  platform::Ref<Enemy> enemy;
  platform::Ref<LaserBeam> laserBeam;
  bool isDragging = false;
  platform::Vector3 dragLastPos;
  int32_t ghostLayer = -1;
  int32_t characterLayer = -1;
  int32_t enemyLayer = -1;
  int32_t defaultLayer = 0;
  platform::Ref<platform::Transform> charactersParent;
  std::vector<platform::Ref<Character>> characters;
  int32_t target = 0;
  int32_t maxTarget = 0;
  bool isTriggerWinCamera = false;
  float ticker = 0;
  platform::Ref<platform::AudioSource> laserAmbience;
  bool isFinished = false;
  bool isReachEndScreen = false;
  bool isDestroyed = false;
  int32_t cameraCount = 0;

  void Fields(platform::FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override;
  void BeginGame(bool isRefresh) override;
  void UpdateGame(float dt) override;

  void OnPointerDown(platform::BaseEventData* data) override;
  void OnPointerUp(platform::BaseEventData* data) override;
  void OnDrag(platform::BaseEventData* data) override;

  void CheckTarget(platform::Vector3 winPos);
  void TriggerFinish();
  void End() { isReachEndScreen = true; }
  void TriggerLaserAmbience() {}
  void StopLaserAmbience() {}
  platform::Vector3 GetGroundPosition(platform::Vector2 screenPos) const;
  platform::Vector3 GetGroundOffsetPosition(platform::Vector2 screenPos) const;

  int32_t GhostLayer() const { return ghostLayer; }
  int32_t CharacterLayer() const { return characterLayer; }
  int32_t EnemyLayer() const { return enemyLayer; }
  int32_t DefaultLayer() const { return defaultLayer; }

  // The hero has reached the girl: mirror taps and new arrivals count no more.
  bool HeroHasWon() const;
  // The parent of objects the level creates without one: the level itself.
  platform::Transform* LevelRoot() { return transform(); }
};

class GameItem : public BaseGame::GameItem<Game, GameItem> {};

class Character : public GameItem {
 public:
  enum class STATE : int32_t { NONE = 0, IDLE = 1, WALK = 2, WIN = 3, DETECTED = 4, RUN = 5 };
  static constexpr const char* GROUND_LAYER = "Ground";
  static constexpr const char* CHARACTER_LAYER = "Character";
  static constexpr const char* DEADZONE_LAYER = "DeadZone";
  static constexpr const char* ITEM_LAYER = "Item";
  static constexpr const char* GHOST_LAYER = "Ghost";
  static constexpr float FLUSH_TIMER = 0.5f;
  static constexpr int32_t MAX_CHECKER = 5;

  platform::Ref<platform::Animator> animator;
  platform::Ref<EmojiHandler> emojiHandler;
  STATE state = STATE::NONE;
  STATE lastState = STATE::NONE;
  bool isWaitingLose = false;
  bool isGameBegin = false;
  int32_t raycastMask = -1;
  float startSpeed = 0.5f;
  float ticker = 0;

  void Fields(platform::FieldVisitor& v) override;
  void EndGame() override { isGameBegin = false; }

  virtual int32_t GetRole() const { return 0; }
  virtual void TriggerHitOtherCharacter(Character*) {}
  virtual void TriggerHitDeadZone();
  virtual void TriggerHitEndPoint(platform::GameObject*) {}
  virtual void TriggerDetected() {}
  virtual void TriggerIdle() { SetState(STATE::IDLE); }
  virtual void TurnIntoOtherThing();
  virtual void TriggerScare() { SetState(STATE::IDLE); }
  virtual void TriggerWin() { SetState(STATE::WIN); }
  virtual bool CheckHitTarget(Character*) { return false; }
  virtual void SetState(STATE s);
  STATE GetState() const { return state; }

 protected:
  // Puts the active shop character of `category` under `display`, takes its
  // animator and switches its own shop behaviour off; adds the rainbow effect.
  // Returns the rig of the model (or none).
  CharacterPrefab* DressUp(const char* category, platform::Transform* display, platform::Prefab* rainbow,
                           platform::Ref<platform::ParticleSystem>& rainbowFX);
  // Plays the rainbow when the win animation ends.
  void ListenForWinEnd(HumanAnimationCatcher* catcher);

 private:
  int winEndToken_ = -1;
  platform::Ref<HumanAnimationCatcher> listened_;
};

class Player : public Character {
 public:
  platform::Ref<platform::Transform> display;
  platform::Ref<platform::Transform> cachedTransform;
  platform::Ref<platform::Rigidbody> body;
  float viewAngle = 90.0f;
  float viewRange = 5.0f;
  platform::Ref<platform::Transform> rotateTransform;
  float speed = 3.0f;
  float moveScale = 3.0f;
  float direction = 180.0f;
  float rotateSpeed = 540.0f;
  bool isRunning = false;
  platform::Vector3 dragVelocity;
  bool canFinish = false;
  platform::Ref<platform::Prefab> rainBowPref;
  platform::Ref<platform::ParticleSystem> rainbowFX;
  platform::Ref<HumanAnimationCatcher> catcher;
  platform::Ref<CharacterPrefab> characterHandler;

  void Fields(platform::FieldVisitor& v) override;
  int32_t GetRole() const override { return 1; }
  void BeginGame() override;
  void Stop() { dragVelocity = platform::Vector3::zero(); }
  void Move(platform::Vector3 move);
  platform::Vector3 GetPosition() const;
};

class Enemy : public Character {
 public:
  platform::Ref<platform::Transform> display;
  platform::Ref<platform::Transform> cachedTransform;
  platform::Ref<platform::Prefab> rainBowPref;
  platform::Ref<platform::ParticleSystem> rainbowFX;
  platform::Ref<HumanAnimationCatcher> catcher;
  platform::Ref<CharacterPrefab> characterHandler;

  void Fields(platform::FieldVisitor& v) override;
  int32_t GetRole() const override { return 0; }
  void BeginGame() override;
};

// The rig over the dragged hero (minigame/GroundDrag.h).
class GameCamera : public BaseGame::GroundFollowCamera<GameItem, Player> {};

// A list of points kept for level layouts (minigame/PointPath.h).
class Path : public BaseGame::PointPath {};

}  // namespace ReflectionGame
