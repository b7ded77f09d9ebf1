/*
 * Derives a rectangle and a local position from the parent's rectangle, the anchors, pivot, size
 * delta and anchored position, and works back from a moved transform to its anchored position.
 * Setters store their values and call Apply, which writes the position and, when the rectangle
 * changed, tells listeners and recurses into the children. OnTransformChanged covers the other
 * direction; `applying_` marks the class's own writes so that the two don't feed each other, while
 * `lastLocal_` and `lastParent_` tell a move from a reparenting.
 */
#include "platform/ui/RectTransform.h"

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Serialization.h"

namespace platform {

namespace {

auto registerRectTransform = Register<RectTransform>("RectTransform");

bool SameExactly(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

template <class L, class F>
void ForEachListener(GameObject* go, F&& fn) {
  if (!go) return;
  // Listeners may add or remove components; walk a snapshot.
  std::vector<L*> listeners;
  for (auto& c : go->components())
    if (auto* l = dynamic_cast<L*>(c.get()); l && !c->IsDestroyPending()) listeners.push_back(l);
  for (L* l : listeners) fn(l);
}

}  // namespace

RectTransform::RectTransform() = default;
RectTransform::~RectTransform() = default;

Rect RectTransform::ParentRect() const {
  // The cast gives null for a missing parent as well as for a plain Transform, so both use the
  // default rectangle.
  if (auto* p = dynamic_cast<const RectTransform*>(parent())) return p->rect_;
  return Rect();
}

// The point lies between the two anchors at the pivot's fraction. With a parent starting at -50
// and 200 wide, anchors 0 and 1 and pivot 0.25, x is -50 + 200 * 0.25 = 0.
Vector2 RectTransform::AnchorReference(const Rect& p) const {
  Vector2 a = Vector2::LerpUnclamped(anchorMin_, anchorMax_, 0.0f);
  a.x = anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x;
  a.y = anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y;
  return {p.x + p.width * a.x, p.y + p.height * a.y};
}

void RectTransform::Apply() {
  const Rect p = ParentRect();
  // A parent 200 wide, anchors 0.25 and 0.75 and a size delta of 20 give 200 * 0.5 + 20 = 120;
  // with pivot 0.5 the rectangle then starts at -60.
  const Vector2 size{p.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
                     p.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
  const Rect next(-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y);
  const Vector2 ref = AnchorReference(p);
  Vector3 lp = localPosition();
  lp.x = ref.x + anchoredPosition_.x;
  lp.y = ref.y + anchoredPosition_.y;
  if (!SameExactly(lp, localPosition())) {
    applying_ = true;
    Transform::SetLocalPosition(lp);
    applying_ = false;
  }
  lastLocal_ = localPosition();
  // Size and pivot alone decide the rectangle, so a mere move stops here and neither listeners nor
  // children hear of it.
  if (next == rect_) return;
  rect_ = next;
  ++rectVersion_;
  NotifyDimensions();
  for (Transform* child : children())
    if (auto* rt = dynamic_cast<RectTransform*>(child)) rt->OnParentRectChanged();
}

void RectTransform::OnParentRectChanged() {
  lastParent_ = parent();
  Apply();
}

void RectTransform::NotifyDimensions() {
  ForEachListener<IRectTransformListener>(gameObject(), [](IRectTransformListener* l) { l->OnRectTransformDimensionsChange(); });
}

void RectTransform::NotifyParentChildren(Transform* p) {
  if (!p) return;
  ForEachListener<ITransformChildrenListener>(p->gameObject(), [](ITransformChildrenListener* l) { l->OnTransformChildrenChanged(); });
}

void RectTransform::OnTransformChanged() {
  if (applying_) return;
  Transform* p = parent();
  if (p != lastParent_) {
    Transform* old = lastParent_;
    lastParent_ = p;
    // SetParent(parent, false) keeps the local values: the anchored values
    // stay and the position follows the new parent's rectangle. Otherwise the
    // world position was kept and the anchored position follows it.
    if (!SameExactly(localPosition(), lastLocal_)) {
      Vector2 ref = AnchorReference(ParentRect());
      anchoredPosition_ = Vector2(localPosition().x - ref.x, localPosition().y - ref.y);
    }
    Apply();
    NotifyParentChildren(old);
    NotifyParentChildren(p);
    return;
  }
  if (!SameExactly(localPosition(), lastLocal_)) {
    Vector2 ref = AnchorReference(ParentRect());
    anchoredPosition_ = Vector2(localPosition().x - ref.x, localPosition().y - ref.y);
    // The rectangle doesn't depend on the position, so Apply isn't needed; only the remembered
    // position must follow, or the next notice would look like another move.
    lastLocal_ = localPosition();
  } else {
    // Order, rotation or scale: layouts of the parent may depend on them.
    NotifyParentChildren(p);
  }
}

void RectTransform::SetAnchorMin(Vector2 v) {
  anchorMin_ = v;
  Apply();
}
void RectTransform::SetAnchorMax(Vector2 v) {
  anchorMax_ = v;
  Apply();
}
void RectTransform::SetPivot(Vector2 v) {
  pivot_ = v;
  Apply();
}
void RectTransform::SetSizeDelta(Vector2 v) {
  sizeDelta_ = v;
  Apply();
}
void RectTransform::SetAnchoredPosition(Vector2 v) {
  anchoredPosition_ = v;
  Apply();
}
void RectTransform::SetAnchoredPosition3D(Vector3 v) {
  anchoredPosition_ = Vector2(v.x, v.y);
  Vector3 lp = localPosition();
  if (lp.z != v.z) {
    lp.z = v.z;
    // Without the flag this write would be taken for an outside move, and the new anchored
    // position replaced by one from the old x and y.
    applying_ = true;
    Transform::SetLocalPosition(lp);
    applying_ = false;
  }
  Apply();
}

Vector2 RectTransform::offsetMin() const {
  return anchoredPosition_ - Vector2::Scale(sizeDelta_, pivot_);
}
Vector2 RectTransform::offsetMax() const {
  return anchoredPosition_ + Vector2::Scale(sizeDelta_, Vector2::one() - pivot_);
}
// Moves the lower left corner and leaves offsetMax as it was. With size delta 100, pivot 0.5 and
// position 0, going from -50 to -30 gives size delta 80 and position 10, and offsetMax stays 50.
void RectTransform::SetOffsetMin(Vector2 v) {
  Vector2 offset = v - offsetMin();
  sizeDelta_ -= offset;
  anchoredPosition_ += Vector2::Scale(offset, Vector2::one() - pivot_);
  Apply();
}
void RectTransform::SetOffsetMax(Vector2 v) {
  Vector2 offset = v - offsetMax();
  sizeDelta_ += offset;
  anchoredPosition_ += Vector2::Scale(offset, pivot_);
  Apply();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  const int i = static_cast<int>(axis);
  const Rect p = ParentRect();
  const float parentSize = i == 0 ? p.width : p.height;
  // Solves Apply's size formula for the size delta: 120 wanted across a fully stretched parent of
  // 300 gives -180.
  sizeDelta_[i] = size - parentSize * (anchorMax_[i] - anchorMin_[i]);
  Apply();
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
  const int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
  const bool end = edge == Edge::Top || edge == Edge::Right;
  const float anchor = end ? 1.0f : 0.0f;
  anchorMin_[axis] = anchor;
  anchorMax_[axis] = anchor;
  sizeDelta_[axis] = size;
  // The inset counts inward from either edge: at the right edge, inset 10, size 50 and pivot 0.5
  // give -10 - 25 = -35.
  anchoredPosition_[axis] = end ? -inset - size * (1.0f - pivot_[axis]) : inset + size * pivot_[axis];
  Apply();
}

void RectTransform::GetLocalCorners(std::array<Vector3, 4>& c) const {
  c[0] = Vector3(rect_.xMin(), rect_.yMin(), 0);
  c[1] = Vector3(rect_.xMin(), rect_.yMax(), 0);
  c[2] = Vector3(rect_.xMax(), rect_.yMax(), 0);
  c[3] = Vector3(rect_.xMax(), rect_.yMin(), 0);
}

void RectTransform::GetWorldCorners(std::array<Vector3, 4>& c) const {
  GetLocalCorners(c);
  for (auto& p : c) p = TransformPoint(p);
}

void RectTransform::GetLocalCorners(Vector3 corners[4]) const {
  std::array<Vector3, 4> c;
  GetLocalCorners(c);
  for (int i = 0; i < 4; ++i) corners[i] = c[i];
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
  std::array<Vector3, 4> c;
  GetWorldCorners(c);
  for (int i = 0; i < 4; ++i) corners[i] = c[i];
}

void RectTransform::ForceUpdateRectTransforms() {
  lastParent_ = parent();
  Apply();
}

void RectTransform::Fields(FieldVisitor& v) {
  const Vector3 before = localPosition();
  // Held so that a position read here doesn't overwrite the anchored position before the check
  // below.
  applying_ = true;
  Transform::Fields(v);
  applying_ = false;
  const Vector3 after = localPosition();
  const Vector2 anchoredBefore = anchoredPosition_;
  v("anchorMin", anchorMin_)("anchorMax", anchorMax_)("anchoredPosition", anchoredPosition_)("sizeDelta", sizeDelta_)(
      "pivot", pivot_);
  lastParent_ = parent();
  // A file that places the object by "position" only: the anchored position follows it.
  if (anchoredPosition_.x == anchoredBefore.x && anchoredPosition_.y == anchoredBefore.y && !SameExactly(before, after)) {
    // Anchors and pivot have been visited by now, so the reference uses their loaded values.
    Vector2 ref = AnchorReference(ParentRect());
    anchoredPosition_ = Vector2(after.x - ref.x, after.y - ref.y);
  }
  Apply();
}

void RectTransform::OnEnable() { NotifyParentChildren(parent()); }
void RectTransform::OnDisable() { NotifyParentChildren(parent()); }
void RectTransform::OnDestroy() { NotifyParentChildren(parent()); }

}  // namespace platform
