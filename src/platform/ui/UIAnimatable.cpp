// What clips and tweens may drive on UI objects: graphic colours and alphas,
// canvas-group alphas and the rectangle of a rect transform.
#include "platform/anim/AnimatableProperties.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace platform {
namespace {

// The value itself carries nothing: its initializer runs the lambda once during static
// initialization, and that fills the property table before any clip can look a name up.
const bool kRegistered = [] {
  using P = AnimatableProperties;
  auto setColor = [](Graphic& g, const Color& c) { g.SetColor(c); };
  auto getColor = [](const Graphic& g) { return g.color(); };
  // One pair of accessors serves all four type names, because it works through the `Graphic` base.
  for (const char* type : {"Graphic", "Image", "RawImage", "Text"}) {
    P::Register<Graphic, Color>(type, "color", setColor, getColor);
    // Alpha is written by reading the current colour and replacing only `a`, so red, green and
    // blue survive. Driving "color" and "alpha" together leaves the alpha of whichever was written
    // last.
    P::Register<Graphic, float>(
        type, "alpha",
        [](Graphic& g, const float& a) {
          Color c = g.color();
          c.a = a;
          g.SetColor(c);
        },
        [](const Graphic& g) { return g.color().a; });
  }
  P::Register<CanvasGroup, float>(
      "CanvasGroup", "alpha", [](CanvasGroup& g, const float& a) { g.SetAlpha(a); },
      [](const CanvasGroup& g) { return g.alpha; });
  P::Register<RectTransform, Vector2>(
      "RectTransform", "anchoredPosition", [](RectTransform& r, const Vector2& v) { r.SetAnchoredPosition(v); },
      [](const RectTransform& r) { return r.anchoredPosition(); });
  P::Register<RectTransform, Vector2>(
      "RectTransform", "sizeDelta", [](RectTransform& r, const Vector2& v) { r.SetSizeDelta(v); },
      [](const RectTransform& r) { return r.sizeDelta(); });
  return true;
}();

}  // namespace
}  // namespace platform
