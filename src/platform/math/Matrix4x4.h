#pragma once
// A 4x4 transform, column-major: m[col * 4 + row], columns are the images of the axes and
// the translation. Points are column vectors: M * v.

#include "platform/math/Quaternion.h"
#include "platform/math/Vector4.h"

namespace platform {

struct Matrix4x4 {
    float m[16] = {};  // zero by default; identity() for the neutral transform

    static Matrix4x4 zero() { return {}; }
    static Matrix4x4 identity();

    float& operator()(int row, int col) { return m[col * 4 + row]; }
    float operator()(int row, int col) const { return m[col * 4 + row]; }
    float& operator[](int index) { return m[index]; }
    float operator[](int index) const { return m[index]; }

    Vector4 GetColumn(int col) const { return {m[col * 4], m[col * 4 + 1], m[col * 4 + 2], m[col * 4 + 3]}; }
    Vector4 GetRow(int row) const { return {m[row], m[4 + row], m[8 + row], m[12 + row]}; }
    void SetColumn(int col, Vector4 v);
    void SetRow(int row, Vector4 v);

    friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
    friend Vector4 operator*(const Matrix4x4& a, Vector4 v);
    // Approximate, column by column (as Vector4 ==).
    friend bool operator==(const Matrix4x4& a, const Matrix4x4& b);
    friend bool operator!=(const Matrix4x4& a, const Matrix4x4& b) { return !(a == b); }

    // Full projective transform of a point, divided by the resulting w.
    Vector3 MultiplyPoint(Vector3 p) const;
    // Affine transform of a point (the bottom row is taken as 0 0 0 1).
    Vector3 MultiplyPoint3x4(Vector3 p) const;
    // Transform of a direction: no translation.
    Vector3 MultiplyVector(Vector3 v) const;

    // Translation * rotation * scale: scale first, then rotate, then move.
    static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
    static Matrix4x4 Translate(Vector3 v);
    static Matrix4x4 Rotate(Quaternion q);
    static Matrix4x4 Scale(Vector3 v);
    // Object-to-world pose at `from` facing `to` (forward = to - from), like TRS with
    // LookRotation. Invert it for a view matrix.
    static Matrix4x4 LookAt(Vector3 from, Vector3 to, Vector3 up);

    // Projections in OpenGL's clip convention, for a camera space that looks along -z:
    // Ortho maps x in [left, right] and y in [bottom, top] to [-1, 1], and view-space
    // z = -near to -1, z = -far to +1. Perspective maps z = -near to -1 and z = -far to +1
    // after the divide by w = -z, with fovY the full vertical field of view in degrees.
    // Our world and cameras look along +z, so the renderer puts Scale(1, 1, -1) after the
    // world-to-camera matrix (and flips winding) before applying these.
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    static Matrix4x4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar);

    // Zero matrix when singular.
    Matrix4x4 inverse() const;
    Matrix4x4 transpose() const;
    float determinant() const;
    bool isIdentity() const;

    Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }
    // Rotation and scale of a TRS matrix without shear; a mirrored matrix reads as a
    // negative x scale.
    Quaternion rotation() const;
    Vector3 lossyScale() const;
};

}  // namespace platform
