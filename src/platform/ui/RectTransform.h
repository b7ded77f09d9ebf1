#pragma once
// The transform of UI elements: a rectangle placed by anchors (fractions of
// the parent's rectangle), a pivot, a size delta and an anchored position.
// Every change is applied at once: the rectangle, the local position and the
// rectangles of the children are up to date when a setter returns.
//
// Scene files: "transform": {"$type": "RectTransform", "anchorMin": [0, 0],
//   "anchorMax": [1, 1], "pivot": [0.5, 0.5], "sizeDelta": [0, 0],
//   "anchoredPosition": [0, 0], "scale": [1, 1, 1], "rotation": [0, 0, 0]}
#include <array>
#include <cstdint>

#include "platform/core/Transform.h"
#include "platform/math/Math.h"

namespace platform {

// Components told when the rectangle of their object changes size or pivot.
class IRectTransformListener {
 public:
  virtual ~IRectTransformListener() = default;
  virtual void OnRectTransformDimensionsChange() = 0;
};

// Components told when children are added to, removed from, activated or
// deactivated under their object.
class ITransformChildrenListener {
 public:
  virtual ~ITransformChildrenListener() = default;
  virtual void OnTransformChildrenChanged() = 0;
};

class RectTransform : public Transform {
 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Edge { Left, Right, Top, Bottom };

  RectTransform();
  ~RectTransform() override;

  Vector2 anchorMin() const { return anchorMin_; }
  Vector2 anchorMax() const { return anchorMax_; }
  Vector2 pivot() const { return pivot_; }
  Vector2 sizeDelta() const { return sizeDelta_; }
  Vector2 anchoredPosition() const { return anchoredPosition_; }
  Vector3 anchoredPosition3D() const { return {anchoredPosition_.x, anchoredPosition_.y, localPosition().z}; }
  void SetAnchorMin(Vector2 v);
  void SetAnchorMax(Vector2 v);
  void SetPivot(Vector2 v);
  void SetSizeDelta(Vector2 v);
  void SetAnchoredPosition(Vector2 v);
  void SetAnchoredPosition3D(Vector3 v);

  // Corners relative to the anchors: the lower-left corner's offset from the
  // lower-left anchor, and the upper-right's from the upper-right anchor.
  Vector2 offsetMin() const;
  Vector2 offsetMax() const;
  void SetOffsetMin(Vector2 v);
  void SetOffsetMax(Vector2 v);

  // The rectangle in local space (the pivot is the origin).
  Rect rect() const { return rect_; }
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // Anchors to one edge of the parent, `inset` from it, with `size` along that axis.
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

  // Lower-left, upper-left, upper-right, lower-right.
  void GetLocalCorners(std::array<Vector3, 4>& corners) const;
  void GetWorldCorners(std::array<Vector3, 4>& corners) const;
  void GetLocalCorners(Vector3 corners[4]) const;
  void GetWorldCorners(Vector3 corners[4]) const;

  // Re-reads the parent's rectangle (after changes the transform could not see).
  void ForceUpdateRectTransforms();
  // Grows on every change of size or pivot (graphics rebuild their meshes on it).
  uint64_t rectVersion() const { return rectVersion_; }

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  void OnTransformChanged() override;

 private:
  Rect ParentRect() const;
  Vector2 AnchorReference(const Rect& parent) const;
  // Recomputes rect and local position from the anchored values.
  void Apply();
  void OnParentRectChanged();
  void NotifyDimensions();
  void NotifyParentChildren(Transform* parent);

  Vector2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f}, pivot_{0.5f, 0.5f};
  Vector2 sizeDelta_{100.0f, 100.0f}, anchoredPosition_;
  Rect rect_{-50, -50, 100, 100};
  uint64_t rectVersion_ = 1;
  bool applying_ = false;
  Transform* lastParent_ = nullptr;
  Vector3 lastLocal_;
};

// Conversions between screen points and UI rectangles, for code that moves
// objects between the UI and the world. A null camera means an overlay canvas
// (world units are screen pixels).
class Camera;
struct CameraProjection;
class RectTransformUtility {
 public:
  static Vector2 WorldToScreenPoint(const Camera* cam, const Vector3& worldPoint);
  static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint, const Camera* cam,
                                                 Vector2& localPoint);
  static bool ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screenPoint, const Camera* cam,
                                                 Vector3& worldPoint);
  // The same for many points seen through one camera, its conversions worked
  // out once beforehand; the same results.
  static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                 const CameraProjection& cam, Vector2& localPoint);
  static bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint, const Camera* cam = nullptr);
  // The screen-space box of the rectangle's four corners.
  static Rect PixelAdjustRect(const RectTransform* rect);
  static Rect WorldRectToScreenRect(const RectTransform* rect, const Camera* cam);
};

}  // namespace platform
