/*
 * Casts a ray from the pointer into the 3D scene, sorts the hits by distance, reports them to the
 * event system and then keeps them for later queries. `GetHitTexCoord` reads the front of that
 * kept list, so it relies on the sort done in `Raycast`.
 */
#include "ui/widgets/MyPhysicsRaycaster.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/physics3d/Collider.h"
#include "platform/physics3d/Physics.h"

namespace LumaFox {

namespace {
const auto kRegisterMyPhysicsRaycaster = platform::Register<MyPhysicsRaycaster>("LumaFox.MyPhysicsRaycaster");
}  // namespace

platform::Vector2 MyPhysicsRaycaster::GetHitTexCoord() const {
  return m_cacheHits.empty() ? platform::Vector2::zero() : m_cacheHits.front().textureCoord;
}

void MyPhysicsRaycaster::Raycast(platform::PointerEventData& eventData,
                                 std::vector<platform::RaycastResult>& results) {
  platform::Ray ray;
  float distance = 0.0f;
  // A pointer outside the camera's view leaves the last hits as they were.
  if (!ComputeRayAndDistance(eventData, ray, distance)) return;

  std::vector<platform::RaycastHit> all = platform::Physics::RaycastAll(ray, distance, finalEventMask());
  std::vector<platform::RaycastHit> hits;
  // Zero or a negative limit means unbounded: every hit is taken over as it is.
  if (maxRayIntersections > 0) {
    // A bounded cast fills the fixed buffer and uses as many entries as it found.
    if (m_LastMaxRayIntersections != maxRayIntersections) {
      m_Hits.assign(static_cast<size_t>(maxRayIntersections), platform::RaycastHit{});
      m_LastMaxRayIntersections = maxRayIntersections;
    }
    const size_t count = std::min(all.size(), m_Hits.size());
    std::copy_n(all.begin(), count, m_Hits.begin());
    // Copies only the entries filled by this cast; the rest of the buffer may still hold hits of
    // an earlier one.
    hits.assign(m_Hits.begin(), m_Hits.begin() + static_cast<std::ptrdiff_t>(count));
  } else {
    hits = std::move(all);
  }
  if (hits.size() > 1)
    std::stable_sort(hits.begin(), hits.end(),
                     [](const platform::RaycastHit& a, const platform::RaycastHit& b) { return a.distance < b.distance; });

  for (const platform::RaycastHit& h : hits) {
    // A hit without a collider or object can't be reported, but it stays in the kept list.
    if (!h.collider || !h.collider->gameObject()) continue;
    platform::RaycastResult r;
    r.gameObject = h.collider->gameObject();
    r.module = this;
    r.distance = h.distance;
    // Numbering goes on from what is already in the shared list: with two results present, the
    // first one added here gets index 2.
    r.index = static_cast<int>(results.size());
    r.depth = 0;
    r.sortingLayer = 0;
    r.sortingOrder = 0;
    r.worldPosition = h.point;
    r.worldNormal = h.normal;
    r.screenPosition = eventData.position;
    results.push_back(r);
  }
  m_cacheHits = std::move(hits);
}

}  // namespace LumaFox
