// The longer vector operations of Vector3 (and the shared spring of Vector2).
#include "platform/math/Vector3.h"

namespace platform {

namespace {

// Any unit vector orthogonal to the unit vector n.
Vector3 AnyOrthogonal(Vector3 n) {
    // Crossing with a nearly parallel axis would give almost zero, so x is used only while n leans
    // clearly away from it.
    const Vector3 helper = Mathf::Abs(n.x) < 0.9f ? Vector3::right() : Vector3::up();
    return Vector3::Cross(n, helper).normalized();
}

// Unit direction `from` turned by `radians` in the plane it spans with unit `towards`.
Vector3 TurnTowards(Vector3 from, Vector3 towards, float radians) {
    // Removing the part along `from` leaves the direction at right angles to it on the side of
    // `towards`.
    Vector3 perpendicular = towards - from * Vector3::Dot(from, towards);
    // Parallel or opposite inputs span no plane, so an arbitrary orthogonal direction stands in.
    perpendicular = perpendicular.sqrMagnitude() > 1e-12f ? perpendicular.normalized()
                                                          : AnyOrthogonal(from);
    // From +x towards +y by 90 degrees the weights are 0 and 1, giving +y; negative radians turn
    // the other way.
    return from * std::cos(radians) + perpendicular * std::sin(radians);
}

// Shared by the 2D and 3D springs: V is Vector2 or Vector3.
template <class V>
V SmoothDampVector(V current, V target, V& velocity, float smoothTime, float maxSpeed,
                   float deltaTime) {
    // Keeps the division below away from zero.
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Approximates exp(-x) and stays stable for long frames: x = 1 gives 1 / 2.715 = 0.368.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    // The target is moved below when the gap is limited, but the overshoot test needs the real
    // one.
    const V originalTarget = target;
    V change = current - target;
    const float maxChange = maxSpeed * smoothTime;
    const float sq = change.sqrMagnitude();
    // Scaling the whole vector keeps its direction. With maxSpeed 10 and smoothTime 0.5 the cap is
    // 5, so a gap of 20 is treated as 5.
    if (sq > maxChange * maxChange) change = change / std::sqrt(sq) * maxChange;
    target = current - change;
    // Critically damped spring step; temp must read the old velocity before the next line replaces
    // it.
    const V temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    V output = target + (change + temp) * decay;
    // Never overshoot the real target.
    if (V::Dot(originalTarget - current, output - originalTarget) > 0.0f) {
        output = originalTarget;
        // Zero velocity lets the next call start at rest on the target.
        velocity = V::zero();
    }
    return output;
}

}  // namespace

Vector2 Vector2::SmoothDamp(Vector2 current, Vector2 target, Vector2& velocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
    return SmoothDampVector(current, target, velocity, smoothTime, maxSpeed, deltaTime);
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
    return SmoothDampVector(current, target, velocity, smoothTime, maxSpeed, deltaTime);
}

Vector3 Vector3::Slerp(Vector3 a, Vector3 b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }

Vector3 Vector3::SlerpUnclamped(Vector3 a, Vector3 b, float t) {
    const float magA = a.magnitude(), magB = b.magnitude();
    // A near-zero vector has no direction to turn, so the blend runs straight.
    if (magA < 1e-6f || magB < 1e-6f) return LerpUnclamped(a, b, t);
    const Vector3 dirA = a / magA, dirB = b / magB;
    const float angle = std::acos(Mathf::Clamp(Dot(dirA, dirB), -1.0f, 1.0f));
    // Length is blended apart from direction: from 2 to 4 at t = 0.5 gives 3.
    const float magnitude = Mathf::LerpUnclamped(magA, magB, t);
    if (angle < 1e-6f) return LerpUnclamped(dirA, dirB, t).normalized() * magnitude;
    return TurnTowards(dirA, dirB, angle * t) * magnitude;
}

Vector3 Vector3::RotateTowards(Vector3 current, Vector3 target, float maxRadiansDelta,
                               float maxMagnitudeDelta) {
    const float magCurrent = current.magnitude(), magTarget = target.magnitude();
    // Without two directions only the length limit applies; maxRadiansDelta is ignored.
    if (magCurrent < 1e-6f || magTarget < 1e-6f)
        return MoveTowards(current, target, maxMagnitudeDelta);
    const Vector3 dirCurrent = current / magCurrent, dirTarget = target / magTarget;
    const float angle = std::acos(Mathf::Clamp(Dot(dirCurrent, dirTarget), -1.0f, 1.0f));
    // A negative step turns away from the target, at most until facing away from it.
    const float step = Mathf::Clamp(maxRadiansDelta, angle - Mathf::PI, angle);
    const float magnitude = Mathf::MoveTowards(magCurrent, magTarget, maxMagnitudeDelta);
    // A step covering the whole angle returns the target's direction itself, free of rounding from
    // the turn.
    if (step == angle) return dirTarget * magnitude;
    return TurnTowards(dirCurrent, dirTarget, step) * magnitude;
}

void Vector3::OrthoNormalize(Vector3& normal, Vector3& tangent) {
    // The normal goes first because the tangent is projected against it; it changes only in
    // length, and near zero becomes right().
    normal = normal.sqrMagnitude() > 1e-12f ? normal.normalized() : right();
    tangent = ProjectOnPlane(tangent, normal);
    tangent = tangent.sqrMagnitude() > 1e-12f ? tangent.normalized() : AnyOrthogonal(normal);
}

void Vector3::OrthoNormalize(Vector3& normal, Vector3& tangent, Vector3& binormal) {
    // Both vectors must be unit and perpendicular before the binormal is stripped of its parts
    // along them.
    OrthoNormalize(normal, tangent);
    binormal = binormal - Project(binormal, normal) - Project(binormal, tangent);
    // What remains keeps the side the caller's binormal was on; the cross product decides only
    // when nothing remains.
    binormal = binormal.sqrMagnitude() > 1e-12f ? binormal.normalized() : Cross(normal, tangent);
}

}  // namespace platform
