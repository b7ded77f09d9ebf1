/*
 * Implements the scalar helpers that need more than one expression: angle stepping, damped motion,
 * rounding and gradient noise. The angle functions reduce a difference to the shorter way round
 * and then hand over to the linear versions. Noise splits a point into lattice cell and fraction,
 * hashes the four corners through a shared permutation table and blends their gradients.
 */
#include "platform/math/Mathf.h"

#include <array>

namespace platform {

float Mathf::LerpAngle(float a, float b, float t) {
    float delta = Repeat(b - a, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    // The result isn't wrapped: from 350 to 10 the delta is 20, so t = 0.5 gives 360.
    return a + delta * Clamp01(t);
}

float Mathf::DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

float Mathf::MoveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = DeltaAngle(current, target);
    // Within reach the target is returned as given, so 350 towards 10 with maxDelta 30 yields 10,
    // not 370. Farther off, the step counts on from current: maxDelta 5 yields 355.
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                        float maxSpeed, float deltaTime) {
    // Critically damped spring with the usual cubic approximation of exp(-omega * dt).
    smoothTime = Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float originalTarget = target;
    // Caps the gap the spring sees, and through it the speed: maxSpeed 10 and smoothTime 0.5 make
    // a gap of 20 act like 5.
    const float maxChange = maxSpeed * smoothTime;
    const float change = Clamp(current - target, -maxChange, maxChange);
    target = current - change;
    // Must use the velocity from before the update on the next line; the output needs this same
    // value.
    const float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never overshoot the real target.
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        output = originalTarget;
        currentVelocity = 0.0f;
    }
    return output;
}

float Mathf::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                             float maxSpeed, float deltaTime) {
    // Moves the target to its nearest equivalent angle, so 350 towards 10 aims at 370 and the
    // result may pass 360.
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

float Mathf::Round(float f) {
    // Independent of the floating-point rounding mode; f - floor(f) is exact for floats.
    const float lower = std::floor(f);
    const float frac = f - lower;
    if (frac < 0.5f) return lower;
    if (frac > 0.5f) return lower + 1.0f;
    // An exact half goes to the even neighbour: -2.5 has lower = -3, which is odd, so it gives -2.
    return std::fmod(lower, 2.0f) == 0.0f ? lower : lower + 1.0f;
}

namespace {

// A fixed permutation of 0..255, shuffled once from a constant seed so noise never varies
// between runs or machines.
const std::array<uint8_t, 512>& NoisePermutation() {
    static const std::array<uint8_t, 512> table = [] {
        std::array<uint8_t, 256> p{};
        for (int i = 0; i < 256; ++i) p[i] = static_cast<uint8_t>(i);
        uint64_t state = 0x5EED5EEDCAFEF00Dull;
        for (int i = 255; i > 0; --i) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            // Draws from the high bits, because the low bits of a generator modulo a power of two
            // repeat quickly.
            const int j = static_cast<int>((state >> 33) % static_cast<uint64_t>(i + 1));
            std::swap(p[i], p[j]);
        }
        std::array<uint8_t, 512> doubled{};
        // The second copy saves wrapping in PerlinNoise, whose largest index is 255 + 255 + 1 =
        // 511.
        for (int i = 0; i < 512; ++i) doubled[i] = p[i & 255];
        return doubled;
    }();
    return table;
}

// Runs from 0 to 1 with zero slope and curvature at both ends, so neighbouring cells join
// smoothly.
float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

float Gradient(int hash, float x, float y) {
    switch (hash & 7) {
        case 0: return x + y;
        case 1: return -x + y;
        case 2: return x - y;
        case 3: return -x - y;
        case 4: return x;
        case 5: return -x;
        case 6: return y;
        default: return -y;
    }
}

// Lattice index and fractional part, safe for any finite float.
void Split(float v, int& cell, float& frac) {
    const double lower = std::floor(static_cast<double>(v));
    frac = static_cast<float>(static_cast<double>(v) - lower);
    // Reducing before the cast keeps huge values within int; adding 256 handles negatives. For v =
    // -0.25, lower is -1, frac 0.75 and cell 255. The pattern thus repeats every 256 units.
    cell = static_cast<int>(std::fmod(lower, 256.0) + 256.0) & 255;
}

}  // namespace

float Mathf::PerlinNoise(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
    const auto& p = NoisePermutation();
    int xi, yi;
    float xf, yf;
    Split(x, xi, xf);
    Split(y, yi, yf);
    const float u = Fade(xf), v = Fade(yf);
    const int aa = p[p[xi] + yi], ab = p[p[xi] + yi + 1];
    const int ba = p[p[xi + 1] + yi], bb = p[p[xi + 1] + yi + 1];
    const float x1 = LerpUnclamped(Gradient(aa, xf, yf), Gradient(ba, xf - 1.0f, yf), u);
    const float x2 =
        LerpUnclamped(Gradient(ab, xf, yf - 1.0f), Gradient(bb, xf - 1.0f, yf - 1.0f), u);
    // The blended gradients lie around 0 and are shifted to centre on 0.5.
    return Clamp01(0.5f + 0.5f * LerpUnclamped(x1, x2, v));
}

}  // namespace platform
