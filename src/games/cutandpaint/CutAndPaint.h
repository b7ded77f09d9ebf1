#pragma once
// Cut-and-paint: the player first cuts the piece out along its paths with a
// laser pencil (the shoe game's cut stage), then sprays it, layer by layer,
// by dragging over it. Tape flies in over the part of the piece that is not
// to be painted now; the layer is done at 95 % of its region and the tape
// flies off again. After the last layer an outro plays and the level is won.
#include <array>
#include <cstdint>
#include <vector>

#include "games/drawpath/CutGame.h"
#include "games/drawpath/DrawShape.h"
#include "games/drawpath/Pencil.h"
#include "games/paint/DrawCanvas.h"
#include "minigame/TouchZonePoint.h"
#include "platform/render/ParticleSystem.h"

namespace CutAndPaint {

class Game;
class GameItem : public BaseGame::GameItem<Game, GameItem> {};

// The path classes of this kind.
class DrawShape : public DrawPath::TintedShape {};
class DrawCurve final : public DrawPath::DrawCurveT<DrawShape> {};
class DrawCircle final : public DrawPath::DrawCircleT<DrawShape> {};
class DrawCompoundShape final : public DrawPath::DrawCompoundShapeT<DrawShape> {};
class Obstacle final : public DrawPath::ObstacleT<GameItem> {};
class GameCamera final : public DrawPath::GameCameraT<GameItem> {};
class Pencil final : public DrawPath::PencilT<GameItem, Obstacle, DrawPath::LaserCutStyle> {};

// The paint canvas with a covering layer: each layer brings its region and a
// cover (tape) over the rest; spray on the tape shows there but never counts.
class DrawCanvas : public Paint::DrawCanvas<GameItem> {
 public:
  platform::Color drawingLayer_OutColor = platform::Color(0.93f, 0.9f, 0.8f, 1);
  platform::Ref<platform::GameObject> drawingLayer_Out;
  platform::Ref<platform::Renderer> drawCanvasRenderer_Out;
  platform::Ref<platform::Material> drawCanvasMaterial_Out;
  platform::Ref<platform::GameObject> curRemoveBackgroundLayer;
  platform::Ref<platform::Material> removeMaterial;

  DrawCanvas() { resultQueueBase = 3000; }
  void Fields(platform::FieldVisitor& v) override;
  void Awake() override;
  void AddBackgroundLayer(const std::array<platform::Texture*, 2>& masks, platform::Color color);
  void BeginDraw(platform::Color color, const std::array<platform::Texture*, 2>& masks, const Paint::PaintMask& paintMask);
  void EndDraw();
};

// The spray can: rests at its idle point and follows the finger while it sprays.
class Sprayer : public GameItem {
 public:
  platform::Ref<platform::Renderer> sprayerMesh;
  platform::Ref<platform::Transform> sprayerIdlePos;
  platform::Ref<platform::ParticleSystem> sprayFX;

  void Fields(platform::FieldVisitor& v) override;
  void UpdateGame(float dt) override;
  void SetColor(platform::Color color);
  void PlayFX(bool on);
};

enum class GameState : int32_t {
  INTRO = 0, UP = 1, DOWN = 2, MOVE = 3, BACK = 4, END = 5, OUTRO = 6,
  PREPARE = 7, IDLE = 8, DRAW = 9, ADD_MASK = 10, REMOVE_MASK = 11, WIN = 12
};

class Game final : public DrawPath::CutGame<Game, GameItem, GameState, DrawShape, Pencil, Obstacle, GameCamera> {
 public:
  using State = GameState;

  struct PaintLayer : platform::Serializable {
    platform::Color color = platform::Color::white();
    std::vector<platform::Ref<platform::Texture>> mask;  // [0] the region, [1] the cover
    void Fields(platform::FieldVisitor& v) override;
  };

  static constexpr float MAX_RAY_CAST_DISTANCE = 50;
  static constexpr float ADD_MASK_TIME = 1.0f;
  static constexpr float IDLE_WAIT_TIME = 0.5f;
  static constexpr float PREPARE_TIMER = 0.5f;
  static constexpr float END_TIMER = 2.0f;
  static constexpr float RETRY_TIMER = 0.5f;

  platform::Ref<platform::Transform> touchZone;
  platform::Ref<platform::Timeline> outroSequence_Cut, outroSequence_Paint;
  std::vector<PaintLayer> paintLayers;
  int paintStep = 0, numPaintSteps = 0;
  std::vector<Paint::PaintMask> paintMasks;
  int floorLayer = -1;
  platform::Ref<DrawCanvas> drawCanvas;
  platform::Ref<Sprayer> sprayer;
  platform::Vector3 targetSprayerPosition, lastSprayerPosition;
  platform::Vector3 touchPosition, drawPosition;
  platform::Vector3 lastTouchPosition, drawOffset;

  void Fields(platform::FieldVisitor& v) override;
  void BeginGame(bool isRefresh) override;
  void ProcessPointerDown(platform::PointerEventData* data) override;
  void ProcessPointerUp(platform::PointerEventData* data) override;
  void ProcessDrag(platform::PointerEventData* data) override;

  bool IsPressing() const { return isPressing; }
  void CheckDrawAt(platform::Vector3 position, platform::Vector3 lastPosition);
  void FillProgress(float progress);
  float CoveredRatio() const { return drawCanvas ? drawCanvas->Ratio() : 0.0f; }

 protected:
  platform::Timeline* OutroSequence() override { return outroSequence_Cut.get(); }
  void OnOutroDone() override { SetState(State::PREPARE); }
  void OnEnterState(State next) override;
  void UpdateOtherState(float dt) override;

 private:
  std::array<platform::Texture*, 2> Masks(const PaintLayer& layer) const;
  void SprayAim();
  void ShowSpray(bool on);
  // The finger's point on the touch zone.
  ::BaseGame::TouchZonePoint touch_;
};

}  // namespace CutAndPaint
