// The authored path: walking it forward and back, the clamps at both ends,
// loops, the cut line's reveal and faulty path data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/drawshoe/DrawShoe.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "support/TestEngine.h"

namespace {

using platform::Vector3;

// An L of two segments, 1 then 2 long: (0,0,0) -> (1,0,0) -> (1,0,2). Its up
// vector turns from +y to -z along the second segment.
DrawShoe::DrawShape* MakeL(bool withLine = false) {
  auto* go = platform::GameObject::Create("L");
  if (withLine) {
    // The line hangs under the shape as its only child, which is why GetChild(0) below finds its
    // mesh filter.
    auto* line = platform::GameObject::Create("Line");
    line->AddComponent<platform::MeshFilter>();
    line->AddComponent<platform::MeshRenderer>()->SetSharedMaterial(platform::Material::Create(platform::Shader::Find("Unlit/Color")));
    line->transform()->SetParent(go->transform(), false);
  }
  auto* s = go->AddComponent<DrawShoe::DrawShape>();
  // The three cp arrays run in parallel, one entry a point. The corner already carries the second
  // segment's forward, so the direction turns from +x to +z along the first segment, before the
  // corner is reached.
  s->cpPositions = {{0, 0, 0}, {1, 0, 0}, {1, 0, 2}};
  s->cpNormals = {{0, 1, 0}, {0, 1, 0}, {0, 0, -1}};
  s->cpForwards = {{1, 0, 0}, {0, 0, 1}, {0, 0, 1}};
  // Path length from the start to each point: 0, 1, then 1 + 2 = 3. The last entry must equal
  // totalDistance.
  s->accumDistances = {0, 1, 3};
  s->totalDistance = 3;
  if (withLine) s->drawMeshFilter = go->transform()->GetChild(0)->gameObject()->GetComponent<platform::MeshFilter>();
  s->Awake();  // created again, now that the path is authored
  return s;
}

// A unit square walked as a loop: four points, five distances.
DrawShoe::DrawShape* MakeSquareLoop() {
  auto* s = platform::GameObject::Create("Square")->AddComponent<DrawShoe::DrawShape>();
  s->isLoop = true;
  s->cpPositions = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
  s->cpNormals.assign(4, Vector3::up());
  s->cpForwards = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};
  // The fifth distance has no point of its own: it ends the closing segment from (0,0,1) back to
  // the first point.
  s->accumDistances = {0, 1, 2, 3, 4};
  s->totalDistance = 4;
  s->Awake();
  return s;
}

void ExpectNear(Vector3 got, Vector3 want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

// The moves are applied in order to one shape, and the other fields are what must hold after the
// last of them.
struct MoveCase {
  const char* name;
  bool loop;
  std::vector<float> moves;
  Vector3 position;
  // Index of the point that starts the current segment. A corner hit exactly belongs to the
  // segment after it. At the end it is the last point, 2 on the L, while on the loop it is 4, one
  // past the last stored point.
  int pointId;
  bool finished;
  float distance;
};

TEST(DrawShape, MovesAlongTheSegmentThatHoldsTheDistance) {
  // For example, 2.0 then -1.5 leaves distance 0.5, back on the first segment at x = 0.5. On the
  // loop, 3.8 then -0.3 leaves 3.5, half way along the closing segment that spans 3 to 4, so z has
  // come down from 1 to 0.5.
  const std::vector<MoveCase> cases = {
      {"half way along the first segment", false, {0.5f}, {0.5f, 0, 0}, 0, false, 0.5f},
      {"exactly on the corner", false, {1.0f}, {1, 0, 0}, 1, false, 1.0f},
      {"in small steps past the corner", false, {0.4f, 0.4f, 0.4f, 0.8f}, {1, 0, 1}, 1, false, 2.0f},
      {"to the end", false, {3.0f}, {1, 0, 2}, 2, true, 3.0f},
      {"past the end is the end", false, {5.0f}, {1, 0, 2}, 2, true, 3.0f},
      {"back along the second segment", false, {2.0f, -0.5f}, {1, 0, 0.5f}, 1, false, 1.5f},
      {"back over the corner", false, {2.0f, -1.5f}, {0.5f, 0, 0}, 0, false, 0.5f},
      {"a move of 0 after a forward move stays put", false, {2.0f, 0.0f}, {1, 0, 1}, 1, false, 2.0f},
      {"a loop's closing segment", true, {3.5f}, {0, 0, 0.5f}, 3, false, 3.5f},
      {"a loop ends where it began", true, {4.0f}, {0, 0, 0}, 4, true, 4.0f},
      {"back on a loop's closing segment", true, {3.8f, -0.3f}, {0, 0, 0.5f}, 3, false, 3.5f},
  };
  for (const MoveCase& k : cases) {
    SCOPED_TRACE(k.name);
    testing_support::TestEngine engine;
    DrawShoe::DrawShape* s = k.loop ? MakeSquareLoop() : MakeL();
    for (float d : k.moves) s->Move(d);
    ExpectNear(s->GetCurrentPosition(), k.position, "position");
    EXPECT_EQ(s->pointId, k.pointId);
    EXPECT_EQ(s->HasFinished(), k.finished);
    EXPECT_NEAR(s->curDistance, k.distance, 1e-4f);
  }
}

TEST(DrawShape, TheFrameTurnsWithThePath) {
  testing_support::TestEngine engine;
  DrawShoe::DrawShape* s = MakeL();
  s->Move(2.0f);  // half way along the second segment
  // Distance 2 is 1 into a segment 2 long, so the up vector is an even mix of (0,1,0) and
  // (0,0,-1). Scaled to unit length, each part is 1 / sqrt(2).
  const float h = 0.70710678f;
  ExpectNear(s->GetCurrentUp(), {0, h, -h}, "up, half turned");
  ExpectNear(s->GetCurrentForward(), {0, 0, 1}, "forward");
  // Distance 0.5 now. Both ends of the first segment have +y as up, so only the forward is blended
  // here.
  s->Move(-1.5f);
  ExpectNear(s->GetCurrentUp(), {0, 1, 0}, "up on the first segment");
  ExpectNear(s->GetCurrentForward(), Vector3(1, 0, 1).normalized(), "forward half way to the corner's");
}

TEST(DrawShape, RewindingAtTheStartRunsUpNoDebt) {
  testing_support::TestEngine engine;
  DrawShoe::DrawShape* s = MakeL();
  s->Move(0.1f);
  // 0.1 - 0.5 would be -0.4. The distance has to stop at 0, or the next move of 0.25 would still
  // leave the pencil short of the start.
  s->Move(-0.5f);  // a knock-back right after the first touch
  EXPECT_FLOAT_EQ(s->curDistance, 0);
  ExpectNear(s->GetCurrentPosition(), {0, 0, 0}, "at the start");
  EXPECT_TRUE(s->isDrawBackward);
  s->Move(0.25f);  // the next cut moves the pencil at once
  ExpectNear(s->GetCurrentPosition(), {0.25f, 0, 0}, "cutting again");
  EXPECT_FALSE(s->isDrawBackward);
}

TEST(DrawShape, FinishingStays) {
  testing_support::TestEngine engine;
  DrawShoe::DrawShape* s = MakeL();
  s->Move(3.2f);
  ASSERT_TRUE(s->HasFinished());
  // Without the latch this would step back to distance 2, at (1,0,1), and the path would count as
  // unfinished again.
  s->Move(-1.0f);
  EXPECT_TRUE(s->HasFinished());
  ExpectNear(s->GetCurrentPosition(), {1, 0, 2}, "the end point");
}

TEST(DrawShape, TheCutLineIsRevealedUpToTheDistance) {
  testing_support::TestEngine engine;
  DrawShoe::DrawShape* s = MakeL(true);
  s->color = platform::Color(1, 0, 0, 1);
  // MakeL has already run Awake, so it runs once more for the material to take the colour set just
  // above.
  s->Awake();
  platform::Material* m = s->drawMaterial.get();
  ASSERT_NE(m, nullptr);
  EXPECT_FLOAT_EQ(m->mainTextureScale().x, 75);
  EXPECT_FLOAT_EQ(m->GetFloat("_Cutoff"), 75);
  EXPECT_EQ(m->GetColor("_CutoffColor"), platform::Color(1, 0, 0, 1));
  // Each move adds to the ones before it. The cutoff falls evenly from 75 at distance 0 to 0 at
  // distance 3: 1.5 gives 37.5, and 0.75 gives 56.25. The -9 and 9 are clamped to the two ends.
  // The 9 comes last because a finished path no longer moves back.
  const std::vector<std::pair<float, float>> steps = {{1.5f, 37.5f}, {-0.75f, 56.25f}, {-9, 75}, {9, 0}};
  for (auto [move, cutoff] : steps) {
    s->Move(move);
    EXPECT_FLOAT_EQ(m->GetFloat("_Cutoff"), cutoff) << "after a move of " << move;
  }
  s->SetColor(platform::Color(0, 0, 1, 1));
  EXPECT_EQ(m->GetColor("_CutoffColor"), platform::Color(0, 0, 1, 1));
}

TEST(DrawShape, FaultyPathDataCountsAsCutAndIsReported) {
  struct Case {
    const char* name;
    std::vector<Vector3> points;
    std::vector<float> distances;
  };
  // The last case has three points but two distances, so its second segment has no known end.
  const std::vector<Case> cases = {
      {"no points", {}, {}},
      {"one point", {{0, 0, 0}}, {0}},
      {"distances short of the points", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    testing_support::TestEngine engine;
    platform::LogCapture log;
    auto* s = platform::GameObject::Create("Broken")->AddComponent<DrawShoe::DrawShape>();
    s->cpPositions = k.points;
    s->cpNormals.assign(k.points.size(), Vector3::up());
    s->cpForwards.assign(k.points.size(), Vector3::forward());
    s->accumDistances = k.distances;
    // back() on an empty vector is undefined, so the case without points takes 0.
    s->totalDistance = k.distances.empty() ? 0 : k.distances.back();
    // Drops whatever was logged while the component was added with its path still empty, so the
    // error checked below can only come from the Awake that sees this case's data.
    log.Clear();
    s->Awake();
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "Level data is faulty: the path Broken"));
    EXPECT_TRUE(s->HasFinished());
    s->Move(1);  // no crash, nothing moves
    EXPECT_FLOAT_EQ(s->curDistance, 0);
  }
}

TEST(SegmentData, StepsByArcLength) {
  DrawShoe::DrawCurve::SegmentData seg;
  seg.a = {0, 0};
  seg.b = {1, 0};  // x^2 along x: speed 2x
  seg.c = {0, 1};  // and x along y
  seg.d = {3, 4};
  // x = 2^2 + 3 = 7 and y = 2 + 4 = 6. Since a is zero, its term plays no part in these numbers.
  const platform::Vector2 p = seg.GetPosition(2);
  EXPECT_FLOAT_EQ(p.x, 7);
  EXPECT_FLOAT_EQ(p.y, 6);
  const platform::Vector2 v = seg.GetVelocity(2);
  EXPECT_FLOAT_EQ(v.x, 4);
  EXPECT_FLOAT_EQ(v.y, 1);
  // Move turns a length into a parameter step by dividing it by the speed at the start: |(4, 1)| =
  // sqrt(17), so 0.5 units take the parameter from 2 to about 2.121.
  EXPECT_NEAR(seg.Move(2, 0.5f), 2 + 0.5f / std::sqrt(17.0f), 1e-6f);
  DrawShoe::DrawCurve::SegmentData still;  // zero velocity: no step to infinity
  EXPECT_FLOAT_EQ(still.Move(1, 1), 1);
}

TEST(DrawShape, BarycentricHelpers) {
  using S = DrawShoe::DrawShape;
  const platform::Vector2 a{0, 0}, b{2, 0}, c{0, 2};
  struct Case {
    platform::Vector2 p;
    bool inside;
  };
  // The slanted side is x + y = 2, so (1,1) lies on it and (0,0) is a corner: the border counts as
  // inside. (1.5,1) adds up to 2.5 and falls outside, with a weight of -0.25 for a.
  const std::vector<Case> cases = {{{0.5f, 0.5f}, true}, {{1, 1}, true}, {{0, 0}, true}, {{1.5f, 1}, false},
                                   {{-0.01f, 0.5f}, false}};
  for (const Case& k : cases) {
    const Vector3 bary = S::GetBarycentric(k.p, a, b, c);
    EXPECT_EQ(S::InInsideBarycentric(bary), k.inside) << k.p.x << ", " << k.p.y;
    // The way back must also work for the points outside, where one weight is negative.
    const platform::Vector2 back = S::GetCartesianFromBarycentric(bary, a, b, c);
    EXPECT_NEAR(back.x, k.p.x, 1e-5f);
    EXPECT_NEAR(back.y, k.p.y, 1e-5f);
    // A point is inside when its smallest weight is not negative. The margin absorbs rounding on
    // the border and stays well under the -0.005 that the point at x = -0.01 gets.
    EXPECT_EQ(S::MinBarycentric(bary) >= -1e-5f, k.inside);
  }
}

}  // namespace
