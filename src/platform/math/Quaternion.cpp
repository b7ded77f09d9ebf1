/*
 * Builds, reads back and blends rotations held as float quaternions. The builders and the
 * interpolations work in double and end in ToFloatNormalized, which returns unit length or
 * identity. LookRotation makes an orthonormal basis for FromBasis, or falls back to FromToRotation
 * when up gives no sideways axis. RotateTowards measures the turn with Angle and steps along it
 * with SlerpUnclamped. No state is kept between calls.
 */
#include "platform/math/Quaternion.h"

#include <algorithm>

namespace platform {

namespace {

// Intermediate work in double keeps Euler round trips and interpolation accurate to float.
struct DQuat {
    double x, y, z, w;
};

// Same product and order as the float operator*: the result applies b first, then a.
DQuat Mul(DQuat a, DQuat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Quaternion ToFloatNormalized(DQuat q) {
    const double n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // A zero quaternion has no direction to scale, so dividing by n would give NaN.
    if (n < 1e-300) return Quaternion::identity();
    return {static_cast<float>(q.x / n), static_cast<float>(q.y / n), static_cast<float>(q.z / n),
            static_cast<float>(q.w / n)};
}

constexpr double kDeg2Rad = 3.14159265358979323846 / 180.0;
constexpr double kRad2Deg = 180.0 / 3.14159265358979323846;

// Degrees into [0, 360), also after rounding to float.
float NormalizeDegrees(double degrees) {
    // fmod keeps the sign of its input, so -30 stays -30 here and the next line lifts it to 330.
    double d = std::fmod(degrees, 360.0);
    if (d < 0.0) d += 360.0;
    const float f = static_cast<float>(d);
    // A tiny negative such as -1e-9 becomes 359.999999999, which rounds to 360.0f; folding it to 0
    // keeps the range half open.
    return f >= 360.0f ? 0.0f : f;
}

// Rotation from an orthonormal right-handed-by-formula basis (the images of x, y and z).
Quaternion FromBasis(const double r[3], const double u[3], const double f[3]) {
    // r, u and f are the matrix columns, so mRC is row R, column C.
    const double m00 = r[0], m10 = r[1], m20 = r[2];
    const double m01 = u[0], m11 = u[1], m21 = u[2];
    const double m02 = f[0], m12 = f[1], m22 = f[2];
    const double trace = m00 + m11 + m22;
    DQuat q{};
    // Each branch solves first for a component that is well away from zero, because the other
    // three are divided by it. A half turn about x has trace -1 and w = 0, so the first branch
    // would divide by zero; the second gives s = 4 and x = 1.
    if (trace > 0.0) {
        // trace + 1 equals 4w², so s is 4w: identity has trace 3, giving s = 4 and w = 1. In the
        // other branches s is four times x, y or z.
        const double s = std::sqrt(trace + 1.0) * 2.0;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25 * s};
    } else if (m00 > m11 && m00 > m22) {
        const double s = std::sqrt(1.0 + m00 - m11 - m22) * 2.0;
        q = {0.25 * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const double s = std::sqrt(1.0 + m11 - m00 - m22) * 2.0;
        q = {(m01 + m10) / s, 0.25 * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const double s = std::sqrt(1.0 + m22 - m00 - m11) * 2.0;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25 * s, (m10 - m01) / s};
    }
    return ToFloatNormalized(q);
}

void Cross(const double a[3], const double b[3], double out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

double Length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace

Quaternion Quaternion::Euler(float x, float y, float z) {
    // A quaternion stores the sine and cosine of half the turn: 90 degrees about y gives y = w =
    // 0.707.
    const double hx = x * kDeg2Rad * 0.5, hy = y * kDeg2Rad * 0.5, hz = z * kDeg2Rad * 0.5;
    const DQuat qx{std::sin(hx), 0.0, 0.0, std::cos(hx)};
    const DQuat qy{0.0, std::sin(hy), 0.0, std::cos(hy)};
    const DQuat qz{0.0, 0.0, std::sin(hz), std::cos(hz)};
    return ToFloatNormalized(Mul(Mul(qy, qx), qz));
}

Vector3 Quaternion::eulerAngles() const {
    // The matrix formulas below hold only for unit length, so a scaled quaternion is normalised
    // first.
    double qx = x, qy = y, qz = z, qw = w;
    const double n = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
    if (n < 1e-300) return Vector3::zero();
    qx /= n; qy /= n; qz /= n; qw /= n;
    // Rotation matrix entries R(row, col) of R = Ry * Rx * Rz.
    const double r00 = 1.0 - 2.0 * (qy * qy + qz * qz), r01 = 2.0 * (qx * qy - qw * qz);
    const double r10 = 2.0 * (qx * qy + qw * qz), r11 = 1.0 - 2.0 * (qx * qx + qz * qz);
    const double r12 = 2.0 * (qy * qz - qw * qx);
    const double r20 = 2.0 * (qx * qz - qw * qy), r21 = 2.0 * (qy * qz + qw * qx);
    // Row 1 is (cos x sin z, cos x cos z, -sin x).
    const double cosX = std::hypot(r10, r11);
    // cosX is never negative, so x comes out within -90..90 and reads back as 0..90 or 270..360.
    // Euler(100, 0, 0) therefore returns as x = 80 with y and z at 180.
    const double ax = std::atan2(-r12, cosX);
    // At the pole z and y turn about the same axis; put it all in y.
    const double az = cosX > 1e-5 ? std::atan2(r10, r11) : 0.0;
    // y from R * Rz(-z) = Ry * Rx, whose first column is (cos y, 0, -sin y): this keeps the
    // three angles consistent even where z itself is poorly conditioned.
    const double cz = std::cos(az), sz = std::sin(az);
    const double m00 = r00 * cz - r01 * sz, m20 = r20 * cz - r21 * sz;
    const double ay = std::atan2(-m20, m00);
    return {NormalizeDegrees(ax * kRad2Deg), NormalizeDegrees(ay * kRad2Deg),
            NormalizeDegrees(az * kRad2Deg)};
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    const double ax = axis.x, ay = axis.y, az = axis.z;
    const double len = std::sqrt(ax * ax + ay * ay + az * az);
    if (len < 1e-12) return identity();
    const double half = degrees * kDeg2Rad * 0.5;
    // Dividing by len here normalises the axis: 180 degrees about (0, 2, 0) gives s = 0.5, hence y
    // = 1 and w = 0.
    const double s = std::sin(half) / len;
    return ToFloatNormalized({ax * s, ay * s, az * s, std::cos(half)});
}

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const {
    const Quaternion q = normalized();
    const double qw = Mathf::Clamp(q.w, -1.0f, 1.0f);
    // The sign of w is kept, so -q reports the long way round: w = -1 reads 360, not 0.
    angle = static_cast<float>(2.0 * std::acos(qw) * kRad2Deg);
    const double s = std::sqrt(1.0 - qw * qw);
    // s is the length of the vector part; near zero that part holds no usable axis, and dividing
    // by it would blow up.
    if (s < 1e-6) {
        axis = Vector3::right();
        return;
    }
    // s is derived from w alone, so float rounding can leave the quotient slightly off unit
    // length.
    axis = Vector3(static_cast<float>(q.x / s), static_cast<float>(q.y / s),
                   static_cast<float>(q.z / s))
               .normalized();
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    double f[3] = {forward.x, forward.y, forward.z};
    const double fl = Length(f);
    if (fl < 1e-12) return identity();
    for (double& c : f) c /= fl;
    const double u0[3] = {up.x, up.y, up.z};
    double r[3];
    Cross(u0, f, r);
    const double rl = Length(r);
    // A zero up vector lands here as well as a parallel one. The limit grows with the length of
    // up, so a long but nearly parallel up is rejected too.
    if (rl < 1e-9 * std::max(1.0, Length(u0))) {
        // No usable up: the shortest turn from +z still faces the right way.
        return FromToRotation(Vector3::forward(), forward);
    }
    for (double& c : r) c /= rl;
    double u[3];
    // f and r are unit and perpendicular, so u is already unit length; it is up tilted to be
    // square to forward.
    Cross(f, r, u);
    return FromBasis(r, u, f);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    double a[3] = {from.x, from.y, from.z}, b[3] = {to.x, to.y, to.z};
    const double al = Length(a), bl = Length(b);
    if (al < 1e-12 || bl < 1e-12) return identity();
    for (int i = 0; i < 3; ++i) {
        a[i] /= al;
        b[i] /= bl;
    }
    const double d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    // Here the cross product and 1 + d both approach zero, so the general formula at the end has
    // no direction left to normalise.
    if (d < -1.0 + 1e-12) {
        // Opposite directions: half a turn about any axis orthogonal to from.
        const double helper[3] = {std::abs(a[0]) < 0.9 ? 1.0 : 0.0, std::abs(a[0]) < 0.9 ? 0.0 : 1.0, 0.0};
        double axis[3];
        Cross(a, helper, axis);
        // w = 0 is the cosine of 90 degrees, half of the half turn. From +z the axis is +y.
        return ToFloatNormalized({axis[0], axis[1], axis[2], 0.0});
    }
    double c[3];
    Cross(a, b, c);
    // The parts are sin and 1 + cos of the full angle, which share the factor 2cos(half);
    // normalising removes it and leaves the half-angle form without trigonometry. From +x to +y
    // gives (0, 0, 1, 1), so z = w = 0.707.
    return ToFloatNormalized({c[0], c[1], c[2], 1.0 + d});
}

Quaternion Quaternion::Inverse(Quaternion q) {
    const float n = Dot(q, q);
    if (n < Mathf::Epsilon) return identity();
    // Dividing the conjugate by the squared length also inverts non-unit input: w = 2 gives w =
    // 0.5.
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    const float dot = Mathf::Min(Mathf::Abs(Dot(a, b)), 1.0f);
    // acos is coarse near 1 in float, so turns under about 0.16 degrees read as exactly 0.
    // RotateTowards relies on that zero.
    return dot > 1.0f - 1e-6f ? 0.0f : std::acos(dot) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    DQuat p{a.x, a.y, a.z, a.w}, q{b.x, b.y, b.z, b.w};
    double d = p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w;
    if (d < 0.0) {  // the shorter arc goes to -b
        q = {-q.x, -q.y, -q.z, -q.w};
        d = -d;
    }
    double wa, wb;
    // sin(theta) nears zero here and is a divisor below; over so small an arc, linear weights
    // match closely.
    if (d > 0.9999995) {
        wa = 1.0 - t;
        wb = t;
    } else {
        // theta is half the turn between the two rotations.
        const double theta = std::acos(std::min(d, 1.0));
        const double s = std::sin(theta);
        wa = std::sin((1.0 - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    return ToFloatNormalized(
        {wa * p.x + wb * q.x, wa * p.y + wb * q.y, wa * p.z + wb * q.z, wa * p.w + wb * q.w});
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t) {
    // Flipping b's weight when the dot is negative has the same effect as the negation in
    // SlerpUnclamped.
    const double sign = Dot(a, b) < 0.0f ? -1.0 : 1.0;
    const double u = 1.0 - t;
    return ToFloatNormalized({u * a.x + sign * t * b.x, u * a.y + sign * t * b.y,
                              u * a.z + sign * t * b.z, u * a.w + sign * t * b.w});
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    // Snapping to `to` ends repeated steps on its exact value and keeps the division below away
    // from zero.
    if (angle == 0.0f) return to;
    // With 90 degrees to go and a limit of 30, t is 1/3. There is no lower bound, so a negative
    // limit turns away from `to`.
    return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

Quaternion Quaternion::normalized() const {
    const float n = std::sqrt(Dot(*this, *this));
    if (n < Mathf::Epsilon) return identity();
    return {x / n, y / n, z / n, w / n};
}

}  // namespace platform
