/*
 * Keeps a list of visible arcs and the fan mesh drawn from it. An update stores the origin and
 * facing, has the checker fill visibleArcs, and SetupMesh then clips that list in place while it
 * builds the mesh. IsInView searches the same clipped list, so it answers for the last update and
 * not for the present position. Angles are in degrees from 0 to 360 on the ground plane, where a
 * Vector2 holds world x and z.
 */
#include "games/ringboy/FieldOfView.h"

#include <cmath>

#include "foundation/MathUtils.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Transform.h"
#include "platform/render/Mesh.h"

namespace RingBoyGame {

using LumaFox::MathUtils;
using platform::Vector2;
using platform::Vector3;

namespace {
constexpr double kEps = MathUtils::EPS;
constexpr float kDegToRad = 0.017453292f;
}  // namespace

void FieldOfView::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("viewMeshFilter", viewMeshFilter)("viewAngle", viewAngle)("viewRange", viewRange);
}

void FieldOfView::Awake() {
  cachedTransform = transform();
  visibleArcs.clear();
  vertices.clear();
  uvs.clear();
  triangles.clear();
  viewMesh = platform::Mesh::Create();
  // The filter shares this one mesh, so later updates refill it without assigning it again.
  if (platform::MeshFilter* filter = viewMeshFilter.get()) filter->SetSharedMesh(viewMesh.get());
}

void FieldOfView::Init(VisibilityChecker* checker, float angle, float range) {
  // Until a checker is set here, updates leave visibleArcs empty and IsInView answers false.
  visibilityChecker = checker;
  viewAngle = angle;
  viewRange = range;
}

void FieldOfView::UpdateVisibility() {
  platform::Transform* t = cachedTransform.get() ? cachedTransform.get() : transform();
  const Vector3 pos = t->position();
  const Vector3 fwd = t->forward();
  UpdateVisibilityAt(Vector2(pos.x, pos.z), MathUtils::GetNormalizeAngle(Vector2(fwd.x, fwd.z)));
}

void FieldOfView::UpdateVisibilityAt(Vector2 groundPos, float facing) {
  origin = groundPos;
  direction = facing;
  if (visibilityChecker)
    visibilityChecker->GetVisibility(origin, visibleArcs);
  else
    visibleArcs.clear();
  SetupMesh(viewMesh.get(), viewAngle, viewRange);
}

void FieldOfView::SetupMesh(platform::Mesh* mesh, float angle, float range) {
  // Turns ground offsets so that the facing becomes the mesh's local +z. With direction 90, theta
  // is 0 and offsets pass unchanged; with direction 0, theta is 90 and the offset (1, 0) becomes
  // (0, 0, 1).
  const float theta = (90.0f - direction) * kDegToRad;
  sinAngle = std::sin(theta);
  cosAngle = std::cos(theta);
  auto toMesh = [this](Vector2 g) { return Vector3(g.x * cosAngle - g.y * sinAngle, 0.0f, g.x * sinAngle + g.y * cosAngle); };
  auto addArc = [&](Vector2 left, Vector2 right, uint32_t i) {
    const Vector2 l = left - origin;
    const Vector2 r = right - origin;
    vertices.push_back(toMesh(l));
    vertices.push_back(toMesh(r));
    uvs.push_back(l / range);
    uvs.push_back(r / range);
    // Vertex 0 is the shared centre, and arc i owns vertices 2i+1 and 2i+2: arc 0 uses 1 and 2,
    // arc 3 uses 7 and 8. The index passed in must therefore count the arcs kept, not the arcs
    // read.
    triangles.push_back(0);
    triangles.push_back(2 * i + 1);
    triangles.push_back(2 * i + 2);
  };

  const size_t n = visibleArcs.size();
  vertices.clear();
  uvs.clear();
  vertices.push_back(Vector3::zero());
  uvs.push_back(Vector2::zero());
  triangles.clear();

  if (angle < 359.99999f) {
    // A cone that crosses 0 degrees is split in two. Direction 10 with angle 90 gives lo -35 and
    // hi 55, so the parts are 0 to 55 and 325 to 360; direction 350 gives 0 to 35 and 305 to 360.
    const float lo = direction - angle / 2.0f;
    const float hi = direction + angle / 2.0f;
    bool wraps = true;
    Vector2 mainInterval, wrapInterval;
    if (lo < 0.0f) {
      mainInterval = Vector2(0.0f, hi);
      wrapInterval = Vector2(lo + 360.0f, 360.0f);
    } else if (hi > 360.0f) {
      mainInterval = Vector2(0.0f, hi - 360.0f);
      wrapInterval = Vector2(lo, 360.0f);
    } else {
      mainInterval = Vector2(lo, hi);
      wraps = false;
    }
    size_t w = 0;
    for (size_t i = 0; i < n; ++i) {
      const VisibleArc arc = visibleArcs[i];
      const Vector2 range2 = arc.angleRange;
      // Picks the part of a split cone to clip against by the end of the circle the arc lies
      // nearer to: 300 to 320 compares 300 with 40 and takes the upper part, 10 to 40 compares 10
      // with 320 and takes the lower.
      const bool nearerTo360 = std::fabs(range2.x) >= std::fabs(360.0f - range2.y);
      const Vector2 interval = (wraps && nearerTo360) ? wrapInterval : mainInterval;
      const float m0 = std::max(range2.x, interval.x);
      const float m1 = std::min(range2.y, interval.y);
      // No overlap, or one thinner than kEps: the arc is dropped.
      if (static_cast<double>(m1) - kEps < static_cast<double>(m0)) continue;
      Vector2 right = arc.rightPoint;
      Vector2 left = arc.leftPoint;
      // An end that was cut needs a new point, where the ray at the cut angle meets the wall
      // segment. Uncut ends keep their exact points. The right point belongs to the lower angle,
      // the left point to the higher.
      if (std::fabs(static_cast<double>(m0 - range2.x)) > kEps)
        right = MathUtils::RaySegmentIntersection_Simple(origin, m0 * kDegToRad, arc.leftPoint, arc.rightPoint);
      if (std::fabs(static_cast<double>(m1 - range2.y)) > kEps)
        left = MathUtils::RaySegmentIntersection_Simple(origin, m1 * kDegToRad, arc.leftPoint, arc.rightPoint);
      // Kept arcs are packed to the front in their old order. Writing into the list being read
      // works because w never passes i and the arc was copied out first.
      visibleArcs[w] = VisibleArc(Vector2(m0, m1), left, right);
      addArc(left, right, static_cast<uint32_t>(w));
      ++w;
    }
    visibleArcs.erase(visibleArcs.begin() + static_cast<std::ptrdiff_t>(w), visibleArcs.end());
  } else {
    for (size_t i = 0; i < n; ++i) addArc(visibleArcs[i].leftPoint, visibleArcs[i].rightPoint, static_cast<uint32_t>(i));
  }

  if (mesh) {
    mesh->Clear();
    mesh->SetVertices(vertices);
    mesh->SetUVs(uvs);
    mesh->SetTriangles(triangles, 0);
  }
}

bool FieldOfView::IsInView(float angle, float distance) const {
  if (visibleArcs.empty() || static_cast<double>(distance) > static_cast<double>(viewRange) + kEps) return false;
  // Binary search: it needs the arcs in ascending angle order without overlaps, an order the
  // clipping preserves.
  int lo = 0, hi = static_cast<int>(visibleArcs.size()) - 1;
  const double a = angle;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const VisibleArc& arc = visibleArcs[static_cast<size_t>(mid)];
    if (a < static_cast<double>(arc.angleRange.x) - kEps) {
      hi = mid - 1;
    } else if (a > static_cast<double>(arc.angleRange.y) + kEps) {
      lo = mid + 1;
    } else {
      // The search accepts angles up to kEps outside the arc; clamping brings the ray back onto
      // the wall segment before the intersection is taken.
      const float clamped = std::min(std::max(angle, arc.angleRange.x), arc.angleRange.y);
      const Vector2 hit =
          MathUtils::RaySegmentIntersection_Simple(origin, clamped * kDegToRad, arc.leftPoint, arc.rightPoint);
      // In view means no farther away than the wall along the same ray.
      return static_cast<double>(distance) <= static_cast<double>((hit - origin).magnitude()) + kEps;
    }
  }
  return false;
}

void FieldOfView::Clear() {
  // Only the mesh is emptied; visibleArcs stays, so IsInView still answers from the last update.
  if (platform::Mesh* m = viewMesh.get()) m->Clear();
}

static auto registerFieldOfView = platform::Register<FieldOfView>("RingBoyGame.FieldOfView");

}  // namespace RingBoyGame
