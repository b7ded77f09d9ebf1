// sRGB to CIE L*a*b* (D65), against published reference values.
#include <gtest/gtest.h>

#include "ui/widgets/LABColor.h"

namespace {

using LumaFox::LABColor;
using platform::Color;

TEST(LABColor, ConvertsThroughXYZ) {
  struct Case {
    const char* name;
    Color rgb;
    float l, a, b;
  };
  // Equal channels carry no hue, so white, black and the greys have a and b at 0. For near black,
  // 0.01 / 12.92 is about 0.00077, and times 903.3 that gives a lightness of 0.70.
  const Case cases[] = {
      {"white", Color(1, 1, 1), 100.0f, 0.0f, 0.0f},
      {"black", Color(0, 0, 0), 0.0f, 0.0f, 0.0f},
      {"red", Color(1, 0, 0), 53.24f, 80.09f, 67.20f},
      {"green", Color(0, 1, 0), 87.73f, -86.18f, 83.18f},
      {"blue", Color(0, 0, 1), 32.30f, 79.19f, -107.86f},
      {"grey", Color(0.5f, 0.5f, 0.5f), 53.39f, 0.0f, 0.0f},
      {"near black", Color(0.01f, 0.01f, 0.01f), 0.70f, 0.0f, 0.0f},  // the linear segment
  };
  for (const Case& c : cases) {
    const LABColor lab(c.rgb);
    EXPECT_NEAR(lab.l, c.l, 0.05f) << c.name;
    EXPECT_NEAR(lab.a, c.a, 0.05f) << c.name;
    EXPECT_NEAR(lab.b, c.b, 0.05f) << c.name;
  }
}

TEST(LABColor, AlphaDoesNotCount) {
  // The same rgb with alpha at its two extremes: if alpha were multiplied in anywhere, the second
  // colour would come out black.
  const LABColor opaque(Color(0.2f, 0.6f, 0.4f, 1.0f)), clear(Color(0.2f, 0.6f, 0.4f, 0.0f));
  EXPECT_FLOAT_EQ(opaque.l, clear.l);
  EXPECT_FLOAT_EQ(opaque.a, clear.a);
  EXPECT_FLOAT_EQ(opaque.b, clear.b);
}

}  // namespace
