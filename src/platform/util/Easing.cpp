/*
 * Maps a progress value through a chosen easing curve and blends between two end values with the
 * result. EaseValue calls Evaluate, which settles the ends and NaN itself and hands only values
 * strictly between 0 and 1 to Curve. Name lookup works by position: an index into kNames is cast
 * to an Ease and back, so table and enum must keep the same order. The helpers in the Easing
 * namespace each fix one curve and forward to EaseValue. Nothing here keeps mutable state.
 */
#include "platform/util/Easing.h"

#include "platform/util/TextParse.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <numbers>

namespace platform {
namespace {

using text_parse::EqualsIgnoreCase;


constexpr float kPi = std::numbers::pi_v<float>;
// Sets how far the back curves overshoot: with this value OutBack peaks at about 1.1, near t =
// 0.58.
constexpr float kBack = 1.70158f;
// The in-out form halves the height of each half curve. The larger factor makes up for that, so
// the overshoot stays at about 0.1.
constexpr float kBackInOut = kBack * 1.525f;

// Repeated multiplication keeps the sign of a negative base, which OutBack relies on when it cubes
// t - 1. With n = 0 the result is 1.
float Pow(float x, int n) {
  float r = 1.0f;
  for (int i = 0; i < n; ++i) r *= x;
  return r;
}

// The in-out form of a polynomial curve of degree n.
float InOutPow(float t, int n) {
  // The factors make both halves meet at 0.5. For n = 3, t = 0.25 gives 4 * 0.015625 = 0.0625 and
  // t = 0.75 gives 1 - 0.125 / 2 = 0.9375.
  return t < 0.5f ? Pow(2.0f, n - 1) * Pow(t, n) : 1.0f - Pow(-2.0f * t + 2.0f, n) / 2.0f;
}

// Four parabolas of equal steepness, each shifted to its own centre and raised so that it peaks at
// 1. As n equals d * d, the first one reaches 1 exactly at t = 1 / d. For t = 0.5 the second
// applies: the shifted t is about -0.045, and the result is 0.765625.
float OutBounce(float t) {
  constexpr float n = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// Expects t within [0, 1]; beyond 1, for example, InCirc would take the root of a negative number
// and return NaN.
float Curve(Ease e, float t) {
  switch (e) {
    case Ease::Linear: return t;
    case Ease::InQuad: return Pow(t, 2);
    // The polynomial Out curves are the In curves turned around, 1 - In(1 - t): at t = 0.5 InCubic
    // gives 0.125 and OutCubic 0.875.
    case Ease::OutQuad: return 1.0f - Pow(1.0f - t, 2);
    case Ease::InOutQuad: return InOutPow(t, 2);
    case Ease::InCubic: return Pow(t, 3);
    case Ease::OutCubic: return 1.0f - Pow(1.0f - t, 3);
    case Ease::InOutCubic: return InOutPow(t, 3);
    case Ease::InQuart: return Pow(t, 4);
    case Ease::OutQuart: return 1.0f - Pow(1.0f - t, 4);
    case Ease::InOutQuart: return InOutPow(t, 4);
    case Ease::InQuint: return Pow(t, 5);
    case Ease::OutQuint: return 1.0f - Pow(1.0f - t, 5);
    case Ease::InOutQuint: return InOutPow(t, 5);
    case Ease::InSine: return 1.0f - std::cos(t * kPi / 2.0f);
    case Ease::OutSine: return std::sin(t * kPi / 2.0f);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1.0f) / 2.0f;
    // Doubles with each tenth of t, reaching 2^-5 = 0.03125 at the middle. At t = 0 it would still
    // be 2^-10, not 0.
    case Ease::InExpo: return std::exp2(10.0f * t - 10.0f);
    case Ease::OutExpo: return 1.0f - std::exp2(-10.0f * t);
    case Ease::InOutExpo:
      return t < 0.5f ? std::exp2(20.0f * t - 10.0f) / 2.0f
                      : (2.0f - std::exp2(-20.0f * t + 10.0f)) / 2.0f;
    case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc: return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
    case Ease::InOutCirc:
      return t < 0.5f ? (1.0f - std::sqrt(1.0f - Pow(2.0f * t, 2))) / 2.0f
                      : (std::sqrt(1.0f - Pow(-2.0f * t + 2.0f, 2)) + 1.0f) / 2.0f;
    case Ease::InBack: return (kBack + 1.0f) * t * t * t - kBack * t * t;
    case Ease::OutBack:
      return 1.0f + (kBack + 1.0f) * Pow(t - 1.0f, 3) + kBack * Pow(t - 1.0f, 2);
    // At t = 0.5 both branches give 0.5, so the halves join without a jump.
    case Ease::InOutBack:
      return t < 0.5f
                 ? (Pow(2.0f * t, 2) * ((kBackInOut + 1.0f) * 2.0f * t - kBackInOut)) / 2.0f
                 : (Pow(2.0f * t - 2.0f, 2) *
                        ((kBackInOut + 1.0f) * (t * 2.0f - 2.0f) + kBackInOut) +
                    2.0f) /
                       2.0f;
    // The sine has a period of 0.3 in t, and its offset puts it at -1 when t = 1, so the negated
    // product ends on 1.
    case Ease::InElastic:
      return -std::exp2(10.0f * t - 10.0f) * std::sin((t * 10.0f - 10.75f) * (2.0f * kPi / 3.0f));
    case Ease::OutElastic:
      return std::exp2(-10.0f * t) * std::sin((t * 10.0f - 0.75f) * (2.0f * kPi / 3.0f)) + 1.0f;
    case Ease::InOutElastic: {
      // Shortens the sine's period to 0.225 in t. The offset 11.125 belongs to this value:
      // together they put the sine at -1 for t = 0.5, where both halves then give 0.5.
      const float c = 2.0f * kPi / 4.5f;
      return t < 0.5f
                 ? -(std::exp2(20.0f * t - 10.0f) * std::sin((20.0f * t - 11.125f) * c)) / 2.0f
                 : (std::exp2(-20.0f * t + 10.0f) * std::sin((20.0f * t - 11.125f) * c)) / 2.0f +
                       1.0f;
    }
    case Ease::InBounce: return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce: return OutBounce(t);
    // Each half runs a whole bounce at half height: t = 0.25 gives (1 - 0.765625) / 2 = 0.1171875.
    case Ease::InOutBounce:
      return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) / 2.0f
                      : (1.0f + OutBounce(2.0f * t - 1.0f)) / 2.0f;
  }
  // Reached only when ease holds a value outside the enumerators; progress then passes through
  // unchanged.
  return t;
}

constexpr std::array<std::string_view, 31> kNames = {
    "Linear",
    "EaseInQuad", "EaseOutQuad", "EaseInOutQuad",
    "EaseInCubic", "EaseOutCubic", "EaseInOutCubic",
    "EaseInQuart", "EaseOutQuart", "EaseInOutQuart",
    "EaseInQuint", "EaseOutQuint", "EaseInOutQuint",
    "EaseInSine", "EaseOutSine", "EaseInOutSine",
    "EaseInExpo", "EaseOutExpo", "EaseInOutExpo",
    "EaseInCirc", "EaseOutCirc", "EaseInOutCirc",
    "EaseInBack", "EaseOutBack", "EaseInOutBack",
    "EaseInElastic", "EaseOutElastic", "EaseInOutElastic",
    "EaseInBounce", "EaseOutBounce", "EaseInOutBounce",
};
// Catches a count mismatch while InOutBounce stays the last enumerator. It cannot detect names in
// the wrong order.
static_assert(static_cast<size_t>(Ease::InOutBounce) + 1 == kNames.size());

}  // namespace

float Evaluate(Ease ease, float t) {
  // Exact ends: several curves (expo, elastic, bounce) only come close to 0 or 1 there.
  if (!(t > 0.0f)) return 0.0f;  // NaN lands here too
  if (t >= 1.0f) return 1.0f;
  return Curve(ease, t);
}

// The value argument is progress, not a position, and end may lie below start. Overshooting curves
// leave the interval: from 10 to 20, OutBack peaks at about 21.
float EaseValue(Ease ease, float start, float end, float value) {
  return start + (end - start) * Evaluate(ease, value);
}

std::optional<Ease> EaseFromName(std::string_view name) {
  for (size_t i = 0; i < kNames.size(); ++i) {
    std::string_view full = kNames[i];
    // "Linear" has no prefix to drop, so "EaseLinear" is not recognised.
    std::string_view bare = full.starts_with("Ease") ? full.substr(4) : full;
    if (EqualsIgnoreCase(name, full) || EqualsIgnoreCase(name, bare)) {
      return static_cast<Ease>(i);
    }
  }
  return std::nullopt;
}

std::string_view EaseName(Ease ease) {
  // A negative value turns into a huge index, so the one comparison below rejects both directions
  // and yields an empty name.
  auto i = static_cast<size_t>(ease);
  return i < kNames.size() ? kNames[i] : std::string_view{};
}

namespace Easing {

float Linear(float start, float end, float value) {
  return EaseValue(Ease::Linear, start, end, value);
}
float EaseInQuad(float start, float end, float value) {
  return EaseValue(Ease::InQuad, start, end, value);
}
float EaseOutQuad(float start, float end, float value) {
  return EaseValue(Ease::OutQuad, start, end, value);
}
float EaseInOutQuad(float start, float end, float value) {
  return EaseValue(Ease::InOutQuad, start, end, value);
}
float EaseInCubic(float start, float end, float value) {
  return EaseValue(Ease::InCubic, start, end, value);
}
float EaseOutCubic(float start, float end, float value) {
  return EaseValue(Ease::OutCubic, start, end, value);
}
float EaseInOutCubic(float start, float end, float value) {
  return EaseValue(Ease::InOutCubic, start, end, value);
}
float EaseOutBack(float start, float end, float value) {
  return EaseValue(Ease::OutBack, start, end, value);
}
float EaseOutBounce(float start, float end, float value) {
  return EaseValue(Ease::OutBounce, start, end, value);
}

}  // namespace Easing
}  // namespace platform
