#pragma once
// The desktop window: an SDL2 window with an OpenGL 3.3 core context (through
// libepoxy), vsync and high-DPI drawable size. Once open it installs the GL
// backend in the RenderSystem and turns SDL events into input samples, focus,
// pause and quit requests for the engine.
#include <cstdint>
#include <map>
#include <string>

#include "platform/core/Engine.h"

struct SDL_Window;

namespace platform {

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
  // True when DISPLAY or WAYLAND_DISPLAY is set and SDL's video starts.
  static bool DisplayAvailable(std::string* reason = nullptr);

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
