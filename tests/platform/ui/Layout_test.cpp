/*
 * Checks where layout groups and the size fitter put rectangles, by building small trees and
 * comparing each child's box with hand-computed numbers. A test creates a root with a fixed size,
 * adds a group component to it, hangs children below it and reads the result through BoxIn and
 * ExpectBox. Most reads come straight after a change with no frame in between, so reading a
 * rectangle has to give an up-to-date layout. A frame is stepped only where a child is deactivated
 * or destroyed.
 */
#include "platform/ui/Layout.h"

#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/ui/UiTestUtil.h"
#include "support/TestEngine.h"

namespace {

using namespace platform;
using ui_test::NewRect;

// The rectangle of a child in its parent's coordinates, as (left, top, width, height)
// measured from the parent's upper-left corner (y grows downwards).
struct Box {
  float left, top, width, height;
};

// Both rectangles are relative to their own pivots, so the child's local position has to be added
// before the parent's edge is subtracted. For a 180 x 50 child at (-5, 155) in a centred 200 x 400
// parent, left is -5 - 90 + 100 = 5 and top is 200 - (155 + 25) = 20. Scale and rotation are left
// out, so this holds only for unscaled, unrotated children.
Box BoxIn(const RectTransform* parent, const RectTransform* child) {
  const Rect p = parent->rect();
  const Rect c = child->rect();
  const float left = child->localPosition().x + c.xMin() - p.xMin();
  const float top = p.yMax() - (child->localPosition().y + c.yMax());
  return {left, top, c.width, c.height};
}

void ExpectBox(const Box& got, const Box& want, const std::string& what) {
  EXPECT_NEAR(got.left, want.left, 0.01f) << what << " left";
  EXPECT_NEAR(got.top, want.top, 0.01f) << what << " top";
  EXPECT_NEAR(got.width, want.width, 0.01f) << what << " width";
  EXPECT_NEAR(got.height, want.height, 0.01f) << what << " height";
}

class LayoutTest : public ::testing::Test {
 protected:
  // Arguments left at -1 stand for sizes the test does not specify. The rectangle joins its parent
  // before the element gets its sizes, so the group has to pick up those later setter calls too.
  RectTransform* Child(RectTransform* parent, const std::string& name, float prefW = -1, float prefH = -1,
                       float flexW = -1, float flexH = -1) {
    RectTransform* rt = NewRect(name, parent);
    auto* le = rt->gameObject()->AddComponent<LayoutElement>();
    le->SetPreferredWidth(prefW);
    le->SetPreferredHeight(prefH);
    le->SetFlexibleWidth(flexW);
    le->SetFlexibleHeight(flexH);
    return rt;
  }
  testing_support::TestEngine engine;
};

TEST_F(LayoutTest, VerticalGroupStacksChildrenWithPaddingAndSpacing) {
  RectTransform* root = NewRect("Column");
  root->SetSizeDelta({200, 400});
  auto* group = root->gameObject()->AddComponent<VerticalLayoutGroup>();
  group->childForceExpandHeight = false;
  group->spacing = 10;
  // The offsets run left, right, top, bottom: the expected boxes start at x 5 and y 20, and their
  // width is 200 - 5 - 15 = 180.
  group->SetPadding(RectOffset(5, 15, 20, 0));
  RectTransform* a = Child(root, "A", -1, 50);
  RectTransform* b = Child(root, "B", -1, 30);
  RectTransform* c = Child(root, "C", -1, 40);
  ExpectBox(BoxIn(root, a), {5, 20, 180, 50}, "a");
  // b starts below the top padding, a and one gap: 20 + 50 + 10 = 80. c follows at 80 + 30 + 10 =
  // 120.
  ExpectBox(BoxIn(root, b), {5, 80, 180, 30}, "b");
  ExpectBox(BoxIn(root, c), {5, 120, 180, 40}, "c");
  EXPECT_FLOAT_EQ(group->preferredHeight(), 20 + 50 + 10 + 30 + 10 + 40);

  // Deactivating a child closes the gap by the end of the frame.
  b->gameObject()->SetActive(false);
  engine.Step();
  // b's height and one of the gaps both go, so c moves up to 20 + 50 + 10 = 80.
  ExpectBox(BoxIn(root, c), {5, 80, 180, 40}, "c after b hid");
}

TEST_F(LayoutTest, HorizontalGroupSharesSurplusByFlexibleSize) {
  RectTransform* root = NewRect("Row");
  root->SetSizeDelta({300, 50});
  auto* group = root->gameObject()->AddComponent<HorizontalLayoutGroup>();
  // Forced expansion is off so that the children's flexible sizes alone decide who grows.
  group->childForceExpandWidth = false;
  RectTransform* fixed = Child(root, "Fixed", 100, -1, 0);
  RectTransform* grow1 = Child(root, "Grow1", 0, -1, 1);
  RectTransform* grow3 = Child(root, "Grow3", 0, -1, 3);
  group->SetDirty();
  ExpectBox(BoxIn(root, fixed), {0, 0, 100, 50}, "fixed");
  // Fixed takes 100 of the 300, and the other 200 are split 1 to 3: 50 for Grow1 and 150 for
  // Grow3. Grow3 therefore starts at 100 + 50 = 150.
  ExpectBox(BoxIn(root, grow1), {100, 0, 50, 50}, "grow1");
  ExpectBox(BoxIn(root, grow3), {150, 0, 150, 50}, "grow3");
}

TEST_F(LayoutTest, ChildAlignmentPlacesAShortRow) {
  // The item leaves 300 - 100 = 200 free across and 100 - 50 = 50 free down. An anchor puts none,
  // half or all of that before the item, so MiddleCenter gives (100, 25).
  struct Case {
    TextAnchor anchor;
    float left, top;
  };
  const Case cases[] = {
      {TextAnchor::UpperLeft, 0, 0},      {TextAnchor::MiddleCenter, 100, 25}, {TextAnchor::LowerRight, 200, 50},
      {TextAnchor::UpperRight, 200, 0},   {TextAnchor::LowerLeft, 0, 50},
  };
  for (const Case& c : cases) {
    RectTransform* root = NewRect("Row");
    root->SetSizeDelta({300, 100});
    auto* group = root->gameObject()->AddComponent<HorizontalLayoutGroup>();
    group->childForceExpandWidth = group->childForceExpandHeight = false;
    // The item has no LayoutElement, so the group must not control its size; it keeps the 100 x 50
    // of its own size delta.
    group->childControlWidth = group->childControlHeight = false;
    RectTransform* item = NewRect("Item", root);
    item->SetSizeDelta({100, 50});
    group->SetChildAlignment(c.anchor);
    ExpectBox(BoxIn(root, item), {c.left, c.top, 100, 50}, std::to_string(static_cast<int>(c.anchor)));
  }
}

TEST_F(LayoutTest, GridFillsRowsThenColumnsAndFollowsResizes) {
  RectTransform* root = NewRect("Grid");
  root->SetSizeDelta({340, 500});
  auto* grid = root->gameObject()->AddComponent<GridLayoutGroup>();
  grid->cellSize = {100, 80};
  grid->spacing = {10, 20};
  grid->SetPadding(RectOffset(10, 10, 5, 5));
  std::vector<RectTransform*> cells;
  for (int i = 0; i < 5; ++i) cells.push_back(NewRect("Cell" + std::to_string(i), root));
  // (340 - 20 + 10) / 110 = 3 columns.
  const Box want[] = {{10, 5, 100, 80}, {120, 5, 100, 80}, {230, 5, 100, 80}, {10, 105, 100, 80}, {120, 105, 100, 80}};
  // Cells repeat every 100 + 10 = 110 across and every 80 + 20 = 100 down. Cell 4 is in the second
  // column of the second row: 10 + 110 = 120 and 5 + 100 = 105.
  for (int i = 0; i < 5; ++i) ExpectBox(BoxIn(root, cells[i]), want[i], "cell " + std::to_string(i));

  // Narrower: two columns, read back on the next line.
  root->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 230);
  EXPECT_FLOAT_EQ(root->rect().width, 230);
  // (230 - 20 + 10) / 110 gives exactly 2 columns, so cell 2 wraps to the start of the second row.
  // Five cells now need three rows, which the minimum height counts.
  ExpectBox(BoxIn(root, cells[2]), {10, 105, 100, 80}, "cell 2 after resize");
  EXPECT_FLOAT_EQ(grid->minHeight(), 5 + 3 * 80 + 2 * 20 + 5);

  // A cell added later takes its place at once.
  RectTransform* extra = NewRect("Extra", root);
  // The sixth cell fills the free place in the third row: left 10 + 110 = 120, top 5 + 2 * 100 =
  // 205.
  ExpectBox(BoxIn(root, extra), {120, 205, 100, 80}, "extra");
}

TEST_F(LayoutTest, ContentSizeFitterWrapsItsGroup) {
  RectTransform* root = NewRect("List");
  root->SetPivot({0.5f, 1});
  // The starting height of 10 is too small for even one row, so a correct height can only come
  // from the fitter.
  root->SetSizeDelta({200, 10});
  auto* group = root->gameObject()->AddComponent<VerticalLayoutGroup>();
  group->childForceExpandHeight = false;
  group->spacing = 4;
  auto* fitter = root->gameObject()->AddComponent<ContentSizeFitter>();
  fitter->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
  for (int i = 0; i < 3; ++i) Child(root, "Row" + std::to_string(i), -1, 30);
  EXPECT_FLOAT_EQ(root->rect().height, 3 * 30 + 2 * 4);
  Child(root, "Row3", -1, 30);
  EXPECT_FLOAT_EQ(root->rect().height, 4 * 30 + 3 * 4);
  EXPECT_FLOAT_EQ(root->rect().width, 200);  // unconstrained axis untouched
}

TEST_F(LayoutTest, IgnoredAndDestroyedChildrenLeaveTheLayout) {
  RectTransform* root = NewRect("Column");
  root->SetSizeDelta({100, 300});
  auto* group = root->gameObject()->AddComponent<VerticalLayoutGroup>();
  group->childForceExpandHeight = false;
  RectTransform* a = Child(root, "A", -1, 40);
  RectTransform* b = Child(root, "B", -1, 40);
  RectTransform* c = Child(root, "C", -1, 40);
  b->gameObject()->GetComponent<LayoutElement>()->SetIgnoreLayout(true);
  // Only a counts above c, so c sits at 40; with b included it would be at 80.
  ExpectBox(BoxIn(root, c), {0, 40, 100, 40}, "c with b ignored");
  Destroy(a->gameObject());
  engine.Step();
  ExpectBox(BoxIn(root, c), {0, 0, 100, 40}, "c after a went");
}

// The row has no LayoutElement of its own, so its height has to come from the inner group: the
// taller of 70 and 90, not their sum. The outer group then places Below at 90.
TEST_F(LayoutTest, NestedGroupsReportTheirSizesUpwards) {
  RectTransform* root = NewRect("Outer");
  root->SetSizeDelta({400, 400});
  auto* outer = root->gameObject()->AddComponent<VerticalLayoutGroup>();
  outer->childForceExpandHeight = false;
  RectTransform* row = NewRect("Row", root);
  auto* inner = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
  inner->childForceExpandWidth = false;
  inner->childForceExpandHeight = false;  // else the row would take the outer group's surplus
  Child(row, "X", 50, 70);
  Child(row, "Y", 50, 90);
  RectTransform* below = Child(root, "Below", -1, 10);
  outer->SetDirty();
  EXPECT_FLOAT_EQ(row->rect().height, 90);
  ExpectBox(BoxIn(root, below), {0, 90, 400, 10}, "below");
}

}  // namespace
