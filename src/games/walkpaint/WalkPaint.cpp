/*
 * Steps a level through its paint layers with a state machine, while a steered character and its
 * followers lay strokes on one canvas. A drag goes from Game::ProcessDrag to
 * Character::MoveDirection; the character's next update moves it and sends its old and new
 * positions back through Game::CheckDrawAt. The ratio the canvas reports then moves the state on
 * to the next layer, or to the win after the last. Game::Awake has to run before any layer starts,
 * because it builds the layer and mask lists that SetState indexes with paintStep. Stars add
 * followers, and obstacles knock them out of their slots for a while.
 */
#include "games/walkpaint/WalkPaint.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "app/GameApplication.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/util/Random.h"
#include "shop/models/AssignModel.h"
#include "ui/sound/HapticFeedback.h"
#include "ui/sound/SoundSystem.h"
#include "views/GameView.h"

namespace WalkPaint {

namespace {

using platform::Quaternion;
using platform::Vector3;

void Haptic(LumaFox::UIFeedbackType type) { LumaFox::HapticFeedback::Generate(type); }

void PickupSound() {
  if (auto* sounds = LumaFox::SoundSystem::Instance()) sounds->PlaySFX(LumaFox::ExSoundIDs::SFX_PICKUP);
}

float SignOf(float v) { return v < 0 ? -1.0f : 1.0f; }  // sign(0) counts as +1

}  // namespace

// ------------------------------------------------------------------ Game

void Game::PaintLayer::Fields(platform::FieldVisitor& v) {
  v("color", color)("mask", mask)("stars", stars)("autoDraw", autoDraw);
}

void Game::Fields(platform::FieldVisitor& v) {
  ::BaseGame::Game<Game, GameItem>::Fields(v);
  v("touchZone", touchZone)("drawCanvas", drawCanvas)("character", character)("followCamera", followCamera)(
      "endCamera", endCamera)("paintLayers", paintLayers);
}

void Game::Awake() {
  ::BaseGame::Game<Game, GameItem>::Awake();
  colliderLayer = platform::LayerMask::NameToLayer("Collider");
  // Every layer's mask is counted now. A layer whose mask cannot be counted
  // (unreadable, sides not multiples of 8 or unlike the canvas's, or no pixel
  // of the region colour) could never reach its share: it is left out of the
  // level with a logged error instead of locking the level.
  int canvasW = 0, canvasH = 0;
  const bool hasCanvas = drawCanvas && drawCanvas->TargetSize(canvasW, canvasH);
  if (!hasCanvas) platform::Log::Error("Walk-and-paint: the level has no paint canvas with a render texture", this);
  std::vector<PaintLayer> kept;
  paintMasks.clear();
  for (size_t i = 0; i < paintLayers.size(); ++i) {
    PaintLayer& layer = paintLayers[i];
    const std::string what = "Walk-and-paint: paint layer " + std::to_string(i) + " (mask \"" +
                             (layer.mask ? layer.mask->name : std::string("none")) + "\") refused: ";
    Paint::PaintMask mask;
    std::string error;
    const bool ok = Paint::CountLayerRegion(hasCanvas, canvasW, canvasH, layer.mask.get(), mask, error);
    // Done before the result is checked, so a refused layer's stars are hidden too.
    if (layer.stars) layer.stars->gameObject()->SetActive(false);
    if (!ok) {
      platform::Log::Error(what + error, this);
      continue;
    }
    // The layer and its mask are pushed together, so one index serves both lists. If layer 1 of 0,
    // 1 and 2 is refused, steps 0 and 1 are the authored layers 0 and 2.
    kept.push_back(layer);
    paintMasks.push_back(std::move(mask));
  }
  paintLayers = std::move(kept);
  numPaintSteps = static_cast<int>(paintLayers.size());
}

void Game::BeginGame(bool isRefresh) {
  ::BaseGame::Game<Game, GameItem>::BeginGame(isRefresh);
  isDrawing = isTouchInside = false;
  ticker = 0;
  paintStep = 0;
  badBoys.clear();
  // The obstacles are gathered here so that the WIN entry can hide them.
  for (Obstacle* o : platform::FindObjectsOfType<Obstacle>()) badBoys.push_back(o);
  SetState(State::PREPARE);
}

float Game::CoveredRatio() const { return drawCanvas ? drawCanvas->Ratio() : 0.0f; }

// Runs the entry actions of a state once; asking for the current state does nothing. The new state
// is stored before its actions run, which lets ADD_MASK call SetState again from inside its own
// entry.
void Game::SetState(State next) {
  if (next == state) return;
  state = next;
  switch (state) {
    case State::PREPARE:
      ticker = 0;
      if (followCamera) followCamera->priority = FOLLOW_CAMERA_PRIORITY;
      break;
    case State::IDLE:
      ticker = 0;
      // Entering IDLE counts the layer just finished. With 2 layers, paintStep goes 0, 1, 2, and
      // at 2 UpdateGame picks WIN instead of ADD_MASK.
      paintStep += 1;
      break;
    case State::ADD_MASK: {
      if (paintStep < 0 || paintStep >= numPaintSteps || !drawCanvas) break;
      PaintLayer& layer = paintLayers[static_cast<size_t>(paintStep)];
      drawCanvas->AddBackgroundLayer(layer.mask.get(), layer.color);
      // An automatic layer is finished as soon as its background is added. The nested call moves
      // to IDLE and counts the layer, so UpdateGame does not see ADD_MASK and the player has
      // nothing to paint.
      if (layer.autoDraw) {
        drawCanvas->EndDraw();
        SetState(State::IDLE);
        break;
      }
      drawCanvas->BeginDraw(layer.color, layer.mask.get(), paintMasks[static_cast<size_t>(paintStep)]);
      if (platform::Transform* stars = layer.stars.get()) {
        // Stars join the game when their layer begins, and only direct children of `stars` are
        // looked at.
        for (int i = 0; i < stars->childCount(); ++i)
          if (Sphere* s = stars->GetChild(i)->gameObject()->GetComponent<Sphere>()) AddObject(s);
        stars->gameObject()->SetActive(true);
      }
      Haptic(LumaFox::UIFeedbackType::ImpactLight);
      FillProgress(0);
      break;
    }
    case State::DRAW:
      // The character first appears with the first layer to be painted. The IsActive test keeps it
      // from being added to the game again on later layers.
      if (Character* c = character.get(); c && !c->IsActive()) {
        c->ActiveCharacter();
        AddObject(c);
      }
      break;
    case State::REMOVE_MASK:
      if (drawCanvas) drawCanvas->EndDraw();
      Haptic(LumaFox::UIFeedbackType::ImpactLight);
      FillProgress(1);
      break;
    case State::WIN:
      ticker = 0;
      if (endCamera) endCamera->priority = END_CAMERA_PRIORITY;
      if (Character* c = character.get(); c && c->IsActive()) c->DeactiveCharacter();
      for (auto& o : badBoys)
        if (Obstacle* ob = o.get(); ob && ob->gameObject()->activeSelf()) ob->gameObject()->SetActive(false);
      for (PaintLayer& layer : paintLayers)
        if (layer.stars) layer.stars->gameObject()->SetActive(false);
      break;
    case State::LOSE:
      ticker = 0;
      if (endCamera) endCamera->priority = END_CAMERA_PRIORITY;
      break;
    case State::NONE:
      break;
  }
}

// ADD_MASK and REMOVE_MASK each last a single update; IDLE, PREPARE and the two endings wait on
// the ticker, and DRAW waits on the covered share.
void Game::UpdateGame(float dt) {
  ::BaseGame::Game<Game, GameItem>::UpdateGame(dt);
  switch (state) {
    case State::PREPARE:
      ticker += dt;
      // A direct store: the IDLE entry is skipped, so paintStep stays 0 and
      // the running timer lets the first layer come on the next frame.
      if (ticker >= PREPARE_TIMER) state = State::IDLE;
      break;
    case State::IDLE:
      ticker += dt;
      if (ticker >= IDLE_WAIT_TIME) SetState(paintStep < numPaintSteps ? State::ADD_MASK : State::WIN);
      break;
    case State::ADD_MASK:
      SetState(State::DRAW);
      break;
    case State::DRAW:
      if (CoveredRatio() >= Paint::PaintCoverage::FILL_SUCCESS_RATIO) SetState(State::REMOVE_MASK);
      break;
    case State::REMOVE_MASK:
      Haptic(LumaFox::UIFeedbackType::Success);
      PickupSound();
      SetState(State::IDLE);
      break;
    case State::WIN:
      // The ticker stops growing once END_TIMER is reached, but SetWin is called on each update
      // from then on. LOSE works the same way with RETRY_TIMER.
      if (ticker < END_TIMER) ticker += dt;
      if (ticker >= END_TIMER) SetWin();
      break;
    case State::LOSE:
      if (ticker < RETRY_TIMER) ticker += dt;
      if (ticker >= RETRY_TIMER) SetLose();
      break;
    case State::NONE:
      break;
  }
}

// Takes the new position first, while the canvas takes the old one first, hence the swap. Strokes
// outside DRAW are dropped, so callers need not check the state.
void Game::CheckDrawAt(Vector3 position, Vector3 lastPosition) {
  if (state != State::DRAW || !drawCanvas) return;
  drawCanvas->Draw(lastPosition, position);
}

void Game::FillProgress(float progress) {
  if (GameView* view = gameView.get()) view->FillBar(progress);
}

void Game::ProcessPointerDown(platform::PointerEventData* data) {
  if (!data || data->pointerId > 0) return;
  touch_.Press(*data);
  Vector3 local;
  // When the touch gives no point, isTouchDown is not set, and the drags that follow are ignored.
  if (!touch_.Point(*data, touchZone.get(), local)) return;
  isTouchDown = true;
  startPos = local;
}

void Game::ProcessPointerUp(platform::PointerEventData* data) {
  if (!data || data->pointerId > 0) return;
  isTouchDown = false;
  if (Character* c = character.get()) c->StopMoving();
}

void Game::ProcessDrag(platform::PointerEventData* data) {
  if (!data || data->pointerId > 0 || !isTouchDown) return;
  Vector3 local;
  if (!touch_.Point(*data, touchZone.get(), local)) return;
  // The offset is measured from where the finger went down, not from the last drag event, so the
  // finger works like a joystick: pressed at (1, 1) and now at (1, 3), it steers by (0, 2).
  if (Character* c = character.get()) c->MoveDirection(local - startPos);
}

// ------------------------------------------------------------------ Minion

void Minion::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("animator", animator);
}

void Minion::Awake() {
  if (!animator) animator = GetComponentInChildren<platform::Animator>(true);
}

// ------------------------------------------------------------------ Character

void Character::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  v("display", display)("animator", animator)("minionParent", minionParent)("minionPrefabs", minionPrefabs)(
      "LIMIT_RANGE", LIMIT_RANGE)("starHit", starHit)("bubblePopFXPrefab", bubblePopFXPrefab)("vel", vel);
}

void Character::BeginGame() {
  GameItem::BeginGame();
  if (display) nextRotation = display->rotation();
  if (animator) animator->SetTrigger("idle");
  minionCount = 0;
  if (!minionPrefabs.empty()) {
    // One prefab is drawn for the whole pool, so the followers of a run look alike. Without an
    // engine the first prefab is used. With an empty list no pool is made, and SpawnMinion without
    // a pool gives only its feedback.
    int pick = 0;
    if (platform::Engine* e = platform::Engine::Current())
      pick = e->random().Range(0, static_cast<int>(minionPrefabs.size()));
    minionPool = std::make_unique<LumaFox::GameObjectPool>(minionPrefabs[static_cast<size_t>(pick)].get(), 5,
                                                           minionParent.get());
  }
}

bool Character::IsActive() const { return gameObject()->activeSelf(); }
void Character::ActiveCharacter() { gameObject()->SetActive(true); }
void Character::DeactiveCharacter() { gameObject()->SetActive(false); }

// The drag is stored as a local x/y direction, while the facing turns drag y into world forward:
// (0, 2) moves along local y and looks along (0, 0, 2). The two agree when the parent's local y
// runs along world z. A zero offset is ignored because it has no direction to look in, so the last
// direction stays in force.
void Character::MoveDirection(Vector3 offset) {
  if (offset == Vector3::zero()) return;
  direction = offset;
  const Vector3 look = Vector3::right() * offset.x + Vector3::forward() * offset.y;
  nextRotation = Quaternion::LookRotation(look, Vector3::up());
}

void Character::SetWalking(bool walking) {
  if (animator) animator->SetBool("IsWalking", walking);
  for (auto& m : minions)
    if (Minion* minion = m.get(); minion && minion->animator) minion->animator->SetBool("IsWalking", walking);
}

// The target only gives the heading: MoveTowards advances by MOVE_SPEED * dt, so a longer drag
// does not make the character faster.
void Character::UpdateGame(float dt) {
  platform::Transform* t = transform();
  const Vector3 here = t->localPosition();
  Vector3 target = here;
  const bool steering = !(direction == Vector3::zero());
  if (steering) {
    target = here + direction;
    target.x = std::clamp(target.x, -LIMIT_RANGE, LIMIT_RANGE);
    target.y = std::clamp(target.y, -LIMIT_RANGE, LIMIT_RANGE);
    target.z = std::clamp(target.z, -LIMIT_RANGE, LIMIT_RANGE);
  }
  // The clamp can cancel a move. With a limit of 3, a character at x = 3 steered by (2, 0, 0) gets
  // its own position as target and stops walking; steered by (2, 2, 0) it slides along the edge.
  const bool moves = steering && !(target == here);
  const bool walking = animator && animator->GetBool("IsWalking");
  if (!moves) {
    if (walking) SetWalking(false);
  } else {
    // Read before the move, because the stroke needs the point it starts from.
    const Vector3 oldWorld = t->position();
    t->SetLocalPosition(Vector3::MoveTowards(here, target, MOVE_SPEED * dt));
    if (game) game->CheckDrawAt(t->position(), oldWorld);
    if (!walking) SetWalking(true);
    // Followers paint and spring back only on updates in which the character moves.
    MinionUpkeep();
  }
  // Stands outside the movement branch, so the character finishes its turn after it has stopped.
  // Followers copy the rotation while the turn lasts.
  if (platform::Transform* d = display.get(); d && !(d->rotation() == nextRotation)) {
    d->SetRotation(Quaternion::Slerp(d->rotation(), nextRotation, ROTATE_SPEED * dt));
    for (auto& m : minions)
      if (Minion* minion = m.get()) minion->transform()->SetRotation(d->rotation());
  }
}

// Each follower paints from LastPosition to where its parent has now carried it. LastPosition is
// stored again after the sideways correction, so the correction itself leaves no stroke.
void Character::MinionUpkeep() {
  for (auto& m : minions) {
    Minion* minion = m.get();
    if (!minion) continue;
    platform::Transform* mt = minion->transform();
    if (game) game->CheckDrawAt(mt->position(), minion->LastPosition);
    // Within this distance from the centre an axis is pushed outward, up to the slot's own
    // coordinate. For a slot 1.0 away r is 0.9; with a slot x of 0.6, a local x of 0.3 grows to
    // 0.6 and stays there. At r or beyond, the axis is left alone.
    const float r = minion->originalLocalPosition.magnitude() * 0.7f + 0.2f;
    // Squeezed in at the square's edges, springing back to the slot elsewhere.
    auto axis = [&](float world, float local, float slot) {
      if (std::abs(world) > LIMIT_RANGE + EDGE_MARGIN) return local - SignOf(local) * SQUEEZE_STEP;
      if (std::abs(local) < r)
        return std::clamp(local + SignOf(local) * SQUEEZE_STEP, -std::abs(slot), std::abs(slot));
      return local;
    };
    Vector3 local = mt->localPosition();
    local.x = axis(mt->position().x, local.x, minion->originalLocalPosition.x);
    // x is applied before z is worked out, so the second edge test reads the world position after
    // the first shift.
    mt->SetLocalPosition(local);
    local.z = axis(mt->position().z, local.z, minion->originalLocalPosition.z);
    mt->SetLocalPosition(local);
    minion->LastPosition = mt->position();
  }
}

// Sound, haptics and sparkle come before the limit check, so a star picked up with a full
// following still gives its feedback.
void Character::SpawnMinion() {
  Haptic(LumaFox::UIFeedbackType::ImpactMedium);
  PickupSound();
  if (platform::ParticleSystem* fx = starHit.get()) fx->Play();
  if (static_cast<int>(minions.size()) >= MAX_MINION) return;
  if (!minionPool) return;
  Minion* minion = minionPool->Get<Minion>();
  if (!minion) return;
  // Ring number `level` holds `level` times MINION_IN_LINE slots at `level` times RADIUS, so level
  // must be at least 1 for the division below. The division is between integers: 8 slots stand 45
  // degrees apart, starting at 22.5, while 16 slots stand 22 apart.
  const int inRing = MINION_IN_LINE * level;
  const float angle = static_cast<float>(360 / inRing) * static_cast<float>(minionCount) + 22.5f;
  const Vector3 forward = minionParent ? minionParent->forward() : Vector3::forward();
  const Vector3 pos = Quaternion::AngleAxis(angle, Vector3::up()) * forward * (static_cast<float>(level) * RADIUS);
  minion->transform()->SetLocalPosition(pos);
  minion->originalLocalPosition = pos;
  // Set to the slot's world position, so that the first stroke does not start from wherever a
  // pooled follower was before.
  minion->LastPosition = minion->transform()->position();
  minions.push_back(minion);
  minion->gameObject()->SetActive(true);
  // SetWalking runs only when walking changes, so a newcomer has to copy the current value itself.
  if (minion->animator) minion->animator->SetBool("IsWalking", animator && animator->GetBool("IsWalking"));
  if (display) minion->transform()->SetRotation(display->rotation());
  minionCount += 1;
  // The ring is full: counting starts again in the next, wider one.
  if (minionCount >= inRing) {
    minionCount = 0;
    level += 1;
  }
}

void Character::BounceMinion(Minion* minion, Vector3 dir) {
  bounceMinion_Coroutine = StartCoroutine(Bounce(minion, dir));
}

// Pushes a follower away, waits a second and eases it back. The first loop halves the remaining
// distance per pass: of 1.5 units, 0.75 and then 0.375 are left. The last loop closes a tenth per
// pass; at 1/60 s, some 60 passes leave about 0.2 percent of the way. The frame time is read once
// at the start and serves as step and as wait. The follower is checked again after each wait,
// since it may be gone by then.
platform::Routine Character::Bounce(platform::Ref<Minion> minion, Vector3 dir) {
  if (!minion) co_return;
  const float dt0 = game ? game->GetDeltaTime() : platform::Time::deltaTime();
  float timer = 0;
  Haptic(LumaFox::UIFeedbackType::ImpactMedium);
  const Vector3 target = minion->transform()->localPosition() + Vector3(dir.x, 0, dir.z) * 1.5f;
  while (timer <= 0.2f) {
    if (!minion) co_return;
    minion->transform()->SetLocalPosition(Vector3::Lerp(minion->transform()->localPosition(), target, 0.5f));
    timer += dt0;
    co_await platform::Seconds{dt0};
  }
  timer = 0;
  co_await platform::Seconds{1.0f};
  while (timer <= 1.0f) {
    if (!minion) co_return;
    minion->transform()->SetLocalPosition(
        Vector3::Lerp(minion->transform()->localPosition(), minion->originalLocalPosition, 0.1f));
    timer += dt0;
    co_await platform::Seconds{dt0};
  }
}

// ------------------------------------------------------------------ Obstacle

void Obstacle::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  v("display", display)("movingObject", movingObject)("animator", animator);
}

void Obstacle::BeginGame() {
  GameItem::BeginGame();
  if (game) character = game->character;
  // Points at the character's own list, so followers that join later are seen as well. The pointer
  // is good only as long as the character, which is why UpdateGame checks the character first.
  minions = character ? &character->GetMinions() : nullptr;
  if (animator) animator->SetBool("IsWalking", true);
}

void Obstacle::UpdateGame(float dt) {
  Character* c = character.get();
  // Obstacles stand still while the character is inactive, which includes the time before the
  // first painted layer.
  if (!c || !c->IsActive() || !display) return;
  if (minions) {
    for (auto& m : *minions) {
      Minion* minion = m.get();
      if (!minion) continue;
      // Points from the obstacle to the follower, so the bounce pushes it away. One follower at
      // most is bounced per update.
      const Vector3 to = minion->transform()->position() - display->position();
      if (to.magnitude() < MIN_DISTANCE) {
        c->BounceMinion(minion, to.normalized());
        break;
      }
    }
  }
  if (MovingObject* mover = movingObject.get()) {
    display->SetPosition(mover->GetPosition(dt, display->position()));
    const Vector3 dir = mover->direction;
    if (!(dir == Vector3::zero()))
      display->SetRotation(Quaternion::Slerp(display->rotation(), Quaternion::LookRotation(dir, Vector3::up()),
                                             ROTATE_SPEED * dt));
  }
}

// ------------------------------------------------------------------ Sphere

void Sphere::Awake() {
  GameApplication* app = GameApplication::Instance();
  // Without an application object `show` is false, and stars tagged as easter eggs stay hidden.
  show = app && app->showEasterEgg;
  if (gameObject()->CompareTag("EasterEgg") && !show) gameObject()->SetActive(false);
}

void Sphere::BeginGame() {
  GameItem::BeginGame();
  if (game) character = game->character;
}

void Sphere::UpdateGame(float dt) {
  // A star that is not shown (a hidden easter egg, or a star whose layer has
  // not begun) is out of play: it is never collected.
  if (!gameObject()->activeInHierarchy()) return;
  // Makes up for a begin at which the game or its character was not yet known.
  if (!character && game) character = game->character;
  Character* c = character.get();
  if (!c) return;
  const Vector3 to = c->transform()->position() - transform()->position();
  const float d = to.magnitude();
  // Inside MIN_DISTANCE the star is collected; between that and MAX_DISTANCE it is drawn toward
  // the character, so it comes into reach even if the character stands still.
  if (d < MIN_DISTANCE) {
    c->SpawnMinion();
    if (gameObject()->CompareTag("EasterEgg")) {
      platform::Log::Info("Catch Easter Egg");
      if (GameApplication* app = GameApplication::Instance()) {
        if (auto* model = GetComponent<AssignModel>()) app->SetCurrentEggId(model->eggId);
        app->SetShowGiftView(true);
      }
    }
    // Comes last, after the egg's model has been read from this object.
    Delete();
  } else if (d < MAX_DISTANCE) {
    transform()->SetPosition(Vector3::MoveTowards(transform()->position(), c->transform()->position(), speed * dt));
  }
}

// ------------------------------------------------------------------ Brush

void Brush::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  v("meshRenderer", meshRenderer)("animator", animator);
}

void Brush::Awake() {
  if (!meshRenderer) meshRenderer = GetComponentInChildren<platform::Renderer>();
  if (meshRenderer) material = meshRenderer->material();
  // The pose at load is the rest pose that BrushUp, StopDrawing and EndGame return to. The
  // position is kept in world space, the rotation in local space.
  startPosition = destination = transform()->position();
  startRotation = targetRotation = transform()->localRotation();
}

void Brush::UpdateGame(float dt) {
  if (dt > 0) {
    // The frame time is both smoothing time and step, so the brush follows its destination closely
    // at any frame rate.
    transform()->SetPosition(Vector3::SmoothDamp(transform()->position(), destination, velocity, dt,
                                                 std::numeric_limits<float>::infinity(), dt));
  }
  transform()->SetLocalRotation(targetRotation);
}

void Brush::EndGame() {
  destination = startPosition;
  // Clearing the velocity keeps the next run from starting with leftover motion.
  velocity = Vector3::zero();
  transform()->SetPosition(startPosition);
  targetRotation = startRotation;
  transform()->SetLocalRotation(startRotation);
}

void Brush::SetColor(platform::Color color) {
  if (material) material->SetColor("_Color", color);
}

void Brush::BrushUp() {
  Trigger("up");
  targetRotation = startRotation;
}

// Sends the brush home through `destination`, so it glides back, while EndGame puts it there at
// once.
void Brush::StopDrawing() {
  destination = startPosition;
  Trigger("end");
}

// The tilt is built from the rest rotation each time, so it does not add up over calls. At 10
// degrees per unit and a maximum of 30, moving 2 gives 20, and moving -5 gives -30.
void Brush::UpdateBrushAngle(float moved) {
  const float angle = std::clamp(moved * ANGLE_PER_UNIT, -MAX_ANGLE_X, MAX_ANGLE_X);
  targetRotation = startRotation * Quaternion::Euler(angle, 0, 0);
}

void Brush::Trigger(const char* name) {
  if (!animator) return;
  // A trigger stays set until the animator uses it, so an older one could fire after this one. A
  // new trigger name has to be added to this list as well.
  for (const char* t : {"end", "start", "up", "down"}) animator->ResetTrigger(t);
  animator->SetTrigger(name);
}

void Game::EndGame(bool isRefresh) {
  ::BaseGame::Game<Game, GameItem>::EndGame(isRefresh);
  // Brushes are found among the game's items after the base has ended, so this relies on the list
  // still holding them.
  for (auto& ref : gameItems)
    if (auto* brush = dynamic_cast<Brush*>(ref.get())) brush->EndGame();
}

// ------------------------------------------------------------------ StencilMask

void StencilMask::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  v("meshRenderer", meshRenderer)("animator", animator);
}

void StencilMask::Awake() {
  if (!meshRenderer) meshRenderer = GetComponentInChildren<platform::Renderer>();
  if (!animator) animator = GetComponent<platform::Animator>();
  if (meshRenderer) material = meshRenderer->material();
}

void StencilMask::BeginGame() {
  GameItem::BeginGame();
  isPlayingAnimation = false;
}

void StencilMask::BeginDraw(platform::Texture* mask, platform::Color color) {
  if (!material) return;
  material->SetTexture("_MaskTex", mask);
  material->SetColor("_PaintColor", color);
  // Enabled last, so the mask does not show with the previous layer's texture or colour.
  if (meshRenderer) meshRenderer->SetEnabled(true);
}

void StencilMask::EndDraw() {
  if (meshRenderer) meshRenderer->SetEnabled(false);
}

// PlayIn and PlayOut both raise isPlayingAnimation, and BeginGame lowers it for a new run.
void StencilMask::PlayIn() {
  isPlayingAnimation = true;
  if (animator) animator->SetTrigger("In");
}

void StencilMask::PlayOut() {
  isPlayingAnimation = true;
  if (animator) animator->SetTrigger("Out");
}

// These run during static initialisation, so the types are registered without any call from the
// game code.
static auto registerGame = platform::Register<Game>("WalkPaint.Game");
static auto registerCanvas = platform::Register<DrawCanvas>("WalkPaint.DrawCanvas");
static auto registerCharacter = platform::Register<Character>("WalkPaint.Character");
static auto registerMinion = platform::Register<Minion>("WalkPaint.Minion");
static auto registerObstacle = platform::Register<Obstacle>("WalkPaint.Obstacle");
static auto registerSphere = platform::Register<Sphere>("WalkPaint.Sphere");
static auto registerBrush = platform::Register<Brush>("WalkPaint.Brush");
static auto registerStencilMask = platform::Register<StencilMask>("WalkPaint.StencilMask");

}  // namespace WalkPaint
