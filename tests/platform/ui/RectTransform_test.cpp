/*
 * Checks how anchors, pivot, size delta and anchored position combine into a rectangle and a local
 * position, and how that result follows changes in the parent. The fixture provides a 400 x 300
 * parent centred on the origin, and most tests hang a child from it, set its values and read the
 * geometry back in the same frame. Setters that work the other way, from a wanted size, edge or
 * world position, are checked by the anchored values they leave behind. Loading from JSON and
 * cloning must give the same geometry as the setters.
 */
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "support/TestEngine.h"
#include "platform/ui/UiTestUtil.h"

namespace {

using namespace platform;
using ui_test::NewRect;

class RectTransformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent = NewRect("Parent");
    parent->SetSizeDelta({400, 300});
  }
  // The engine is built with the fixture, before SetUp runs, so it already exists when the parent
  // is created.
  testing_support::TestEngine engine;
  RectTransform* parent = nullptr;
};

TEST_F(RectTransformTest, AnchorsPivotAndSizePlaceTheRectangle) {
  // The size is the anchor span times the parent's size plus sizeDelta, and the rectangle starts
  // at minus pivot times size. For "half width, pivot left" that is 0.5 * 400 + 0 = 200 wide,
  // starting at x 0. The position is the anchor point plus anchoredPosition: for "top-left corner"
  // (-200, 150) + (5, -5) = (-195, 145).
  struct Case {
    const char* what;
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    Rect rect;         // local rectangle
    Vector2 position;  // local position in the parent
  };
  // The parent is 400 x 300 around its centre: x -200..200, y -150..150.
  const Case cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0}, {-50, -25, 100, 50}, {0, 0}},
      {"moved", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {10, -20}, {-50, -25, 100, 50}, {10, -20}},
      {"top-left corner", {0, 1}, {0, 1}, {0, 1}, {80, 40}, {5, -5}, {0, -40, 80, 40}, {-195, 145}},
      {"bottom-right corner", {1, 0}, {1, 0}, {1, 0}, {80, 40}, {0, 0}, {-80, 0, 80, 40}, {200, -150}},
      {"stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {-200, -150, 400, 300}, {0, 0}},
      {"stretched with insets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -40}, {0, 0}, {-190, -130, 380, 260}, {0, 0}},
      {"stretched across, top strip", {0, 1}, {1, 1}, {0.5f, 1}, {0, 60}, {0, 0}, {-200, -60, 400, 60}, {0, 150}},
      {"half width, pivot left", {0, 0.5f}, {0.5f, 0.5f}, {0, 0.5f}, {0, 30}, {0, 0}, {0, -15, 200, 30}, {-200, 0}},
  };
  for (const Case& c : cases) {
    RectTransform* child = NewRect(c.what, parent);
    child->SetAnchorMin(c.anchorMin);
    child->SetAnchorMax(c.anchorMax);
    child->SetPivot(c.pivot);
    child->SetSizeDelta(c.sizeDelta);
    child->SetAnchoredPosition(c.anchoredPosition);
    EXPECT_EQ(child->rect(), c.rect) << c.what;
    EXPECT_EQ(Vector2(child->localPosition()), c.position) << c.what;
  }
}

TEST_F(RectTransformTest, SizeSetIsReadableAtOnceAndStretchedChildrenFollow) {
  RectTransform* fill = NewRect("Fill", parent);
  fill->SetAnchorMin({0, 0});
  fill->SetAnchorMax({1, 1});
  fill->SetSizeDelta({0, 0});
  // Corner hangs from Fill, not from the parent, so the resize has to pass through two levels to
  // reach it.
  RectTransform* corner = NewRect("Corner", fill);
  corner->SetAnchorMin({1, 1});
  corner->SetAnchorMax({1, 1});
  corner->SetSizeDelta({10, 10});

  parent->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 600);
  EXPECT_EQ(parent->rect().width, 600);
  EXPECT_EQ(fill->rect().width, 600);
  // Fill now spans -300..300, so the upper-right anchor of Corner lies at x 300.
  EXPECT_EQ(corner->localPosition().x, 300);

  // With stretched anchors the size is counted from the anchors.
  fill->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 100);
  EXPECT_EQ(fill->rect().height, 100);
  // The anchors span the parent's full height of 300, so a height of 100 needs a delta of 100 -
  // 300 = -200.
  EXPECT_EQ(fill->sizeDelta().y, -200);
}

TEST_F(RectTransformTest, OffsetsAndEdgeInsets) {
  RectTransform* child = NewRect("Child", parent);
  child->SetAnchorMin({0, 0});
  child->SetAnchorMax({1, 1});
  // Offsets are measured from the anchors to the lower-left and upper-right corners, so positive
  // minimum and negative maximum values shrink the rectangle: 10 + 30 = 40 off the width, 20 + 40
  // = 60 off the height.
  child->SetOffsetMin({10, 20});
  child->SetOffsetMax({-30, -40});
  EXPECT_EQ(child->rect().width, 400 - 40);
  EXPECT_EQ(child->rect().height, 300 - 60);
  EXPECT_EQ(child->offsetMin(), Vector2(10, 20));
  EXPECT_EQ(child->offsetMax(), Vector2(-30, -40));

  child->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 15, 50);
  std::array<Vector3, 4> corners;
  // Corner 0 is the lower left and corner 1 the upper left. They are relative to the child's
  // pivot, so the local position is added to compare them with the parent's edge.
  child->GetLocalCorners(corners);
  // Top edge 15 below the parent's top (150), 50 tall.
  EXPECT_FLOAT_EQ(child->localPosition().y + corners[1].y, 150 - 15);
  EXPECT_FLOAT_EQ(child->localPosition().y + corners[0].y, 150 - 65);
}

TEST_F(RectTransformTest, WorldCornersFollowPositionAndScale) {
  parent->SetLocalPosition({1000, 500, 0});
  parent->SetLocalScale({2, 2, 1});
  RectTransform* child = NewRect("Child", parent);
  child->SetSizeDelta({10, 20});
  child->SetAnchoredPosition({5, 0});
  std::array<Vector3, 4> c;
  child->GetWorldCorners(c);
  // In the parent the child covers x 0..10 and y -10..10. Doubled and moved by (1000, 500), that
  // gives (1000, 480) to (1020, 520).
  EXPECT_EQ(c[0], Vector3(1000, 480, 0));
  EXPECT_EQ(c[2], Vector3(1020, 520, 0));
}

TEST_F(RectTransformTest, PositionSetFromOutsideMovesTheAnchoredPosition) {
  RectTransform* child = NewRect("Child", parent);
  child->SetAnchorMin({0, 0});
  child->SetAnchorMax({0, 0});
  child->SetPosition({-150, -100, 0});
  // The anchor is the parent's lower-left corner at (-200, -150), so a position of (-150, -100) is
  // (50, 50) away from it.
  EXPECT_EQ(child->anchoredPosition(), Vector2(50, 50));
}

TEST_F(RectTransformTest, ReparentingKeepsLocalValuesOrTheWorldPosition) {
  RectTransform* other = NewRect("Other");
  other->SetSizeDelta({100, 100});
  other->SetLocalPosition({300, 0, 0});
  RectTransform* child = NewRect("Child", parent);
  child->SetAnchorMin({1, 1});
  child->SetAnchorMax({1, 1});
  child->SetAnchoredPosition({-10, -10});

  // With false the anchored position stays and the place changes: the new parent's upper-right
  // corner is (50, 50), less 10 each way gives (40, 40).
  child->SetParent(other, false);
  EXPECT_EQ(child->anchoredPosition(), Vector2(-10, -10));
  EXPECT_EQ(Vector2(child->localPosition()), Vector2(40, 40));

  Vector3 world = child->position();
  child->SetParent(parent, true);
  EXPECT_EQ(child->position(), world);
  // With true the world position (340, 40) stays, and the anchored position is recomputed from the
  // upper-right corner (200, 150), giving (140, -110).
  EXPECT_EQ(child->anchoredPosition(), Vector2(340 - 200, 40 - 150));
}

TEST_F(RectTransformTest, LoadsFromASceneFile) {
  Json tree = Json::parse(R"({"objects": [
    {"name": "Root", "transform": {"$type": "RectTransform", "sizeDelta": [400, 300]},
     "children": [
       {"name": "Bar", "transform": {"$type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1],
                                      "pivot": [0.5, 1], "sizeDelta": [-20, 50], "anchoredPosition": [0, -5]}}]}]})");
  engine->scenes().LoadFromJson(tree, "RectScene", "");
  GameObject* bar = GameObject::Find("Root/Bar");
  ASSERT_NE(bar, nullptr);
  auto* rt = dynamic_cast<RectTransform*>(bar->transform());
  ASSERT_NE(rt, nullptr);
  // The width is 400 - 20 = 380. The pivot on the top edge puts the rectangle below it, from y
  // -50, and the position is 150 - 5 = 145.
  EXPECT_EQ(rt->rect(), Rect(-190, -50, 380, 50));
  EXPECT_EQ(Vector2(rt->localPosition()), Vector2(0, 145));
}

TEST_F(RectTransformTest, ClonesKeepTheirRectangles) {
  RectTransform* child = NewRect("Child", parent);
  child->SetAnchorMin({0, 0});
  child->SetAnchorMax({1, 0});
  child->SetSizeDelta({-10, 40});
  child->SetAnchoredPosition({0, 30});
  // The copy goes under the same parent because the stretched anchors take their width from it:
  // 400 - 10 = 390 for both.
  GameObject* copy = Instantiate(child->gameObject(), parent, false);
  auto* rt = dynamic_cast<RectTransform*>(copy->transform());
  ASSERT_NE(rt, nullptr);
  EXPECT_EQ(rt->rect(), child->rect());
  EXPECT_EQ(rt->anchoredPosition(), child->anchoredPosition());
  EXPECT_EQ(rt->localPosition(), child->localPosition());
}

}  // namespace
