/*
 * Packs a colour into four bytes and blends such colours directly in byte space. Conversion from
 * Color rounds to the nearest step, while blending truncates, so the two can differ by one for the
 * same midpoint.
 */
#pragma once
// An 8-bit-per-channel RGBA colour, as stored in textures and pixel buffers.
// Converts both ways with Color: to bytes by clamping and rounding (255 * x + 0.5).

#include <cstdint>

#include "platform/math/Color.h"

namespace platform {

struct Color32 {
    // Defaults to transparent black, whereas a default Color is opaque.
    uint8_t r = 0, g = 0, b = 0, a = 0;

    constexpr Color32() = default;
    constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color32(const Color& c)
        : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}
    constexpr operator Color() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

    // Exact, unlike the approximate comparison of Color.
    friend constexpr bool operator==(Color32 x, Color32 y) {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }
    friend constexpr bool operator!=(Color32 x, Color32 y) { return !(x == y); }

    static constexpr Color32 Lerp(Color32 x, Color32 y, float t) {
        return LerpUnclamped(x, y, Mathf::Clamp01(t));
    }
    static constexpr Color32 LerpUnclamped(Color32 x, Color32 y, float t) {
        return {LerpByte(x.r, y.r, t), LerpByte(x.g, y.g, t), LerpByte(x.b, y.b, t), LerpByte(x.a, y.a, t)};
    }

    static constexpr uint8_t ToByte(float f) {
        // NaN reads as 0.
        return static_cast<uint8_t>(f > 0.0f ? Mathf::Min(f, 1.0f) * 255.0f + 0.5f : 0.0f);
    }

private:
    static constexpr uint8_t LerpByte(uint8_t p, uint8_t q, float t) {
        // The bytes promote to int, so q - p may be negative. Halfway from 0 to 255 is 127.5,
        // stored as 127. The clamp keeps an extrapolated value within what a byte can hold.
        const float v = p + (q - p) * t;
        return static_cast<uint8_t>(Mathf::Clamp(v, 0.0f, 255.0f));
    }
};

}  // namespace platform
