/*
 * Checks rectangles, boxes, rays and planes on small shapes whose results can be worked out by
 * hand, mostly at edges, where a point or ray only just counts as inside or as a hit.
 */
#include "MathTestUtil.h"

namespace platform {
namespace {

using test::Near;

TEST(MathRect, EdgesContainmentAndOverlap) {
    const Rect r{1, 2, 4, 6};
    EXPECT_EQ(r.xMax(), 5);
    EXPECT_EQ(r.yMax(), 8);
    EXPECT_EQ(r.center(), Vector2(3, 5));
    EXPECT_EQ(Rect::MinMaxRect(1, 2, 5, 8), r);
    struct Case { Vector2 p; bool inside; };
    // The lower edges belong to the rectangle, the upper ones do not.
    const Case points[] = {{{1, 2}, true}, {{3, 5}, true}, {{5, 5}, false}, {{3, 8}, false}, {{0.99f, 5}, false}};
    for (const Case& c : points) EXPECT_EQ(r.Contains(c.p), c.inside) << c.p.x << " " << c.p.y;
    EXPECT_TRUE(r.Overlaps({4, 7, 10, 10}));
    EXPECT_FALSE(r.Overlaps({5, 2, 1, 1}));  // touching edges only
    // A width of -2 from x 6 covers 4 to 6, which overlaps only when inverted rectangles are
    // allowed.
    EXPECT_FALSE(r.Overlaps({6, 3, -2, 2}));
    EXPECT_TRUE(r.Overlaps({6, 3, -2, 2}, true));
    Rect moved = r;
    // The right edge stays at 5, so the width grows from 4 to 5.
    moved.SetXMin(0);
    EXPECT_EQ(moved, Rect(0, 2, 5, 6));
}

TEST(MathBounds, ContainmentGrowthAndClosestPoint) {
    // Takes the centre and the full size; extents are half of it.
    Bounds b({0, 0, 0}, {2, 4, 6});
    EXPECT_EQ(b.extents, Vector3(1, 2, 3));
    EXPECT_EQ(b.min(), Vector3(-1, -2, -3));
    EXPECT_TRUE(b.Contains({1, 2, 3}));
    EXPECT_FALSE(b.Contains({1.01f, 0, 0}));
    EXPECT_EQ(b.ClosestPoint({5, 0.5f, -9}), Vector3(1, 0.5f, -3));
    EXPECT_EQ(b.ClosestPoint({0.5f, 0.5f, 0.5f}), Vector3(0.5f, 0.5f, 0.5f));
    EXPECT_TRUE(b.Intersects(Bounds({2, 0, 0}, {2, 2, 2})));  // touching faces
    EXPECT_FALSE(b.Intersects(Bounds({2.1f, 0, 0}, {2, 2, 2})));
    b.Encapsulate(Vector3(3, 0, 0));
    EXPECT_EQ(b.min(), Vector3(-1, -2, -3));
    EXPECT_EQ(b.max(), Vector3(3, 2, 3));
    b.Encapsulate(Bounds({0, -10, 0}, {1, 1, 1}));
    EXPECT_EQ(b.min().y, -10.5f);
    // The 2 is added to the whole size, so each face moves out by 1.
    b.Expand(2);
    EXPECT_EQ(b.max(), Vector3(4, 3, 4));
}

TEST(MathBounds, IntersectRay) {
    const Bounds b({0, 0, 10}, {2, 2, 2});
    struct Case { Ray ray; bool hit; float distance; };
    const Case cases[] = {
        {Ray({0, 0, 0}, {0, 0, 1}), true, 9},
        {Ray({0, 0, 0}, {0, 0, -1}), false, 0},  // behind
        {Ray({0, 5, 0}, {0, 0, 1}), false, 0},   // parallel, outside the slab
        {Ray({0, 0, 10}, {1, 0, 0}), true, -1},  // starts inside
        {Ray({-5, 0, 5}, {1, 0, 1}), true, std::sqrt(2.0f) * 4},
    };
    for (const Case& c : cases) {
        // Starts at an odd value to show that a miss writes 0. From inside, the distance is
        // negative: the entry face lies 1 behind the start.
        float d = 123;
        EXPECT_EQ(b.IntersectRay(c.ray, d), c.hit);
        EXPECT_NEAR(d, c.distance, 1e-4f);
    }
}

TEST(MathRayAndPlane, RaycastDistanceAndSides) {
    // The direction is normalized, so distances along the ray are in units.
    const Ray ray({0, 5, 0}, {0, -10, 0});
    EXPECT_EQ(ray.direction, Vector3::down());
    EXPECT_EQ(ray.GetPoint(2), Vector3(0, 3, 0));
    EXPECT_EQ(Ray2D({1, 1}, {0, 3}).direction, Vector2::up());

    const Plane ground(Vector3(0, 2, 0), Vector3(0, 1, 0));
    EXPECT_EQ(ground.normal, Vector3::up());
    EXPECT_EQ(ground.distance, -1);
    float enter = 0;
    EXPECT_TRUE(ground.Raycast(ray, enter));
    EXPECT_NEAR(enter, 4, 1e-6f);
    // The plane is at y 1, behind this ray: no hit, yet the distance of -4 is still written.
    EXPECT_FALSE(ground.Raycast(Ray({0, 5, 0}, {0, 1, 0}), enter));
    EXPECT_NEAR(enter, -4, 1e-6f);
    EXPECT_FALSE(ground.Raycast(Ray({0, 5, 0}, {1, 0, 0}), enter));
    EXPECT_EQ(enter, 0);
    EXPECT_NEAR(ground.GetDistanceToPoint({3, -2, 1}), -3, 1e-6f);
    EXPECT_TRUE(ground.GetSide({0, 1.5f, 0}));
    EXPECT_FALSE(ground.GetSide({0, 0.5f, 0}));
    EXPECT_TRUE(Near(ground.ClosestPointOnPlane({3, 9, -2}), {3, 1, -2}));
    // The order of the points decides the side: swapping the last two would turn the normal down.
    const Plane threePoints({0, 0, 0}, {0, 0, 1}, {1, 0, 0});
    EXPECT_EQ(threePoints.normal, Vector3::up());
}

}  // namespace
}  // namespace platform
