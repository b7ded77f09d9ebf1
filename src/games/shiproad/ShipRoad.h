#pragma once
// Road drawing: the player holds a finger down to drive a little ship along an
// authored road. Held, it speeds up step by step; let go, it coasts and brakes.
// Stars along the first road are picked up as it passes; an obstacle's trigger
// volume blows it up and throws it back a stretch. Near the end of the last
// road the ending camera takes over and the ship finishes the road by itself.
//
// The road and the ship are the drawing games' path classes (games/drawpath)
// in their road style: the ship rises off the road to drive, turns smoothly
// toward the road's direction, and meets obstacles by trigger contact.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/pool/ParticleSystemLifeCheck.h"
#include "games/drawpath/DrawShape.h"
#include "games/drawpath/PathGame.h"
#include "games/drawpath/Pencil.h"
#include "platform/anim/Animator.h"
#include "platform/physics3d/Collider.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/VirtualCamera.h"

namespace ShipRoadGame {

class Game;
class Sphere;

class GameItem : public BaseGame::GameItem<Game, GameItem> {};

// A road. Its driven part is painted in one colour drawn at random from
// `color` when the road is created.
class DrawShape : public DrawPath::DrawShape {
 public:
  static constexpr int STAR_SPACING = 20;   // control points between stars
  static constexpr int ENDING_FX_BACK = 5;  // the finish effect stands this many points before the end

  std::vector<platform::Color> color;

  void Fields(platform::FieldVisitor& v) override;

  // A star from `prefab` every 20 control points, from point 20 up to 20
  // points before the end, under `parent` when one is given.
  std::vector<Sphere*> SpawnStar(platform::Prefab* prefab, platform::Transform* parent);
  // Stands `effect` 5 points before the road's end (further back past points
  // without a direction), its right axis along the road. A road of fewer than
  // 5 points leaves the effect where it is.
  void SetEndingFXPosition(platform::Transform* effect) const;
  float Progression() const { return totalDistance > 0 ? curDistance / totalDistance : 0.0f; }
  float RemainDistance() const { return totalDistance - curDistance; }

 protected:
  void InitColor(platform::Material* m) override;
};

using DrawCurve = DrawPath::DrawCurveT<DrawShape>;
using DrawCircle = DrawPath::DrawCircleT<DrawShape>;
using DrawCompoundShape = DrawPath::DrawCompoundShapeT<DrawShape>;
using GameCamera = DrawPath::GameCameraT<GameItem>;

// The road game has no walkers: the ship meets its obstacles as trigger
// volumes. This stands in for the walker type of the ship's base, whose walker
// list the road style never reads.
class NoObstacle : public GameItem {
 public:
  platform::Ref<platform::Transform> display;
};

// The ship. Lowering raises it off the road to drive; it settles back onto
// the road when lifted or thrown back. It turns smoothly toward the road.
class Pencil : public DrawPath::PencilT<GameItem, NoObstacle, DrawPath::RoadStyle> {
 public:
  platform::Ref<platform::ParticleSystem> starHit;
  int obstacleLayer = -1;  // the scene layer "Obstacle", looked up when the ship begins

  void Fields(platform::FieldVisitor& v) override;
  void BeginGame() override;

  // A star reached the ship: a bump, the pick-up sound and a sparkle.
  void PickUpStar();
  void InitModel() {}
  void TriggerEngine() {}
  void StopEngine() {}

  void OnTriggerEnter(platform::Collider* other) override { Touch(other); }
  void OnTriggerStay(platform::Collider* other) override { Touch(other); }

 private:
  void Touch(platform::Collider* other);
};

enum class GameState : int32_t { INTRO = 0, UP = 1, DOWN = 2, MOVE = 3, BACK = 4, END = 5, OUTRO = 6 };

class Game : public DrawPath::PathGame<Game, GameItem, GameState, DrawShape, Pencil> {
 public:
  using State = GameState;

  static constexpr float VEL_STEP = 0.035f;       // speed gained per frame while held
  static constexpr float FRICTION_STEP = 0.075f;  // speed lost per frame while coasting
  static constexpr float BACK_TIMER = 0.75f;      // a knock-back lasts this long
  static constexpr float DELAY_TIMER = 0.15f;     // the pause before the ship is thrown back
  static constexpr int priority = 100;            // the ending camera's, at the finish

  // ---- authored
  platform::Ref<LumaFox::ParticleSystemLifeCheck> explosionFX;
  platform::Ref<platform::VirtualCamera> endingCamera;
  platform::Ref<platform::GameObject> EndingFX;
  float finishDistance = 1.0f;
  platform::Ref<platform::Prefab> starPrefab;
  platform::Ref<platform::Transform> starParent;
  float drawSpeed = 2.5f;
  float moveSpeed = 3.0f;
  float backSpeed = 3.0f;
  float endingSpeed = 1.0f;

  // ---- run state
  float velocity = 0;

  void Fields(platform::FieldVisitor& v) override;
  void BeginGame(bool isRefresh) override;
  void UpdateGame(float dt) override;

  // The ship ran into an obstacle: it blows up and is thrown back. Ignored
  // during a knock-back.
  void TriggerHitBadBoy();
  // Ignored for the current state and while a knock-back runs.
  void SetState(State next);

  bool IsLastShape() const { return shapeId + 1 >= numShapes; }

 private:
  void PollTouch();
  void Drive(float dt);
  void Glide(float dt);
  void KnockBack(float dt);
  void Finish(float dt);
  void FillProgress();
};

// A star on the road: drawn toward the ship when it comes near, picked up when
// the ship reaches it.
class Sphere : public GameItem {
 public:
  static constexpr float speed = 1.0f;
  static constexpr float MAX_DISTANCE = 0.5f;
  static constexpr float MIN_DISTANCE = 0.2f;

  platform::Ref<Pencil> character;

  void UpdateGame(float dt) override;
};

// Starts its object's loop (an obstacle crossing the road and back) from the
// top when the level begins, so that a level's obstacles stand at the same
// places at the same moment of every run, however long the level took to load.
class LevelClock : public GameItem {
 public:
  platform::Ref<platform::Animator> animator;  // this object's when not set
  std::string stateName = "Loop";

  void Fields(platform::FieldVisitor& v) override;
  void BeginGame() override;
};

}  // namespace ShipRoadGame
