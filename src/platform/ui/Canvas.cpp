/*
 * Fits root canvases to the screen or to a camera's view, maps world points to screen pixels, and
 * combines canvas group settings up the hierarchy. CanvasScaler::Handle computes the scale factor
 * and stores it in the canvas; UpdateRootRect then derives the rectangle's size, position and
 * local scale from it, so the scaler has to run first. Lookups of the root canvas, sorting order
 * and groups walk up the parents and count only enabled components that are not about to be
 * destroyed.
 */
#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Serialization.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/UISystem.h"

namespace platform {

namespace {

auto registerCanvas = Register<Canvas>("Canvas");
auto registerScaler = Register<CanvasScaler>("CanvasScaler");
auto registerGroup = Register<CanvasGroup>("CanvasGroup");

template <class T>
T* EnabledOn(const GameObject* go) {
  for (auto& c : go->components())
    if (auto* t = ComponentAs<T>(c.get()); t && t->enabled() && !t->IsDestroyPending()) return t;
  return nullptr;
}

// Calls a setter only where the value differs exactly, so repeated updates with the same input
// leave the transform alone.
void SetIfChanged(RectTransform* rt, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 size) {
  auto differs = [](Vector2 a, Vector2 b) { return a.x != b.x || a.y != b.y; };
  if (differs(rt->anchorMin(), anchorMin)) rt->SetAnchorMin(anchorMin);
  if (differs(rt->anchorMax(), anchorMax)) rt->SetAnchorMax(anchorMax);
  if (differs(rt->pivot(), pivot)) rt->SetPivot(pivot);
  if (differs(rt->sizeDelta(), size)) rt->SetSizeDelta(size);
}

}  // namespace

// ---------------------------------------------------------------- canvas

bool Canvas::isRootCanvas() const {
  for (const Transform* t = transform()->parent(); t; t = t->parent())
    if (EnabledOn<Canvas>(t->gameObject())) return false;
  return true;
}

Canvas* Canvas::rootCanvas() const {
  const Canvas* root = this;
  // Doesn't stop at the first canvas found: the outermost enabled one wins.
  for (const Transform* t = transform()->parent(); t; t = t->parent())
    if (Canvas* c = EnabledOn<Canvas>(t->gameObject())) root = c;
  return const_cast<Canvas*>(root);
}

float Canvas::scaleFactor() const {
  const Canvas* root = rootCanvas();
  // Nested canvases use the root's factor; their own scaleFactor_ is ignored.
  return root == this ? scaleFactor_ : root->scaleFactor();
}

// Zero, negative and NaN factors become 1, because UpdateRootRect divides by this value.
void Canvas::SetScaleFactor(float f) { scaleFactor_ = f > 0 ? f : 1.0f; }

Camera* Canvas::eventCamera() const {
  const Canvas* root = rootCanvas();
  switch (root->renderMode) {
    // An overlay canvas has no event camera, even when worldCamera is set.
    case RenderMode::ScreenSpaceOverlay: return nullptr;
    case RenderMode::ScreenSpaceCamera: return root->worldCamera.get();
    case RenderMode::WorldSpace: return root->worldCamera ? root->worldCamera.get() : Camera::main();
  }
  return nullptr;
}

int Canvas::effectiveSortingOrder() const {
  if (isRootCanvas() || overrideSorting) return sortingOrder;
  // A nested canvas without its own override takes the order of the nearest ancestor that
  // overrides or is the root. With a root at 5 and a plain child at 9, the child sorts at 5.
  for (const Transform* t = transform()->parent(); t; t = t->parent())
    if (Canvas* c = EnabledOn<Canvas>(t->gameObject()); c && (c->overrideSorting || c->isRootCanvas())) return c->sortingOrder;
  return sortingOrder;
}

Vector3 Canvas::WorldToScreen(const Vector3& world) const { return ScreenMap().Map(world); }

CanvasScreenMap Canvas::ScreenMap() const {
  // The map is a snapshot of the camera: it can serve many points, but must be taken again once
  // the camera moves.
  CanvasScreenMap m;
  Camera* cam = eventCamera();
  if (!cam) return m;
  m.camera = true;
  m.worldToCamera = cam->worldToCameraMatrix();
  m.projection = cam->projectionMatrix();
  m.pixelRect = cam->pixelRect();
  return m;
}

Vector3 CanvasScreenMap::Map(const Vector3& world) const {
  // UpdateRootRect places overlay canvases in pixel units, so their world x and y already are
  // screen coordinates.
  if (!camera) return {world.x, world.y, 0};
  // As Camera::WorldToScreenPoint, with the matrices taken once.
  Vector3 c = worldToCamera.MultiplyPoint3x4(world);
  Vector4 clip = projection * Vector4(c.x, c.y, c.z, 1.0f);
  // A point with w near zero can't be divided through, so it lands in the middle of the view.
  if (std::fabs(clip.w) < 1e-12f) return {pixelRect.x + pixelRect.width * 0.5f, pixelRect.y + pixelRect.height * 0.5f, c.z};
  // Moves -1..1 to the pixel rectangle: 0.5 in a rectangle 800 wide starting at 0 gives (0.25 +
  // 0.5) * 800 = 600. The z returned is the camera-space one.
  return {pixelRect.x + (clip.x / clip.w * 0.5f + 0.5f) * pixelRect.width,
          pixelRect.y + (clip.y / clip.w * 0.5f + 0.5f) * pixelRect.height, c.z};
}

void Canvas::UpdateRootRect() {
  if (!isRootCanvas()) return;
  RectTransform* rt = rectTransform();
  if (!rt) return;
  const float s = scaleFactor_;
  Camera* cam = renderMode == RenderMode::ScreenSpaceCamera ? worldCamera.get() : nullptr;
  // World-space canvases keep the placement and size they were given.
  if (renderMode == RenderMode::WorldSpace) return;
  if (!cam) {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // The size in units shrinks as the scale grows: 1920 by 1080 pixels at scale 2 is 960 by 540
    // units, which the scale set below spreads over the whole screen again.
    SetIfChanged(rt, {0, 0}, {0, 0}, {0.5f, 0.5f}, {w / s, h / s});
    Vector3 pos(w / 2, h / 2, 0);
    if (!(rt->position() == pos)) rt->SetPosition(pos);
    if (!(rt->rotation() == Quaternion::identity())) rt->SetRotation(Quaternion::identity());
    Vector3 scale(s, s, 1);
    Vector3 parentScale = rt->parent() ? rt->parent()->lossyScale() : Vector3::one();
    // Divides out the parent's scale so that the canvas ends up at `s` in world terms; a parent
    // scale of zero counts as 1 to avoid the division.
    Vector3 local(scale.x / (parentScale.x != 0 ? parentScale.x : 1), scale.y / (parentScale.y != 0 ? parentScale.y : 1),
                  1.0f / (parentScale.z != 0 ? parentScale.z : 1));
    if (!(rt->localScale() == local)) rt->SetLocalScale(local);
    return;
  }
  // In front of the camera, sized so that one canvas unit covers `s` pixels.
  const float pw = static_cast<float>(cam->pixelWidth()), ph = static_cast<float>(cam->pixelHeight());
  SetIfChanged(rt, {0, 0}, {0, 0}, {0.5f, 0.5f}, {pw / s, ph / s});
  Transform* ct = cam->transform();
  const float d = planeDistance;
  // Height of the view at the plane's distance. With a 90 degree field of view and a distance of
  // 100 it is 2 * 100 * tan(45°) = 200; an orthographic view is the same height at any distance.
  const float worldHeight =
      cam->orthographic ? 2.0f * cam->orthographicSize : 2.0f * d * std::tan(cam->fieldOfView * 0.5f * Mathf::Deg2Rad);
  const float unitsPerPixel = ph > 0 ? worldHeight / ph : 1.0f;
  Vector3 pos = ct->position() + ct->forward() * d;
  if (!(rt->position() == pos)) rt->SetPosition(pos);
  if (!(rt->rotation() == ct->rotation())) rt->SetRotation(ct->rotation());
  // World size of one canvas unit: a view 200 high over 1000 pixels gives 0.2 per pixel, so scale
  // 2 makes it 0.4.
  const float k = s * unitsPerPixel;
  Vector3 parentScale = rt->parent() ? rt->parent()->lossyScale() : Vector3::one();
  Vector3 local(k / (parentScale.x != 0 ? parentScale.x : 1), k / (parentScale.y != 0 ? parentScale.y : 1),
                k / (parentScale.z != 0 ? parentScale.z : 1));
  if (!(rt->localScale() == local)) rt->SetLocalScale(local);
}

void Canvas::ForceUpdateCanvases() {
  if (UISystem* ui = UISystem::Get()) ui->Refresh();
}

void Canvas::OnEnable() {
  if (UISystem* ui = UISystem::Get()) ui->AddCanvas(this);
  // Run before UpdateRootRect, so that the first layout already uses the computed factor.
  if (auto* scaler = GetComponent<CanvasScaler>(); scaler && scaler->enabled()) scaler->Handle();
  UpdateRootRect();
}

void Canvas::OnDisable() {
  if (UISystem* ui = UISystem::Get()) ui->RemoveCanvas(this);
  renderOrder_ = -1;
}

void Canvas::Fields(FieldVisitor& v) {
  Behaviour::Fields(v);
  v("renderMode", renderMode)("sortingOrder", sortingOrder)("sortingLayerID", sortingLayerID)(
      "overrideSorting", overrideSorting)("worldCamera", worldCamera)("planeDistance", planeDistance)(
      "referencePixelsPerUnit", referencePixelsPerUnit)("pixelPerfect", pixelPerfect);
}

// ---------------------------------------------------------------- scaler

float CanvasScaler::ComputeScale(Vector2 screen, float dpi) const {
  switch (uiScaleMode) {
    case ScaleMode::ConstantPixelSize: return scaleFactor;
    case ScaleMode::ScaleWithScreenSize: {
      // Guards the divisions and logarithms below against empty sizes.
      if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
      const float rw = screen.x / referenceResolution.x, rh = screen.y / referenceResolution.y;
      switch (screenMatchMode) {
        case ScreenMatchMode::MatchWidthOrHeight: {
          // Blends in log space so that doubling and halving cancel out: ratios 2 and 0.5 at match
          // 0.5 give 1, where a plain average would give 1.25.
          const float lw = std::log2(rw), lh = std::log2(rh);
          const float m = Mathf::Clamp01(matchWidthOrHeight);
          return std::pow(2.0f, lw + (lh - lw) * m);
        }
        // The smaller ratio keeps the canvas at least as large as the reference both ways, the
        // larger one at most as large. For ratios 2 and 1.5 on a 960 by 720 reference, Expand
        // picks 1.5 and the canvas becomes 1280 by 720.
        case ScreenMatchMode::Expand: return std::min(rw, rh);
        case ScreenMatchMode::Shrink: return std::max(rw, rh);
      }
      return 1.0f;
    }
    case ScaleMode::ConstantPhysicalSize: {
      // A screen that reports no DPI uses the fallback; 144 DPI gives a scale of 2.
      const float d = dpi > 0 ? dpi : fallbackScreenDPI;
      return d / 72.0f;  // sizes in points
    }
  }
  return 1.0f;
}

void CanvasScaler::Handle() {
  Canvas* canvas = GetComponent<Canvas>();
  if (!canvas || !canvas->isRootCanvas() || canvas->renderMode == RenderMode::WorldSpace) return;
  Vector2 size(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  // A canvas with a camera is measured by that camera's pixels, which may cover only part of the
  // screen.
  if (Camera* cam = canvas->eventCamera())
    size = Vector2(static_cast<float>(cam->pixelWidth()), static_cast<float>(cam->pixelHeight()));
  canvas->SetScaleFactor(ComputeScale(size, Screen::dpi()));
  // Physical sizes count in points, so the reference is rescaled too: 100 at a sprite DPI of 96
  // becomes 75.
  canvas->referencePixelsPerUnit =
      uiScaleMode == ScaleMode::ConstantPhysicalSize ? referencePixelsPerUnit * 72.0f / defaultSpriteDPI : referencePixelsPerUnit;
}

void CanvasScaler::OnEnable() {
  Handle();
  // Repeats the update made in Canvas::OnEnable, since the scaler may be enabled after its canvas.
  if (Canvas* c = GetComponent<Canvas>()) c->UpdateRootRect();
}

void CanvasScaler::Fields(FieldVisitor& v) {
  Behaviour::Fields(v);
  v("uiScaleMode", uiScaleMode)("scaleFactor", scaleFactor)("referenceResolution", referenceResolution)(
      "screenMatchMode", screenMatchMode)("matchWidthOrHeight", matchWidthOrHeight)(
      "referencePixelsPerUnit", referencePixelsPerUnit)("defaultSpriteDPI", defaultSpriteDPI)(
      "fallbackScreenDPI", fallbackScreenDPI);
}

// ---------------------------------------------------------------- group

float CanvasGroup::GroupAlpha(const GameObject* go) {
  float a = 1.0f;
  for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
    bool stop = false;
    for (auto& c : t->gameObject()->components())
      if (auto* g = ComponentAs<CanvasGroup>(c.get()); g && g->enabled() && !g->IsDestroyPending()) {
        // Alphas multiply up the chain: 0.5 inside 0.5 gives 0.25. No group at all, or a null
        // object, gives 1.
        a *= g->alpha;
        // The walk ends only after this object's groups are all counted, so a group that ignores
        // its parents still applies its own alpha.
        stop = stop || g->ignoreParentGroups;
      }
    if (stop) break;
  }
  return a;
}

bool CanvasGroup::GroupsAllowInteraction(const GameObject* go) {
  for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
    bool stop = false;
    for (auto& c : t->gameObject()->components())
      if (auto* g = ComponentAs<CanvasGroup>(c.get()); g && g->enabled() && !g->IsDestroyPending()) {
        // One group that refuses settles the answer, before any ignoreParentGroups on the same
        // object is considered.
        if (!g->interactable) return false;
        stop = stop || g->ignoreParentGroups;
      }
    if (stop) break;
  }
  return true;
}

bool CanvasGroup::GroupsBlockRaycasts(const GameObject* go) {
  for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
    bool stop = false;
    for (auto& c : t->gameObject()->components())
      if (auto* g = ComponentAs<CanvasGroup>(c.get()); g && g->enabled() && !g->IsDestroyPending()) {
        if (!g->blocksRaycasts) return false;
        // A group that blocks raycasts and ignores its parents shields its children from a refusal
        // higher up.
        stop = stop || g->ignoreParentGroups;
      }
    if (stop) break;
  }
  return true;
}

void CanvasGroup::Fields(FieldVisitor& v) {
  Behaviour::Fields(v);
  v("alpha", alpha)("interactable", interactable)("blocksRaycasts", blocksRaycasts)("ignoreParentGroups", ignoreParentGroups);
}

}  // namespace platform
