#pragma once
// Walk-and-paint: the player drags a finger like a virtual stick to walk a
// character over a square floor. The character and its train of minions,
// which grows with every star picked up, paint the floor where they walk,
// one region and colour after another; a region is done at 95 % and the
// level is won when every region is.
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "foundation/pool/GameObjectPool.h"
#include "games/paint/DrawCanvas.h"
#include "minigame/Game.h"
#include "minigame/TouchZonePoint.h"
#include "minigame/helpers/MovingObject.h"
#include "platform/anim/Animator.h"
#include "platform/core/Routine.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/VirtualCamera.h"

namespace WalkPaint {

class GameItem;
class DrawCanvas;
class Character;
class Obstacle;
class Sphere;

class Game : public BaseGame::Game<Game, GameItem> {
 public:
  enum class State : int32_t { NONE = -1, PREPARE = 0, IDLE = 1, ADD_MASK = 2, DRAW = 3, REMOVE_MASK = 4, WIN = 5, LOSE = 6 };

  struct PaintLayer : platform::Serializable {
    platform::Color color = platform::Color::white();
    platform::Ref<platform::Texture> mask;
    platform::Ref<platform::Transform> stars;
    bool autoDraw = false;
    void Fields(platform::FieldVisitor& v) override;
  };

  static constexpr float PREPARE_TIMER = 0.5f;
  static constexpr float IDLE_WAIT_TIME = 0.5f;
  static constexpr float END_TIMER = 2.0f;
  static constexpr float RETRY_TIMER = 0.5f;
  static constexpr int FOLLOW_CAMERA_PRIORITY = 100;
  static constexpr int END_CAMERA_PRIORITY = 150;

  State state = State::NONE;
  platform::Ref<platform::Transform> touchZone;
  platform::Ref<DrawCanvas> drawCanvas;
  platform::Ref<Character> character;
  platform::Ref<platform::VirtualCamera> followCamera, endCamera;
  int colliderLayer = -1;
  bool isDrawing = false, isTouchInside = false;
  std::vector<PaintLayer> paintLayers;
  int paintStep = 0;
  int numPaintSteps = 0;
  std::vector<Paint::PaintMask> paintMasks;
  float ticker = 0;
  std::vector<platform::Ref<Obstacle>> badBoys;
  platform::Vector3 startPos;
  bool isTouchDown = false;
  platform::Vector3 offset;

  void Fields(platform::FieldVisitor& v) override;
  void Awake() override;
  void BeginGame(bool isRefresh) override;
  // The level ends: the brush goes back to where it started.
  void EndGame(bool isRefresh) override;
  void UpdateGame(float dt) override;

  void ProcessPointerDown(platform::PointerEventData* data) override;
  void ProcessPointerUp(platform::PointerEventData* data) override;
  void ProcessDrag(platform::PointerEventData* data) override;

  void SetState(State next);
  void CheckDrawAt(platform::Vector3 position, platform::Vector3 lastPosition);
  void FillProgress(float progress);
  void SetGameLose() { SetState(State::LOSE); }
  // The region's covered share of the current layer.
  float CoveredRatio() const;

 private:
  // The finger's point on the touch zone.
  ::BaseGame::TouchZonePoint touch_;
};

class GameItem : public BaseGame::GameItem<Game, GameItem> {};

class DrawCanvas : public Paint::DrawCanvas<GameItem> {};

class Minion : public platform::MonoBehaviour {
 public:
  platform::Ref<platform::Animator> animator;
  platform::Vector3 originalLocalPosition;
  platform::Vector3 LastPosition;
  void Fields(platform::FieldVisitor& v) override;
  void Awake() override;
};

class Character : public GameItem {
 public:
  static constexpr float MOVE_SPEED = 0.4f;
  static constexpr float ROTATE_SPEED = 10.0f;
  static constexpr int MINION_IN_LINE = 8;
  static constexpr int MAX_MINION = 12;
  static constexpr float RADIUS = 1.0f;
  static constexpr float EDGE_MARGIN = 0.15f;
  static constexpr float SQUEEZE_STEP = 0.04f;

  platform::Ref<platform::Transform> display;
  platform::Ref<platform::Animator> animator;
  platform::Ref<platform::Transform> minionParent;
  std::vector<platform::Ref<platform::Prefab>> minionPrefabs;
  platform::Vector3 direction;
  float LIMIT_RANGE = 4.0f;
  platform::Quaternion nextRotation = platform::Quaternion::identity();
  std::vector<platform::Ref<Minion>> minions;
  std::unique_ptr<LumaFox::GameObjectPool> minionPool;
  int minionCount = 0;
  int level = 1;
  platform::Ref<platform::ParticleSystem> starHit;
  // Carried with the walker's template for its look; the walk itself does
  // not use them.
  platform::Ref<platform::Prefab> bubblePopFXPrefab;
  platform::Vector3 vel;
  platform::RoutineHandle bounceMinion_Coroutine;

  void Fields(platform::FieldVisitor& v) override;
  void BeginGame() override;
  void UpdateGame(float dt) override;

  void MoveDirection(platform::Vector3 offset);
  void StopMoving() { direction = platform::Vector3::zero(); }
  void SpawnMinion();
  bool IsActive() const;
  void ActiveCharacter();
  void DeactiveCharacter();
  std::vector<platform::Ref<Minion>>& GetMinions() { return minions; }
  void BounceMinion(Minion* minion, platform::Vector3 dir);

 private:
  void SetWalking(bool walking);
  void MinionUpkeep();
  platform::Routine Bounce(platform::Ref<Minion> minion, platform::Vector3 dir);
};

class Obstacle : public GameItem {
 public:
  static constexpr float MIN_DISTANCE = 0.05f;
  static constexpr float ROTATE_SPEED = 10.0f;

  platform::Ref<platform::Transform> display;
  platform::Ref<MovingObject> movingObject;
  platform::Ref<platform::Animator> animator;
  platform::Ref<Character> character;
  std::vector<platform::Ref<Minion>>* minions = nullptr;  // the character's, shared
  platform::Quaternion nextRotation = platform::Quaternion::identity();

  void Fields(platform::FieldVisitor& v) override;
  void BeginGame() override;
  void UpdateGame(float dt) override;
};

// A star pick-up. One tagged "EasterEgg" exists only when the easter eggs are
// shown, and an inactive star is never collected.
class Sphere : public GameItem {
 public:
  static constexpr float speed = 1.0f;
  static constexpr float MAX_DISTANCE = 0.15f;
  static constexpr float MIN_DISTANCE = 0.05f;

  platform::Ref<Character> character;
  bool show = false;

  void Awake() override;
  void BeginGame() override;
  void UpdateGame(float dt) override;
};

// The painting brush that stands by the floor. It follows its destination
// with a damped spring and holds the rotation it is given; the level ending
// sends it back to where it started. Its drawing operations are there for the
// scene's bindings; the walk does not drive it.
class Brush : public GameItem {
 public:
  static constexpr float MAX_ANGLE_X = 30.0f;
  static constexpr float ANGLE_PER_UNIT = 10.0f;

  platform::Ref<platform::Renderer> meshRenderer;
  platform::Ref<platform::Animator> animator;
  bool CanDrawing = false;
  platform::Vector3 startPosition;
  platform::Vector3 destination;
  platform::Quaternion startRotation = platform::Quaternion::identity();
  platform::Quaternion targetRotation = platform::Quaternion::identity();
  platform::Vector3 velocity;
  platform::Material* material = nullptr;  // the brush's own copy

  void Fields(platform::FieldVisitor& v) override;
  void Awake() override;
  void UpdateGame(float dt) override;
  void EndGame() override;

  void SetColor(platform::Color color);
  void SetPos(platform::Vector3 position) { destination = position; }
  void StartDrawing() { Trigger("start"); }
  void BrushUp();
  void BrushDown() { Trigger("down"); }
  void StopDrawing();
  void OnBrushDown() { CanDrawing = true; }
  // Tilts the brush about its x axis by 10 degrees per unit moved, at most 30
  // either way.
  void UpdateBrushAngle(float moved);

 private:
  void Trigger(const char* name);
};

// The stencil laid over the floor while a region is painted: it shows the
// region's mask in the paint colour and plays in and out.
class StencilMask : public GameItem {
 public:
  platform::Ref<platform::Renderer> meshRenderer;
  platform::Ref<platform::Animator> animator;
  platform::Material* material = nullptr;  // the stencil's own copy
  bool isPlayingAnimation = false;

  void Fields(platform::FieldVisitor& v) override;
  void Awake() override;
  void BeginGame() override;

  void BeginDraw(platform::Texture* mask, platform::Color color);
  void EndDraw();
  void PlayIn();
  void PlayOut();
  void FinishPlaying() { isPlayingAnimation = false; }
};

}  // namespace WalkPaint
