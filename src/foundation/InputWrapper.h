#pragma once
// First-touch queries for the drawing games, over the engine's polled
// touches (the mouse counts as touch 0). Every caller passes index 0.
// An index outside the current touches reads as no touch: no position (zero)
// and no release.
#include "platform/math/Math.h"

namespace LumaFox {

class InputWrapper {
 public:
  static int TouchCount();
  // At least one touch exists (the index is not looked at).
  static bool IsTouchOnScreen(int index);
  // Touch `index` exists and began this frame.
  static bool GetTouchDown(int index);
  // Touch `index` exists and ended or was cancelled this frame.
  static bool GetTouchUp(int index);
  // Screen position of touch `index` with z 0; zero when there is no such touch.
  static platform::Vector3 GetTouchPosition(int index);
  // The main camera's screen-to-world conversion at the depth of the world
  // plane z = 0 (minus the camera's world z). Zero without a main camera.
  static platform::Vector3 ConvertToWorldPoint(platform::Vector3 screenPos);
  static platform::Vector3 GetWorldTouchPosition(int index);
  // At least one touch exists and the UI event system reports touch
  // `index`'s finger over a UI element. A touch fed by the mouse is asked for
  // as the mouse pointer (-1), as the event system knows it.
  static bool IsPointerOverGameObject(int index);
};

}  // namespace LumaFox
