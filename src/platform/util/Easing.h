#pragma once
// Easing curves for tweens and scripted motion: the usual Penner families, by enum value
// or by name ("Linear", "EaseOutQuad", ...), plus the (start, end, value) helpers that
// game code calls directly.

#include <optional>
#include <string_view>

namespace platform {

enum class Ease {
  Linear,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InSine, OutSine, InOutSine,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

// Eased progress for t in [0, 1]; t outside is clamped, and the ends are exact
// (Evaluate(e, 0) == 0, Evaluate(e, 1) == 1). Back and elastic curves overshoot in between.
float Evaluate(Ease ease, float t);

// start + (end - start) * Evaluate(ease, value).
float EaseValue(Ease ease, float start, float end, float value);

// "Linear" or "Ease" + the enum name ("EaseOutQuad"); the "Ease" prefix is optional and
// case does not matter ("easeOutQuad", "OutQuad"). nullopt for an unknown name.
std::optional<Ease> EaseFromName(std::string_view name);
// "Linear" or "Ease" + the enum name.
std::string_view EaseName(Ease ease);

namespace Easing {

float Linear(float start, float end, float value);
float EaseInQuad(float start, float end, float value);
float EaseOutQuad(float start, float end, float value);
float EaseInOutQuad(float start, float end, float value);
float EaseInCubic(float start, float end, float value);
float EaseOutCubic(float start, float end, float value);
float EaseInOutCubic(float start, float end, float value);
float EaseOutBack(float start, float end, float value);
float EaseOutBounce(float start, float end, float value);

}  // namespace Easing
}  // namespace platform
