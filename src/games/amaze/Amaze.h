#pragma once
// Roll-and-paint maze: a grid maze seen from above, built at run time from a
// small level text. A swipe rolls the piece in one of four directions until
// the next wall; every cell it passes is painted with the level's colour and
// the stars on the way are picked up. Every floor cell painted wins.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "minigame/Game.h"
#include "minigame/helpers/EmojiHandler.h"
#include "platform/anim/Animator.h"
#include "platform/core/Resources.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"

namespace Amaze {

enum class ROLE : int32_t { GIRL = 0, BAD_BOY = 1, GUY = 2 };

class GameItem;
class Car;
class FillBlock;

// A level text read whole and checked before anything is built.
struct LevelText {
  int w = 0, h = 0;  // inner sizes; the grid adds a wall ring around them
  float fieldOfView = 60.0f;
  std::vector<std::pair<int, std::string>> corners;  // corner id, template name
  int startX = 0, startY = 0, startDir = 0;          // counted inside the border
  std::vector<std::string> rows;                     // top row first, each cut to w characters

  int W() const { return w + 2; }
  int H() const { return h + 2; }
  // The wall flag of grid cell (x, y) (the ring counts as wall).
  bool IsWall(int x, int y) const;
};

// The largest inner side a level text may ask for.
inline constexpr int kMaxInnerSide = 64;

// Reads a level text; false with a message naming the fault when it is short,
// holds a token that is not a number where one belongs, or asks for a grid,
// start cell or direction that cannot be built.
bool ParseLevelText(const std::string& text, LevelText& out, std::string& error);

class Game : public ::BaseGame::Game<Game, GameItem> {
 public:
  enum class State : int32_t { IDLE = 0, SLIDE = 1, END = 2 };

  static constexpr float SWIPE_LIMIT = 0.4f;
  static constexpr float WIN_TIMER = 0.5f;
  static const int dx[4];
  static const int dy[4];
  static std::vector<std::string> tokens;

  platform::Ref<platform::TextAsset> data;
  float slideSpeed = 20.0f;
  platform::Ref<platform::Prefab> blockPrefab;
  platform::Ref<platform::Prefab> floorBlockPrefab;
  platform::Ref<platform::Transform> blockRoot;
  platform::Ref<platform::Transform> objectRoot;
  platform::Color fillColor = platform::Color::white();
  int slideDir = 0;
  int slideDistance = 0;
  bool newFill = false;
  platform::Ref<FillBlock> curFillBlock;
  int slideBlock = 0;
  float slideBlockProgress = 0;
  platform::Ref<platform::Prefab> fillBlockPrefab;
  platform::Ref<platform::Prefab> starPrefab;
  std::vector<std::string> carNames;
  std::vector<platform::Color> colors;
  platform::Ref<Car> car;
  platform::Ref<platform::Camera> gameCamera;
  platform::Vector3 originalCamPosition;
  int width = 0, height = 0;
  std::vector<bool> markers;                          // width * height, row by row
  std::vector<platform::Ref<FillBlock>> fillBlocks;   // width * height
  int x = 0, y = 0;
  int totalFillBlocks = 0;
  int numFillBlocks = 0;
  platform::Ref<platform::Transform> itemRoot;
  State state = State::IDLE;
  bool isDragging = false;
  platform::Vector3 startDragPosition;
  bool isAutoPlay = false;
  platform::Ref<platform::Transform> cameraTransform;
  platform::Vector3 defaultCamPos;
  platform::Vector3 camDestPos;
  platform::Vector3 camOffset{0, 3, 0};
  bool isTriggerWinCamera = false;
  float ticker = 0;

  void Fields(platform::FieldVisitor& v) override;
  void Awake() override;
  platform::Routine FirstRun() override;
  void BeginGame(bool isRefresh) override;
  void UpdateGame(float dt) override;

  void OnPointerDown(platform::BaseEventData* data) override;
  void OnPointerUp(platform::BaseEventData* data) override;
  void OnDrag(platform::BaseEventData* data) override;
  void OnAutoPlayClicked() { isAutoPlay = !isAutoPlay; }

  // Builds the level from its text; a refused text leaves the grid unbuilt
  // (a faulty level, logged) and touches nothing else.
  bool LoadData(platform::TextAsset* text);
  void SetState(State newState);
  void Slide(int dir);
  void AutoPlay();
  void CheckTarget(platform::Vector3 winPos);
  platform::Vector3 GetGroundPosition(platform::Vector2 screenPos) const;
  void SpawnBlock(int cx, int cy);
  void MarkObstacle(int cx, int cy);
  void SpawnFloorBlock(int cx, int cy);
  void SpawnStarBlock(int cx, int cy);
  FillBlock* SpawnFillBlock(int cx, int cy, int dir);
  platform::Vector3 GetCornerPosition(int id) const;
  platform::Color GetRandomColor();

  bool IsBuilt() const { return width > 0 && height > 0; }
  bool Inside(int cx, int cy) const { return cx >= 0 && cy >= 0 && cx < width && cy < height; }
  bool IsWall(int cx, int cy) const { return !Inside(cx, cy) || markers[Index(cx, cy)]; }
  FillBlock* FillAt(int cx, int cy) const;
  static platform::Vector3 CellCentre(int cx, int cy) { return {cx + 0.5f, 0.0f, cy + 0.5f}; }

 private:
  size_t Index(int cx, int cy) const { return static_cast<size_t>(cy) * static_cast<size_t>(width) + static_cast<size_t>(cx); }
  // The parent of what the game creates: the given root, else the level's own object.
  platform::Transform* Parent(platform::Transform* root) const;
  void UpdateSlide(float dt);
  void UpdateWinCamera(float dt);
};

class GameItem : public ::BaseGame::GameItem<Game, GameItem> {
 public:
  platform::Ref<Game> level;
  void SetLevel(Game* g) { level = g; }
};

class Character : public GameItem {
 public:
  enum class STATE : int32_t { NONE = 0, IDLE = 1, WALK = 2, WIN = 3 };

  platform::Ref<platform::Animator> animator;
  platform::Ref<EmojiHandler> emojiHandler;
  STATE state = STATE::NONE;
  platform::Vector3 localScale{1, 1, 1};
  float startSpeed = 0.5f;
  float ticker = 0;
  STATE lastState = STATE::NONE;
  bool isWaitingLose = false;

  void Fields(platform::FieldVisitor& v) override;

  virtual ROLE GetRole() { return ROLE::GIRL; }
  virtual void TriggerHitOtherCharacter(Character*) {}
  virtual void TriggerHitDeadZone() { gameObject()->SetActive(false); }
  virtual void TriggerHitEndPoint(platform::GameObject*) {}
  virtual void TriggerIdle() { SetState(STATE::IDLE); }
  virtual void TriggerWalk() { SetState(STATE::WALK); }
  virtual void TriggerWin() { SetState(STATE::WIN); }
  virtual bool CheckHitTarget(platform::GameObject*) { return false; }
  virtual void SetState(STATE next);
  STATE GetState() const { return state; }
};

class Car : public Character {
 public:
  platform::Ref<platform::Transform> cachedTransform;
  float angle = 0, targetAngle = 0;
  float rotateSpeed = 720.0f;
  bool isRunning = false;
  platform::Ref<platform::Transform> display;
  platform::Ref<platform::ParticleSystem> starHit;

  void Fields(platform::FieldVisitor& v) override;
  void Awake() override;
  void BeginGame() override;
  void UpdateGame(float dt) override;

  void SetGridPosition(int cx, int cy, int dir);
  void PickUpStar();
  void SetRunning(bool running) { isRunning = running; }
  void SetPosition(platform::Vector3 p) { if (cachedTransform) cachedTransform->SetLocalPosition(p); }
  void SetTargetAngle(float a) { targetAngle = a; }

 private:
  bool modelLoaded_ = false;
};

class FillBlock : public platform::MonoBehaviour {
 public:
  platform::Ref<platform::Transform> fillDisplay;
  platform::Ref<platform::Renderer> fillRenderer;
  platform::Material* material = nullptr;  // the renderer's own copy
  platform::Ref<platform::Transform> cachedTransform;

  void Fields(platform::FieldVisitor& v) override;
  void Awake() override;
  void SetPosition(int cx, int cy);
  void SetDirection(int d);
  void SetFillProgress(float v);
  void SetColor(platform::Color c);
};

class BlockItem : public platform::MonoBehaviour {
 public:
  bool hasEnded = false;
  void OnTriggerEnter(platform::Collider* other) override;
};

// A star on a floor cell: drawn towards the piece when it comes near, picked up on contact.
class Sphere : public GameItem {
 public:
  static constexpr float speed = 1.0f;
  static constexpr float MAX_DISTANCE = 1.0f;
  static constexpr float MIN_DISTANCE = 0.5f;

  platform::Ref<Car> character;

  void BeginGame() override;
  void UpdateGame(float dt) override;
};

}  // namespace Amaze
