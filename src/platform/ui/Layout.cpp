/*
 * Sizes and places rectangles from the minimum, preferred and flexible sizes that their components
 * report. A changed setting reaches MarkLayoutForRebuild, which climbs through the enclosing
 * groups and rebuilds from there at once, inside the same call. A rebuild runs four passes:
 * collect widths, apply widths, collect heights, apply heights. Collecting goes from children to
 * parents and applying from parents to children. Groups gather their children in the first pass
 * and reuse that list in the other three, so the order of the passes must not change.
 */
#include "platform/ui/Layout.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"

namespace platform {

namespace {

auto regH = Register<HorizontalLayoutGroup>("HorizontalLayoutGroup");
auto regV = Register<VerticalLayoutGroup>("VerticalLayoutGroup");
auto regG = Register<GridLayoutGroup>("GridLayoutGroup");
auto regF = Register<ContentSizeFitter>("ContentSizeFitter");
auto regE = Register<LayoutElement>("LayoutElement");

// Counts the running rebuilds; above zero, MarkLayoutForRebuild does nothing. It is a counter and
// not a flag so that a forced rebuild nested in another does not clear the state of the outer one
// when it ends.
int g_rebuildDepth = 0;

bool Usable(const Component* c) { return c && !c->IsDestroyPending() && c->isActiveAndEnabled(); }

// Finds the components of an object that implement interface I, in component order, leaving out
// disabled ones and those about to be destroyed. A null object gives an empty list.
template <class I>
std::vector<I*> UsableOf(const GameObject* go) {
  std::vector<I*> out;
  if (!go) return out;
  for (auto& c : go->components()) {
    auto* i = dynamic_cast<I*>(c.get());
    if (!i) continue;
    // Components without an enabled switch (none today) count as enabled.
    if (!Usable(c.get())) continue;
    out.push_back(i);
  }
  return out;
}

bool HasValidGroup(const Transform* t) {
  return t && !UsableOf<ILayoutGroup>(t->gameObject()).empty();
}

bool HasValidController(const Transform* t) {
  return t && !UsableOf<ILayoutController>(t->gameObject()).empty();
}

// Picks one value from all the layout elements of a rectangle. The highest priority wins, and
// equal priorities give the larger value: 50 and 80 at priority 0 give 80, and a 30 at priority 1
// replaces both. The fallback is returned when no element has a value.
float LayoutProperty(const RectTransform* rect, const std::function<float(const ILayoutElement&)>& property, float fallback) {
  if (!rect) return 0;
  float value = fallback;
  int maxPriority = std::numeric_limits<int>::min();
  for (ILayoutElement* e : UsableOf<ILayoutElement>(rect->gameObject())) {
    int priority = e->layoutPriority();
    if (priority < maxPriority) continue;
    float prop = property(*e);
    // A negative value means "not set". It is skipped before maxPriority is raised, so a
    // high-priority element that leaves a property unset does not hide the lower ones.
    if (prop < 0) continue;
    if (priority > maxPriority) {
      value = prop;
      maxPriority = priority;
    } else if (prop > value) {
      value = prop;
    }
  }
  return value;
}

// Visits a branch from the bottom up. It stops at a rectangle with neither a layout element nor a
// group, so elements below such a rectangle are not reached from here.
void Calculate(RectTransform* rect, const std::function<void(ILayoutElement&)>& action) {
  if (!rect || !rect->gameObject()->activeInHierarchy()) return;
  auto elements = UsableOf<ILayoutElement>(rect->gameObject());
  // Children first: their sizes feed their parents'.
  if (elements.empty() && !HasValidGroup(rect)) return;
  for (Transform* child : rect->children()) Calculate(dynamic_cast<RectTransform*>(child), action);
  for (ILayoutElement* e : elements) action(*e);
}

// Visits a branch from the top down, since a parent decides the space its children then divide. It
// stops at a rectangle without a controller.
void Control(RectTransform* rect, const std::function<void(ILayoutController&)>& action) {
  if (!rect || !rect->gameObject()->activeInHierarchy()) return;
  auto controllers = UsableOf<ILayoutController>(rect->gameObject());
  if (controllers.empty()) return;
  // Parents first; controllers of their own rectangle before groups.
  for (ILayoutController* c : controllers)
    if (dynamic_cast<ILayoutSelfController*>(c)) action(*c);
  // A group measures its own rectangle to place its children, so that rectangle must have its
  // final size by now.
  for (ILayoutController* c : controllers)
    if (!dynamic_cast<ILayoutSelfController*>(c)) action(*c);
  auto children = rect->children();
  for (Transform* child : children) Control(dynamic_cast<RectTransform*>(child), action);
}

}  // namespace

// ---------------------------------------------------------------- utility

float LayoutUtility::GetMinSize(const RectTransform* rect, int axis) {
  return axis == 0 ? LayoutProperty(rect, [](const ILayoutElement& e) { return e.minWidth(); }, 0)
                   : LayoutProperty(rect, [](const ILayoutElement& e) { return e.minHeight(); }, 0);
}

// Never less than the minimum: a minimum of 100 with a preferred size of 60 gives 100. Callers can
// therefore interpolate from minimum to preferred without going backwards.
float LayoutUtility::GetPreferredSize(const RectTransform* rect, int axis) {
  if (axis == 0)
    return std::max(LayoutProperty(rect, [](const ILayoutElement& e) { return e.minWidth(); }, 0),
                    LayoutProperty(rect, [](const ILayoutElement& e) { return e.preferredWidth(); }, 0));
  return std::max(LayoutProperty(rect, [](const ILayoutElement& e) { return e.minHeight(); }, 0),
                  LayoutProperty(rect, [](const ILayoutElement& e) { return e.preferredHeight(); }, 0));
}

float LayoutUtility::GetFlexibleSize(const RectTransform* rect, int axis) {
  return axis == 0 ? LayoutProperty(rect, [](const ILayoutElement& e) { return e.flexibleWidth(); }, 0)
                   : LayoutProperty(rect, [](const ILayoutElement& e) { return e.flexibleHeight(); }, 0);
}

// ---------------------------------------------------------------- rebuilder

bool LayoutRebuilder::rebuilding() { return g_rebuildDepth > 0; }

// Widths are applied before heights are collected because a height may depend on the width, as in
// the flexible grid, where the width decides the number of rows. Setters called by the passes may
// mark rectangles dirty again, and the raised depth absorbs that.
void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* root) {
  if (!root || root->IsDestroyPending()) return;
  ++g_rebuildDepth;
  Calculate(root, [](ILayoutElement& e) { e.CalculateLayoutInputHorizontal(); });
  Control(root, [](ILayoutController& c) { c.SetLayoutHorizontal(); });
  Calculate(root, [](ILayoutElement& e) { e.CalculateLayoutInputVertical(); });
  Control(root, [](ILayoutController& c) { c.SetLayoutVertical(); });
  --g_rebuildDepth;
}

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rect) {
  // Changes made by a layout pass itself do not start another one.
  if (!rect || g_rebuildDepth > 0 || rect->IsDestroyPending() || !rect->gameObject() ||
      !rect->gameObject()->activeInHierarchy())
    return;
  // Climbs while the parent has a usable group, because a changed child size can alter every group
  // above it. The climb ends at the first parent without one.
  RectTransform* root = rect;
  while (true) {
    auto* parent = dynamic_cast<RectTransform*>(root->parent());
    if (!parent || !HasValidGroup(parent)) break;
    root = parent;
  }
  // No group above and no controller here means that nothing would react to the change. After a
  // climb the root is known to carry a group, so the test is not needed then.
  if (root == rect && !HasValidController(root)) return;
  ForceRebuildLayoutImmediate(root);
}

// ---------------------------------------------------------------- group base

RectTransform* LayoutGroup::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

void LayoutGroup::SetDirty() {
  // Before the component is awake its fields may still be loading, so no rebuild starts; OnEnable
  // asks for one later.
  if (awakened() && isActiveAndEnabled()) LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void LayoutGroup::SetPadding(const RectOffset& p) {
  padding = p;
  SetDirty();
}

void LayoutGroup::SetChildAlignment(TextAnchor a) {
  childAlignment = a;
  SetDirty();
}

// Gathers the children that take part: active rectangles not about to be destroyed. One component
// that asks to be ignored is enough to leave a child out. Derived groups must call this before
// they read rectChildren_.
void LayoutGroup::CalculateLayoutInputHorizontal() {
  rectChildren_.clear();
  RectTransform* rt = rectTransform();
  if (!rt) return;
  for (Transform* child : rt->children()) {
    auto* rc = dynamic_cast<RectTransform*>(child);
    if (!rc || rc->IsDestroyPending() || !rc->gameObject()->activeInHierarchy()) continue;
    bool ignore = false;
    for (ILayoutIgnorer* ig : UsableOf<ILayoutIgnorer>(rc->gameObject()))
      if (ig->ignoreLayout()) ignore = true;
    if (!ignore) rectChildren_.push_back(rc);
  }
}

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis) {
  totalMin_[axis] = totalMin;
  totalPreferred_[axis] = totalPreferred;
  totalFlexible_[axis] = totalFlexible;
}

// Reads the alignment as a cell of a 3 by 3 table stored row by row, and returns 0, 0.5 or 1 for
// the column or the row. Value 5 is column 2 and row 1, so 1 on the horizontal axis and 0.5 on the
// vertical.
float LayoutGroup::GetAlignmentOnAxis(int axis) const {
  const int a = static_cast<int>(childAlignment);
  return axis == 0 ? (a % 3) * 0.5f : (a / 3) * 0.5f;
}

// Returns where the content starts, measured from the left or top edge. With a width of 200,
// padding of 10 on both sides and content of 100, 80 units are left over; centred, the content
// starts at 10 + 40 = 50. Content that is too large makes the remainder negative, so centred
// content sticks out on both sides.
float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
  const float required = requiredSpaceWithoutPadding + (axis == 0 ? padding.horizontal() : padding.vertical());
  const Rect r = rectTransform()->rect();
  const float available = axis == 0 ? r.width : r.height;
  return (axis == 0 ? padding.left : padding.top) + (available - required) * GetAlignmentOnAxis(axis);
}

// Keeps the child's present size and only places it. Unlike the overload below, this one needs a
// rectangle that is not null.
void LayoutGroup::SetChildAlongAxis(RectTransform* rect, int axis, float pos, float scaleFactor) {
  SetChildAlongAxis(rect, axis, pos, rect->sizeDelta()[axis], scaleFactor);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* rect, int axis, float pos, float size, float scaleFactor) {
  if (!rect) return;
  // Children of a group hang from its upper-left corner.
  Vector2 amin = rect->anchorMin(), amax = rect->anchorMax();
  // With both anchors at one point, sizeDelta is the size itself and not a difference from the
  // parent's size. Only the given axis is touched; the other has its own pass.
  amin[axis] = axis == 0 ? 0.0f : 1.0f;
  amax[axis] = axis == 0 ? 0.0f : 1.0f;
  if (amin.x != rect->anchorMin().x || amin.y != rect->anchorMin().y) rect->SetAnchorMin(amin);
  if (amax.x != rect->anchorMax().x || amax.y != rect->anchorMax().y) rect->SetAnchorMax(amax);
  Vector2 sd = rect->sizeDelta();
  sd[axis] = size;
  rect->SetSizeDelta(sd);
  Vector2 ap = rect->anchoredPosition();
  const float pivot = rect->pivot()[axis];
  // Turns a distance from the left or top edge into the position of the pivot. The vertical axis
  // points up, hence the minus signs. With position 10, size 40, a pivot of 0.5 and scale 1, the
  // result is 30 horizontally and -30 vertically.
  ap[axis] = axis == 0 ? pos + size * pivot * scaleFactor : -pos - size * (1.0f - pivot) * scaleFactor;
  rect->SetAnchoredPosition(ap);
}

// Detects added, removed, reordered, activated or deactivated children by comparing a hash with
// that of the last call. Multiplying after each step makes the order count. The size of a child is
// not part of the hash.
void LayoutGroup::PollChildren() {
  uint64_t sig = 1469598103934665603ull;
  for (Transform* child : transform()->children()) {
    sig ^= reinterpret_cast<uintptr_t>(child);
    sig *= 1099511628211ull;
    sig ^= child->gameObject()->activeInHierarchy() && !child->IsDestroyPending() ? 0x9e37u : 0x51u;
    sig *= 1099511628211ull;
  }
  if (sig == childSignature_) return;
  childSignature_ = sig;
  SetDirty();
}

void LayoutGroup::OnEnable() { SetDirty(); }
void LayoutGroup::OnDisable() {
  // The parent's layout no longer sees this group's sizes.
  if (auto* p = dynamic_cast<RectTransform*>(transform()->parent())) LayoutRebuilder::MarkLayoutForRebuild(p);
}
void LayoutGroup::OnRectTransformDimensionsChange() { SetDirty(); }
void LayoutGroup::OnTransformChildrenChanged() { SetDirty(); }

void LayoutGroup::Fields(FieldVisitor& v) {
  Behaviour::Fields(v);
  v("padding", padding)("childAlignment", childAlignment);
  // Derived groups visit their own fields before calling this method, so the rebuild started here
  // already sees the new values.
  SetDirty();
}

// ---------------------------------------------------------------- row / column

void HorizontalOrVerticalLayoutGroup::Fields(FieldVisitor& v) {
  v("spacing", spacing)("childForceExpandWidth", childForceExpandWidth)("childForceExpandHeight", childForceExpandHeight)(
      "childControlWidth", childControlWidth)("childControlHeight", childControlHeight)("childScaleWidth", childScaleWidth)(
      "childScaleHeight", childScaleHeight)("reverseArrangement", reverseArrangement);
  LayoutGroup::Fields(v);
}

// A child whose size is not controlled reports its current size as both minimum and preferred.
// Forced expansion still gives it a flexible share of at least 1: its slot grows, while the child
// keeps its size and is aligned inside the slot.
void HorizontalOrVerticalLayoutGroup::GetChildSizes(RectTransform* child, int axis, bool controlSize, bool forceExpand,
                                                    float& min, float& preferred, float& flexible) const {
  if (!controlSize) {
    min = child->sizeDelta()[axis];
    preferred = min;
    flexible = 0;
  } else {
    min = LayoutUtility::GetMinSize(child, axis);
    preferred = LayoutUtility::GetPreferredSize(child, axis);
    flexible = LayoutUtility::GetFlexibleSize(child, axis);
  }
  if (forceExpand) flexible = std::max(flexible, 1.0f);
}

// Adds up the sizes that the group reports to its own parent. Along its direction the children and
// gaps are summed; across it the largest child counts.
void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
  const float combinedPadding = axis == 0 ? padding.horizontal() : padding.vertical();
  const bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
  const bool useScale = axis == 0 ? childScaleWidth : childScaleHeight;
  const bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0;
  // True for the width of a column and the height of a row, the axis on which the children do not
  // follow one another.
  const bool alongOtherAxis = isVertical ^ (axis == 1);
  for (RectTransform* child : rectChildren_) {
    float min, preferred, flexible;
    GetChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
    if (useScale) {
      float s = child->localScale()[axis];
      min *= s;
      preferred *= s;
      flexible *= s;
    }
    if (alongOtherAxis) {
      totalMin = std::max(min + combinedPadding, totalMin);
      totalPreferred = std::max(preferred + combinedPadding, totalPreferred);
      totalFlexible = std::max(flexible, totalFlexible);
    } else {
      totalMin += min + spacing;
      totalPreferred += preferred + spacing;
      totalFlexible += flexible;
    }
  }
  if (!alongOtherAxis && !rectChildren_.empty()) {
    // The loop adds a gap after each child, so the last one is taken back. Three children of 50
    // with spacing 10 and a total padding of 20 give 20 + 180 - 10 = 190.
    totalMin -= spacing;
    totalPreferred -= spacing;
  }
  // A negative child scale can turn the order of minimum and preferred around. Restoring it keeps
  // the interpolation in SetChildrenAlongAxis in a valid range.
  totalPreferred = std::max(totalMin, totalPreferred);
  SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
  const Rect r = rectTransform()->rect();
  const float size = axis == 0 ? r.width : r.height;
  const bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
  const bool useScale = axis == 0 ? childScaleWidth : childScaleHeight;
  const bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  const float alignment = GetAlignmentOnAxis(axis);
  const bool alongOtherAxis = isVertical ^ (axis == 1);
  const int n = static_cast<int>(rectChildren_.size());
  // Reversal changes only the order of placement; the totals computed before do not depend on it.
  auto childAt = [&](int i) { return rectChildren_[reverseArrangement ? n - 1 - i : i]; };
  if (alongOtherAxis) {
    const float inner = size - (axis == 0 ? padding.horizontal() : padding.vertical());
    for (int i = 0; i < n; ++i) {
      RectTransform* child = childAt(i);
      float min, preferred, flexible;
      GetChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
      const float scale = useScale ? child->localScale()[axis] : 1.0f;
      // A flexible child fills the inner space, others stop at their preferred size. With an inner
      // space of 80, a minimum of 30 and a preferred size of 50, the child gets 80 if flexible and
      // 50 if not. An inner space of 20 still gives 30, which overflows the group.
      const float required = std::clamp(inner, min, std::max(min, flexible > 0 ? size : preferred));
      const float start = GetStartOffset(axis, required * scale);
      if (controlSize) {
        SetChildAlongAxis(child, axis, start, required, scale);
      } else {
        const float offsetInCell = (required - child->sizeDelta()[axis]) * alignment;
        SetChildAlongAxis(child, axis, start + offsetInCell, scale);
      }
    }
    return;
  }
  float pos = axis == 0 ? padding.left : padding.top;
  float flexibleMultiplier = 0;
  const float surplus = size - totalPreferred_[axis];
  if (surplus > 0) {
    // Without flexible children the surplus moves the whole row according to the alignment. The
    // stored total includes the padding and GetStartOffset adds it again, so it is taken off here.
    if (totalFlexible_[axis] == 0)
      pos = GetStartOffset(axis, totalPreferred_[axis] - (axis == 0 ? padding.horizontal() : padding.vertical()));
    else if (totalFlexible_[axis] > 0)
      flexibleMultiplier = surplus / totalFlexible_[axis];
  }
  float minMaxLerp = 0;
  // Tells how far the children can grow from minimum to preferred. With totals of 100 and 200, a
  // size of 150 gives 0.5, and each child gets half of its own difference. Below the minimum total
  // it stays 0 and the row overflows. Equal totals are left out to avoid a division by zero.
  if (totalMin_[axis] != totalPreferred_[axis])
    minMaxLerp = std::clamp((size - totalMin_[axis]) / (totalPreferred_[axis] - totalMin_[axis]), 0.0f, 1.0f);
  for (int i = 0; i < n; ++i) {
    RectTransform* child = childAt(i);
    float min, preferred, flexible;
    GetChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
    const float scale = useScale ? child->localScale()[axis] : 1.0f;
    float childSize = min + (preferred - min) * minMaxLerp;
    childSize += flexible * flexibleMultiplier;
    if (controlSize) {
      SetChildAlongAxis(child, axis, pos, childSize, scale);
    } else {
      const float offsetInCell = (childSize - child->sizeDelta()[axis]) * alignment;
      SetChildAlongAxis(child, axis, pos + offsetInCell, scale);
    }
    // The next child starts after the scaled size, because that is the space this one covers in
    // the group.
    pos += childSize * scale + spacing;
  }
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  CalcAlongAxis(0, false);
}
// Uses the children gathered by the horizontal pass, so it must not run first.
void HorizontalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, false); }
void HorizontalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, false); }
void HorizontalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, false); }

void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  CalcAlongAxis(0, true);
}
void VerticalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, true); }
void VerticalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, true); }
void VerticalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, true); }

// ---------------------------------------------------------------- grid

void GridLayoutGroup::Fields(FieldVisitor& v) {
  v("startCorner", startCorner)("startAxis", startAxis)("cellSize", cellSize)("spacing", spacing)("constraint", constraint)(
      "constraintCount", constraintCount);
  LayoutGroup::Fields(v);
}

void GridLayoutGroup::SetCellSize(Vector2 v) {
  cellSize = v;
  SetDirty();
}
void GridLayoutGroup::SetSpacing(Vector2 v) {
  spacing = v;
  SetDirty();
}

// Reports how many columns the grid needs at least and how many it would like. Without a
// constraint one column is enough and a roughly square grid is preferred: 10 children ask for 4
// columns.
void GridLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  const int count = static_cast<int>(rectChildren_.size());
  int minColumns = 1, preferredColumns = 1;
  if (constraint == Constraint::FixedColumnCount) {
    minColumns = preferredColumns = constraintCount;
  } else if (constraint == Constraint::FixedRowCount) {
    // Rounds up to whole columns: 7 children in 3 rows need 3. The small subtraction keeps an
    // exact quotient from being pushed up by a rounding error.
    minColumns = preferredColumns = static_cast<int>(std::ceil(count / static_cast<float>(std::max(1, constraintCount)) - 0.001f));
  } else {
    minColumns = 1;
    preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
  }
  // A row of n cells has n - 1 gaps: 4 columns of 100 with spacing 10 take 4 * 110 - 10 = 430,
  // plus padding. The flexible size of -1 counts as not set.
  SetLayoutInputForAxis(padding.horizontal() + (cellSize.x + spacing.x) * minColumns - spacing.x,
                        padding.horizontal() + (cellSize.x + spacing.x) * preferredColumns - spacing.x, -1, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
  const int count = static_cast<int>(rectChildren_.size());
  int minRows = 0;
  if (constraint == Constraint::FixedColumnCount) {
    minRows = static_cast<int>(std::ceil(count / static_cast<float>(std::max(1, constraintCount)) - 0.001f));
  } else if (constraint == Constraint::FixedRowCount) {
    minRows = constraintCount;
  } else {
    // The width must already be the one applied by the horizontal pass, as it decides how many
    // cells fit in a row and so how many rows are needed.
    const float width = rectTransform()->rect().width;
    const int cellCountX =
        std::max(1, static_cast<int>(std::floor((width - padding.horizontal() + spacing.x + 0.001f) / (cellSize.x + spacing.x))));
    minRows = static_cast<int>(std::ceil(count / static_cast<float>(cellCountX)));
  }
  const float minSpace = padding.vertical() + (cellSize.y + spacing.y) * minRows - spacing.y;
  SetLayoutInputForAxis(minSpace, minSpace, -1, 1);
}

void GridLayoutGroup::SetLayoutHorizontal() { SetCellsAlongAxis(0); }
void GridLayoutGroup::SetLayoutVertical() { SetCellsAlongAxis(1); }

// Does its work in two steps, because the positions depend on the final width and height of the
// grid.
void GridLayoutGroup::SetCellsAlongAxis(int axis) {
  const int count = static_cast<int>(rectChildren_.size());
  if (axis == 0) {
    // Sizes on the horizontal pass; positions (both axes) on the vertical one.
    for (RectTransform* rect : rectChildren_) {
      rect->SetAnchorMin({0, 1});
      rect->SetAnchorMax({0, 1});
      rect->SetSizeDelta(cellSize);
    }
    return;
  }
  const Rect r = rectTransform()->rect();
  int cellCountX = 1, cellCountY = 1;
  if (constraint == Constraint::FixedColumnCount) {
    cellCountX = std::max(1, constraintCount);
    if (count > cellCountX) cellCountY = count / cellCountX + (count % cellCountX > 0 ? 1 : 0);
  } else if (constraint == Constraint::FixedRowCount) {
    cellCountY = std::max(1, constraintCount);
    if (count > cellCountY) cellCountX = count / cellCountY + (count % cellCountY > 0 ? 1 : 0);
  } else {
    // A step of zero or less would put no bound on the number of columns and could divide by zero,
    // so the largest integer stands for "no limit". The clamps below bring it down to the number
    // of children. Otherwise a width of 320 without padding, cells of 100 and spacing 10 give 330
    // / 110 = 3 columns; the 0.001 keeps such an exact fit from being rounded down to 2.
    cellCountX = cellSize.x + spacing.x <= 0
                     ? std::numeric_limits<int>::max()
                     : std::max(1, static_cast<int>(std::floor((r.width - padding.horizontal() + spacing.x + 0.001f) /
                                                              (cellSize.x + spacing.x))));
    cellCountY = cellSize.y + spacing.y <= 0
                     ? std::numeric_limits<int>::max()
                     : std::max(1, static_cast<int>(std::floor((r.height - padding.vertical() + spacing.y + 0.001f) /
                                                              (cellSize.y + spacing.y))));
  }
  // The corner's lowest bit selects the right side and the next one the bottom.
  const int cornerX = static_cast<int>(startCorner) % 2;
  const int cornerY = static_cast<int>(startCorner) / 2;
  int perMainAxis, actualX, actualY;
  if (startAxis == Axis::Horizontal) {
    perMainAxis = cellCountX;
    // Counts the cells in use and not those that would fit, so that alignment works on the visible
    // block: 2 children with room for 4 columns are centred as 2 columns.
    actualX = std::clamp(cellCountX, 1, std::max(1, count));
    actualY = std::clamp(cellCountY, 1, std::max(1, static_cast<int>(std::ceil(count / static_cast<float>(perMainAxis)))));
  } else {
    perMainAxis = cellCountY;
    actualY = std::clamp(cellCountY, 1, std::max(1, count));
    actualX = std::clamp(cellCountX, 1, std::max(1, static_cast<int>(std::ceil(count / static_cast<float>(perMainAxis)))));
  }
  const Vector2 required{actualX * cellSize.x + (actualX - 1) * spacing.x, actualY * cellSize.y + (actualY - 1) * spacing.y};
  const Vector2 start{GetStartOffset(0, required.x), GetStartOffset(1, required.y)};
  for (int i = 0; i < count; ++i) {
    int px, py;
    if (startAxis == Axis::Horizontal) {
      // Child 5 with 3 cells along the main axis lands in column 2, row 1 when rows are filled
      // first, and in column 1, row 2 when columns are.
      px = i % perMainAxis;
      py = i / perMainAxis;
    } else {
      px = i / perMainAxis;
      py = i % perMainAxis;
    }
    // Mirrors the index inside the used block: with 3 columns, column 0 becomes 2. Positions are
    // still measured from the upper left.
    if (cornerX == 1) px = actualX - 1 - px;
    if (cornerY == 1) py = actualY - 1 - py;
    SetChildAlongAxis(rectChildren_[i], 0, start.x + (cellSize.x + spacing.x) * px, cellSize.x, 1.0f);
    SetChildAlongAxis(rectChildren_[i], 1, start.y + (cellSize.y + spacing.y) * py, cellSize.y, 1.0f);
  }
}

// ---------------------------------------------------------------- fitter

void ContentSizeFitter::Fields(FieldVisitor& v) {
  Behaviour::Fields(v);
  v("horizontalFit", horizontalFit)("verticalFit", verticalFit);
  SetDirty();
}

void ContentSizeFitter::SetDirty() {
  if (awakened() && isActiveAndEnabled()) LayoutRebuilder::MarkLayoutForRebuild(dynamic_cast<RectTransform*>(transform()));
}
void ContentSizeFitter::SetHorizontalFit(FitMode m) {
  horizontalFit = m;
  SetDirty();
}
void ContentSizeFitter::SetVerticalFit(FitMode m) {
  verticalFit = m;
  SetDirty();
}
void ContentSizeFitter::OnEnable() { SetDirty(); }
// Nothing is undone: the rectangle keeps the size it was last given.
void ContentSizeFitter::OnDisable() {}
// Also reached when the size is changed from outside. A change made by the fitter during a rebuild
// does not start another one, because the depth counter is above zero.
void ContentSizeFitter::OnRectTransformDimensionsChange() { SetDirty(); }
void ContentSizeFitter::SetLayoutHorizontal() { HandleSelfFittingAlongAxis(0); }
void ContentSizeFitter::SetLayoutVertical() { HandleSelfFittingAlongAxis(1); }

// Gives the rectangle the size that its own components report for this axis. It relies on the
// collecting pass for the same axis having run just before. An unconstrained axis is left as it
// is.
void ContentSizeFitter::HandleSelfFittingAlongAxis(int axis) {
  FitMode fit = axis == 0 ? horizontalFit : verticalFit;
  auto* rt = dynamic_cast<RectTransform*>(transform());
  if (fit == FitMode::Unconstrained || !rt) return;
  float size = fit == FitMode::MinSize ? LayoutUtility::GetMinSize(rt, axis) : LayoutUtility::GetPreferredSize(rt, axis);
  rt->SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, size);
}

// ---------------------------------------------------------------- element

void LayoutElement::Fields(FieldVisitor& v) {
  Behaviour::Fields(v);
  v("ignoreLayout", ignoreLayoutValue)("minWidth", minWidthValue)("minHeight", minHeightValue)(
      "preferredWidth", preferredWidthValue)("preferredHeight", preferredHeightValue)("flexibleWidth", flexibleWidthValue)(
      "flexibleHeight", flexibleHeightValue)("layoutPriority", layoutPriorityValue);
  SetDirty();
}

// Does not test whether the component is enabled; MarkLayoutForRebuild still returns for an object
// that is inactive in the hierarchy.
void LayoutElement::SetDirty() {
  if (awakened()) LayoutRebuilder::MarkLayoutForRebuild(dynamic_cast<RectTransform*>(transform()));
}
void LayoutElement::OnEnable() { SetDirty(); }
// The values of a disabled element no longer count, so the surrounding layout has to be computed
// again without them.
void LayoutElement::OnDisable() { LayoutRebuilder::MarkLayoutForRebuild(dynamic_cast<RectTransform*>(transform())); }
void LayoutElement::SetIgnoreLayout(bool v) {
  ignoreLayoutValue = v;
  SetDirty();
}
// This setter and those below rebuild at once, even if the value is the same, so setting several
// values costs several rebuilds. A negative value unsets the property and lets other elements on
// the object decide it.
void LayoutElement::SetMinWidth(float v) {
  minWidthValue = v;
  SetDirty();
}
void LayoutElement::SetMinHeight(float v) {
  minHeightValue = v;
  SetDirty();
}
void LayoutElement::SetPreferredWidth(float v) {
  preferredWidthValue = v;
  SetDirty();
}
void LayoutElement::SetPreferredHeight(float v) {
  preferredHeightValue = v;
  SetDirty();
}
void LayoutElement::SetFlexibleWidth(float v) {
  flexibleWidthValue = v;
  SetDirty();
}
void LayoutElement::SetFlexibleHeight(float v) {
  flexibleHeightValue = v;
  SetDirty();
}

}  // namespace platform
