// Ray casts, overlap queries and picking against the 2D world.
#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics2d/Box2DGlue.h"
#include "platform/physics2d/Collider2D.h"
#include "platform/physics2d/Rigidbody2D.h"
#include "platform/physics2d/Physics2DSystem.h"

namespace platform {

using namespace box2d_glue;

// ---------------------------------------------------------------- queries

bool Physics2DSystem::Accepts(const Collider2D* c, uint32_t mask) const {
  // A collider from another system, one without fixtures and one already due for destruction are
  // all refused. The null test comes first because fixtures need not map to a collider, and
  // callers pass the lookup result straight in.
  if (!c || c->system_ != this || c->fixtures_.empty() || c->IsDestroyPending()) return false;
  if (c->isTrigger_ && !queriesHitTriggers) return false;
  if (!c->body_ || !c->body_->IsEnabled()) return false;
  const int layer = c->gameObject()->layer;
  // The range test must precede the shift, since shifting a 32-bit mask by a negative count or by
  // 32 and more is undefined. With the default ray cast mask, layer 2 yields bit 0 and is refused.
  return layer >= 0 && layer < 32 && ((mask >> layer) & 1u) != 0;
}

namespace {
// Results in a stable order: by key, then by the collider's age.
template <class T>
void SortByKeyThenId(std::vector<std::pair<float, T>>& items) {
  // Equal keys fall back to the instance id: two colliders at z 0 with ids 12 and 15 come out as
  // 12, 15. Keys are compared exactly because a tolerance would break the strict ordering
  // std::sort relies on.
  std::sort(items.begin(), items.end(), [](const auto& x, const auto& y) {
    if (x.first != y.first) return x.first < y.first;
    return x.second->GetInstanceID() < y.second->GetInstanceID();
  });
}
}  // namespace

// Even with firstOnly all candidates are gathered and sorted, since the lowest z is known only
// after the last one has been looked at.
void Physics2DSystem::OverlapPoint(Vector2 point, uint32_t mask, bool firstOnly, std::vector<Collider2D*>& out) {
  out.clear();
  if (autoSyncTransforms)
    SyncTransforms();
  else
    Prepare();
  std::vector<b2Fixture*> found;
  FixtureCollector collector(found);
  b2AABB box;
  // The small margin only gives the tree query some extent. TestPoint below uses the exact point,
  // so the margin does not widen the result.
  box.lowerBound.Set(point.x - 1e-4f, point.y - 1e-4f);
  box.upperBound.Set(point.x + 1e-4f, point.y + 1e-4f);
  world_->QueryAABB(&collector, box);
  std::vector<std::pair<float, Collider2D*>> hits;
  for (b2Fixture* f : found) {
    Collider2D* c = ColliderOf(f);
    if (!Accepts(c, mask) || !f->TestPoint(ToB2(point))) continue;
    // A collider may own several fixtures that contain the point, but it is listed once.
    if (std::none_of(hits.begin(), hits.end(), [c](const auto& h) { return h.second == c; }))
      hits.emplace_back(c->transform()->position().z, c);
  }
  SortByKeyThenId(hits);
  for (auto& h : hits) {
    out.push_back(h.second);
    if (firstOnly) break;
  }
}

namespace {
// Shared by the circle and box queries. It neither clears the list nor syncs the world, so the
// caller must have done both.
void OverlapShape(Physics2DSystem& sys, b2World& world, const b2Shape& shape, const b2Transform& xf, bool firstOnly,
                  const std::function<bool(const Collider2D*)>& accepts, std::vector<Collider2D*>& out) {
  b2AABB box;
  shape.ComputeAABB(&box, xf, 0);
  std::vector<b2Fixture*> found;
  FixtureCollector collector(found);
  world.QueryAABB(&collector, box);
  std::vector<std::pair<float, Collider2D*>> hits;
  for (b2Fixture* f : found) {
    Collider2D* c = ColliderOf(f);
    if (!accepts(c)) continue;
    // Only a fixture that really overlapped marks its collider as found, so after a miss the
    // collider's other fixtures are still tried.
    if (std::any_of(hits.begin(), hits.end(), [c](const auto& h) { return h.second == c; })) continue;
    // The bounding box is looser than the shape: a 2 by 2 box turned by 45 degrees has bounds
    // about 2.83 wide, and fixtures touching only their empty corners drop out here.
    if (b2TestOverlap(&shape, 0, f->GetShape(), 0, xf, f->GetBody()->GetTransform()))
      hits.emplace_back(c->transform()->position().z, c);
  }
  (void)sys;
  SortByKeyThenId(hits);
  for (auto& h : hits) {
    out.push_back(h.second);
    if (firstOnly) break;
  }
}
}  // namespace

void Physics2DSystem::OverlapCircle(Vector2 center, float radius, uint32_t mask, bool firstOnly,
                                    std::vector<Collider2D*>& out) {
  out.clear();
  // Written as a negation so that NaN is refused along with negative radii. Zero passes and is
  // raised to a tiny radius below.
  if (!(radius >= 0.0f)) return;
  if (autoSyncTransforms)
    SyncTransforms();
  else
    Prepare();
  b2CircleShape circle;
  circle.m_p = ToB2(center);
  circle.m_radius = std::max(radius, 1e-6f);
  // The centre is already in the circle itself, so the transform must not move it again.
  b2Transform identity;
  identity.SetIdentity();
  OverlapShape(*this, *world_, circle, identity, firstOnly, [&](const Collider2D* c) { return Accepts(c, mask); },
               out);
}

void Physics2DSystem::OverlapBox(Vector2 center, Vector2 size, float angleDegrees, uint32_t mask, bool firstOnly,
                                 std::vector<Collider2D*>& out) {
  out.clear();
  if (!(size.x > 0.0f) || !(size.y > 0.0f)) return;
  if (autoSyncTransforms)
    SyncTransforms();
  else
    Prepare();
  b2PolygonShape box;
  // SetAsBox takes half extents: a size of (4, 2) becomes 2 and 1.
  box.SetAsBox(size.x * 0.5f, size.y * 0.5f);
  // Box2D polygons carry a small skin radius that counts in overlap tests; zero keeps the query
  // box at its exact size.
  box.m_radius = 0.0f;
  b2Transform xf(ToB2(center), b2Rot(angleDegrees * Mathf::Deg2Rad));
  OverlapShape(*this, *world_, box, xf, firstOnly, [&](const Collider2D* c) { return Accepts(c, mask); }, out);
}

void Physics2DSystem::RaycastAll(Vector2 origin, Vector2 direction, float distance, uint32_t mask, bool firstOnly,
                                 std::vector<RaycastHit2D>& out) {
  out.clear();
  const Vector2 dir = direction.normalized();
  // A direction that normalises to zero, or a negative or NaN distance, finds nothing. Infinity
  // passes and is capped next.
  if (dir.sqrMagnitude() == 0.0f || !(distance >= 0.0f)) return;
  const float length = std::min(distance, Physics2D::kMaxRayDistance);
  if (autoSyncTransforms)
    SyncTransforms();
  else
    Prepare();

  auto makeHit = [](Collider2D* c, Vector2 point, Vector2 normal, float dist, float fraction) {
    RaycastHit2D h;
    h.point = point;
    h.normal = normal;
    h.distance = dist;
    h.fraction = fraction;
    h.collider = c;
    h.rigidbody = c->attached_;
    h.transform = c->transform();
    return h;
  };

  std::vector<Collider2D*> inside;
  if (queriesStartInColliders) {
    const bool wasAuto = autoSyncTransforms;
    autoSyncTransforms = false;  // already synced above
    OverlapPoint(origin, mask, false, inside);
    autoSyncTransforms = wasAuto;
    // OverlapPoint ordered these by z, but here they all tie at distance 0, so age decides.
    std::sort(inside.begin(), inside.end(),
              [](const Collider2D* x, const Collider2D* y) { return x->GetInstanceID() < y->GetInstanceID(); });
    for (Collider2D* c : inside) {
      // No surface was crossed, so the normal simply faces back along the ray.
      out.push_back(makeHit(c, origin, -dir, 0.0f, 0.0f));
      if (firstOnly) return;
    }
  }
  // Box2D asserts on a ray of zero length; such a cast can only report the colliders around its
  // origin.
  if (length <= 0.0f) return;

  struct Candidate {
    Collider2D* collider;
    float fraction;
    Vector2 point, normal;
  };
  class Caster final : public b2RayCastCallback {
   public:
    Caster(Physics2DSystem& s, uint32_t m, bool first, const std::vector<Collider2D*>& skip)
        : sys(s), mask(m), firstOnly(first), inside(skip) {}
    float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
      Collider2D* c = ColliderOf(f);
      // Returning -1 makes Box2D ignore this fixture and go on with the ray unchanged.
      if (!sys.Accepts(c, mask)) return -1.0f;
      // These are in the output already, at distance 0.
      if (std::find(inside.begin(), inside.end(), c) != inside.end()) return -1.0f;
      hits.push_back({c, fraction, FromB2(point), FromB2(normal)});
      // Returning the fraction clips the ray so that only nearer fixtures can follow; 1 keeps its
      // full length for the complete list.
      return firstOnly ? fraction : 1.0f;
    }
    Physics2DSystem& sys;
    uint32_t mask;
    bool firstOnly;
    const std::vector<Collider2D*>& inside;
    std::vector<Candidate> hits;
  };
  Caster caster(*this, mask, firstOnly, inside);
  const Vector2 end = origin + dir * length;
  world_->RayCast(&caster, ToB2(origin), ToB2(end));
  auto& hits = caster.hits;
  // Box2D reports fixtures in tree order, not by distance.
  std::sort(hits.begin(), hits.end(), [](const Candidate& x, const Candidate& y) {
    if (x.fraction != y.fraction) return x.fraction < y.fraction;
    return x.collider->GetInstanceID() < y.collider->GetInstanceID();
  });
  std::vector<Collider2D*> seen;
  for (const Candidate& h : hits) {
    // The hits are sorted, so the first one of a collider with several fixtures is its nearest.
    if (std::find(seen.begin(), seen.end(), h.collider) != seen.end()) continue;
    seen.push_back(h.collider);
    // The point along our own ray, so distances are exact fractions of it.
    out.push_back(makeHit(h.collider, origin + dir * (h.fraction * length), h.normal, h.fraction * length,
                          h.fraction));
    if (firstOnly) break;
  }
}

void Physics2DSystem::RayIntersectionAll(const Ray& ray, float distance, uint32_t mask,
                                         std::vector<RaycastHit2D>& out) {
  out.clear();
  const Vector3 dir = ray.direction.normalized();
  // A ray nearly parallel to the colliders' planes would make the division by dir.z below blow up.
  if (std::fabs(dir.z) < 1e-6f || !(distance >= 0.0f)) return;
  if (autoSyncTransforms)
    SyncTransforms();
  else
    Prepare();
  const float length = std::min(distance, Physics2D::kMaxRayDistance);
  std::vector<std::pair<float, Collider2D*>> hits;
  // The crossing point depends on each collider's z, so no single 2D query could serve them all.
  for (Collider2D* c : colliders_) {
    if (!Accepts(c, mask)) continue;
    const float z = c->transform()->position().z;
    // As dir has unit length, t is the distance along the ray: from z -10 to a collider at z 2
    // with dir.z 0.5, t is 24.
    const float t = (z - ray.origin.z) / dir.z;
    if (t < 0.0f || t > length) continue;
    const Vector3 p = ray.origin + dir * t;
    for (b2Fixture* f : c->fixtures_)
      if (f->TestPoint(b2Vec2(p.x, p.y))) {
        hits.emplace_back(t, c);
        break;
      }
  }
  SortByKeyThenId(hits);
  for (auto& [t, c] : hits) {
    const Vector3 p = ray.origin + dir * t;
    RaycastHit2D h;
    h.point = Vector2(p.x, p.y);
    h.distance = t;
    h.fraction = length > 0 ? t / length : 0.0f;
    h.collider = c;
    h.rigidbody = c->attached_;
    h.transform = c->transform();
    out.push_back(std::move(h));
  }
}

// Answers from the pairs of the last collection, not from current positions. Both lists are kept
// sorted by key, which the binary search needs.
bool Physics2DSystem::IsTouching(const Collider2D* a, const Collider2D* b) const {
  if (!a || !b) return false;
  const uint64_t key = PairKey(a->GetInstanceID(), b->GetInstanceID());
  auto has = [key](const std::vector<Pair>& pairs) {
    auto it = std::lower_bound(pairs.begin(), pairs.end(), key, [](const Pair& p, uint64_t k) { return p.key < k; });
    return it != pairs.end() && it->key == key;
  };
  return has(contacts_) || has(triggers_);
}

bool Physics2DSystem::IsTouchingLayers(const Collider2D* c, uint32_t mask) const {
  if (!c) return false;
  const int32_t id = c->GetInstanceID();
  // The id may be in either half of a key, so the whole list is scanned. For ids 5 and 9, asking
  // about 9 matches the high half and the partner is `a`.
  auto scan = [&](const std::vector<Pair>& pairs) {
    for (const Pair& p : pairs) {
      const Collider2D* other = nullptr;
      if (KeyLow(p.key) == id)
        other = p.b.get();
      else if (KeyHigh(p.key) == id)
        other = p.a.get();
      if (other && other->gameObject() && ((mask >> other->gameObject()->layer) & 1u)) return true;
    }
    return false;
  };
  return scan(contacts_) || scan(triggers_);
}

}  // namespace platform
