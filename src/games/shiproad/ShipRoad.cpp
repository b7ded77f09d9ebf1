/*
 * Runs a level in which a ship follows a road while the player presses and coasts when the press
 * ends. Each update reads the touch, then runs one handler for the current state, and SetState
 * carries out what entering a state requires. Hitting an obstacle locks state changes through
 * canDraw, hides the ship and slides it back before play resumes. Coming near a road's end leads
 * to the next road or, on the last one, to an automatic run to the end and the win. Stars draw
 * near the ship and are collected on contact.
 */
#include "games/shiproad/ShipRoad.h"

#include <algorithm>
#include <string>

#include "foundation/InputWrapper.h"
#include "foundation/Logger.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Registry.h"
#include "platform/util/Random.h"
#include "ui/sound/HapticFeedback.h"
#include "ui/sound/SoundSystem.h"
#include "views/GameView.h"

namespace ShipRoadGame {

namespace {

using platform::Quaternion;
using platform::Vector3;

void Haptic(LumaFox::UIFeedbackType type) { LumaFox::HapticFeedback::Generate(type); }

void PlayEffect(LumaFox::ExSoundIDs id) {
  if (auto* sounds = LumaFox::SoundSystem::Instance())
    sounds->Play(LumaFox::SoundType::SFX, static_cast<int32_t>(id), false);
}

}  // namespace

// ------------------------------------------------------------------ DrawShape

void DrawShape::Fields(platform::FieldVisitor& v) {
  DrawPath::DrawShape::Fields(v);
  v("color", color);
}

void DrawShape::InitColor(platform::Material* m) {
  if (!m || color.empty()) return;  // no colours: the material keeps its own
  size_t pick = 0;
  // Without a running engine the first colour is used.
  if (platform::Engine* e = platform::Engine::Current())
    pick = static_cast<size_t>(e->random().Range(0, static_cast<int>(color.size())));
  m->SetColor("_CutoffColor", color[pick]);
}

// Places a star at every STAR_SPACING-th road point and keeps that many points free at both ends.
// With a spacing of 10, a road of 35 points gets stars at 10 and 20, and one of 19 points gets
// none.
std::vector<Sphere*> DrawShape::SpawnStar(platform::Prefab* prefab, platform::Transform* parent) {
  std::vector<Sphere*> stars;
  const int n = PointCount();
  if (!prefab || n - STAR_SPACING < STAR_SPACING) return stars;
  for (int k = STAR_SPACING; k <= n - STAR_SPACING; k += STAR_SPACING) {
    platform::GameObject* go = platform::Instantiate(prefab, parent);
    if (!go) continue;
    go->transform()->SetPosition(cpPositions[static_cast<size_t>(k)]);
    if (Sphere* star = go->GetComponent<Sphere>()) {
      stars.push_back(star);
    } else {
      // The faulty instance stays in the scene but is not returned, so the caller never registers
      // it as a star.
      platform::Log::Error("Level data is faulty: the star template has no ShipRoadGame.Sphere", go);
    }
  }
  return stars;
}

// Stands the effect ENDING_FX_BACK points before the road's end. If that point has no direction,
// earlier points are tried down to index 1, and if none has one the effect keeps its rotation.
void DrawShape::SetEndingFXPosition(platform::Transform* effect) const {
  const int n = PointCount();
  // A road this short has no point to stand the effect on.
  if (!effect || n < ENDING_FX_BACK || cpForwards.size() < static_cast<size_t>(n)) return;
  int i = n - ENDING_FX_BACK;
  while (cpForwards[static_cast<size_t>(i)] == Vector3::zero() && i >= 2) --i;
  const Vector3 forward = cpForwards[static_cast<size_t>(i)];
  effect->SetLocalPosition(cpPositions[static_cast<size_t>(i)]);
  // Turns the effect's x axis along the road.
  if (!(forward == Vector3::zero())) effect->SetRotation(Quaternion::FromToRotation(Vector3::right(), forward));
}

// ------------------------------------------------------------------ Pencil

void Pencil::Fields(platform::FieldVisitor& v) {
  PencilT::Fields(v);
  v("starHit", starHit);
}

void Pencil::BeginGame() {
  PencilT::BeginGame();
  // A negative layer makes Touch ignore every contact.
  obstacleLayer = platform::LayerMask::NameToLayer("Obstacle");
}

void Pencil::PickUpStar() {
  Haptic(LumaFox::UIFeedbackType::ImpactMedium);
  PlayEffect(LumaFox::ExSoundIDs::SFX_PICKUP);
  if (platform::ParticleSystem* fx = starHit.get()) fx->Play();
}

void Pencil::Touch(platform::Collider* other) {
  // Contacts keep coming after the level has ended; they no longer count.
  if (!other || obstacleLayer < 0 || HasEnd()) return;
  if (other->gameObject()->layer != obstacleLayer) return;
  if (Game* g = game.get()) g->TriggerHitBadBoy();
}

// ------------------------------------------------------------------ Game

void Game::Fields(platform::FieldVisitor& v) {
  PathGame::Fields(v);
  v("tutorialPath", tutorialPath)("explosionFX", explosionFX)("endingCamera", endingCamera)("EndingFX", EndingFX)(
      "finishDistance", finishDistance)("shapes", shapes)("pencil", pencil)("starPrefab", starPrefab)(
      "starParent", starParent)("drawSpeed", drawSpeed)("moveSpeed", moveSpeed)("backSpeed", backSpeed)(
      "endingSpeed", endingSpeed);
}

void Game::BeginGame(bool isRefresh) {
  PathGame::BeginGame(isRefresh);
  velocity = 0;
  DrawShape* first =
      BeginPaths("Level data is faulty: the level has no road", "Level data is faulty: the level has no ship");
  // Without a first road there is nothing to place stars or the ending effect on.
  if (!first) return;
  // Stars stand along the first road only.
  for (Sphere* star : first->SpawnStar(starPrefab.get(), starParent.get())) AddObject(star);
  if (platform::GameObject* fx = EndingFX.get()) first->SetEndingFXPosition(fx->transform());
}

void Game::PollTouch() {
  if (LumaFox::InputWrapper::GetTouchDown(0)) isPressing = true;
  // The release is tested last, so a press and release within one update ends as not pressed.
  if (LumaFox::InputWrapper::GetTouchUp(0)) isPressing = false;
}

// Starts the knock-back. While canDraw is false further hits are ignored, so touching the obstacle
// again cannot restart the delay.
void Game::TriggerHitBadBoy() {
  if (!canDraw) return;
  Haptic(LumaFox::UIFeedbackType::ImpactMedium);
  PlayEffect(LumaFox::ExSoundIDs::SFX_IMPACT_HARD_1);
  Pencil* p = pencil.get();
  if (p) p->SetActive(false);
  if (LumaFox::ParticleSystemLifeCheck* fx = explosionFX.get()) {
    // The effect is moved to the ship before it plays, so it appears where the hit happened.
    if (p) fx->transform()->SetPosition(p->transform()->position());
    fx->Play();
  }
  LumaFox::Logger::Info("The ship hit an obstacle on road " + std::to_string(shapeId + 1), "[ShipRoad]", this);
  ticker = 0;
  velocity = 0;
  // This must come before canDraw is cleared, because SetState refuses every change while it is
  // false.
  SetState(State::BACK);
  canDraw = false;
}

// Runs the entry actions of a state once per change. Asking for the current state does nothing.
void Game::SetState(State next) {
  if (next == state || !canDraw) return;
  state = next;
  Pencil* p = pencil.get();
  switch (next) {
    case State::UP:
    case State::END:
      if (p) p->MoveUp();
      break;
    case State::DOWN:
      if (p) p->MoveDown();
      break;
    case State::MOVE:
      AimAtNextShape(moveSpeed);
      break;
    case State::BACK:
      if (p) {
        p->MoveBack();
        p->SetActive(false);
      }
      break;
    case State::OUTRO:
      // The ending camera gets the game's own priority value only now, when the last stretch
      // begins.
      if (platform::VirtualCamera* cam = endingCamera.get()) cam->priority = priority;
      if (platform::GameObject* fx = EndingFX.get()) fx->SetActive(true);
      break;
    case State::INTRO:
      break;
  }
}

void Game::UpdateGame(float dt) {
  PathGame::UpdateGame(dt);
  // Touch is read before the switch, so a press takes effect in the same update.
  PollTouch();
  if (numShapes == 0) return;  // a faulty level: nothing to drive
  Pencil* p = pencil.get();
  switch (state) {
    case State::INTRO:
      StartPaths();
      break;
    case State::UP:
      if (isPressing) SetState(State::DOWN);
      break;
    case State::DOWN:
      Drive(dt);
      break;
    case State::MOVE:
      Glide(dt);
      break;
    case State::BACK:
      KnockBack(dt);
      break;
    case State::OUTRO:
      Finish(dt);
      break;
    case State::END:
      // The win waits until the pencil is fully up. Without a pencil it comes at once.
      if (!p || p->IsUp()) SetWin();
      break;
  }
}

// Speeds up while pressed and coasts after release. The speed steps are applied once per call, and
// only the distance travelled is scaled by dt.
void Game::Drive(float dt) {
  Pencil* p = pencil.get();
  if (isPressing) {
    // The road does not advance until the pencil reports that it is lowered.
    if (p && !p->LowerForPress()) return;
    Haptic(LumaFox::UIFeedbackType::Soft);
    if (velocity < drawSpeed) velocity = std::min(velocity + VEL_STEP, drawSpeed);
  } else {
    // The ship stops over two updates: with a speed of 1 and a friction step of 2, this call sets
    // the speed to 0 without moving, and the next one switches to UP.
    if (velocity <= 0) {
      SetState(State::UP);
      return;
    }
    velocity -= FRICTION_STEP;
    if (velocity < 0) {
      velocity = 0;
      return;
    }
  }
  DrawShape* s = CurrentShape();
  if (!s) return;
  s->Move(velocity * dt);
  FillProgress();
  FollowShape();
  // The road counts as done a little before its end, once less than finishDistance remains.
  if (s->RemainDistance() < finishDistance) SetState(IsLastShape() ? State::OUTRO : State::MOVE);
}

void Game::Glide(float dt) {
  if (GlideStep(dt)) return;
  // The glide starts only once the ship has settled.
  Pencil* p = pencil.get();
  // Drive can leave the pencil lowered or on its way down. The test avoids ordering the lift again
  // once it is rising.
  if (p->IsDown() || p->GetState() == Pencil::State::MOVE_DOWN) p->MoveUp();
}

// Waits until DELAY_TIMER, slides the ship back along the road until BACK_TIMER, then hands
// control back.
void Game::KnockBack(float dt) {
  ticker += dt;
  if (ticker > BACK_TIMER) {
    // Must be set before SetState below, which would otherwise be refused and leave the game in
    // BACK.
    canDraw = true;
    if (Pencil* p = pencil.get()) p->SetActive(true);
    // A finger still held down resumes driving directly, without passing through UP.
    SetState(isPressing ? State::DOWN : State::UP);
  } else if (ticker > DELAY_TIMER) {
    Haptic(LumaFox::UIFeedbackType::Soft);
    if (DrawShape* s = CurrentShape()) s->Move(-backSpeed * dt);
    FollowShape();
  }
}

// Moves at endingSpeed whether or not the player presses, until the road reports that it is
// finished.
void Game::Finish(float dt) {
  Haptic(LumaFox::UIFeedbackType::ImpactLight);
  DrawShape* s = CurrentShape();
  if (!s) return;
  s->Move(endingSpeed * dt);
  FillProgress();
  FollowShape();
  if (s->HasFinished()) SetState(State::END);
}

void Game::FillProgress() {
  DrawShape* s = CurrentShape();
  GameView* view = gameView.get();
  // The bar shows the share of the current road only: 30 of 120 gives 0.25. A road without length
  // is skipped to avoid dividing by zero.
  if (s && view && s->totalDistance > 0) view->FillBar(s->curDistance / s->totalDistance);
}

// ------------------------------------------------------------------ Sphere

void Sphere::UpdateGame(float dt) {
  // The ship is fetched from the game on first use, since SpawnStar does not hand it over.
  if (!character && game) character = game->pencil;
  Pencil* ship = character.get();
  if (!ship) return;
  const Vector3 at = ship->transform()->position();
  const Vector3 here = transform()->position();
  const float d = Vector3::Distance(here, at);
  // Within MIN_DISTANCE the star is collected and removes itself. Between that and MAX_DISTANCE it
  // moves towards the ship, and farther away it stays still.
  if (d < MIN_DISTANCE) {
    ship->PickUpStar();
    Delete();
  } else if (d < MAX_DISTANCE) {
    transform()->SetPosition(Vector3::MoveTowards(here, at, speed * dt));
  }
}

// ------------------------------------------------------------------ LevelClock

void LevelClock::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  v("animator", animator)("stateName", stateName);
}

void LevelClock::BeginGame() {
  GameItem::BeginGame();
  // An animator set in the level data is kept, and only a missing one is looked up on the clock's
  // own object.
  if (!animator) animator = GetComponent<platform::Animator>();
  if (platform::Animator* a = animator.get()) a->Play(stateName, 0, 0.0f);
}

// These run during static initialisation, before any level can start. The strings are the names
// the types are registered under and do not follow when a C++ class is renamed.
static auto registerGame = platform::Register<Game>("ShipRoadGame.Game");
static auto registerCurve = platform::Register<DrawCurve>("ShipRoadGame.DrawCurve");
static auto registerCircle = platform::Register<DrawCircle>("ShipRoadGame.DrawCircle");
static auto registerCompound = platform::Register<DrawCompoundShape>("ShipRoadGame.DrawCompoundShape");
static auto registerShape = platform::Register<DrawShape>("ShipRoadGame.DrawShape");
static auto registerPencil = platform::Register<Pencil>("ShipRoadGame.Pencil");
static auto registerCamera = platform::Register<GameCamera>("ShipRoadGame.GameCamera");
static auto registerSphere = platform::Register<Sphere>("ShipRoadGame.Sphere");
static auto registerClock = platform::Register<LevelClock>("ShipRoadGame.LevelClock");

}  // namespace ShipRoadGame
