/*
 * Converts a colour in three steps: channels to linear light, linear light to XYZ by a matrix, and
 * XYZ relative to white to L*a*b*. Alpha plays no part.
 */
#include "ui/widgets/LABColor.h"

#include <cmath>

namespace LumaFox {

namespace {

// sRGB channel to linear light.
double Linear(double c) { return c > 0.04045 ? std::pow((c + 0.055) / 1.055, 2.4) : c / 12.92; }

// The L*a*b* companding of a white-relative XYZ component.
double Compand(double t) {
  constexpr double kEpsilon = 216.0 / 24389.0;  // 0.008856
  constexpr double kKappa = 24389.0 / 27.0;     // 903.3
  // The two branches meet at the threshold, where both give 6/29, so dark colours shade over
  // without a jump.
  return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0;
}

// D65 reference white.
constexpr double kWhiteX = 0.95047, kWhiteY = 1.0, kWhiteZ = 1.08883;

}  // namespace

LABColor::LABColor(const platform::Color& color) {
  const double r = Linear(color.r), g = Linear(color.g), bl = Linear(color.b);
  // Each row sums to the matching white component, so white (1, 1, 1) comes out as l 100 with a
  // and b at 0. Changing the matrix means changing the white as well.
  const double x = r * 0.4124564 + g * 0.3575761 + bl * 0.1804375;
  const double y = r * 0.2126729 + g * 0.7151522 + bl * 0.0721750;
  const double z = r * 0.0193339 + g * 0.1191920 + bl * 0.9503041;
  const double fx = Compand(x / kWhiteX), fy = Compand(y / kWhiteY), fz = Compand(z / kWhiteZ);
  l = static_cast<float>(116.0 * fy - 16.0);
  a = static_cast<float>(500.0 * (fx - fy));
  b = static_cast<float>(200.0 * (fy - fz));
}

}  // namespace LumaFox
