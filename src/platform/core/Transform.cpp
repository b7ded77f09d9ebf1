/*
 * Keeps each object's pose relative to its parent and derives the world pose on demand. Setters
 * store local values, mark the whole subtree dirty and then call the change hook; the next world
 * read recomputes what it needs, parents first. World-space setters convert through the parent and
 * end in the local setters. Hierarchy edits also keep the scene's root list, the owning scene and
 * the active state in step with the parent links.
 */
#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Serialization.h"

namespace platform {

static auto registerTransform = Register<Transform>("Transform");

Transform::Transform() = default;
Transform::~Transform() = default;

// Goes down the whole subtree even where a child is already dirty. Stopping early would leave that
// child's pose version unchanged, and a reader comparing versions would miss the second change.
void Transform::MarkDirty() {
  hasChanged = true;
  worldDirty_ = true;
  // Every change counts, so readers need not bring the world pose up to date.
  ++poseVersion_;
  ++poseChanges_;
  for (Transform* c : children_) c->MarkDirty();
}

// Asking the parent for its matrix first refreshes any dirty ancestors, so the recursion ends at
// the nearest one already up to date. The combined rotation is normalized to keep rounding errors
// from growing down a deep chain.
void Transform::UpdateWorld() const {
  if (!worldDirty_) return;
  Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
  if (parent_) {
    world_ = parent_->localToWorldMatrix() * local;
    worldRotation_ = (parent_->rotation() * localRotation_).normalized();
  } else {
    world_ = local;
    worldRotation_ = localRotation_;
  }
  worldDirty_ = false;
}

void Transform::SetLocalPosition(const Vector3& p) {
  localPosition_ = p;
  MarkDirty();
  OnTransformChanged();
}

void Transform::SetLocalRotation(const Quaternion& q) {
  localRotation_ = q.normalized();
  MarkDirty();
  OnTransformChanged();
}

void Transform::SetLocalScale(const Vector3& s) {
  localScale_ = s;
  MarkDirty();
  OnTransformChanged();
}

const Matrix4x4& Transform::localToWorldMatrix() const {
  UpdateWorld();
  return world_;
}

// The inverse is not cached: each call computes it again, so loops over many points should hold on
// to the result.
Matrix4x4 Transform::worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

Vector3 Transform::position() const {
  if (!parent_) return localPosition_;
  return localToWorldMatrix().GetPosition();
}

Quaternion Transform::rotation() const {
  if (!parent_) return localRotation_;
  UpdateWorld();
  return worldRotation_;
}

// Multiplies scales axis by axis up the chain and ignores rotation: a local (3, 1, 1) under a
// parent of (2, 1, 1) gives (6, 1, 1). Skew from a rotated child under an unevenly scaled parent
// does not show up here.
Vector3 Transform::lossyScale() const {
  if (!parent_) return localScale_;
  Vector3 ps = parent_->lossyScale();
  return Vector3(ps.x * localScale_.x, ps.y * localScale_.y, ps.z * localScale_.z);
}

void Transform::SetPosition(const Vector3& p) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const Quaternion& q) {
  // World rotation is parent times local, so the parent's inverse has to stand on the left to
  // recover the local part.
  SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  SetRotation(q);
  SetPosition(p);
}

Vector3 Transform::TransformPoint(const Vector3& p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
Vector3 Transform::InverseTransformPoint(const Vector3& p) const { return worldToLocalMatrix().MultiplyPoint3x4(p); }
Vector3 Transform::TransformDirection(const Vector3& d) const { return rotation() * d; }
Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(rotation()) * d; }
Vector3 Transform::TransformVector(const Vector3& v) const { return localToWorldMatrix().MultiplyVector(v); }
Vector3 Transform::InverseTransformVector(const Vector3& v) const { return worldToLocalMatrix().MultiplyVector(v); }

// In Self space the delta is turned by the object's rotation but not scaled: a length of 2 moves
// the object two world units even at scale 5.
void Transform::Translate(const Vector3& delta, Space relativeTo) {
  if (relativeTo == Space::World)
    SetPosition(position() + delta);
  else
    SetPosition(position() + TransformDirection(delta));
}

void Transform::Rotate(const Vector3& euler, Space relativeTo) {
  Quaternion q = Quaternion::Euler(euler);
  // The side of the product picks the axes: on the right the turn happens about the object's own
  // axes, on the left about the world's.
  if (relativeTo == Space::Self)
    SetLocalRotation(localRotation_ * q);
  else
    SetRotation(q * rotation());
}

void Transform::Rotate(const Vector3& axis, float angle, Space relativeTo) {
  if (relativeTo == Space::Self)
    SetLocalRotation(localRotation_ * Quaternion::AngleAxis(angle, axis));
  else
    SetRotation(Quaternion::AngleAxis(angle, axis) * rotation());
}

// Swings the offset from the pivot and then applies the same turn to the orientation, so the
// object keeps the same side towards the pivot.
void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angle) {
  Quaternion q = Quaternion::AngleAxis(angle, axis);
  Vector3 offset = position() - point;
  SetPosition(point + q * offset);
  SetRotation(q * rotation());
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
  Vector3 dir = worldPosition - position();
  // A target closer than about 1e-6 units gives no usable direction, so the rotation stays as it
  // is.
  if (dir.sqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(dir, worldUp));
}

void Transform::LookAt(const Transform* target, const Vector3& worldUp) {
  if (target) LookAt(target->position(), worldUp);
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) {
    Log::Error("Transform child out of bounds", this);
    return nullptr;
  }
  return children_[index];
}

// Walks one name per level: "a/b" looks for "a" among the children, then "b" below it. The first
// live match on a level is final; if that "a" has no "b", a later sibling also named "a" is not
// tried and the result is null.
Transform* Transform::Find(const std::string& path) const {
  const Transform* cur = this;
  size_t start = 0;
  while (cur && start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->gameObject()->name == part && !c->gameObject()->IsDestroyPending()) {
        next = c;
        break;
      }
    cur = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<Transform*>(cur);
}

// Roots are looked up in the scene's root list. An object with neither parent nor scene reports 0,
// the same as a first sibling.
int Transform::GetSiblingIndex() const {
  const std::vector<Transform*>* list = nullptr;
  if (parent_) {
    list = &parent_->children_;
  } else if (gameObject() && gameObject()->scene()) {
    auto& roots = gameObject()->scene()->GetRootGameObjects();
    for (size_t i = 0; i < roots.size(); ++i)
      if (roots[i] == gameObject()) return static_cast<int>(i);
    return 0;
  }
  if (!list) return 0;
  auto it = std::find(list->begin(), list->end(), this);
  return it == list->end() ? 0 : static_cast<int>(it - list->begin());
}

// Removing the entry before clamping makes the index the final position: moving A to 1 in [A, B,
// C] leaves [B, C] and then gives [B, A, C].
void Transform::SetSiblingIndex(int index) {
  std::vector<Transform*>* list = parent_ ? &parent_->children_ : nullptr;
  if (list) {
    auto it = std::find(list->begin(), list->end(), this);
    if (it == list->end()) return;
    list->erase(it);
    index = std::clamp(index, 0, static_cast<int>(list->size()));
    list->insert(list->begin() + index, this);
  } else if (gameObject() && gameObject()->scene()) {
    auto& roots = gameObject()->scene()->roots_;
    auto it = std::find(roots.begin(), roots.end(), gameObject());
    if (it == roots.end()) return;
    roots.erase(it);
    index = std::clamp(index, 0, static_cast<int>(roots.size()));
    roots.insert(roots.begin() + index, gameObject());
  }
  if (Engine* e = Engine::Current()) e->HierarchyChanged();
  OnTransformChanged();
}

// Any index past the end is clamped to the end, so a huge one means last.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return const_cast<Transform*>(t);
}

// A transform counts as a child of itself, which is how SetParent also rejects making an object
// its own parent. A null argument gives false.
bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

void Transform::DetachChildren() {
  // SetParent removes each child from children_, so the loop must run over a copy.
  auto copy = children_;
  for (Transform* c : copy) c->SetParent(nullptr, true);
}

void Transform::RemoveChild(Transform* child) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it != children_.end()) children_.erase(it);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  if (newParent && newParent->IsChildOf(this)) {
    Log::Error("SetParent: a transform cannot become a child of its own descendant", this);
    return;
  }
  GameObject* go = gameObject();
  // The world pose must be read before the links change, because these getters go through parent_.
  Vector3 worldPos = position();
  Quaternion worldRot = rotation();
  Vector3 worldScale = lossyScale();

  Scene* oldScene = go->scene();
  if (parent_) {
    parent_->RemoveChild(this);
  } else if (oldScene) {
    std::erase(oldScene->roots_, go);
  }
  parent_ = newParent;
  Scene* newScene = oldScene;
  if (newParent) {
    // A newly attached child becomes the last sibling.
    newParent->children_.push_back(this);
    newScene = newParent->gameObject()->scene();
  } else {
    Engine* e = Engine::Current();
    // An object that had no scene joins the active one when it becomes a root.
    if (!newScene && e) newScene = e->scenes().ActiveSceneOrDefault();
    if (newScene) newScene->roots_.push_back(go);
  }
  if (newScene != oldScene) go->SetSceneRecursive(newScene);

  // Writes the fields directly rather than through the setters, so the single notification below
  // covers position, rotation and scale together.
  if (worldPositionStays) {
    if (newParent) {
      localPosition_ = newParent->InverseTransformPoint(worldPos);
      localRotation_ = (Quaternion::Inverse(newParent->rotation()) * worldRot).normalized();
      Vector3 ps = newParent->lossyScale();
      // World scale 6 under a parent of 2 becomes local 3. On an axis where the parent's scale is
      // zero the world value is kept, avoiding infinities.
      auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : a; };
      localScale_ = Vector3(safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z));
    } else {
      localPosition_ = worldPos;
      localRotation_ = worldRot;
      localScale_ = worldScale;
    }
  }
  MarkDirty();
  if (Engine* e = Engine::Current()) e->HierarchyChanged();
  OnTransformChanged();

  // The object's active state in the hierarchy follows its new parent.
  if (!go->building_) {
    bool parentActive = newParent ? newParent->gameObject()->activeInHierarchy() : (go->scene() != nullptr);
    // An object is active in the hierarchy when its own flag is on, its parent is active (or, for
    // a root, it has a scene) and it is not about to be destroyed. The change is passed on only if
    // the result differs from the current state.
    bool now = go->activeSelf() && parentActive && !go->IsDestroyPending();
    if (now != go->activeInHierarchy()) go->SetActiveInHierarchy(now);
    if (Engine* e = Engine::Current()) e->FollowMarkedParent(go);
  }
}

void Transform::Fields(FieldVisitor& v) {
  Component::Fields(v);
  v.Visit("position", localPosition_);
  v.Visit("rotation", localRotation_);
  v.Visit("scale", localScale_);
  // The visits above are given the fields themselves and bypass the setters, so normalizing and
  // notifying happen here. They run on every visit, even if no value changed.
  localRotation_ = localRotation_.normalized();
  MarkDirty();
  OnTransformChanged();
}

}  // namespace platform
