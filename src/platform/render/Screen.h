#pragma once
// The screen of the current engine: the window's drawable size in pixels, or
// 540 x 960 when headless (portrait phone), and its pixel density.
namespace platform {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

class Screen {
 public:
  static int width();
  static int height();
  static float dpi();
  // The window follows when there is one; headless runs just take the size.
  static void SetResolution(int width, int height, bool fullscreen = false);
  static ScreenOrientation orientation();
  static void SetOrientation(ScreenOrientation o);
  static int sleepTimeout();
  static void SetSleepTimeout(int value);
};

}  // namespace platform
