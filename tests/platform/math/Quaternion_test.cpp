/*
 * Fixes the rotation conventions: which way positive angles turn, the order in which Euler angles
 * combine, and how they read back. Later tests build rotations from directions or an axis and
 * interpolate between them. Results are mostly compared as rotations or by their effect on a
 * vector, since q and -q turn alike; where == is used, the sign counts too.
 */
#include "MathTestUtil.h"

namespace platform {
namespace {

using test::AngleGap;
using test::Near;
using test::SameRotation;

TEST(MathQuaternionConventions, PositiveAnglesTurnTheBasisAsTheViewerSeesIt) {
    struct Case { Vector3 euler, in, out; };
    const Case cases[] = {
        {{0, 90, 0}, Vector3::forward(), Vector3::right()},   // yaw 90 faces +x
        {{0, -90, 0}, Vector3::forward(), Vector3::left()},
        {{0, 180, 0}, Vector3::forward(), Vector3::back()},
        {{90, 0, 0}, Vector3::forward(), Vector3::down()},    // pitch 90 looks down
        {{0, 0, 90}, Vector3::right(), Vector3::up()},        // roll 90 turns right to up
        {{0, 90, 0}, Vector3::up(), Vector3::up()},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Near(Quaternion::Euler(c.euler) * c.in, c.out)) << c.euler.x << " " << c.euler.y << " " << c.euler.z;
    EXPECT_TRUE(Near(Quaternion::AngleAxis(90, Vector3::up()) * Vector3::forward(), Vector3::right()));
}

TEST(MathQuaternionConventions, EulerAppliesZThenXThenY) {
    const Vector3 angles[] = {{30, 60, 45}, {-20, 135, 270}, {80, -10, 15}, {120, 200, 300}};
    // Each triple turns about all three axes, so a wrong order can't hide behind a zero angle. The
    // EXPECT_FALSE below shows that the comparison can tell two orders apart.
    for (Vector3 e : angles) {
        const Quaternion qx = Quaternion::AngleAxis(e.x, Vector3::right());
        const Quaternion qy = Quaternion::AngleAxis(e.y, Vector3::up());
        const Quaternion qz = Quaternion::AngleAxis(e.z, Vector3::forward());
        const Quaternion q = Quaternion::Euler(e.x, e.y, e.z);
        EXPECT_TRUE(SameRotation(q, qy * qx * qz));
        EXPECT_FALSE(SameRotation(q, qz * qx * qy));
        // Composition order matches applying one after the other to a vector.
        const Vector3 v{0.3f, -0.7f, 0.2f};
        EXPECT_TRUE(Near(q * v, qy * (qx * (qz * v))));
    }
}

TEST(MathQuaternionEuler, ReadsBackNormalisedAngles) {
    struct Case { Vector3 in, expected; };
    // Angles read back from 0 up to but not including 360, so -10 becomes 350 and 450 becomes 90.
    // A pitch of 100 reads as 180 - 100 = 80, with yaw and roll each turned by 180.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{0, 450, 0}, {0, 90, 0}},
        {{0, -90, 0}, {0, 270, 0}},
        {{45, 359.5f, 1}, {45, 359.5f, 1}},
        {{-89, 100, 200}, {271, 100, 200}},
        {{89.5f, 10, 20}, {89.5f, 10, 20}},
        {{0, 0, -720.5f}, {0, 0, 359.5f}},
        // Pitch past the pole reads back as the equivalent triple with pitch in range.
        {{100, 0, 0}, {80, 180, 180}},
        {{180, 0, 0}, {0, 180, 180}},
    };
    for (const Case& c : cases) {
        const Vector3 e = Quaternion::Euler(c.in).eulerAngles();
        SCOPED_TRACE(testing::Message() << c.in.x << " " << c.in.y << " " << c.in.z << " -> " << e.x << " "
                                        << e.y << " " << e.z);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            EXPECT_LT(e[i], 360.0f);
            // The gap is taken modulo 360 because an expected 0 may read back as a value just
            // under 360.
            EXPECT_LT(AngleGap(e[i], c.expected[i]), 2e-3f);
        }
    }
}

TEST(MathQuaternionEuler, RoundTripsNearAndAtThePole) {
    const Vector3 inputs[] = {{90, 30, 40},  {-90, 30, 40}, {270, 0, 10},   {89.999f, 50, -60},
                              {-89.99f, 5, 5}, {90.01f, 120, 7}, {0.0001f, 0, -0.0001f}, {-0.0f, -1e-6f, 0}};
    for (Vector3 in : inputs) {
        const Quaternion q = Quaternion::Euler(in);
        const Vector3 e = q.eulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            // Adding 360 to -1e-6 rounds to exactly 360 in float, so the strict bound catches
            // wrapping by addition alone.
            EXPECT_LT(e[i], 360.0f);
        }
        // Rotations are compared, not angles: near the pole, different yaw and roll pairs describe
        // almost the same turn.
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e), q, 1e-6f)) << in.x << " " << in.y << " " << in.z;
    }
    // Exactly at the pole the roll folds into the yaw.
    const Vector3 pole = Quaternion::Euler(90, 30, 40).eulerAngles();
    EXPECT_LT(AngleGap(pole.x, 90), 1e-3f);
    // At pitch 90 yaw and roll turn about the same line, and just their difference counts: 30 - 40
    // = -10, which in range reads as 350.
    EXPECT_LT(AngleGap(pole.y, -10), 1e-2f);
    EXPECT_LT(AngleGap(pole.z, 0), 1e-2f);
}

TEST(MathQuaternionLookRotation, HonoursForwardAndUp) {
    struct Case { Vector3 forward, up; };
    // Neither vector has to be of unit length, and up need not be perpendicular to forward.
    const Case cases[] = {
        {{0, 0, 1}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}},
        {{1, 2, 3}, {0, 1, 0}}, {{0, 0, 1}, {1, 1, 0}},  {{-3, 0.5f, 2}, {0.2f, -1, 0.1f}},
    };
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::LookRotation(c.forward, c.up);
        EXPECT_TRUE(Near(q * Vector3::forward(), c.forward.normalized()));
        // Up lies in the plane of forward and the requested up, on its side.
        const Vector3 up = q * Vector3::up();
        // Three checks fix the direction of up: perpendicular to forward, on the requested side,
        // and at right angles to the normal of the plane that forward and the requested up span.
        EXPECT_NEAR(Vector3::Dot(up, c.forward.normalized()), 0.0f, 1e-5f);
        EXPECT_GT(Vector3::Dot(up, c.up), 0.0f);
        EXPECT_NEAR(Vector3::Dot(Vector3::Cross(c.forward, c.up), up), 0.0f, 1e-5f);
    }
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::right()), Quaternion::Euler(0, 90, 0)));
}

TEST(MathQuaternionLookRotation, DegenerateInputs) {
    EXPECT_EQ(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());
    // Up parallel to forward still faces forward.
    const Quaternion q = Quaternion::LookRotation(Vector3::up(), Vector3::up());
    // Just the facing is checked, since parallel inputs leave the roll open.
    EXPECT_TRUE(Near(q * Vector3::forward(), Vector3::up()));
}

TEST(MathQuaternionFromToRotation, MapsDirections) {
    // Lengths don't matter, as with 2 and 5 along z. Opposite directions have a zero cross product
    // and so no unique axis; two such pairs along different axes are tried.
    const Vector3 pairs[][2] = {{{1, 0, 0}, {0, 1, 0}}, {{0, 0, 2}, {0, 0, 5}}, {{1, 2, 3}, {-3, 1, 0.5f}},
                                {{0, 0, 1}, {0, 0, -1}}, {{1, 0, 0}, {-1, 0, 0}}};
    for (auto& p : pairs)
        EXPECT_TRUE(Near(Quaternion::FromToRotation(p[0], p[1]) * p[0].normalized(), p[1].normalized()));
}

TEST(MathQuaternionAngleAxis, RoundTripsAndAngles) {
    // Starts at a value the call should not return, so an output left unwritten shows up.
    float angle = -1;
    Vector3 axis;
    // The axis goes in with length 2 and must come back with length 1.
    Quaternion::AngleAxis(120, Vector3(0, 2, 0)).ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 120, 1e-4f);
    EXPECT_TRUE(Near(axis, Vector3::up()));
    // The identity has no particular axis, so the axis output isn't checked.
    Quaternion::identity().ToAngleAxis(angle, axis);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0, 10, 0), Quaternion::Euler(0, 100, 0)), 90, 1e-3f);
    // q and -q are the same rotation.
    const Quaternion q = Quaternion::Euler(10, 20, 30);
    const Quaternion minusQ{-q.x, -q.y, -q.z, -q.w};
    EXPECT_EQ(Quaternion::Angle(q, minusQ), 0.0f);
    EXPECT_NE(q, minusQ);  // == compares with sign, as game code expects
    EXPECT_EQ(q * Quaternion::Inverse(q), Quaternion::identity());
}

TEST(MathQuaternionInterpolation, SlerpEndpointsMidpointAndShortestPath) {
    // The two are 100 degrees apart, so the midpoint is yaw 60 and an unclamped 1.5 reaches 10 +
    // 150 = 160.
    const Quaternion a = Quaternion::Euler(0, 10, 0), b = Quaternion::Euler(0, 110, 0);
    EXPECT_EQ(Quaternion::Slerp(a, b, 0), a);
    EXPECT_EQ(Quaternion::Slerp(a, b, 1), b);
    EXPECT_EQ(Quaternion::Slerp(a, b, -1), a);  // clamped
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 60, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, 1.5f), Quaternion::Euler(0, 160, 0)));
    // With b negated the path is the same short one.
    const Quaternion minusB{-b.x, -b.y, -b.z, -b.w};
    // The dot product of a and minusB is -cos(50 degrees). Without a sign flip the path would
    // cover the other 260 degrees.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, minusB, 0.5f), Quaternion::Euler(0, 60, 0)));
    // By symmetry a straight blend meets the slerp at the midpoint, so Lerp can share the expected
    // value; at other weights the two generally differ.
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, minusB, 0.5f), Quaternion::Euler(0, 60, 0)));
    // 350 -> 10 goes through 0, not through 180.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(Quaternion::Euler(0, 350, 0), Quaternion::Euler(0, 10, 0), 0.5f),
                             Quaternion::identity()));
    const Quaternion step = Quaternion::RotateTowards(a, b, 30);
    EXPECT_NEAR(Quaternion::Angle(a, step), 30, 1e-2f);
    // A step longer than the remaining 100 degrees lands on b instead of passing it.
    EXPECT_EQ(Quaternion::RotateTowards(a, b, 500), b);
}

}  // namespace
}  // namespace platform
