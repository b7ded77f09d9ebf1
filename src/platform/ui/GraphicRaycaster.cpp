/*
 * Finds the graphics under a pointer by filtering the entries kept by the UI system, which supply
 * each graphic's canvas, clip rectangle, depth and group blocking. Cheap flag checks come first,
 * then the clip, the rectangle, the facing and the graphic's own test. The hits are sorted front
 * to back and appended to the shared result list. Each graphic belongs to one caster canvas, so
 * casters on nested canvases do not report it twice.
 */
#include "platform/ui/GraphicRaycaster.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Serialization.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UISystem.h"

namespace platform {

namespace {

auto registerRaycaster = Register<GraphicRaycaster>("GraphicRaycaster");

// The canvas whose caster answers for graphics of `c`: the nearest canvas at
// or above it that carries a caster (nested canvases need none of their own).
Canvas* CasterCanvasOf(Canvas* c) {
  // Canvas and caster must both be enabled on the same object, otherwise the walk goes on upwards.
  // A nested canvas without a caster is answered by its root; one with its own caster is left out
  // of the root's hits.
  for (Transform* t = c ? c->transform() : nullptr; t; t = t->parent()) {
    GameObject* o = t->gameObject();
    bool hasCanvas = false, hasCaster = false;
    for (auto& comp : o->components()) {
      if (auto* cv = dynamic_cast<Canvas*>(comp.get()); cv && cv->enabled()) hasCanvas = true;
      if (auto* gr = dynamic_cast<GraphicRaycaster*>(comp.get()); gr && gr->enabled()) hasCaster = true;
    }
    if (hasCanvas && hasCaster) return o->GetComponent<Canvas>();
  }
  return nullptr;
}

}  // namespace

Canvas* GraphicRaycaster::canvas() const { return GetComponent<Canvas>(); }

Camera* GraphicRaycaster::eventCamera() const {
  Canvas* c = canvas();
  return c ? c->eventCamera() : nullptr;
}

int GraphicRaycaster::sortOrderPriority() const {
  Canvas* c = canvas();
  return c ? c->effectiveSortingOrder() : 0;
}

int GraphicRaycaster::renderOrderPriority() const {
  Canvas* c = canvas();
  return c ? c->rootCanvas()->renderOrder() : 0;
}

void GraphicRaycaster::Raycast(PointerEventData& eventData, std::vector<RaycastResult>& results) {
  Canvas* cv = canvas();
  UISystem* ui = UISystem::Get();
  if (!cv || !ui) return;
  Camera* cam = eventCamera();
  const Vector2 pos = eventData.position;
  // Points into the UI system's entries, so those must stay in place until the results are
  // written.
  std::vector<const UISystem::Entry*> hits;
  for (const UISystem::Entry& e : ui->entries()) {
    Graphic* g = e.graphic.get();
    if (!g || !g->raycastTarget || !g->isActiveAndEnabled() || g->depth() < 0 || !e.blocksRaycasts) continue;
    if (CasterCanvasOf(e.canvas.get()) != cv) continue;
    // The clip is compared with the pointer position directly, its edges included.
    if (e.clipped && !(pos.x >= e.clip.xMin() && pos.x <= e.clip.xMax() && pos.y >= e.clip.yMin() && pos.y <= e.clip.yMax()))
      continue;
    RectTransform* rt = g->rectTransform();
    if (!rt || !RectTransformUtility::RectangleContainsScreenPoint(rt, pos, cam)) continue;
    if (ignoreReversedGraphics) {
      // A graphic facing the viewer has its forward axis pointing away from them. Turned 60
      // degrees it gives 0.5 and still counts; turned 180 it gives -1 and is dropped.
      Vector3 viewDir = cam ? cam->transform()->forward() : Vector3(0, 0, 1);
      if (Vector3::Dot(viewDir, g->transform()->forward()) <= 0) continue;
    }
    if (!g->Raycast(pos, cam)) continue;
    hits.push_back(&e);
  }
  // Higher depths are drawn later and so lie in front; entries of equal depth keep their order.
  std::stable_sort(hits.begin(), hits.end(), [](const UISystem::Entry* a, const UISystem::Entry* b) { return a->depth > b->depth; });
  for (const UISystem::Entry* e : hits) {
    Graphic* g = e->graphic.get();
    RaycastResult r;
    r.gameObject = g->gameObject();
    r.module = this;
    Vector3 world;
    if (RectTransformUtility::ScreenPointToWorldPointInRectangle(g->rectTransform(), pos, cam, world)) r.worldPosition = world;
    r.worldNormal = -g->transform()->forward();
    // Depth along the camera's forward axis, not the straight-line distance; 0 without a camera.
    r.distance = cam ? Vector3::Dot(world - cam->transform()->position(), cam->transform()->forward()) : 0.0f;
    r.screenPosition = pos;
    // The list may already hold hits from other casters, so the index goes on from its current
    // size.
    r.index = static_cast<int>(results.size());
    r.depth = e->depth;
    r.sortingLayer = cv->sortingLayerID;
    // Sorting values come from the caster's canvas, also for graphics on a nested canvas.
    r.sortingOrder = cv->effectiveSortingOrder();
    results.push_back(r);
  }
}

void GraphicRaycaster::Fields(FieldVisitor& v) {
  BaseRaycaster::Fields(v);
  v("ignoreReversedGraphics", ignoreReversedGraphics);
}

}  // namespace platform
