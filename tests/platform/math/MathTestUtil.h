/*
 * Prints the math types as readable tuples for Google Test and compares them within a tolerance.
 * The PrintTo overloads sit in the types' own namespace, where argument-dependent lookup finds
 * them when an assertion fails. The helpers in the test namespace return an AssertionResult that
 * carries both operands, or a plain gap in degrees for the caller to bound.
 */
#pragma once
// Comparison helpers shared by the math tests.

#include <gtest/gtest.h>

#include <ostream>

#include "platform/math/Math.h"

namespace platform {

// Readable failure output for the math types.
inline void PrintTo(const Vector2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
inline void PrintTo(const Vector3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
inline void PrintTo(const Vector4& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}
inline void PrintTo(const Vector2Int& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
inline void PrintTo(const Quaternion& q, std::ostream* os) {
    *os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}
inline void PrintTo(const Color& c, std::ostream* os) { *os << "RGBA(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")"; }
// The rows follow one another on one line, so a translation shows as the last number of the first
// three tuples.
inline void PrintTo(const Matrix4x4& m, std::ostream* os) {
    for (int r = 0; r < 4; ++r) PrintTo(m.GetRow(r), os);
}

}  // namespace platform

namespace platform::test {

// The tolerance is absolute and applies per component, bound included; a NaN makes its comparison
// false and so fails.
inline ::testing::AssertionResult Near(Vector3 a, Vector3 b, float tol = 1e-5f) {
    if (Mathf::Abs(a.x - b.x) <= tol && Mathf::Abs(a.y - b.y) <= tol && Mathf::Abs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}

// Same rotation, whatever the sign of the quaternion.
inline ::testing::AssertionResult SameRotation(Quaternion a, Quaternion b, float tol = 1e-6f) {
    // For unit quaternions the dot product is the cosine of half the angle between them, so 1e-6
    // lets through about 0.16 degrees.
    if (1.0f - Mathf::Abs(Quaternion::Dot(a, b)) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w
                                         << ") vs (" << b.x << ", " << b.y << ", " << b.z << ", " << b.w << ")";
}

// Difference of two angles in degrees, modulo 360.
inline float AngleGap(float a, float b) { return Mathf::Abs(Mathf::DeltaAngle(a, b)); }

}  // namespace platform::test
