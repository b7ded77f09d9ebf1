/*
 * Builds, combines, inverts and takes apart 4x4 transforms. Pose builders all go through TRS, and
 * lossyScale and rotation undo it by reading the axis columns. Inverse and determinant pass
 * through GLM in double precision to limit rounding, then narrow to float. The functions return
 * new matrices, apart from the row and column setters, which write in place.
 */
#include "platform/math/Matrix4x4.h"

#define GLM_FORCE_XYZW_ONLY
#include <glm/glm.hpp>

namespace platform {

namespace {

// GLM is also column-major, so g[c][r] matches m[c * 4 + r] and nothing is transposed.
glm::dmat4 ToGlm(const Matrix4x4& a) {
    glm::dmat4 g;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) g[c][r] = a.m[c * 4 + r];
    return g;
}

Matrix4x4 FromGlm(const glm::dmat4& g) {
    Matrix4x4 a;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) a.m[c * 4 + r] = static_cast<float>(g[c][r]);
    return a;
}

// Covers just the rotation and scale part. Its sign tells lossyScale whether the axes are
// mirrored.
float Determinant3x3(const Matrix4x4& a) {
    const double m00 = a(0, 0), m01 = a(0, 1), m02 = a(0, 2);
    const double m10 = a(1, 0), m11 = a(1, 1), m12 = a(1, 2);
    const double m20 = a(2, 0), m21 = a(2, 1), m22 = a(2, 2);
    return static_cast<float>(m00 * (m11 * m22 - m12 * m21) - m01 * (m10 * m22 - m12 * m20) +
                              m02 * (m10 * m21 - m11 * m20));
}

}  // namespace

Matrix4x4 Matrix4x4::identity() {
    Matrix4x4 a;
    // Index col * 4 + row puts the diagonal at 0, 5, 10 and 15; the other elements rely on the
    // zero default.
    a.m[0] = a.m[5] = a.m[10] = a.m[15] = 1.0f;
    return a;
}

void Matrix4x4::SetColumn(int col, Vector4 v) {
    m[col * 4] = v.x; m[col * 4 + 1] = v.y; m[col * 4 + 2] = v.z; m[col * 4 + 3] = v.w;
}

void Matrix4x4::SetRow(int row, Vector4 v) {
    // A row is spread four elements apart: row 1 writes 1, 5, 9 and 13.
    m[row] = v.x; m[4 + row] = v.y; m[8 + row] = v.z; m[12 + row] = v.w;
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    // Collecting into a separate matrix lets the result be assigned back to either operand.
    // Applied to a vector, the product acts as b first, then a.
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += a(row, k) * b(k, c);
            r(row, c) = s;
        }
    return r;
}

Vector4 operator*(const Matrix4x4& a, Vector4 v) {
    Vector4 r;
    for (int row = 0; row < 4; ++row)
        r[row] = a(row, 0) * v.x + a(row, 1) * v.y + a(row, 2) * v.z + a(row, 3) * v.w;
    return r;
}

bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
    for (int c = 0; c < 4; ++c)
        if (a.GetColumn(c) != b.GetColumn(c)) return false;
    return true;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    const Vector4 r = *this * Vector4(p.x, p.y, p.z, 1.0f);
    // A point whose w comes out as 0 has no finite image, and the result is infinite or NaN.
    const float inv = 1.0f / r.w;
    return {r.x * inv, r.y * inv, r.z * inv};
}

Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
    const Matrix4x4& a = *this;
    return {a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2) * p.z + a(0, 3),
            a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2) * p.z + a(1, 3),
            a(2, 0) * p.x + a(2, 1) * p.y + a(2, 2) * p.z + a(2, 3)};
}

Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
    const Matrix4x4& a = *this;
    return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z,
            a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z,
            a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z};
}

Matrix4x4 Matrix4x4::TRS(Vector3 position, Quaternion rotation, Vector3 scale) {
    // Normalised first, since a quaternion of another length would leak into the column lengths
    // and read back as scale.
    const Quaternion q = rotation.normalized();
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Matrix4x4 a;
    // Each column is a rotated axis times its scale, which is what makes scaling happen before
    // rotation. For 90 degrees about y, yy = wy = 0.5, so column 0 is (0, 0, -1) and column 2 is
    // (1, 0, 0).
    a.SetColumn(0, Vector4(1.0f - 2.0f * (yy + zz), 2.0f * (xy + wz), 2.0f * (xz - wy), 0.0f) * scale.x);
    a.SetColumn(1, Vector4(2.0f * (xy - wz), 1.0f - 2.0f * (xx + zz), 2.0f * (yz + wx), 0.0f) * scale.y);
    a.SetColumn(2, Vector4(2.0f * (xz + wy), 2.0f * (yz - wx), 1.0f - 2.0f * (xx + yy), 0.0f) * scale.z);
    a.SetColumn(3, Vector4(position.x, position.y, position.z, 1.0f));
    return a;
}

Matrix4x4 Matrix4x4::Translate(Vector3 v) { return TRS(v, Quaternion::identity(), Vector3::one()); }
Matrix4x4 Matrix4x4::Rotate(Quaternion q) { return TRS(Vector3::zero(), q, Vector3::one()); }
Matrix4x4 Matrix4x4::Scale(Vector3 v) { return TRS(Vector3::zero(), Quaternion::identity(), v); }

Matrix4x4 Matrix4x4::LookAt(Vector3 from, Vector3 to, Vector3 up) {
    return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::one());
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix4x4 a = identity();
    // Opposite planes must differ, or these divisions break down. With near 1 and far 11 the z
    // terms are -0.2 and -1.2, so z = -1 gives -1 and z = -11 gives 1.
    a(0, 0) = 2.0f / (right - left);
    a(1, 1) = 2.0f / (top - bottom);
    a(2, 2) = -2.0f / (zFar - zNear);
    a(0, 3) = -(right + left) / (right - left);
    a(1, 3) = -(top + bottom) / (top - bottom);
    a(2, 3) = -(zFar + zNear) / (zFar - zNear);
    return a;
}

Matrix4x4 Matrix4x4::Perspective(float fovYDegrees, float aspect, float zNear, float zFar) {
    const float f = 1.0f / std::tan(fovYDegrees * Mathf::Deg2Rad * 0.5f);
    // Starts from zero, not identity: element (3, 3) has to stay 0 so that w is exactly -z. With
    // near 1 and far 3 the z terms are -2 and -3; z = -3 gives 3, and dividing by w = 3 gives 1.
    Matrix4x4 a;
    a(0, 0) = f / aspect;
    a(1, 1) = f;
    a(2, 2) = (zFar + zNear) / (zNear - zFar);
    a(2, 3) = 2.0f * zFar * zNear / (zNear - zFar);
    a(3, 2) = -1.0f;
    return a;
}

Matrix4x4 Matrix4x4::inverse() const {
    const glm::dmat4 g = ToGlm(*this);
    const double det = glm::determinant(g);
    // Tests for exactly zero, so a tiny but valid scale still inverts: 0.001 on three axes has a
    // determinant of about 1e-9. Infinite or NaN determinants also return zero.
    if (det == 0.0 || !std::isfinite(det)) return zero();
    return FromGlm(glm::inverse(g));
}

Matrix4x4 Matrix4x4::transpose() const {
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) r(row, c) = (*this)(c, row);
    return r;
}

float Matrix4x4::determinant() const { return static_cast<float>(glm::determinant(ToGlm(*this))); }

bool Matrix4x4::isIdentity() const {
    const Matrix4x4 id = identity();
    // Compares exactly, unlike operator==, so an identity with rounding error fails.
    for (int i = 0; i < 16; ++i)
        if (m[i] != id.m[i]) return false;
    return true;
}

Vector3 Matrix4x4::lossyScale() const {
    Vector3 s{Vector3(GetColumn(0)).magnitude(), Vector3(GetColumn(1)).magnitude(),
              Vector3(GetColumn(2)).magnitude()};
    // Lengths lose the sign, and a mirror can't be traced to its axis, so x takes it: scale (1,
    // -2, 1) reads as (-1, 2, 1). Two negative scales cancel and read as positive, the difference
    // going into the rotation.
    if (Determinant3x3(*this) < 0.0f) s.x = -s.x;
    return s;
}

Quaternion Matrix4x4::rotation() const {
    const Vector3 s = lossyScale();
    // Guards the divisions below. A zero x scale doesn't matter, as column 0 isn't used.
    if (s.y == 0.0f || s.z == 0.0f) return Quaternion::identity();
    // Forward and up fix the rotation; the sign of x went into the scale.
    return Quaternion::LookRotation(Vector3(GetColumn(2)) / s.z, Vector3(GetColumn(1)) / s.y);
}

}  // namespace platform
