/*
 * Checks the vector types: angles with and without sign, products, conversions, and movement
 * towards a target. Equality of vectors is itself tolerant, so EXPECT_EQ on them accepts tiny
 * rounding differences; the bound is tested along with the basics. SmoothDamp keeps its speed in a
 * variable of the caller, which the settling test carries from frame to frame.
 */
#include "MathTestUtil.h"

namespace platform {
namespace {

using test::Near;

TEST(MathVectorAngle, UnsignedDegreesAndTinyVectors) {
    struct Case { Vector3 a, b; float expected; };
    // A zero vector has no direction and gives 0, not NaN. The last two rows lie on either side of
    // the threshold: 1e-20 is too short to measure, while two vectors of length 1e-4 still give
    // 90.
    const Case cases[] = {
        {{1, 0, 0}, {1, 0, 0}, 0},      {{1, 0, 0}, {0, 5, 0}, 90},      {{1, 0, 0}, {-2, 0, 0}, 180},
        {{1, 1, 0}, {1, 0, 0}, 45},     {{0, 0, 1}, {0, -1, -1}, 135},   {{0, 0, 0}, {1, 0, 0}, 0},
        {{1e-20f, 0, 0}, {0, 1, 0}, 0},  // below the length threshold reads as zero
        {{1e-4f, 0, 0}, {0, 1e-4f, 0}, 90},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Vector3::Angle(c.a, c.b), c.expected, 1e-3f) << c.a.x << " " << c.b.y;
        // Converting to Vector2 drops z, so the 2D angle is compared just for pairs that lie in
        // the xy plane.
        if (c.a.z == 0 && c.b.z == 0) {
            EXPECT_NEAR(Vector2::Angle(c.a, c.b), c.expected, 1e-3f);
        }
    }
}

TEST(MathVectorAngle, SignedAngleSign) {
    // 2D: counter-clockwise positive.
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::right(), Vector2::up()), 90, 1e-4f);
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::up(), Vector2::right()), -90, 1e-4f);
    // A half turn could carry either sign; it is reported as positive.
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::right(), Vector2::left()), 180, 1e-4f);
    // 3D about up: forward to right is positive, like positive yaw.
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90, 1e-4f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::left(), Vector3::up()), -90, 1e-4f);
    // Seen from the other end of the axis, the same turn runs the other way.
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::down()), -90, 1e-4f);
    const Vector3 turned = Quaternion::AngleAxis(37, Vector3::up()) * Vector3::forward();
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), turned, Vector3::up()), 37, 1e-3f);
}

TEST(MathVectorBasics, HandednessNormalisationAndEquality) {
    EXPECT_EQ(Vector3::Cross(Vector3::up(), Vector3::forward()), Vector3::right());
    EXPECT_EQ(Vector3::Cross(Vector3::forward(), Vector3::right()), Vector3::up());
    EXPECT_EQ(Vector3(3, 0, 4).normalized(), Vector3(0.6f, 0, 0.8f));
    // Below a length threshold the result is zero, not a unit vector blown up from noise.
    EXPECT_EQ(Vector3(1e-6f, 0, 0).normalized(), Vector3::zero());
    EXPECT_EQ(Vector2(0, 1e-6f).normalized(), Vector2::zero());
    EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1, 2, 3.000009f));  // within the 1e-10 squared tolerance
    // The squared distance is about 4e-10 here, against about 8.1e-11 in the check above.
    EXPECT_FALSE(Vector3(1, 2, 3) == Vector3(1, 2, 3.00002f));
    // Conversions: z = 0 on the way up, dropped on the way down.
    const Vector3 lifted = Vector2(1, 2);
    const Vector2 dropped = Vector3(1, 2, 3);
    EXPECT_EQ(lifted, Vector3(1, 2, 0));
    EXPECT_EQ(dropped, Vector2(1, 2));
    EXPECT_EQ(Vector3(Vector4(1, 2, 3, 4)), Vector3(1, 2, 3));
    EXPECT_EQ(Vector4(Vector3(1, 2, 3)), Vector4(1, 2, 3, 0));
    const Vector2 fromInt = Vector2Int(3, -4);
    const Vector3 fromInt3 = Vector3Int(1, 2, 3);
    EXPECT_EQ(fromInt, Vector2(3, -4));
    EXPECT_EQ(fromInt3, Vector3(1, 2, 3));
    // 2.5 is a tie and goes to the even 2.
    EXPECT_EQ(Vector2Int::RoundToInt(Vector2(2.5f, -1.6f)), Vector2Int(2, -2));
    EXPECT_EQ(Vector2(2, 3) * Vector2(4, 5), Vector2(8, 15));
    EXPECT_EQ(2.0f * Vector3(1, 2, 3) / 2.0f - Vector3(1, 2, 3), Vector3::zero());
}

TEST(MathVectorOperations, MovingReflectingAndClamping) {
    EXPECT_EQ(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3), Vector3(3, 0, 0));
    EXPECT_EQ(Vector3::MoveTowards({0, 0, 0}, {1, 0, 0}, 3), Vector3(1, 0, 0));
    EXPECT_EQ(Vector3::Lerp({0, 0, 0}, {10, 0, 0}, 2), Vector3(10, 0, 0));
    EXPECT_EQ(Vector3::LerpUnclamped({0, 0, 0}, {10, 0, 0}, 2), Vector3(20, 0, 0));
    // v - 2 * dot(v, n) * n with a dot product of -1 turns y from -1 to 1.
    EXPECT_EQ(Vector3::Reflect({1, -1, 0}, Vector3::up()), Vector3(1, 1, 0));
    EXPECT_EQ(Vector2::Perpendicular(Vector2::right()), Vector2::up());
    EXPECT_EQ(Vector2::ClampMagnitude({3, 4}, 1), Vector2(0.6f, 0.8f));
    // The length of the target vector cancels out: 15 / 25 * 5 = 3.
    EXPECT_EQ(Vector3::Project({2, 3, 4}, {0, 5, 0}), Vector3(0, 3, 0));
    EXPECT_EQ(Vector3::ProjectOnPlane({2, 3, 4}, {0, 5, 0}), Vector3(2, 0, 4));
    // Length is blended along with direction: halfway between 1 and 3 is 2.
    EXPECT_EQ(Vector3::Slerp({1, 0, 0}, {0, 0, 3}, 0.5f), Vector3(1, 0, 1).normalized() * 2.0f);
    // The turn limit is in radians; PI / 4 is half of the way from z to x.
    EXPECT_TRUE(Near(Vector3::RotateTowards({0, 0, 1}, {1, 0, 0}, Mathf::PI / 4, 0),
                     Vector3(1, 0, 1).normalized()));
    Vector3 n{0, 2, 0}, t{1, 1, 0};
    // Both arguments are changed in place: n keeps its direction, and t loses its part along n
    // before it is normalised.
    Vector3::OrthoNormalize(n, t);
    EXPECT_EQ(n, Vector3::up());
    EXPECT_EQ(t, Vector3::right());
}

TEST(MathVectorOperations, SmoothDampSettlesWithoutOvershoot) {
    Vector2 position{0, 0}, velocity{0, 0};
    float previous = 0;
    for (int frame = 0; frame < 200; ++frame) {
        position = Vector2::SmoothDamp(position, {10, 0}, velocity, 0.3f, Mathf::Infinity, 0.02f);
        // Never moving back and never passing 10 together exclude swinging around the target.
        EXPECT_GE(position.x, previous);
        EXPECT_LE(position.x, 10.0f);
        previous = position.x;
    }
    EXPECT_NEAR(position.x, 10, 1e-3f);
    // A speed limit holds the step.
    Vector3 p{0, 0, 0}, v{0, 0, 0};
    p = Vector3::SmoothDamp(p, {100, 0, 0}, v, 0.1f, 5, 0.02f);
    // Closing a distance of 100 with a smoothing time of 0.1 would call for a speed far above 5,
    // so it is the limit that holds v down.
    EXPECT_LE(v.magnitude(), 5.0f + 1e-3f);
}

}  // namespace
}  // namespace platform
