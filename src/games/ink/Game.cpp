/*
 * Drives one level: it opens the canvas, brings the overlay up and takes it down, and turns a tap
 * into a fill. A press becomes a point in the touch zone's local space, a ray from the game camera
 * through that point finds the floor, and the hit's texture coordinate goes to the canvas as the
 * start of the fill. isDrawing closes the tap entry from an accepted tap until StopDraw. The
 * overlay may arrive well after it was asked for, so wantsHUD_ records whether the level still
 * wants it, and the waiting routine and the load callbacks test it.
 */
#include "games/ink/Game.h"

#include <memory>

#include "games/ink/DrawCanvas.h"
#include "games/ink/Dropper.h"
#include "games/ink/HUD.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Registry.h"
#include "platform/events/EventData.h"
#include "platform/physics3d/Collider.h"
#include "platform/physics3d/Physics.h"
#include "ui/views/UIManager.h"
#include "views/GameView.h"

namespace InkGame {

namespace {

using platform::Vector3;

}  // namespace

void Game::Fields(platform::FieldVisitor& v) {
  ::BaseGame::Game<Game, GameItem>::Fields(v);
  v("tutorialPath", tutorialPath)("drawCanvas", drawCanvas)("drawPenSizes", drawPenSizes)("brushId", brushId)(
      "touchZone", touchZone)("gameCamera", gameCamera)("dropper", dropper);
}

// ------------------------------------------------------------------ the level

void Game::BeginGame(bool isRefresh) {
  ::BaseGame::Game<Game, GameItem>::BeginGame(isRefresh);
  hasClicked = isDragging = isDrawing = false;
  drawColors = drawCanvas ? drawCanvas->GetColors() : std::vector<platform::Color>{};
  // UpdateTargetData refuses to aim while this is negative, so without a "Ground" layer no tap is
  // accepted.
  floorLayer = platform::LayerMask::NameToLayer("Ground");
  hud = nullptr;
  // Must be true before either way of getting the HUD below starts: the callbacks and ShowHUD give
  // up when they find it false.
  wantsHUD_ = true;

  if (LumaFox::UIManager* ui = LumaFox::UIManager::Instance()) {
    // The callback may run after this call has returned, so it holds a Ref and tests it instead of
    // relying on `this`.
    platform::Ref<Game> self(this);
    if (isRefresh) {
      // The HUD of the level played before stayed up for this one.
      ui->GetTopView(LumaFox::UILayer::FOREGROUND, [self](LumaFox::UIView* top) {
        Game* g = self.get();
        if (!g || !g->wantsHUD_) return;
        LumaFox::UIManager* m = LumaFox::UIManager::Instance();
        LumaFox::UIView* view = dynamic_cast<HUD*>(top);
        // Another view may lie above the HUD; then the cast of the top view gives null and the HUD
        // is looked up on the layer by type.
        if (!view && m) view = m->GetActiveView<HUD>(LumaFox::UILayer::FOREGROUND);
        if (view) {
          g->OnHUDLoaded(view);
        } else {
          // Nothing to take over (it was never shown): show one now.
          g->StartCoroutine(g->ShowHUD());
        }
      });
    } else {
      StartCoroutine(ShowHUD());
    }
  }

  // A brushId outside drawPenSizes leaves the canvas's pen size as it was.
  if (DrawCanvas* c = drawCanvas.get(); c && brushId >= 0 && brushId < static_cast<int>(drawPenSizes.size()))
    c->penSize = drawPenSizes[static_cast<size_t>(brushId)];

  // Aims once at the touch zone's origin, so that the target fields and the dropper have a
  // starting place before the first tap; if that ray misses, they keep what they held.
  drawPosition = Vector3::zero();
  UpdateTargetData();
  lastTargetTexcoord = targetTexcoord;
  drawTimer = checkTimer = 0;
  colorId = -1;

  if (DrawCanvas* c = drawCanvas.get()) {
    c->BeginDraw();
    c->SetUpDrawing();
  } else {
    platform::Log::Error("Ink: the level has no canvas", this);
  }

  tutorialIndex = 0;
  if (!tutorialPath.empty())
    if (HandTutorialPath* hand = tutorialPath[0].get()) hand->TriggerTutorial();
}

// The flag drops first: a ShowHUD still waiting then leaves its loop, and a HUD that loads later
// is popped by its own callback. On a refresh the view stays up and only loses its callbacks; the
// next BeginGame(true) finds it and registers again.
void Game::EndGame(bool isRefresh) {
  wantsHUD_ = false;
  if (HUD* h = hud.get()) {
    UnregisterHUDCallbacks(h);
    // Only our own HUD goes, whatever else lies on the layer by now.
    if (!isRefresh)
      if (LumaFox::UIManager* ui = LumaFox::UIManager::Instance()) ui->PopView(h);
  }
  hud = nullptr;
  ::BaseGame::Game<Game, GameItem>::EndGame(isRefresh);
}

// ------------------------------------------------------------------ the HUD

// The HUD goes on top of the level view, never over a view that waits for the
// player (the age question at the first start): it comes up once that is gone.
platform::Routine Game::ShowHUD() {
  while (wantsHUD_) {
    LumaFox::UIManager* ui = LumaFox::UIManager::Instance();
    if (!ui) co_return;
    const std::vector<LumaFox::UIView*> views = ui->GetViews(LumaFox::UILayer::FOREGROUND);
    // The last view in the list counts as the top one. With the level view alone the loop ends at
    // once; with a question above it, back() is the question and the test is repeated next frame.
    if (views.empty() || dynamic_cast<GameView*>(views.back())) break;
    co_await platform::NextFrame{};
  }
  LumaFox::UIManager* ui = LumaFox::UIManager::Instance();
  // Tested again because the loop also ends when the level does, and the manager is fetched afresh
  // since frames may have passed.
  if (!wantsHUD_ || !ui) co_return;
  platform::Ref<Game> self(this);
  ui->PushView(HUD_PATH, LumaFox::UILayer::FOREGROUND, [self](LumaFox::UIView* view) {
    Game* g = self.get();
    if (g && g->wantsHUD_) {
      g->OnHUDLoaded(view);
      return;
    }
    // The level ended before its HUD came up: the HUD goes too.
    if (auto* h = dynamic_cast<HUD*>(view))
      if (LumaFox::UIManager* m = LumaFox::UIManager::Instance()) m->PopView(h);
  });
}

void Game::RegisterHUDCallbacks(HUD* view) {
  view->AddBrushChangedCallback(Callback<int>::Of<&Game::OnBrushChanged>(this));
  view->AddColorChangedCallback(Callback<int>::Of<&Game::OnColorChanged>(this));
  view->AddCheckClickCallback(Callback<>::Of<&Game::OnCheckClicked>(this));
}

void Game::UnregisterHUDCallbacks(HUD* view) {
  // The callbacks are built anew from the same method and object as at registration; that pair is
  // what identifies the entry to remove.
  view->RemoveBrushChangedCallback(Callback<int>::Of<&Game::OnBrushChanged>(this));
  view->RemoveColorChangedCallback(Callback<int>::Of<&Game::OnColorChanged>(this));
  view->RemoveCheckClickCallback(Callback<>::Of<&Game::OnCheckClicked>(this));
}

// The callbacks are registered before the brush is preset, so the preset comes back through
// OnBrushChanged and sets the pen size. A HUD kept from the level before may already show this
// brush; OnBrushClicked then reports nothing, and the size set in BeginGame stands. A view of
// another type leaves `hud` null.
void Game::OnHUDLoaded(LumaFox::UIView* view) {
  hud = dynamic_cast<HUD*>(view);
  HUD* h = hud.get();
  if (!h) return;
  RegisterHUDCallbacks(h);
  h->HideCheckSlider();
  h->OnBrushClicked(brushId);
  if (platform::RawImage* preview = h->previewImage.get())
    preview->SetTexture(drawCanvas ? drawCanvas->previewImage.get() : nullptr);
}

// The id is stored even when it has no pen size: with three sizes, id 3 becomes brushId while the
// pen keeps its former size.
void Game::OnBrushChanged(int id) {
  brushId = id;
  if (DrawCanvas* c = drawCanvas.get(); c && id >= 0 && id < static_cast<int>(drawPenSizes.size()))
    c->penSize = drawPenSizes[static_cast<size_t>(id)];
}

void Game::OnColorChanged(int id) {
  colorId = id;
  if (DrawCanvas* c = drawCanvas.get(); c && id >= 0 && id < static_cast<int>(drawColors.size()))
    c->SetColor(drawColors[static_cast<size_t>(id)], id);
}

void Game::OnCheckClicked() {
  if (HUD* h = hud.get()) h->HideCheckSlider();
}

// ------------------------------------------------------------------ taps

bool Game::UpdateTargetData() {
  platform::Camera* cam = gameCamera.get();
  platform::Transform* zone = touchZone.get();
  if (!cam || !zone || floorLayer < 0) return false;
  const Vector3 origin = cam->transform()->position();
  const Vector3 toward = zone->TransformPoint(drawPosition) - origin;
  // A point lying on the camera itself gives no direction to normalise.
  if (toward.magnitude() < 1e-6f) return false;
  platform::RaycastHit hit;
  // The mask holds the floor's layer only: layer 8, for example, gives 1 << 8 = 256, so colliders
  // on other layers neither stop the ray nor count as a hit.
  if (!platform::Physics::Raycast(origin, toward.normalized(), hit, MAX_RAY_CAST_DISTANCE, 1u << floorLayer))
    return false;
  // Nothing is written before this point, which is how a miss keeps the whole previous hit.
  targetPosition = hit.point;
  targetNormal = hit.normal;
  targetTexcoord = hit.textureCoord;
  if (Dropper* d = dropper.get()) d->transform()->SetPosition(targetPosition);
  return true;
}

void Game::OnPointerDown(platform::BaseEventData* data) {
  auto* p = dynamic_cast<platform::PointerEventData*>(data);
  // Pointers with an id above 0 are dropped, so a further finger starts nothing, and a tap made
  // while one is being processed is lost, not queued.
  if (!p || p->pointerId > 0 || isDrawing) return;
  // After the win the picture stays as it is; during the opening fill the
  // brush belongs to the fill.
  if (runState != RunState::RUNNING) return;
  DrawCanvas* canvas = drawCanvas.get();
  if (!canvas || canvas->IsSettingUp()) return;
  const platform::RaycastResult& press = p->pointerPressRaycast.isValid() ? p->pointerPressRaycast
                                                                          : p->pointerCurrentRaycast;
  if (!press.isValid()) return;
  const Vector3 local = touchZone ? touchZone->InverseTransformPoint(press.worldPosition) : press.worldPosition;
  // UpdateTargetData reads drawPosition, so the new point has to be in place before the ray is
  // cast; the old one is kept to put back on a miss.
  const Vector3 oldPosition = drawPosition;
  drawPosition = local;
  // A tap beside the picture reaches no floor: it is ignored, as if never made.
  if (!UpdateTargetData()) {
    drawPosition = oldPosition;
    return;
  }
  // Set only once the floor was hit, since a rejected tap must not block the next one, and before
  // StartFill, so that a StopDraw made during that call would not be overwritten.
  hasClicked = isDrawing = true;
  drawTimer = 0;
  touchPosition = local;
  canvas->StartFill(targetTexcoord, targetTexcoord);

  const int hands = static_cast<int>(tutorialPath.size());
  // Each accepted tap moves the tutorial on by one hand. With two hands, the first tap dismisses
  // hand 0 and starts hand 1, the second dismisses hand 1 and leaves the index at 2, and later
  // taps skip this block.
  if (hands > 0 && tutorialIndex < hands) {
    if (HandTutorialPath* previous = tutorialPath[static_cast<size_t>(tutorialIndex)].get()) previous->Dismiss();
    tutorialIndex += 1;
    if (tutorialIndex < hands)
      if (HandTutorialPath* next = tutorialPath[static_cast<size_t>(tutorialIndex)].get()) next->TriggerTutorial();
  }
}

platform::Quaternion Game::GetPenRotation() const {
  const platform::Camera* cam = gameCamera.get();
  const Vector3 right = cam ? cam->transform()->right() : Vector3::right();
  // The right-hand factor applies first: the pen is turned to look along the floor's normal, then
  // tilted by 45 degrees about the camera's right axis, or the world's when there is no camera.
  return platform::Quaternion::AngleAxis(PEN_SKEW_ANGLE, right) * platform::Quaternion::LookRotation(targetNormal);
}

namespace {
const auto kRegisterGame = platform::Register<Game>("InkGame.Game");
}  // namespace

}  // namespace InkGame
