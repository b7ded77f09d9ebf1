#pragma once
// Automatic layout: elements report their minimum, preferred and flexible
// sizes; groups (horizontal, vertical, grid) place their children; a content
// size fitter sizes its own rectangle; a layout element overrides sizes.
// Every change lays out its layout root again at once, horizontal sizes first
// (children before parents), then horizontal placement (parents before
// children), then the same for the vertical axis.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Serialization.h"
#include "platform/text/TextGenerator.h"
#include "platform/ui/RectTransform.h"

namespace platform {

class ILayoutElement {
 public:
  virtual ~ILayoutElement() = default;
  virtual void CalculateLayoutInputHorizontal() {}
  virtual void CalculateLayoutInputVertical() {}
  // Negative: no opinion.
  virtual float minWidth() const { return -1; }
  virtual float preferredWidth() const { return -1; }
  virtual float flexibleWidth() const { return -1; }
  virtual float minHeight() const { return -1; }
  virtual float preferredHeight() const { return -1; }
  virtual float flexibleHeight() const { return -1; }
  virtual int layoutPriority() const { return 0; }
};

class ILayoutController {
 public:
  virtual ~ILayoutController() = default;
  virtual void SetLayoutHorizontal() = 0;
  virtual void SetLayoutVertical() = 0;
};
// Controllers of their children's rectangles.
class ILayoutGroup : public ILayoutController {};
// Controllers of their own rectangle (run before groups on the same object).
class ILayoutSelfController : public ILayoutController {};
class ILayoutIgnorer {
 public:
  virtual ~ILayoutIgnorer() = default;
  virtual bool ignoreLayout() const = 0;
};

class LayoutUtility {
 public:
  static float GetMinSize(const RectTransform* rect, int axis);
  static float GetPreferredSize(const RectTransform* rect, int axis);
  static float GetFlexibleSize(const RectTransform* rect, int axis);
  static float GetMinWidth(const RectTransform* r) { return GetMinSize(r, 0); }
  static float GetMinHeight(const RectTransform* r) { return GetMinSize(r, 1); }
  static float GetPreferredWidth(const RectTransform* r) { return GetPreferredSize(r, 0); }
  static float GetPreferredHeight(const RectTransform* r) { return GetPreferredSize(r, 1); }
};

class LayoutRebuilder {
 public:
  // Lays out the layout root of `rect` now (the highest ancestor chain of
  // layout groups above it, or the rect itself when it has a controller).
  static void MarkLayoutForRebuild(RectTransform* rect);
  static void ForceRebuildLayoutImmediate(RectTransform* rect);
  static bool rebuilding();
};

// Left, right, top and bottom insets.
struct RectOffset : Serializable {
  int left = 0, right = 0, top = 0, bottom = 0;
  RectOffset() = default;
  RectOffset(int l, int r, int t, int b) : left(l), right(r), top(t), bottom(b) {}
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
  void Fields(FieldVisitor& v) override { v("left", left)("right", right)("top", top)("bottom", bottom); }
};

// The shared part of layout groups: padding, child alignment and the list of
// children that take part (active, not ignoring layout).
class LayoutGroup : public Behaviour,
                    public ILayoutElement,
                    public ILayoutGroup,
                    public IRectTransformListener,
                    public ITransformChildrenListener {
 public:
  RectOffset padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  void SetPadding(const RectOffset& p);
  void SetChildAlignment(TextAnchor a);

  RectTransform* rectTransform() const;
  const std::vector<RectTransform*>& rectChildren() const { return rectChildren_; }

  void CalculateLayoutInputHorizontal() override;
  float minWidth() const override { return totalMin_[0]; }
  float preferredWidth() const override { return totalPreferred_[0]; }
  float flexibleWidth() const override { return totalFlexible_[0]; }
  float minHeight() const override { return totalMin_[1]; }
  float preferredHeight() const override { return totalPreferred_[1]; }
  float flexibleHeight() const override { return totalFlexible_[1]; }

  void OnEnable() override;
  void OnDisable() override;
  void OnRectTransformDimensionsChange() override;
  void OnTransformChildrenChanged() override;
  void Fields(FieldVisitor& v) override;
  void SetDirty();
  // Lays out again when children were switched on or off since the last call
  // (activation sends no notice; LateUpdate checks every frame).
  void PollChildren();
  void LateUpdate() override { PollChildren(); }

 protected:
  void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis);
  float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
  float GetAlignmentOnAxis(int axis) const;
  void SetChildAlongAxis(RectTransform* rect, int axis, float pos, float scaleFactor = 1.0f);
  void SetChildAlongAxis(RectTransform* rect, int axis, float pos, float size, float scaleFactor);
  float totalMin_[2] = {0, 0}, totalPreferred_[2] = {0, 0}, totalFlexible_[2] = {0, 0};
  std::vector<RectTransform*> rectChildren_;
  uint64_t childSignature_ = 0;
};

// One row or one column.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool childForceExpandWidth = true, childForceExpandHeight = true;
  bool childControlWidth = true, childControlHeight = true;
  bool childScaleWidth = false, childScaleHeight = false;
  bool reverseArrangement = false;

  void Fields(FieldVisitor& v) override;

 protected:
  void CalcAlongAxis(int axis, bool isVertical);
  void SetChildrenAlongAxis(int axis, bool isVertical);

 private:
  void GetChildSizes(RectTransform* child, int axis, bool controlSize, bool forceExpand, float& min, float& preferred,
                     float& flexible) const;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
};

// Cells of one size in rows and columns.
class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
  enum class Axis { Horizontal, Vertical };
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

  Corner startCorner = Corner::UpperLeft;
  Axis startAxis = Axis::Horizontal;
  Vector2 cellSize{100, 100};
  Vector2 spacing;
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;

  void SetCellSize(Vector2 v);
  void SetSpacing(Vector2 v);

  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
  void Fields(FieldVisitor& v) override;

 private:
  void SetCellsAlongAxis(int axis);
};

// Sizes its own rectangle to the minimum or preferred size of its content.
class ContentSizeFitter : public Behaviour, public ILayoutSelfController, public IRectTransformListener {
 public:
  enum class FitMode { Unconstrained, MinSize, PreferredSize };
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;

  void SetHorizontalFit(FitMode m);
  void SetVerticalFit(FitMode m);
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnRectTransformDimensionsChange() override;
  void Fields(FieldVisitor& v) override;
  void SetDirty();

 private:
  void HandleSelfFittingAlongAxis(int axis);
};

// Fixed layout sizes for its object (a priority above the object's other elements).
class LayoutElement : public Behaviour, public ILayoutElement, public ILayoutIgnorer {
 public:
  bool ignoreLayoutValue = false;
  float minWidthValue = -1, minHeightValue = -1;
  float preferredWidthValue = -1, preferredHeightValue = -1;
  float flexibleWidthValue = -1, flexibleHeightValue = -1;
  int layoutPriorityValue = 1;

  bool ignoreLayout() const override { return ignoreLayoutValue; }
  float minWidth() const override { return minWidthValue; }
  float minHeight() const override { return minHeightValue; }
  float preferredWidth() const override { return preferredWidthValue; }
  float preferredHeight() const override { return preferredHeightValue; }
  float flexibleWidth() const override { return flexibleWidthValue; }
  float flexibleHeight() const override { return flexibleHeightValue; }
  int layoutPriority() const override { return layoutPriorityValue; }

  void SetIgnoreLayout(bool v);
  void SetMinWidth(float v);
  void SetMinHeight(float v);
  void SetPreferredWidth(float v);
  void SetPreferredHeight(float v);
  void SetFlexibleWidth(float v);
  void SetFlexibleHeight(float v);

  void OnEnable() override;
  void OnDisable() override;
  void Fields(FieldVisitor& v) override;
  void SetDirty();
};

}  // namespace platform
