#pragma once
// The desktop window: an SDL2 window with an OpenGL 3.3 core context (through
// libepoxy), vsync and high-DPI drawable size. Once open it installs the GL
// backend in the RenderSystem and turns SDL events into input samples, focus,
// pause and quit requests for the engine.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/core/Engine.h"

struct SDL_Window;

namespace platform {

// How one ask of the display went: it answered, it does not answer yet (an X
// server still starting), or it never will (no display is named, or SDL was
// told to use a video driver that shows no window).
enum class DisplayAnswer { Answered, NotYet, Never };

// Asks `ask` up to `tries` times, calling `pause` between two asks, until the
// display answers or never will. True when it answered; `reason` holds the
// last ask's reason otherwise.
bool WaitForDisplay(int tries, const std::function<DisplayAnswer(std::string*)>& ask,
                    const std::function<void()>& pause, std::string* reason = nullptr);

struct WindowOptions {
  std::string title = "LumaFox";
  int width = 540, height = 960;  // window size in screen coordinates (portrait phone)
  bool resizable = true;
  bool vsync = true;
};

class WindowSystem : public EngineSystem {
 public:
  explicit WindowSystem(Engine& engine);
  ~WindowSystem() override;

  static WindowSystem* Get();
  // True when DISPLAY or WAYLAND_DISPLAY names a display and SDL's video
  // starts on it. A display that does not answer yet is asked again every
  // 0.1 s for up to `waitSeconds`. On success the connection is kept for the
  // window that Open puts there (until ReleasePlatform): an X server resets
  // itself when its last client leaves, and a second connection made during
  // that reset fails.
  static bool ConnectDisplay(std::string* reason = nullptr, double waitSeconds = 0);
  // The display that DISPLAY or WAYLAND_DISPLAY names ("x11 display :0"),
  // empty when neither is set.
  static std::string NamedDisplay();
  // The SDL video drivers of the displays that the environment names, in
  // SDL's order of preference ("x11,wayland"); empty when it names none.
  static std::string DisplayVideoDrivers(const char* x11Display, const char* waylandDisplay);
  // False for SDL's drivers that put no window on any display (offscreen,
  // dummy, evdev): SDL falls back to them when no display answers.
  static bool ShowsOnDisplay(std::string_view videoDriver);

  // Shuts SDL down for good (process exit; after the last engine is gone).
  static void ReleasePlatform();

  // Opens the window and makes it the renderer's screen; false (with a reason) on failure.
  bool Open(const WindowOptions& options, std::string* error = nullptr);
  bool isOpen() const;
  void SetTitle(const std::string& title);

  const char* SystemName() const override { return "window"; }
  void OnPlatformEvents() override;
  int order() const override { return -100; }  // before input reads its queue

 private:
  void UpdateDrawableSize();
  Engine& engine_;
  SDL_Window* window_ = nullptr;  // owned by the GL surface inside the render backend
  uint64_t deviceSerial_ = 0;
  bool minimized_ = false;
  bool focused_ = true;
  std::map<int64_t, int> fingers_;  // SDL finger ids to pointer ids 0, 1, 2...
};

}  // namespace platform
