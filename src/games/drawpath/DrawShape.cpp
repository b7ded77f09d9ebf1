#include "games/drawpath/DrawShape.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/render/Renderer.h"

namespace DrawPath {

using platform::Vector2;
using platform::Vector3;

void DrawShape::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("drawMeshFilter", drawMeshFilter)("baseMeshFilter", baseMeshFilter)("textureST", textureST)(
      "textureSize", textureSize)("texturePositions", texturePositions)("isLoop", isLoop)("cpPositions", cpPositions)(
      "cpNormals", cpNormals)("cpForwards", cpForwards)("totalDistance", totalDistance)("width", width)(
      "height", height)("arcAngle", arcAngle)("arcPointCount", arcPointCount)("accumDistances", accumDistances)(
      "tillingX", tillingX);
}

bool DrawShape::IsValid() const {
  const size_t n = cpPositions.size();
  return n >= 2 && cpNormals.size() == n && cpForwards.size() == n &&
         accumDistances.size() == static_cast<size_t>(SegmentEnds()) && totalDistance > 0;
}

void DrawShape::Awake() {
  platform::MeshFilter* filter = drawMeshFilter.get();
  platform::Renderer* r = filter ? filter->gameObject()->GetComponent<platform::Renderer>() : nullptr;
  if (r) drawMaterial = r->material();
  if (platform::Material* m = drawMaterial.get()) {
    const Vector2 scale = m->mainTextureScale();
    m->SetMainTextureScale({tillingX, scale.y});
    m->SetFloat("_Cutoff", tillingX);
    InitColor(m);
  }
  curDistance = 0;
  hasFinished = false;
  isDrawBackward = false;
  pointId = 0;
  if (!IsValid()) {
    // A path the tool did not bake completely cannot be walked: it counts as
    // done at once, so the level goes on to its next path instead of locking.
    platform::Log::Error("Level data is faulty: the path " + gameObject()->name +
                             " has too few control points, or vectors and distances that do not match them",
                         this);
    hasFinished = true;
    if (!cpPositions.empty()) {
      curPosition = cpPositions[0];
      curUp = cpNormals.empty() ? Vector3::up() : cpNormals[0];
      curForward = cpForwards.empty() ? Vector3::forward() : cpForwards[0];
    } else {
      curPosition = transform()->localPosition();
      curUp = Vector3::up();
      curForward = Vector3::forward();
    }
    return;
  }
  curPosition = cpPositions[0];
  curUp = cpNormals[0];
  curForward = cpForwards[0];
}

Vector3 DrawShape::PointAt(int i) const { return cpPositions[static_cast<size_t>(i % PointCount())]; }
Vector3 DrawShape::NormalAt(int i) const { return cpNormals[static_cast<size_t>(i % PointCount())]; }
Vector3 DrawShape::ForwardAt(int i) const { return cpForwards[static_cast<size_t>(i % PointCount())]; }

void DrawShape::Move(float d) {
  if (!IsValid()) return;
  const int n = SegmentEnds();
  // The distance stays on the path: a rewind at the very start (a knock-back
  // right after the first touch) no longer runs up a debt below 0 that the
  // next cut has to pay off before the line moves again.
  curDistance = std::clamp(curDistance + d, 0.0f, totalDistance);
  if (d > 0) {
    while (pointId + 1 < n && curDistance >= accumDistances[static_cast<size_t>(pointId + 1)]) pointId += 1;
    isDrawBackward = false;
  } else {
    // pointId always names the start of the segment that holds curDistance,
    // also when rewinding: the pencil slides back along the line it cut
    // rather than being measured off toward the point before.
    while (pointId > 0 && curDistance < accumDistances[static_cast<size_t>(pointId)]) pointId -= 1;
    isDrawBackward = true;
  }
  if (pointId == n - 1) {
    hasFinished = true;
    curDistance = totalDistance;
  }
  UpdateCutoff();
  UpdateVectors();
}

void DrawShape::UpdateCutoff() {
  platform::Material* m = drawMaterial.get();
  if (!m || totalDistance <= 0) return;
  m->SetFloat("_Cutoff", tillingX * (1 - curDistance / totalDistance));
}

void DrawShape::UpdateVectors() {
  if (!IsValid()) return;
  const int n = SegmentEnds();
  if (hasFinished) {
    const int last = isLoop ? 0 : PointCount() - 1;
    curPosition = PointAt(last);
    curUp = NormalAt(last);
    curForward = ForwardAt(last);
    return;
  }
  // The segment from pointId to the next point, whichever way the last move went.
  const int i = std::clamp(pointId, 0, n - 2);
  const int j = i + 1;
  const float length = accumDistances[static_cast<size_t>(j)] - accumDistances[static_cast<size_t>(i)];
  if (length <= 0) {
    curPosition = PointAt(i);
    curUp = NormalAt(i);
    curForward = ForwardAt(i);
    return;
  }
  const float t = std::clamp((curDistance - accumDistances[static_cast<size_t>(i)]) / length, 0.0f, 1.0f);
  curPosition = Vector3::Lerp(PointAt(i), PointAt(j), t);
  curUp = Vector3::Slerp(NormalAt(i), NormalAt(j), t).normalized();
  curForward = Vector3::Slerp(ForwardAt(i), ForwardAt(j), t).normalized();
}

// ---- barycentric helpers

Vector3 DrawShape::GetBarycentric(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
  const Vector2 v0 = b - a, v1 = c - a, v2 = p - a;
  const float den = v0.x * v1.y - v1.x * v0.y;
  if (std::abs(den) < 1e-12f) return {-1, -1, -1};  // a degenerate triangle holds no point
  const float v = (v2.x * v1.y - v1.x * v2.y) / den;
  const float w = (v0.x * v2.y - v2.x * v0.y) / den;
  return {1 - v - w, v, w};
}

bool DrawShape::InInsideBarycentric(Vector3 bary) {
  constexpr float eps = 1e-5f;
  return bary.x >= -eps && bary.y >= -eps && bary.z >= -eps;
}

float DrawShape::MinBarycentric(Vector3 bary) { return std::min({bary.x, bary.y, bary.z}); }

Vector2 DrawShape::GetCartesianFromBarycentric(Vector3 bary, Vector2 a, Vector2 b, Vector2 c) {
  return a * bary.x + b * bary.y + c * bary.z;
}

// ---- one colour

void TintedShape::Fields(platform::FieldVisitor& v) {
  DrawShape::Fields(v);
  v("color", color);
}

void TintedShape::InitColor(platform::Material* m) { m->SetColor("_CutoffColor", color); }

void TintedShape::SetColor(platform::Color c) {
  color = c;
  if (platform::Material* m = drawMaterial.get()) m->SetColor("_CutoffColor", c);
}

}  // namespace DrawPath
