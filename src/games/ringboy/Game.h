/*
 * Declares the level and the items in it on top of the shared minigame templates. Game holds
 * references to the seeker, the hidden character and the heart, and owns the visibility checker;
 * the items reach each other through their game reference. Character carries the state that Player
 * and Enemy share, and a change of state goes through the virtual SetState. Finds are reported to
 * Game::CheckTarget, which compares target with maxTarget and starts the win shot.
 */
#pragma once
// Hide-and-seek: the player drags a finger to walk the seeker through a walled
// floor seen from above. A heart wanders along its waypoints; when it comes
// into the seeker's view cone it turns into the hidden character, both cheer,
// the camera flies to the pair and the level is won. Star pickups drift to the
// seeker; an egg pickup opens the gift flow; roof pieces fade while they stand
// between a camera and the seeker.
#include <cstdint>
#include <memory>
#include <vector>

#include "games/ringboy/FieldOfView.h"
#include "games/ringboy/VisibilityChecker.h"
#include "minigame/Game.h"
#include "minigame/GroundDrag.h"
#include "minigame/PointPath.h"
#include "platform/core/Routine.h"
#include "platform/math/Math.h"

// These types appear below only inside Ref members, so declaring them is enough here.
class EmojiHandler;
class CharacterPrefab;
class HumanAnimationCatcher;
class MovingObject;

namespace platform {
class Animator;
class Camera;
class Rigidbody;
class ParticleSystem;
class MeshRenderer;
class Material;
class Prefab;
}  // namespace platform

namespace RingBoyGame {

// The same numbers that GetRole returns as plain integers: 0 for Enemy, 1 for Player.
enum class ROLE : int32_t { GIRL = 0, GUY = 1 };

class GameItem;
class Player;
class Enemy;
class Obstacle;
class GameCamera;
class Character;

class Game : public BaseGame::Game<Game, GameItem> {
 public:
  using Base = ::BaseGame::Game<Game, GameItem>;
  // Field of view the cameras are given as the goal of the win shot.
  static constexpr float WinFoV = 30.0f;
  static constexpr float WIN_TIMER = 0.5f;

  std::vector<platform::Ref<platform::Camera>> mainCamera;
  platform::Ref<platform::Transform> cameraTransform;
  // Where the win shot starts: stored in BeginGame and replaced by the rig's current position when
  // the shot begins.
  platform::Vector3 defaultCamPos;
  platform::Vector3 defaultCamAngle;
  // This list and defaultFoV hold one entry per slot of mainCamera, in the same order.
  std::vector<float> defaultOthorSize;
  std::vector<float> defaultFoV;
  platform::Vector3 camDest;
  platform::Vector3 camOffset;
  // Width and height are handed to the visibility checker in Awake; changing them later does not
  // resize it.
  int32_t width = 10;
  int32_t height = 16;
  platform::Ref<GameCamera> gameCamera;
  platform::Ref<platform::Transform> obstacleRoot;
  // Owned here, while the view cone keeps only a bare pointer to it, so it must not be replaced
  // once the player has begun.
  std::unique_ptr<VisibilityChecker> visibilityChecker;
  platform::Ref<Player> player;
  platform::Ref<Enemy> enemy;
  platform::Ref<Obstacle> movingHeart;
  bool isDragging = false;
  platform::Vector3 dragLastPos;
  // The layer FadeRoofs casts against; roof pieces need a collider on it to fade.
  int32_t defaultLayer = 0;
  platform::Ref<platform::Transform> charactersParent;
  std::vector<platform::Ref<Character>> characters;
  // Finds so far; the win shot starts when this reaches maxTarget.
  int32_t target = 0;
  int32_t maxTarget = 0;
  // Set by the last find; from then on CheckTarget ignores calls and UpdateGame steps the shot.
  bool isTriggerWinCamera = false;
  // Clock of the win shot, put back to 0 when the shot begins.
  float ticker = 0;
  // Makes the enemy load the egg model instead of the usual character.
  bool hasEasterEgg = false;
  bool isReachEndScreen = false;
  int32_t cameraCount = 0;

  void Fields(platform::FieldVisitor& v) override;
  void Awake() override;
  void BeginGame(bool isRefresh) override;
  void UpdateGame(float dt) override;

  void OnPointerDown(platform::BaseEventData* data) override;
  void OnPointerUp(platform::BaseEventData* data) override;
  void OnDrag(platform::BaseEventData* data) override;

  // Null until Awake has run.
  VisibilityChecker* GetVisibilityChecker() const { return visibilityChecker.get(); }
  void CheckTarget(platform::Vector3 winPos);
  platform::Vector3 GetGroundPosition(platform::Vector2 screenPos) const;
  platform::Vector3 GetGroundOffsetPosition(platform::Vector2 screenPos) const;
  // Registered by name as "End", so content can call it.
  void End() { isReachEndScreen = true; }

  // The parent of objects the level creates without one: the level itself.
  platform::Transform* LevelRoot() { return transform(); }

 private:
  void FadeRoofs(platform::Vector3 towards);
};

class GameItem : public BaseGame::GameItem<Game, GameItem> {};

// The common part of seeker and hidden character. The Trigger and Check methods are hooks that do
// nothing unless overridden, apart from TriggerIdle and TriggerWin, which change the state.
class Character : public GameItem {
 public:
  enum class STATE : int32_t { NONE = 0, IDLE = 1, WALK = 2, RUN = 3, WIN = 4 };

  platform::Ref<platform::Animator> animator;
  platform::Ref<EmojiHandler> emojiHandler;
  STATE state = STATE::NONE;
  platform::Vector3 lastPos;
  platform::Vector3 localScale;
  int32_t raycastMask = -1;
  float startSpeed = 0.5f;
  bool isGameBegin = false;
  float ticker = 0;
  STATE lastState = STATE::NONE;
  bool isWaitingLose = false;

  void Fields(platform::FieldVisitor& v) override;
  void EndGame() override { isGameBegin = false; }

  // Role 0 counts as someone to find, so a subclass that is not a target has to override this.
  virtual int32_t GetRole() const { return 0; }
  virtual void TriggerHitOtherCharacter(Character*) {}
  virtual void TriggerDetected() {}
  virtual void TriggerIdle() { SetState(STATE::IDLE); }
  // Goes through the virtual SetState, so a subclass's additions run as well.
  virtual void TriggerWin() { SetState(STATE::WIN); }
  virtual bool CheckHitTarget(Character*) { return false; }
  virtual void SetState(STATE s);
  STATE GetState() const { return state; }

 protected:
  void SetWalkFlag(bool on);
};

// The seeker. Move and Stop only change dragVelocity; the walking, turning and looking happen in
// UpdateGame.
class Player : public Character {
 public:
  // Below this speed the walk animation is switched off.
  static constexpr float MIN_SPEED = 0.1f;

  platform::Ref<platform::Transform> display;
  platform::Ref<platform::Transform> cachedTransform;
  platform::Ref<platform::Rigidbody> body;
  platform::Ref<FieldOfView> fov;
  // The view angle and range replace the cone's own values when BeginGame calls its Init.
  float viewAngle = 90.0f;
  float viewRange = 5.0f;
  platform::Ref<Enemy> enemy;
  platform::Ref<platform::Transform> rotateTransform;
  platform::Vector3 outPosition;
  // Upper limit for the length of dragVelocity.
  float speed = 3.0f;
  float moveScale = 3.0f;
  // The heading shown now, in degrees; it follows targetDirection at no more than rotateSpeed
  // degrees a second.
  float direction = 180.0f;
  float targetDirection = 180.0f;
  float rotateSpeed = 540.0f;
  bool isRunning = false;
  // Keeps its value from frame to frame, so the seeker walks on until Stop clears it or another
  // Move changes it.
  platform::Vector3 dragVelocity;
  bool canFinish = false;
  platform::Ref<platform::Prefab> rainBowPref;
  platform::Ref<platform::ParticleSystem> rainbowFX;
  platform::Ref<HumanAnimationCatcher> catcher;
  platform::Ref<CharacterPrefab> characterHandler;
  platform::Ref<Obstacle> movingHeart;

  void Fields(platform::FieldVisitor& v) override;
  int32_t GetRole() const override { return 1; }
  void BeginGame() override;
  void UpdateGame(float dt) override;
  void SetState(STATE s) override;

  void Move(platform::Vector3 move);
  void Stop() { dragVelocity = platform::Vector3::zero(); }
  platform::Vector3 GetPosition() const;
  bool IsActive() const;
  void Run() { SetState(STATE::RUN); }
  void SetRunning(bool running) { isRunning = running; }
  void SetPosition(platform::Vector3 p);
  void SetTargetDirection(platform::Vector3 dir);
  void TriggerCanEnd() { canFinish = true; }
  void UpdateTarget();

 private:
  // Subscription to the catcher's WinEndEvent; negative means not subscribed yet.
  int winEndToken_ = -1;
};

class Enemy : public Character {
 public:
  // Parent of the model, switched off until the heart is caught.
  platform::Ref<platform::Transform> display;
  platform::Ref<platform::Transform> cachedTransform;
  platform::Ref<platform::Prefab> rainBowPref;
  platform::Ref<platform::ParticleSystem> rainbowFX;
  platform::Ref<HumanAnimationCatcher> catcher;
  platform::Ref<CharacterPrefab> characterHandler;
  platform::Ref<platform::GameObject> model;  // the instantiated character

  void Fields(platform::FieldVisitor& v) override;
  int32_t GetRole() const override { return 0; }
  void BeginGame() override;
};

// The wandering heart that stands in for the hidden character until it is seen.
class Obstacle : public GameItem {
 public:
  static constexpr float MIN_DISTANCE = 0.1f;
  platform::Ref<platform::Transform> display;
  platform::Ref<MovingObject> movingObject;
  // Cleared for good by GetCaught, which ends the updates.
  bool isMoving = true;

  void Fields(platform::FieldVisitor& v) override;
  void UpdateGame(float dt) override;
  void GetCaught();
  platform::Vector3 GetDisplayPosition() const;
};

// A pickup that drifts to a seeker closer than MAX_DISTANCE and is collected within MIN_DISTANCE.
class Sphere : public GameItem {
 public:
  static constexpr float speed = 1.0f;
  static constexpr float MAX_DISTANCE = 1.5f;
  static constexpr float MIN_DISTANCE = 0.5f;
  platform::Ref<platform::Prefab> starHitPrefab;
  platform::Ref<Player> character;
  // Whether the application wanted eggs shown when this pickup awoke.
  bool show = false;

  void Fields(platform::FieldVisitor& v) override;
  void Awake() override;
  void BeginGame() override;
  void UpdateGame(float dt) override;
};

// A roof piece with two alphas: others set nextAlpha, and UpdateGame moves currentAlpha towards
// it, so a change is never a jump.
class Ceiling : public GameItem {
 public:
  static constexpr float speed = 4.0f;
  static constexpr float TRANSPARENT_ALPHA = 0.5f;
  platform::Ref<platform::MeshRenderer> meshRenderer;
  platform::Ref<platform::Material> material;
  int32_t characterLayer = -1;
  float nextAlpha = 1.0f;
  float currentAlpha = 1.0f;

  void Awake() override;
  void Start() override;
  void UpdateGame(float dt) override;
  // Sets only the aim; Restore sets it back to 1 at its next half-second tick, so a lasting fade
  // needs repeated calls.
  void SetTransparent(bool transparent) { nextAlpha = transparent ? TRANSPARENT_ALPHA : 1.0f; }

 private:
  // Endless routine, started once from Start.
  platform::Routine Restore();
};

// The rig over the dragged hero (minigame/GroundDrag.h).
class GameCamera : public BaseGame::GroundFollowCamera<GameItem, Player> {};

// A wall outline or waypoint list in the level (minigame/PointPath.h).
class Path : public BaseGame::PointPath {};

}  // namespace RingBoyGame
