/*
 * Static front for the current Physics2DSystem, which holds the settings and does the work. Each
 * call looks the system up afresh and copes with there being none: getters return a fixed default,
 * setters do nothing, and queries find nothing. Single-result queries share the system's
 * list-filling methods with their All versions and return the first entry.
 */
#include "platform/physics2d/Physics2D.h"

#include "platform/physics2d/Collider2D.h"
#include "platform/physics2d/Physics2DSystem.h"

namespace platform {

namespace {
// May be null, so callers test the result before using it.
Physics2DSystem* Sys() { return Physics2DSystem::Current(); }
}  // namespace

Vector2 Physics2D::gravity() {
  Physics2DSystem* s = Sys();
  return s ? s->gravity() : Vector2(0.0f, kDefaultGravityY);
}

void Physics2D::SetGravity(Vector2 g) {
  // Without a system the value is dropped, not kept for a later one; the other setters behave the
  // same way.
  if (Physics2DSystem* s = Sys()) s->SetGravity(g);
}

bool Physics2D::queriesStartInColliders() {
  Physics2DSystem* s = Sys();
  return s ? s->queriesStartInColliders : true;
}

void Physics2D::SetQueriesStartInColliders(bool value) {
  if (Physics2DSystem* s = Sys()) s->queriesStartInColliders = value;
}

bool Physics2D::queriesHitTriggers() {
  Physics2DSystem* s = Sys();
  return s ? s->queriesHitTriggers : true;
}

void Physics2D::SetQueriesHitTriggers(bool value) {
  if (Physics2DSystem* s = Sys()) s->queriesHitTriggers = value;
}

bool Physics2D::autoSimulation() {
  Physics2DSystem* s = Sys();
  return s ? s->autoSimulation : true;
}

void Physics2D::SetAutoSimulation(bool value) {
  if (Physics2DSystem* s = Sys()) s->autoSimulation = value;
}

bool Physics2D::autoSyncTransforms() {
  Physics2DSystem* s = Sys();
  // The one switch here that reads false without a system; the others default to true.
  return s ? s->autoSyncTransforms : false;
}

void Physics2D::SetAutoSyncTransforms(bool value) {
  if (Physics2DSystem* s = Sys()) s->autoSyncTransforms = value;
}

bool Physics2D::Simulate(float dt) {
  Physics2DSystem* s = Sys();
  // Written as !(dt > 0) so that NaN is refused along with 0 and negative steps.
  if (!s || !(dt > 0.0f)) return false;
  s->Step(dt);
  // Callbacks run after the step has finished, so hooks see its results and do not run in the
  // middle of it.
  s->DeliverCallbacks();
  return true;
}

void Physics2D::SyncTransforms() {
  if (Physics2DSystem* s = Sys()) s->SyncTransforms();
}

void Physics2D::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  if (Physics2DSystem* s = Sys()) s->IgnoreLayerCollision(layer1, layer2, ignore);
}

bool Physics2D::GetIgnoreLayerCollision(int layer1, int layer2) {
  Physics2DSystem* s = Sys();
  // The system stores which layers collide, so the answer is inverted. With no system no pair
  // counts as ignored, which agrees with the full mask GetLayerCollisionMask returns.
  return s ? !s->LayersCollide(layer1, layer2) : false;
}

uint32_t Physics2D::GetLayerCollisionMask(int layer) {
  Physics2DSystem* s = Sys();
  return s ? s->LayerMask(layer) : AllLayers;
}

void Physics2D::SetLayerCollisionMask(int layer, uint32_t mask) {
  if (Physics2DSystem* s = Sys()) s->SetLayerMask(layer, mask);
}

// Passes true where RaycastAll passes false, and takes the front entry, so the result depends on
// the order in which the system fills the list. A miss gives a default RaycastHit2D.
RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, uint32_t layerMask) {
  std::vector<RaycastHit2D> hits;
  if (Physics2DSystem* s = Sys()) s->RaycastAll(origin, direction, distance, layerMask, true, hits);
  return hits.empty() ? RaycastHit2D{} : hits.front();
}

std::vector<RaycastHit2D> Physics2D::RaycastAll(Vector2 origin, Vector2 direction, float distance,
                                                uint32_t layerMask) {
  std::vector<RaycastHit2D> hits;
  if (Physics2DSystem* s = Sys()) s->RaycastAll(origin, direction, distance, layerMask, false, hits);
  return hits;
}

// Null means either that nothing was found or that there is no system; the circle and box versions
// answer alike.
Collider2D* Physics2D::OverlapPoint(Vector2 point, uint32_t layerMask) {
  std::vector<Collider2D*> out;
  if (Physics2DSystem* s = Sys()) s->OverlapPoint(point, layerMask, true, out);
  return out.empty() ? nullptr : out.front();
}

// The list holds plain pointers that do not keep the colliders alive.
std::vector<Collider2D*> Physics2D::OverlapPointAll(Vector2 point, uint32_t layerMask) {
  std::vector<Collider2D*> out;
  if (Physics2DSystem* s = Sys()) s->OverlapPoint(point, layerMask, false, out);
  return out;
}

Collider2D* Physics2D::OverlapCircle(Vector2 point, float radius, uint32_t layerMask) {
  std::vector<Collider2D*> out;
  if (Physics2DSystem* s = Sys()) s->OverlapCircle(point, radius, layerMask, true, out);
  return out.empty() ? nullptr : out.front();
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vector2 point, float radius, uint32_t layerMask) {
  std::vector<Collider2D*> out;
  if (Physics2DSystem* s = Sys()) s->OverlapCircle(point, radius, layerMask, false, out);
  return out;
}

// The same true flag and front entry as OverlapPoint; with several colliders in the box, the
// system's order decides which one is returned.
Collider2D* Physics2D::OverlapBox(Vector2 point, Vector2 size, float angle, uint32_t layerMask) {
  std::vector<Collider2D*> out;
  if (Physics2DSystem* s = Sys()) s->OverlapBox(point, size, angle, layerMask, true, out);
  return out.empty() ? nullptr : out.front();
}

std::vector<Collider2D*> Physics2D::OverlapBoxAll(Vector2 point, Vector2 size, float angle, uint32_t layerMask) {
  std::vector<Collider2D*> out;
  if (Physics2DSystem* s = Sys()) s->OverlapBox(point, size, angle, layerMask, false, out);
  return out;
}

std::vector<RaycastHit2D> Physics2D::GetRayIntersectionAll(const Ray& ray, float distance, uint32_t layerMask) {
  std::vector<RaycastHit2D> out;
  if (Physics2DSystem* s = Sys()) s->RayIntersectionAll(ray, distance, layerMask, out);
  return out;
}

// Gathers the full list and keeps its first entry, so it costs as much as GetRayIntersectionAll;
// there is no single-hit flag on this path.
RaycastHit2D Physics2D::GetRayIntersection(const Ray& ray, float distance, uint32_t layerMask) {
  auto all = GetRayIntersectionAll(ray, distance, layerMask);
  return all.empty() ? RaycastHit2D{} : all.front();
}

}  // namespace platform
