#pragma once
// The authored path of the drawing games: a polyline of control points with
// an up and a forward vector each and the path length up to each point, all
// baked into the level by tools/drawpathgen. At run time a shape only walks
// along itself (`Move`) and reveals its cut line as it goes.
//
// `DrawShape` holds the run-time rules every drawing kind shares; a kind adds
// how the line is coloured (a single colour for the cutting games, see
// `TintedShape`) and registers its own names, for example "DrawShoe.DrawShape".
// The curve, circle and compound kinds carry only the parameters the path was
// made from.
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Serialization.h"
#include "platform/math/Math.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace DrawPath {

class DrawShape : public platform::MonoBehaviour {
 public:
  // ---- authored
  platform::Ref<platform::MeshFilter> drawMeshFilter;  // the cut line; its material is instanced at creation
  platform::Ref<platform::MeshFilter> baseMeshFilter;
  platform::Vector4 textureST{1, 1, 0, 0};
  platform::Vector2 textureSize;
  std::vector<platform::Vector2> texturePositions;
  bool isLoop = false;
  std::vector<platform::Vector3> cpPositions, cpNormals, cpForwards;
  float totalDistance = 0;
  float width = 0, height = 0, arcAngle = 0;
  int arcPointCount = 0;
  std::vector<float> accumDistances;
  float tillingX = 75;

  // ---- run state
  platform::Ref<platform::Material> drawMaterial;
  float curDistance = 0;
  platform::Vector3 curPosition, curForward, curUp;
  bool hasFinished = false;
  bool isDrawBackward = false;
  int pointId = 0;

  void Fields(platform::FieldVisitor& v) override;
  void Awake() override;

  // Advances (d > 0) or rewinds (d <= 0) the current point along the path.
  void Move(float distance);
  bool HasFinished() const { return hasFinished; }
  platform::Vector3 GetCurrentPosition() const { return curPosition; }
  platform::Vector3 GetCurrentUp() const { return curUp; }
  platform::Vector3 GetCurrentForward() const { return curForward; }
  void UpdateCutoff();
  void UpdateVectors();

  // The control-point count N, and n: N + 1 entries of `accumDistances` for a
  // loop (the last one closes it), N otherwise.
  int PointCount() const { return static_cast<int>(cpPositions.size()); }
  int SegmentEnds() const { return isLoop ? PointCount() + 1 : PointCount(); }
  // The authored data is usable: points, matching vectors and distances.
  bool IsValid() const;

  // ---- 2D barycentric helpers of the authoring tools
  static platform::Vector3 GetBarycentric(platform::Vector2 p, platform::Vector2 a, platform::Vector2 b,
                                          platform::Vector2 c);
  static bool InInsideBarycentric(platform::Vector3 bary);
  static float MinBarycentric(platform::Vector3 bary);
  static platform::Vector2 GetCartesianFromBarycentric(platform::Vector3 bary, platform::Vector2 a,
                                                       platform::Vector2 b, platform::Vector2 c);

 protected:
  // Colours the freshly instanced line material; the kinds decide how.
  virtual void InitColor(platform::Material*) {}

 private:
  platform::Vector3 PointAt(int i) const;
  platform::Vector3 NormalAt(int i) const;
  platform::Vector3 ForwardAt(int i) const;
};

// The cutting games' shape: one colour for the cut line.
class TintedShape : public DrawShape {
 public:
  platform::Color color = platform::Color::white();
  void Fields(platform::FieldVisitor& v) override;
  void SetColor(platform::Color c);

 protected:
  void InitColor(platform::Material* m) override;
};

// One cubic segment of a curve: position a x^3 + b x^2 + c x + d.
struct SegmentData {
  platform::Vector2 a, b, c, d;
  std::vector<float> t;
  std::vector<float> distances;
  platform::Vector2 GetPosition(float x) const { return ((a * x + b) * x + c) * x + d; }
  platform::Vector2 GetVelocity(float x) const { return (a * (3 * x) + b * 2) * x + c; }
  // One step of arc-length stepping: x advanced by about l along the curve.
  // A point of zero velocity does not move.
  float Move(float x, float l) const {
    const float speed = GetVelocity(x).magnitude();
    return speed > 0 ? x + l / speed : x;
  }
};

// The kinds: the parameters a path was made from, on top of a kind's shape.
template <class Shape>
class DrawCurveT : public Shape {
 public:
  using SegmentData = DrawPath::SegmentData;
  int knotParameterization = 0;
  float splitDistance = 0.02f;
  void Fields(platform::FieldVisitor& v) override {
    Shape::Fields(v);
    v("knotParameterization", knotParameterization)("splitDistance", splitDistance);
  }
};

template <class Shape>
class DrawCircleT : public Shape {
 public:
  bool isClockwise = false;
  float radius = 1, startAngle = 0, endAngle = 360;
  float splitDistance = 0.02f;
  void Fields(platform::FieldVisitor& v) override {
    Shape::Fields(v);
    v("isClockwise", isClockwise)("radius", radius)("startAngle", startAngle)("endAngle", endAngle)(
        "splitDistance", splitDistance);
  }
};

template <class Shape>
class DrawCompoundShapeT : public Shape {
 public:
  std::vector<platform::Ref<Shape>> children;
  void Fields(platform::FieldVisitor& v) override {
    Shape::Fields(v);
    v("children", children);
  }
};

}  // namespace DrawPath
