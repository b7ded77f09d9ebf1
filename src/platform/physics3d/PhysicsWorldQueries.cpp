/*
 * Answers ray, sphere-sweep and sphere-overlap queries in two stages. Bullet's broadphase first
 * yields the actors whose boxes are met, and AppendColliders turns them into single colliders.
 * Those that pass Accepts are then tested one by one against their own shape at their current
 * pose. Rays go through RaycastCollider, which works in the collider's frame and converts the
 * result back to world space. Equal results are ordered by the colliders' sequence numbers, so the
 * broadphase's own order does not show. Shapes and poses are used as they stand, so a sync has to
 * come first.
 */
#include "platform/physics3d/PhysicsWorld.h"

#include <BulletCollision/CollisionShapes/btTriangleCallback.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Transform.h"
#include "platform/physics3d/PhysicMaterial.h"
#include "platform/physics3d/PhysicsWorldShared.h"
#include "platform/physics3d/WheelCollider.h"

namespace platform {

using namespace physics3d_detail;

namespace {

// Queries along an unbounded ray look this far.
constexpr float kFarDistance = 100000.0f;

// The actor behind a broadphase proxy joins the candidates; the exact tests
// against each come afterwards.
void AddCandidate(std::vector<PhysicsActor*>* out, const btBroadphaseProxy* proxy) {
  if (auto* a = ActorOf(static_cast<btCollisionObject*>(proxy->m_clientObject))) out->push_back(a);
}

// Gathers the collision objects whose broadphase boxes a ray or sweep meets,
// and lets Bullet test none of them itself.
template <class Callback, class LocalResult>
struct CastCandidates : Callback {
  std::vector<PhysicsActor*>* out = nullptr;
  // Bullet asks this before its exact test, so the object is noted here and the test declined.
  // Replacing the default check also matters for triggers: it compares groups and masks, and their
  // empty mask would hide them.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    AddCandidate(out, proxy);
    return false;
  }
  btScalar addSingleResult(LocalResult&, bool) override { return 1; }
};
using RayCandidates = CastCandidates<btCollisionWorld::RayResultCallback, btCollisionWorld::LocalRayResult>;
using SweepCandidates = CastCandidates<btCollisionWorld::ConvexResultCallback, btCollisionWorld::LocalConvexResult>;

struct AabbCandidates : btBroadphaseAabbCallback {
  std::vector<PhysicsActor*>* out = nullptr;
  bool process(const btBroadphaseProxy* proxy) override {
    AddCandidate(out, proxy);
    return true;
  }
};

// The nearest front-facing triangle along a ray, in the mesh's own frame.
struct NearestTriangle : btTriangleCallback {
  btVector3 origin, dir;
  bool backfaces = false;
  float best = 0;
  int triangle = -1;
  btVector3 normal{0, 1, 0};
  // Solves for the weights u and w of v[1] and v[2] and the distance t along a unit direction. For
  // the triangle (0,0,0), (1,0,0), (0,1,0) and a ray from (0.25,0.25,2) along (0,0,-1), facing is
  // -1, det is 1, u and w are 0.25 and t is 2.
  void processTriangle(btVector3* v, int, int triangleIndex) override {
    const btVector3 e1 = v[1] - v[0], e2 = v[2] - v[0];
    const btVector3 n = e1.cross(e2);
    const float facing = dir.dot(n);
    if (!backfaces && facing >= 0) return;
    const btVector3 p = dir.cross(e2);
    const float det = e1.dot(p);
    // The ray lies almost in the triangle's plane, or the triangle has no area; dividing by det
    // would give useless values.
    if (std::fabs(det) < 1e-12f) return;
    const float inv = 1.0f / det;
    const btVector3 s = origin - v[0];
    const float u = s.dot(p) * inv;
    if (u < 0 || u > 1) return;
    const btVector3 q = s.cross(e1);
    const float w = dir.dot(q) * inv;
    if (w < 0 || u + w > 1) return;
    const float t = e2.dot(q) * inv;
    // The caller must seed best with the ray's reach, since the default of 0 rejects everything.
    // Each hit then lowers it, so later triangles have to be strictly nearer.
    if (t < 0 || t >= best) return;
    best = t;
    triangle = triangleIndex;
    // A back face can get here only when backfaces is on; its normal is flipped to point against
    // the ray.
    normal = (facing > 0 ? -n : n).normalized();
  }
};

// Clips the ray against three pairs of planes around a box centred at the origin; the last plane
// entered gives the normal. With h = (1,1,1), o = (-3,0,0) and d = (1,0,0), the x planes give 2
// and 4, so t is 2 and n is (-1,0,0). On a miss, t and n stay untouched.
bool RayBox(const btVector3& o, const btVector3& d, const btVector3& h, float& t, btVector3& n) {
  float tmin = -BT_LARGE_FLOAT, tmax = BT_LARGE_FLOAT;
  int axis = -1;
  float sign = 0;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to these two planes never crosses them, so it either misses outright or is
    // not limited by this axis.
    if (std::fabs(d[i]) < 1e-12f) {
      if (o[i] < -h[i] || o[i] > h[i]) return false;
      continue;
    }
    const float inv = 1.0f / d[i];
    float t1 = (-h[i] - o[i]) * inv, t2 = (h[i] - o[i]) * inv;
    float s = -1;
    if (t1 > t2) {
      std::swap(t1, t2);
      s = 1;
    }
    if (t1 > tmin) {
      tmin = t1;
      axis = i;
      sign = s;
    }
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return false;
  }
  if (axis < 0 || tmin < 0) return false;  // inside, or behind the origin
  t = tmin;
  n = btVector3(0, 0, 0);
  n[axis] = sign;
  return true;
}

// Takes the nearer root of the quadratic, which has this short form only for a unit d. For r = 1
// at the origin, o = (0,0,-5) and d = (0,0,1), cc is 24, b is -5, disc is 1 and t is 4.
bool RaySphere(const btVector3& o, const btVector3& d, const btVector3& c, float r, float& t) {
  const btVector3 m = o - c;
  const float cc = m.length2() - r * r;
  if (cc < 0) return false;  // starts inside
  const float b = m.dot(d);
  const float disc = b * b - cc;
  if (disc < 0) return false;
  const float tt = -b - std::sqrt(disc);
  if (tt < 0) return false;
  t = tt;
  return true;
}

bool RayCapsule(const btVector3& o, const btVector3& d, int axis, float hs, float r, float& t, btVector3& n) {
  btVector3 ax(0, 0, 0);
  ax[axis] = 1;
  // A ray starting inside reports nothing.
  const float oa = std::clamp(o.dot(ax), -hs, hs);
  if ((o - ax * oa).length2() < r * r) return false;
  float best = BT_LARGE_FLOAT;
  const btVector3 op = o - ax * o.dot(ax), dp = d - ax * d.dot(ax);
  const float a = dp.length2();
  // With the axis part removed, the side becomes a circle of radius r. A ray parallel to the axis
  // has no such part left and can only meet the caps. The root counts only between the cap
  // centres.
  if (a > 1e-12f) {
    const float b = op.dot(dp), c = op.length2() - r * r;
    const float disc = b * b - a * c;
    if (disc >= 0) {
      const float tc = (-b - std::sqrt(disc)) / a;
      if (tc >= 0 && std::fabs(o.dot(ax) + tc * d.dot(ax)) <= hs) {
        best = tc;
        n = (op + dp * tc) / r;
      }
    }
  }
  // Whole spheres are tested, although half of each lies within the cylinder. That does no harm: a
  // ray from outside reaches the side before that inner half, and the smaller distance wins.
  for (float side : {-1.0f, 1.0f}) {
    const btVector3 c = ax * (hs * side);
    float ts;
    if (RaySphere(o, d, c, r, ts) && ts < best) {
      best = ts;
      n = (o + d * ts - c) / r;
    }
  }
  if (best == BT_LARGE_FLOAT) return false;
  t = best;
  return true;
}

}  // namespace

// ------------------------------------------------------------------ queries

bool PhysicsWorld::Accepts(const Collider& c, const QueryFilter& filter) const {
  const ColliderState* s = c.state_.get();
  if (!s || !s->shape || s->kind == ColliderKind::Wheel) return false;
  const int layer = c.gameObject()->layer;
  // A layer outside 0 to 31 has no bit in the mask and is let through.
  if (layer >= 0 && layer < 32 && !((filter.layerMask >> layer) & 1u)) return false;
  if (s->trigger && !filter.triggers) return false;
  // Compares the attached body, so the triggers that belong to it are skipped as well as its solid
  // colliders.
  if (filter.ignoreBody && s->attached == filter.ignoreBody) return false;
  return true;
}

void PhysicsWorld::AppendColliders(PhysicsActor* a, std::vector<Collider*>& out) {
  // The broadphase knows a body by one box around its whole compound, so all its children become
  // candidates even if the ray passes only one of them. Triggers and static colliders have actors
  // of their own.
  if (a->kind == PhysicsActor::Kind::Body) {
    if (a->body && a->body->state_)
      for (Collider* c : a->body->state_->children) out.push_back(c);
  } else if (a->collider) {
    out.push_back(a->collider);
  }
}

void PhysicsWorld::CollectRayCandidates(const btVector3& from, const btVector3& to, std::vector<Collider*>& out,
                                        const QueryFilter& filter) {
  std::vector<PhysicsActor*> actors;
  RayCandidates cb;
  cb.out = &actors;
  dynamics_->rayTest(from, to, cb);
  std::vector<Collider*> all;
  for (PhysicsActor* a : actors) AppendColliders(a, all);
  for (Collider* c : all)
    if (Accepts(*c, filter)) out.push_back(c);
}

void PhysicsWorld::CollectAabbCandidates(const btVector3& min, const btVector3& max, std::vector<Collider*>& out) {
  std::vector<PhysicsActor*> actors;
  AabbCandidates cb;
  cb.out = &actors;
  broadphase_->aabbTest(min, max, cb);
  for (PhysicsActor* a : actors) AppendColliders(a, out);
}

void PhysicsWorld::FillHit(const Collider& c, RaycastHit& hit) const {
  hit.collider = const_cast<Collider*>(&c);
  hit.rigidbody = c.state_ ? c.state_->attached : nullptr;
  // A collider on a body reports the body's transform, not its own.
  hit.transform = hit.rigidbody ? hit.rigidbody->transform() : c.transform();
}

// Expects the point in the collider's frame, where the stored vertices already include the scale.
// For a = (0,0,0), b = (1,0,0), cc = (0,1,0) and the point (0.25,0.5,0), v is 0.25, w is 0.5 and u
// is the remaining 0.25. A bad index or a triangle without area leaves the hit's mesh fields
// alone.
void PhysicsWorld::FillMeshCoordinates(const Collider& c, int triangle, const btVector3& local, RaycastHit& hit) const {
  const ColliderGeometry& g = c.state_->geom;
  const size_t base = static_cast<size_t>(triangle) * 3;
  if (triangle < 0 || base + 2 >= g.indices.size()) return;
  const int i[3] = {g.indices[base], g.indices[base + 1], g.indices[base + 2]};
  auto vert = [&](int k) {
    const size_t o = static_cast<size_t>(k) * 3;
    return btVector3(g.vertices[o], g.vertices[o + 1], g.vertices[o + 2]);
  };
  const btVector3 a = vert(i[0]), b = vert(i[1]), cc = vert(i[2]);
  const btVector3 e0 = b - a, e1 = cc - a, ep = local - a;
  const float d00 = e0.dot(e0), d01 = e0.dot(e1), d11 = e1.dot(e1), d20 = ep.dot(e0), d21 = ep.dot(e1);
  const float denom = d00 * d11 - d01 * d01;
  if (std::fabs(denom) < 1e-20f) return;
  const float v = (d11 * d20 - d01 * d21) / denom;
  const float w = (d00 * d21 - d01 * d20) / denom;
  const float u = 1.0f - v - w;
  hit.triangleIndex = triangle;
  hit.barycentricCoordinate = Vector3(u, v, w);
  // Holds only when there is one pair of coordinates per vertex, such as 4 for 12 scalars; a mesh
  // without them gets no texture coordinate.
  if (g.uvs.size() * 3 == g.vertices.size())
    hit.textureCoord = g.uvs[static_cast<size_t>(i[0])] * u + g.uvs[static_cast<size_t>(i[1])] * v +
                       g.uvs[static_cast<size_t>(i[2])] * w;
}

bool PhysicsWorld::RaycastCollider(const Collider& c, const btVector3& origin, const btVector3& dir, float maxDistance,
                                   RaycastHit& hit) const {
  btTransform pose;
  if (!ColliderWorldPose(c, pose)) return false;
  const ColliderState& s = *c.state_;
  const ColliderGeometry& g = s.geom;
  const btTransform inv = pose.inverse();
  const btVector3 lo = inv * origin;
  // A direction takes the rotation but not the offset. The pose carries no scale, so ld keeps its
  // length and t means the same distance in both frames.
  const btVector3 ld = pose.getBasis().transpose() * dir;
  const float reach = std::isinf(maxDistance) ? kFarDistance : maxDistance;
  float t = 0;
  btVector3 ln(0, 1, 0);
  int triangle = -1;
  bool found = false;
  switch (s.kind) {
    case ColliderKind::Box: found = RayBox(lo, ld, g.halfExtents, t, ln); break;
    case ColliderKind::Sphere:
      found = RaySphere(lo, ld, btVector3(0, 0, 0), g.radius, t);
      if (found) ln = (lo + ld * t) / g.radius;
      break;
    case ColliderKind::Capsule: found = RayCapsule(lo, ld, g.axis, g.halfSegment, g.radius, t, ln); break;
    case ColliderKind::Mesh:
      if (g.hull) {
        btCollisionWorld::ClosestRayResultCallback cb(origin, origin + dir * reach);
        btCollisionObject tmp;
        tmp.setCollisionShape(s.shape.get());
        tmp.setWorldTransform(pose);
        btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), origin),
                                        btTransform(btQuaternion::getIdentity(), origin + dir * reach), &tmp,
                                        s.shape.get(), pose, cb);
        // A fraction of 0 means the ray begins in or on the hull, which is not reported. Otherwise
        // the fraction scales to a distance: 0.25 of a reach of 40 is 10. The normal is turned
        // into the local frame because the shared code below turns it back.
        if (cb.hasHit() && cb.m_closestHitFraction > 0) {
          found = true;
          t = cb.m_closestHitFraction * reach;
          ln = pose.getBasis().transpose() * cb.m_hitNormalWorld;
        }
      } else {
        NearestTriangle cb;
        cb.origin = lo;
        cb.dir = ld;
        cb.backfaces = queriesHitBackfaces;
        cb.best = reach;
        // The cast relies on a mesh that is not a hull having a triangle mesh shape. Only this
        // branch heeds queriesHitBackfaces and yields a triangle index.
        static_cast<btBvhTriangleMeshShape*>(s.shape.get())->performRaycast(&cb, lo, lo + ld * reach);
        if (cb.triangle >= 0) {
          found = true;
          t = cb.best;
          ln = cb.normal;
          triangle = cb.triangle;
        }
      }
      break;
    case ColliderKind::Wheel: break;
  }
  if (!found || t > maxDistance) return false;
  // The hit is written only from here on, so a miss leaves the caller's value as it was.
  hit = RaycastHit{};
  hit.distance = t;
  hit.point = FromBt(origin + dir * t);
  hit.normal = FromBt((pose.getBasis() * ln).normalized());
  FillHit(c, hit);
  if (triangle >= 0) FillMeshCoordinates(c, triangle, lo + ld * t, hit);
  return true;
}

bool PhysicsWorld::RaycastClosest(const Vector3& origin, const Vector3& dir, float maxDistance,
                                  const QueryFilter& filter, RaycastHit& hit) {
  const Vector3 d = dir.normalized();
  // Written as a negated comparison so that a NaN distance is refused along with a negative one.
  if (d == Vector3::zero() || !(maxDistance >= 0)) return false;
  const float reach = std::isinf(maxDistance) ? kFarDistance : maxDistance;
  std::vector<Collider*> candidates;
  CollectRayCandidates(ToBt(origin), ToBt(origin + d * reach), candidates, filter);
  bool any = false;
  uint64_t bestSeq = 0;
  for (Collider* c : candidates) {
    RaycastHit h;
    if (!RaycastCollider(*c, ToBt(origin), ToBt(d), maxDistance, h)) continue;
    const uint64_t seq = c->state_->sequence;
    // hit.distance is read only once any is true, so the caller need not initialise hit. At equal
    // distance the collider enabled earlier wins.
    if (!any || h.distance < hit.distance || (h.distance == hit.distance && seq < bestSeq)) {
      hit = h;
      bestSeq = seq;
      any = true;
    }
  }
  return any;
}

std::vector<RaycastHit> PhysicsWorld::RaycastEvery(const Vector3& origin, const Vector3& dir, float maxDistance,
                                                   const QueryFilter& filter) {
  std::vector<RaycastHit> out;
  const Vector3 d = dir.normalized();
  if (d == Vector3::zero() || !(maxDistance >= 0)) return out;
  const float reach = std::isinf(maxDistance) ? kFarDistance : maxDistance;
  std::vector<Collider*> candidates;
  CollectRayCandidates(ToBt(origin), ToBt(origin + d * reach), candidates, filter);
  // A hit does not carry the sequence number, so the two travel together until the sort is done.
  // Each collider adds at most one hit.
  std::vector<std::pair<uint64_t, RaycastHit>> hits;
  for (Collider* c : candidates) {
    RaycastHit h;
    if (RaycastCollider(*c, ToBt(origin), ToBt(d), maxDistance, h)) hits.emplace_back(c->state_->sequence, h);
  }
  std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) {
    return a.second.distance < b.second.distance || (a.second.distance == b.second.distance && a.first < b.first);
  });
  out.reserve(hits.size());
  for (auto& h : hits) out.push_back(h.second);
  return out;
}

bool PhysicsWorld::SphereCastClosest(const Vector3& origin, float radius, const Vector3& dir, float maxDistance,
                                     const QueryFilter& filter, RaycastHit& hit) {
  const Vector3 d = dir.normalized();
  if (d == Vector3::zero() || !(maxDistance >= 0) || !(radius > 0)) return false;
  const float reach = std::isinf(maxDistance) ? kFarDistance : maxDistance;
  btSphereShape sphere(radius);
  const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
  const btTransform to(btQuaternion::getIdentity(), ToBt(origin + d * reach));
  std::vector<PhysicsActor*> actors;
  SweepCandidates sweep;
  sweep.out = &actors;
  dynamics_->convexSweepTest(&sphere, from, to, sweep);
  std::vector<Collider*> all;
  for (PhysicsActor* a : actors) AppendColliders(a, all);

  struct Closest : btCollisionWorld::ClosestConvexResultCallback {
    using ClosestConvexResultCallback::ClosestConvexResultCallback;
    int triangle = -1;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
      // The base callback does not keep the triangle index. There is no shape info for a plain
      // convex shape, which gives -1.
      triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
  };
  bool any = false;
  uint64_t bestSeq = 0;
  for (Collider* c : all) {
    if (!Accepts(*c, filter)) continue;
    btTransform pose;
    if (!ColliderWorldPose(*c, pose)) continue;
    btCollisionObject tmp;
    tmp.setCollisionShape(c->state_->shape.get());
    tmp.setWorldTransform(pose);
    Closest cb(from.getOrigin(), to.getOrigin());
    btCollisionWorld::objectQuerySingle(&sphere, from, to, &tmp, c->state_->shape.get(), pose, cb, 0);
    // A collider the sphere already touches at the start is passed over, so one further along can
    // still be reported.
    if (!cb.hasHit() || cb.m_closestHitFraction <= 0) continue;
    // This is how far the sphere's centre travels, not the distance to the contact point. A sphere
    // of radius 0.5 moving 20 units towards a wall 10 units away stops at a fraction near 0.475,
    // or 9.5 units.
    const float dist = cb.m_closestHitFraction * reach;
    if (dist > maxDistance) continue;
    const uint64_t seq = c->state_->sequence;
    if (any && !(dist < hit.distance || (dist == hit.distance && seq < bestSeq))) continue;
    hit = RaycastHit{};
    hit.distance = dist;
    hit.point = FromBt(cb.m_hitPointWorld);
    hit.normal = FromBt(cb.m_hitNormalWorld.normalized());
    FillHit(*c, hit);
    if (c->state_->kind == ColliderKind::Mesh && !c->state_->geom.hull && cb.triangle >= 0)
      FillMeshCoordinates(*c, cb.triangle, pose.inverse() * cb.m_hitPointWorld, hit);
    bestSeq = seq;
    any = true;
  }
  return any;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& center, float radius, const QueryFilter& filter) {
  std::vector<Collider*> out;
  if (!(radius >= 0)) return out;
  // A radius of zero is allowed and works as a point test; the lower limit gives Bullet a sphere
  // with some size. Negative and NaN radii have already returned an empty list.
  btSphereShape sphere(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  std::vector<Collider*> candidates;
  const btVector3 r(radius, radius, radius);
  CollectAabbCandidates(ToBt(center) - r, ToBt(center) + r, candidates);
  for (Collider* c : candidates) {
    if (!Accepts(*c, filter)) continue;
    btTransform pose;
    if (!ColliderWorldPose(*c, pose)) continue;
    // A temporary object carries the shape and pose, so a child collider is tested alone and not
    // as part of its body's compound.
    btCollisionObject tmp;
    tmp.setCollisionShape(c->state_->shape.get());
    tmp.setWorldTransform(pose);
    OverlapResult result;
    dynamics_->contactPairTest(&probe, &tmp, result);
    if (result.hit) out.push_back(c);
  }
  std::sort(out.begin(), out.end(),
            [](const Collider* a, const Collider* b) { return a->state_->sequence < b->state_->sequence; });
  return out;
}

}  // namespace platform
