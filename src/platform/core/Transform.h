#pragma once
// Position, rotation and scale of a game object, relative to its parent, and
// the ordered list of its children. World values are cached and recomputed
// when the transform or one of its ancestors changes.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace platform {

enum class Space { World, Self };

class Transform : public Component {
 public:
  Transform();
  ~Transform() override;

  // ---- local pose
  Vector3 localPosition() const { return localPosition_; }
  Quaternion localRotation() const { return localRotation_; }
  Vector3 localScale() const { return localScale_; }
  void SetLocalPosition(const Vector3& p);
  void SetLocalRotation(const Quaternion& q);
  void SetLocalScale(const Vector3& s);
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e)); }

  // ---- world pose
  Vector3 position() const;
  Quaternion rotation() const;
  Vector3 lossyScale() const;
  void SetPosition(const Vector3& p);
  void SetRotation(const Quaternion& q);
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }

  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  Vector3 forward() const { return rotation() * Vector3::forward(); }
  void SetUp(const Vector3& up) { SetRotation(Quaternion::FromToRotation(Vector3::up(), up)); }
  void SetRight(const Vector3& right) { SetRotation(Quaternion::FromToRotation(Vector3::right(), right)); }
  void SetForward(const Vector3& fwd) { SetRotation(Quaternion::LookRotation(fwd)); }

  const Matrix4x4& localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const;

  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  Vector3 TransformDirection(const Vector3& d) const;
  Vector3 InverseTransformDirection(const Vector3& d) const;
  Vector3 TransformVector(const Vector3& v) const;
  Vector3 InverseTransformVector(const Vector3& v) const;

  void Translate(const Vector3& delta, Space relativeTo = Space::Self);
  void Rotate(const Vector3& euler, Space relativeTo = Space::Self);
  void Rotate(const Vector3& axis, float angle, Space relativeTo = Space::Self);
  void RotateAround(const Vector3& point, const Vector3& axis, float angle);
  void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3::up());
  void LookAt(const Transform* target, const Vector3& worldUp = Vector3::up());

  // ---- hierarchy
  Transform* parent() const { return parent_; }
  // Keeps the world pose by default; with `worldPositionStays` false the local
  // pose is kept instead.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  // A child by name, or a path of names separated by "/".
  Transform* Find(const std::string& path) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  Transform* root() const;
  bool IsChildOf(const Transform* other) const;
  void DetachChildren();

  // Set on every change of this transform or an ancestor; cleared by its readers.
  bool hasChanged = true;
  // Increases on every change of the world pose (own or inherited).
  uint64_t poseVersion() const { return poseVersion_; }
  // Increases whenever any transform's world pose changes: a reader that saw
  // the same count last time has no pose to look at again.
  static uint64_t poseChanges() { return poseChanges_; }

  void Fields(FieldVisitor& v) override;

 protected:
  // Subclasses (rect transforms) are told after any local change.
  virtual void OnTransformChanged() {}

 private:
  friend class GameObject;
  friend class Engine;
  friend class SceneBuilder;
  void MarkDirty();
  void UpdateWorld() const;
  void RemoveChild(Transform* child);

  Vector3 localPosition_ = Vector3::zero();
  Quaternion localRotation_ = Quaternion::identity();
  Vector3 localScale_ = Vector3::one();
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;

  mutable bool worldDirty_ = true;
  mutable Matrix4x4 world_ = Matrix4x4::identity();
  mutable Quaternion worldRotation_ = Quaternion::identity();
  mutable uint64_t poseVersion_ = 0;
  static inline uint64_t poseChanges_ = 0;
};

}  // namespace platform
