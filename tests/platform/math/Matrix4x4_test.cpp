/*
 * Checks the 4x4 matrix against the vector and quaternion operations it must agree with. A shared
 * set of poses is built into matrices, applied to a point, inverted and taken apart again, while
 * separate tests fix the storage order and the two projections. Points are column vectors on the
 * right of the matrix, and the projections look down negative z.
 */
#include "MathTestUtil.h"

namespace platform {
namespace {

using test::Near;
using test::SameRotation;

struct Pose { Vector3 position; Vector3 euler; Vector3 scale; };
const Pose kPoses[] = {
    {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
    {{1, 2, 3}, {0, 90, 0}, {1, 1, 1}},
    {{-4, 0.5f, 7}, {30, 45, 60}, {2, 3, 0.5f}},
    {{10, -10, 0}, {-80, 200, 10}, {0.1f, 1, 4}},
    {{0, 1, 0}, {15, 0, 170}, {-2, 1, 1}},  // mirrored
};

TEST(MathMatrix4x4Transform, TRSMatchesRotateScaleMove) {
    const Vector3 p{0.3f, -1.2f, 2.5f};
    for (const Pose& pose : kPoses) {
        const Quaternion q = Quaternion::Euler(pose.euler);
        const Matrix4x4 m = Matrix4x4::TRS(pose.position, q, pose.scale);
        // Scale acts first, then rotation, then the move; MultiplyVector below leaves the move
        // out.
        EXPECT_TRUE(Near(m.MultiplyPoint3x4(p), pose.position + q * Vector3::Scale(pose.scale, p), 1e-4f));
        EXPECT_TRUE(Near(m.MultiplyPoint(p), m.MultiplyPoint3x4(p), 1e-4f));
        EXPECT_TRUE(Near(m.MultiplyVector(p), q * Vector3::Scale(pose.scale, p), 1e-4f));
        EXPECT_EQ(m, Matrix4x4::Translate(pose.position) * Matrix4x4::Rotate(q) * Matrix4x4::Scale(pose.scale));
        // Rotation and translation contribute a factor of 1, so the third pose gives 2 * 3 * 0.5 =
        // 3 and the mirrored one -2.
        EXPECT_NEAR(m.determinant(), pose.scale.x * pose.scale.y * pose.scale.z, 1e-4f);
    }
}

TEST(MathMatrix4x4Transform, InverseRoundTripsAndDecomposes) {
    const Vector3 p{5, -3, 0.25f};
    for (const Pose& pose : kPoses) {
        const Quaternion q = Quaternion::Euler(pose.euler);
        const Matrix4x4 m = Matrix4x4::TRS(pose.position, q, pose.scale);
        const Matrix4x4 inv = m.inverse();
        EXPECT_TRUE(Near(inv.MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p, 1e-4f));
        EXPECT_TRUE((m * inv).GetColumn(3) == Vector4(0, 0, 0, 1));
        for (int c = 0; c < 4; ++c)
            EXPECT_TRUE(Near(Vector3((m * inv).GetColumn(c)), Vector3(Matrix4x4::identity().GetColumn(c)), 1e-5f));
        EXPECT_TRUE(Near(m.GetPosition(), pose.position));
        // A negative determinant tells that a pose is mirrored but not along which axis, so the
        // minus has to come back on x here.
        EXPECT_TRUE(Near(m.lossyScale(), pose.scale, 1e-5f));
        EXPECT_TRUE(SameRotation(m.rotation(), q, 1e-6f));
        // Rebuilding from the parts gives the same matrix, mirrored ones included.
        EXPECT_EQ(Matrix4x4::TRS(m.GetPosition(), m.rotation(), m.lossyScale()), m);
    }
    // A zero scale on y makes the determinant 0; the inverse is then the zero matrix.
    EXPECT_EQ(Matrix4x4::Scale({1, 0, 1}).inverse(), Matrix4x4::zero());
    EXPECT_EQ(Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), Vector3::one()).transpose().GetRow(3),
              Vector4(1, 2, 3, 1));
}

TEST(MathMatrix4x4Transform, StorageIsColumnMajor) {
    const Matrix4x4 m = Matrix4x4::Translate({7, 8, 9});
    // Element (row, column) sits at row + 4 * column, so the x of the translation, row 0 of column
    // 3, is at 12.
    EXPECT_EQ(m.m[12], 7);
    EXPECT_EQ(m(1, 3), 8);
    EXPECT_EQ(m.GetColumn(3), Vector4(7, 8, 9, 1));
    EXPECT_EQ(m.GetRow(2), Vector4(0, 0, 1, 9));
    EXPECT_EQ(m * Vector4(1, 1, 1, 1), Vector4(8, 9, 10, 1));
    // Looking along +z needs no turn, so just the eye position remains: LookAt places an object at
    // the eye and isn't the inverse view matrix.
    EXPECT_EQ(Matrix4x4::LookAt({0, 0, -10}, {0, 0, 0}, Vector3::up()), Matrix4x4::Translate({0, 0, -10}));
}

TEST(MathMatrix4x4Projection, OrthoMapsTheBoxToClipSpace) {
    const Matrix4x4 m = Matrix4x4::Ortho(-4, 4, -3, 3, 0.5f, 100);
    struct Case { Vector3 view, clip; };
    // Depth is linear here: the near plane maps to -1, the far plane to 1, and the midpoint (0.5 +
    // 100) / 2 = 50.25 to 0.
    const Case cases[] = {{{-4, -3, -0.5f}, {-1, -1, -1}}, {{4, 3, -100}, {1, 1, 1}}, {{0, 0, -50.25f}, {0, 0, 0}}};
    for (const Case& c : cases) EXPECT_TRUE(Near(m.MultiplyPoint(c.view), c.clip, 1e-5f));
}

TEST(MathMatrix4x4Projection, PerspectiveMapsTheFrustumToClipSpace) {
    const float fov = 60, aspect = 2, zNear = 0.3f, zFar = 1000;
    const Matrix4x4 m = Matrix4x4::Perspective(fov, aspect, zNear, zFar);
    // Half the visible height at distance 1, tan(30 degrees) or about 0.577; it grows in
    // proportion to the distance.
    const float halfHeight = std::tan(fov * 0.5f * Mathf::Deg2Rad);
    struct Case { Vector3 view, clip; };
    const Case cases[] = {
        {{0, 0, -zNear}, {0, 0, -1}},
        {{0, 0, -zFar}, {0, 0, 1}},
        {{aspect * halfHeight * zNear, halfHeight * zNear, -zNear}, {1, 1, -1}},
        {{-aspect * halfHeight * 10, -halfHeight * 10, -10}, {-1, -1, 0}},  // z only checked at the planes
    };
    for (const Case& c : cases) {
        const Vector3 clip = m.MultiplyPoint(c.view);
        EXPECT_NEAR(clip.x, c.clip.x, 1e-4f);
        EXPECT_NEAR(clip.y, c.clip.y, 1e-4f);
        // An expected 0 marks a depth that isn't compared: perspective depth isn't linear, and at
        // distance 10 it is already about 0.94.
        if (c.clip.z != 0) {
            EXPECT_NEAR(clip.z, c.clip.z, 1e-4f);
        }
    }
    // The -1 puts the negated view z into w, the divisor of the perspective divide.
    EXPECT_EQ(m(3, 2), -1.0f);
    EXPECT_EQ((m * Vector4(0, 0, -5, 1)).w, 5.0f);
}

}  // namespace
}  // namespace platform
