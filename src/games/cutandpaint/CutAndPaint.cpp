/*
 * Runs the paint stage that follows the cut stage inherited from CutGame. Once the cut outro
 * enters PREPARE, UpdateOtherState steps through IDLE, ADD_MASK, DRAW and REMOVE_MASK for each
 * kept layer, until paintStep reaches numPaintSteps and WIN follows. The pointer handlers store a
 * point local to the touch zone; the DRAW update turns it into a floor hit, moves the sprayer and
 * draws a stroke, and the canvas's covered ratio ends the layer. BeginGame has to build paintMasks
 * in step with paintLayers before the first ADD_MASK, as both are read with the same index.
 */
#include "games/cutandpaint/CutAndPaint.h"

#include <string>

#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Registry.h"
#include "platform/math/Ray.h"
#include "platform/physics3d/Physics.h"
#include "views/GameView.h"

namespace CutAndPaint {

using platform::Vector3;

namespace {

void Haptic(LumaFox::UIFeedbackType type) { LumaFox::HapticFeedback::Generate(type); }

// Does nothing for a null object or one without an animator, so a cover that was not created can
// be passed as it is.
void Trigger(platform::GameObject* go, const char* name) {
  if (!go) return;
  if (auto* a = go->GetComponentInChildren<platform::Animator>(true)) a->SetTrigger(name);
}

}  // namespace

// ------------------------------------------------------------------ DrawCanvas

void DrawCanvas::Fields(platform::FieldVisitor& v) {
  Paint::DrawCanvas<GameItem>::Fields(v);
  v("drawingLayer_OutColor", drawingLayer_OutColor)("drawingLayer_Out", drawingLayer_Out)(
      "drawCanvasRenderer_Out", drawCanvasRenderer_Out);
}

void DrawCanvas::Awake() {
  Paint::DrawCanvas<GameItem>::Awake();
  // Stays null without a renderer; every later use checks for that.
  if (platform::Renderer* r = drawCanvasRenderer_Out.get()) drawCanvasMaterial_Out = r->material();
  // The cover shows the same stamps as the region's drawing layer.
  if (platform::Material* m = drawCanvasMaterial_Out.get(); m && canvasCamera)
    m->SetMainTexture(canvasCamera->targetTexture.get());
}

void DrawCanvas::AddBackgroundLayer(const std::array<platform::Texture*, 2>& masks, platform::Color color) {
  platform::Transform* root = backgroundLayerRoot.get();
  // Counted before the base call and the cover's creation: on an empty root the cover gets
  // resultQueueBase + 0, beside two children + 2. A higher queue draws later, so newer covers lie
  // over older ones.
  const int n = root ? root->childCount() : 0;
  Paint::DrawCanvas<GameItem>::AddBackgroundLayer(masks[0], color);
  platform::GameObject* cover =
      backgroundLayerPrefab ? platform::Instantiate(backgroundLayerPrefab.get(), root) : nullptr;
  platform::Renderer* r = cover ? cover->GetComponentInChildren<platform::Renderer>(true) : nullptr;
  // Stored even when null, so that EndDraw sends "FlyOut" to this layer's cover and not to an
  // earlier one.
  curRemoveBackgroundLayer = cover;
  removeMaterial = r ? r->material() : nullptr;
  if (platform::Material* m = removeMaterial.get()) {
    m->SetRenderQueue(resultQueueBase + n);
    m->SetTexture("_MaskTex", masks[1]);
    // The tape keeps its own colour; the layer's paint colour went to the base call.
    m->SetColor("_PaintColor", drawingLayer_OutColor);
    m->SetFloat("_Alpha", 1);
  }
  Trigger(cover, "FlyIn");
  // Gives the spray on the cover the same queue as the spray on the region, so both sort alike.
  if (platform::Material* out = drawCanvasMaterial_Out.get(); out && drawCanvasMaterial)
    out->SetRenderQueue(drawCanvasMaterial->renderQueue());
}

// Only the region's mask and its pixel count go to the base; the cover mask goes to the outer
// material, which takes the same paint colour.
void DrawCanvas::BeginDraw(platform::Color color, const std::array<platform::Texture*, 2>& masks,
                           const Paint::PaintMask& paintMask) {
  Paint::DrawCanvas<GameItem>::BeginDraw(color, masks[0], paintMask);
  if (platform::Material* m = drawCanvasMaterial_Out.get()) {
    m->SetTexture("_MaskTex", masks[1]);
    m->SetColor("_PaintColor", color);
  }
  if (platform::GameObject* d = drawingLayer_Out.get()) d->SetActive(true);
}

void DrawCanvas::EndDraw() {
  Paint::DrawCanvas<GameItem>::EndDraw();
  if (platform::Material* m = drawCanvasMaterial_Out.get()) m->SetTexture("_MaskTex", nullptr);
  if (platform::GameObject* d = drawingLayer_Out.get()) d->SetActive(false);
  Trigger(curRemoveBackgroundLayer.get(), "FlyOut");
}

// ------------------------------------------------------------------ Sprayer

void Sprayer::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  v("sprayerMesh", sprayerMesh)("sprayerIdlePos", sprayerIdlePos)("sprayFX", sprayFX);
}

// Glides home while no finger is down; during a press the position is left to Game::SprayAim. Each
// call closes a tenth of the remaining gap: from 10 units away it moves 1, then 0.9.
void Sprayer::UpdateGame(float) {
  Game* g = game.get();
  if (!g || g->IsPressing() || !sprayerIdlePos) return;
  transform()->SetPosition(Vector3::Lerp(transform()->position(), sprayerIdlePos->position(), 0.1f));
}

void Sprayer::SetColor(platform::Color color) {
  platform::Renderer* mesh = sprayerMesh.get();
  if (!mesh) return;
  mesh->material()->SetColor(color);
  if (platform::ParticleSystem* fx = sprayFX.get()) fx->material()->SetColor("_TintColor", color);
}

void Sprayer::PlayFX(bool on) {
  if (platform::ParticleSystem* fx = sprayFX.get()) fx->gameObject()->SetActive(on);
}

// ------------------------------------------------------------------ Game

void Game::PaintLayer::Fields(platform::FieldVisitor& v) { v("color", color)("mask", mask); }

void Game::Fields(platform::FieldVisitor& v) {
  CutGame::Fields(v);
  v("touchZone", touchZone)("outroSequence_Cut", outroSequence_Cut)("outroSequence_Paint", outroSequence_Paint)(
      "paintLayers", paintLayers)("drawCanvas", drawCanvas)("sprayer", sprayer);
}

// Fills missing entries with null, so a layer with a short mask list can be asked for both.
std::array<platform::Texture*, 2> Game::Masks(const PaintLayer& layer) const {
  return {layer.mask.size() > 0 ? layer.mask[0].get() : nullptr, layer.mask.size() > 1 ? layer.mask[1].get() : nullptr};
}

void Game::BeginGame(bool isRefresh) {
  CutGame::BeginGame(isRefresh);
  floorLayer = platform::LayerMask::NameToLayer("Ground");
  lastTouchPosition = Vector3::zero();
  drawOffset = Vector3::zero();
  paintStep = 0;
  // A layer whose region cannot be counted (no mask, unreadable, a size unlike
  // the canvas's, no pixel inside) could never reach its share: it is left
  // out with a logged error instead of locking the level.
  int canvasW = 0, canvasH = 0;
  // Width and height stay 0 without a canvas; hasCanvas tells CountLayerRegion which case it is.
  const bool hasCanvas = drawCanvas && drawCanvas->TargetSize(canvasW, canvasH);
  if (!hasCanvas) platform::Log::Error("Cut-and-paint: the level has no paint canvas with a render texture", this);
  std::vector<PaintLayer> kept;
  paintMasks.clear();
  for (size_t i = 0; i < paintLayers.size(); ++i) {
    const PaintLayer& layer = paintLayers[i];
    platform::Texture* region = Masks(layer)[0];
    std::string error;
    Paint::PaintMask mask;
    if (hasCanvas && (!region || !Masks(layer)[1])) {
      error = "it needs a region and a cover mask";
    } else if (Paint::CountLayerRegion(hasCanvas, canvasW, canvasH, region, mask, error)) {
      kept.push_back(layer);
      paintMasks.push_back(std::move(mask));
      continue;
    }
    platform::Log::Error("Cut-and-paint: paint layer " + std::to_string(i) + " refused: " + error, this);
  }
  // The filtered list replaces the level's own, so index i means the same layer here and in
  // paintMasks. If the second of three layers is refused, numPaintSteps is 2 and step 1 paints the
  // third. With none left, the first IDLE update goes straight to WIN.
  paintLayers = std::move(kept);
  numPaintSteps = static_cast<int>(paintLayers.size());
  if (Sprayer* s = sprayer.get(); s && numPaintSteps > 0) s->SetColor(paintLayers[0].color);
}

void Game::OnEnterState(State next) {
  switch (next) {
    case State::PREPARE:
      ticker = 0;
      break;
    case State::IDLE:
      ticker = 0;
      // Entered through SetState from REMOVE_MASK, so this counts the layer just finished: after
      // the first one, 0 becomes 1.
      paintStep += 1;
      break;
    case State::ADD_MASK: {
      ticker = 0;
      // Guards the indexing of both paintLayers and paintMasks below.
      if (paintStep < 0 || paintStep >= numPaintSteps) break;
      const PaintLayer& layer = paintLayers[static_cast<size_t>(paintStep)];
      if (DrawCanvas* c = drawCanvas.get()) {
        c->AddBackgroundLayer(Masks(layer), layer.color);
        c->BeginDraw(layer.color, Masks(layer), paintMasks[static_cast<size_t>(paintStep)]);
      }
      if (Sprayer* s = sprayer.get()) s->SetColor(layer.color);
      Haptic(LumaFox::UIFeedbackType::ImpactLight);
      FillProgress(0);
      break;
    }
    case State::REMOVE_MASK:
      ticker = 0;
      if (DrawCanvas* c = drawCanvas.get()) c->EndDraw();
      Haptic(LumaFox::UIFeedbackType::ImpactLight);
      FillProgress(1);
      break;
    case State::WIN:
      if (platform::Timeline* t = outroSequence_Paint.get()) t->Play();
      break;
    default:
      break;
  }
}

// Advances the paint states by one update; states not listed here are left alone. Direct stores to
// state skip OnEnterState, while SetState runs it.
void Game::UpdateOtherState(float dt) {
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
      // The DRAW update that completes a layer can leave the effect on; this turns it off.
      ShowSpray(false);
      break;
    case State::ADD_MASK:
      ticker += dt;
      // The ticker keeps running past its limit, so if canDraw comes late, drawing starts on the
      // next update.
      if (ticker >= ADD_MASK_TIME && canDraw) state = State::DRAW;
      break;
    case State::DRAW:
      if (isPressing) SprayAim();
      if (CoveredRatio() >= Paint::PaintCoverage::FILL_SUCCESS_RATIO) SetState(State::REMOVE_MASK);
      ShowSpray(isPressing);
      break;
    case State::REMOVE_MASK:
      // The state is left in this same update, so the success feedback plays once per layer.
      Haptic(LumaFox::UIFeedbackType::Success);
      if (auto* sounds = LumaFox::SoundSystem::Instance()) sounds->PlaySFX(LumaFox::ExSoundIDs::SFX_PICKUP);
      SetState(State::IDLE);
      break;
    case State::WIN:
      // Entering WIN started the timeline, so one that is no longer playing has finished. Without
      // a timeline the win comes on the first update.
      if (platform::Timeline* t = outroSequence_Paint.get(); !t || !t->isPlaying()) SetWin();
      break;
    default:
      break;
  }
}

// Casts a ray from the camera through the finger's point on the touch zone and paints where it
// meets the floor layer. On a miss nothing is drawn and lastSprayerPosition stays, so the next hit
// joins up with the last one in a straight stroke.
void Game::SprayAim() {
  platform::Transform* zone = touchZone.get();
  const Vector3 from = gameCamera ? gameCamera->transform()->position() : Vector3::zero();
  const Vector3 target = zone ? zone->TransformPoint(drawPosition) : drawPosition;
  const Vector3 dir = target - from;
  // A zero direction cannot be aimed, and shifting by a negative layer number would be undefined.
  if (dir == Vector3::zero() || floorLayer < 0) return;
  platform::RaycastHit hit;
  if (!platform::Physics::Raycast(from, dir.normalized(), hit, MAX_RAY_CAST_DISTANCE, 1u << floorLayer)) return;
  targetSprayerPosition = hit.point;
  // Zero stands for "no hit yet in this press": the first stroke then starts and ends at the hit
  // point.
  const Vector3 strokeStart = lastSprayerPosition == Vector3::zero() ? hit.point : lastSprayerPosition;
  // The can trails behind by easing a tenth of the way per update, while the paint lands at the
  // hit point itself.
  if (Sprayer* s = sprayer.get())
    s->transform()->SetPosition(Vector3::Lerp(s->transform()->position(), hit.point, 0.1f));
  CheckDrawAt(hit.point, strokeStart);
  lastSprayerPosition = hit.point;
}

void Game::ShowSpray(bool on) {
  if (Sprayer* s = sprayer.get()) s->PlayFX(on);
}

// Public, so it checks the state itself: calls outside DRAW leave the canvas untouched.
void Game::CheckDrawAt(Vector3 position, Vector3 lastPosition) {
  if (state != State::DRAW || !drawCanvas) return;
  drawCanvas->Draw(lastPosition, position);
}

void Game::FillProgress(float progress) {
  if (GameView* view = gameView.get()) view->FillBar(progress);
}

void Game::ProcessPointerDown(platform::PointerEventData* data) {
  // Ids above 0 are further fingers; they must not move the aim of the first.
  if (!data || data->pointerId > 0) return;
  CutGame::ProcessPointerDown(data);
  touch_.Press(*data);
  Vector3 local;
  if (touch_.Point(*data, touchZone.get(), local)) touchPosition = drawPosition = local;
  // Forgets the previous press, so that a new stroke is not joined to the old one across the gap.
  lastSprayerPosition = Vector3::zero();
}

void Game::ProcessPointerUp(platform::PointerEventData* data) { CutGame::ProcessPointerUp(data); }

// Stores the point without drawing. Several drags between two updates leave only the last point,
// and SprayAim bridges the distance with one segment.
void Game::ProcessDrag(platform::PointerEventData* data) {
  if (!data || data->pointerId > 0 || !isPressing) return;
  Vector3 local;
  if (touch_.Point(*data, touchZone.get(), local)) touchPosition = drawPosition = local;
}

// Nothing reads these variables; they exist so that their initialisers register the types during
// static initialisation.
static auto registerGame = platform::Register<Game>("CutAndPaint.Game");
static auto registerShape = platform::Register<DrawShape>("CutAndPaint.DrawShape");
static auto registerCurve = platform::Register<DrawCurve>("CutAndPaint.DrawCurve");
static auto registerCircle = platform::Register<DrawCircle>("CutAndPaint.DrawCircle");
static auto registerCompound = platform::Register<DrawCompoundShape>("CutAndPaint.DrawCompoundShape");
static auto registerObstacle = platform::Register<Obstacle>("CutAndPaint.Obstacle");
static auto registerCamera = platform::Register<GameCamera>("CutAndPaint.GameCamera");
static auto registerPencil = platform::Register<Pencil>("CutAndPaint.Pencil");
static auto registerCanvas = platform::Register<DrawCanvas>("CutAndPaint.DrawCanvas");
static auto registerSprayer = platform::Register<Sprayer>("CutAndPaint.Sprayer");

}  // namespace CutAndPaint
