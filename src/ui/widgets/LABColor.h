#pragma once
// A colour in CIE L*a*b* (D65 white), converted from an sRGB colour through
// CIE XYZ; used by palette tooling to compare colours as the eye does.
#include "platform/core/Serialization.h"
#include "platform/math/Math.h"

namespace LumaFox {

struct LABColor : platform::Serializable {
  float l = 0.0f;  // lightness, 0 (black) to 100 (white)
  float a = 0.0f;  // green (negative) to red (positive)
  float b = 0.0f;  // blue (negative) to yellow (positive)

  LABColor() = default;
  LABColor(float l, float a, float b) : l(l), a(a), b(b) {}
  explicit LABColor(const platform::Color& color);

  static LABColor FromColor(const platform::Color& color) { return LABColor(color); }

  void Fields(platform::FieldVisitor& v) override { v("l", l)("a", a)("b", b); }
};

}  // namespace LumaFox
