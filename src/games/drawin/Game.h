#pragma once
// Outline drawing: the player holds a finger down to grow one straight line
// from the outline's first corner, pointing up, and lets go to guess the
// length of the outline. The line then swings onto the first edge; what is
// longer than the edge carries over the corner onto the next edge, and so on
// round the shape. Covering 80 to 100 % of the perimeter wins; anything else
// loses. A dashed preview of the outline scrolls meanwhile.
#include <cstdint>
#include <vector>

#include "minigame/Game.h"
#include "platform/math/Math.h"

namespace platform {
class Animator;
class LineRenderer;
class Material;
}  // namespace platform

namespace DrawInGame {

class Game;
class GameItem : public BaseGame::GameItem<Game, GameItem> {};

// The outline: its corners are the children of `pointRoot`, in order.
class ItemPoints : public GameItem {
 public:
  platform::Ref<platform::Transform> pointRoot;
  // The corners' world positions, then the first corner again (closed).
  std::vector<platform::Vector3> points;
  // The perimeter, the closing edge included.
  float maxDistance = 0;

  void Fields(platform::FieldVisitor& v) override;
  void Awake() override;
  void BeginGame() override;
  // Reads the corners again (the level's layout tools move them).
  void ReadCorners();
  int Length() const { return static_cast<int>(points.size()); }
  platform::Vector3 Item(int index) const;
};

class Game : public BaseGame::Game<Game, GameItem> {
 public:
  using Base = ::BaseGame::Game<Game, GameItem>;
  enum class STATE : int32_t { IDLE = 0, GENERATE_LINE = 1, ROTATE_LINE = 2, FILL_POINT = 3, RESULT = 4 };
  static constexpr float ROTATE_SPEED = 200.0f;
  // A win shows the level's "show" clip, then ends the level; a level without
  // one ends this long after the hit.
  static constexpr float WIN_DELAY = 1.0f;
  // A "show" that never starts playing does not hold the level up for longer.
  static constexpr float SHOW_TIMEOUT = 4.0f;

  platform::Ref<platform::LineRenderer> lineRenderer;
  platform::Ref<platform::LineRenderer> previewLineRenderer;
  platform::Ref<platform::Animator> animator;
  int32_t rotateSteps = 60;
  platform::Ref<ItemPoints> itemPoints;
  float lineGenerateSpeed = 0.1f;
  float WinPercentage = 0.8f;
  STATE state = STATE::IDLE;
  std::vector<platform::Vector3> positions;
  platform::Ref<platform::Material> dashedLineMaterial;
  float percentage = 0;
  float diffAngle = 0;
  float angle = 0;
  bool isClockWise = true;
  int32_t lastIndex = 0;
  bool isWin = false;

  void Fields(platform::FieldVisitor& v) override;
  void Awake() override;
  void BeginGame(bool isRefresh) override;
  void UpdateGame(float dt) override;

  void SetState(STATE next);
  STATE GetState() const { return state; }

 private:
  void EnterState(STATE s, STATE& request);
  void Rotate(float dt);
  void UpdateLine();
  float LineLength() const;
  void WaitForShow(float dt);

  float resultTicker_ = 0;
  bool showSeen_ = false;
};

}  // namespace DrawInGame
