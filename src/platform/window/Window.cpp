/*
 * Connects SDL to a display, opens a window with an OpenGL context there and gives the resulting
 * device to the RenderSystem; after that, OnPlatformEvents drains SDL's queue into input samples
 * and into the engine's focus, pause and quit state. ConnectDisplay and Open both start video
 * through StartVideo, and a successful start holds one SDL reference. SdlSurface gives back the
 * reference that Open took, while the one from ConnectDisplay stays until ReleasePlatform. The
 * window belongs to the surface inside the device, so window_ may be used just while isOpen
 * confirms that the device lives.
 */
#include "platform/window/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <thread>

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/GLSurface.h"
#include "platform/render/RenderSystem.h"

namespace platform {

// The comma expression runs Add during static initialization and then yields true; the variable
// exists so that there is something to initialize.
static const bool kWindowSystemRegistered =
    (EngineSystems::Add("window", [](Engine& e) { return std::make_unique<WindowSystem>(e); }), true);

namespace {

// The SDL window and its GL context; owned by the GL backend, so the context
// outlives every GL object and goes with the device.
class SdlSurface final : public GLSurface {
 public:
  // Takes over both handles, and with them the video reference that Open got from StartVideo.
  SdlSurface(SDL_Window* w, SDL_GLContext c) : window_(w), context_(c) {}
  ~SdlSurface() override {
    // The order matters: the context is unbound before it is deleted, and it goes before its
    // window. The last call drops one reference, so video stays up while ConnectDisplay still
    // holds another.
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  void MakeCurrent() override {
    // Asks first, so that calls in a row on the same context cost no switch.
    if (SDL_GL_GetCurrentContext() != context_) SDL_GL_MakeCurrent(window_, context_);
  }
  void Present() override { SDL_GL_SwapWindow(window_); }
  bool hasDefaultFramebuffer() const override { return true; }
  const char* name() const override { return "sdl-window"; }

 private:
  SDL_Window* window_;
  SDL_GLContext context_;
};

// A display still starting is asked again this often.
constexpr double kDisplayAskInterval = 0.1;

// An empty variable counts as unset. The pointer belongs to the environment and must not be freed.
const char* EnvOrNull(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

// "x11 display :0" for the x11 driver, and so on; a driver of no display by its name.
std::string DisplayOfDriver(std::string_view driver) {
  if (driver == "x11") return std::string("x11 display ") + (EnvOrNull("DISPLAY") ? EnvOrNull("DISPLAY") : "(none)");
  if (driver == "wayland")
    return std::string("wayland display ") + (EnvOrNull("WAYLAND_DISPLAY") ? EnvOrNull("WAYLAND_DISPLAY") : "wayland-0");
  return std::string(driver) + " video driver";
}

// Starts SDL's video on a display that the environment names. Left to itself
// SDL falls back to its offscreen driver when the X server does not answer
// (not started yet, or gone), and that driver opens windows and GL contexts
// that no display shows; so SDL is given only the drivers of the named
// displays. SDL_VIDEODRIVER, when set, still chooses, but a driver that shows
// nothing is refused. On Answered the video subsystem stays started; a second
// start only counts up SDL's reference and keeps the same connection.
DisplayAnswer StartVideo(std::string* reason) {
  const std::string drivers = WindowSystem::DisplayVideoDrivers(EnvOrNull("DISPLAY"), EnvOrNull("WAYLAND_DISPLAY"));
  // Never ends the wait in WaitForDisplay after this ask, as asking again would read the same
  // empty environment.
  if (drivers.empty()) {
    if (reason) *reason = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return DisplayAnswer::Never;
  }
  // Must come before the video start, which is where SDL picks its driver. The default priority is
  // what lets an SDL_VIDEODRIVER in the environment win over this list.
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_DEFAULT);
  // With these two hints off, SDL makes no mouse events out of touches and no touches out of the
  // mouse; otherwise one press would arrive twice.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (reason) *reason = "the " + WindowSystem::NamedDisplay() + " does not answer (SDL: " + SDL_GetError() + ")";
    return DisplayAnswer::NotYet;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || !WindowSystem::ShowsOnDisplay(driver)) {
    if (reason)
      *reason = std::string("SDL_VIDEODRIVER chooses SDL's ") + (driver ? driver : "unknown") +
                " video driver, which shows no window";
    // Gives back the reference just taken: a caller owes SDL a quit only after Answered.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return DisplayAnswer::Never;
  }
  return DisplayAnswer::Answered;
}

// Keys without a case become None, which OnPlatformEvents drops. SDL keycodes follow the keyboard
// layout, so R and P mean the letters and not their places on the board.
KeyCode KeyOf(SDL_Keycode k) {
  switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return KeyCode::Escape;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_RETURN: return KeyCode::Return;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_F1: return KeyCode::F1;
    case SDLK_F12: return KeyCode::F12;
    case SDLK_r: return KeyCode::R;
    case SDLK_p: return KeyCode::P;
    default: return KeyCode::None;
  }
}

}  // namespace

WindowSystem::WindowSystem(Engine& engine) : engine_(engine) {}
// Destroys no window: that happens when the device lets go of its SdlSurface.
WindowSystem::~WindowSystem() = default;

// Null when no engine is current or when it has no window system.
WindowSystem* WindowSystem::Get() {
  Engine* e = Engine::Current();
  return e ? e->GetSystem<WindowSystem>() : nullptr;
}

bool WaitForDisplay(int tries, const std::function<DisplayAnswer(std::string*)>& ask,
                    const std::function<void()>& pause, std::string* reason) {
  std::string why;
  for (int i = 0; i < tries; ++i) {
    // Pausing before an ask rather than after it means no time is lost once the last one has
    // failed: 3 tries make at most 3 asks and 2 pauses.
    if (i > 0) pause();
    why.clear();
    const DisplayAnswer answer = ask(&why);
    if (answer == DisplayAnswer::Answered) return true;
    // Leaves the loop instead of returning, so that the reason is still handed out below.
    if (answer == DisplayAnswer::Never) break;
  }
  if (reason) *reason = why;
  return false;
}

// Null and empty both mean unset. SDL tries a comma-separated list from left to right, so with
// both displays named x11 comes first.
std::string WindowSystem::DisplayVideoDrivers(const char* x11Display, const char* waylandDisplay) {
  std::string drivers;
  if (x11Display && *x11Display) drivers = "x11";
  if (waylandDisplay && *waylandDisplay) drivers += drivers.empty() ? "wayland" : ",wayland";
  return drivers;
}

bool WindowSystem::ShowsOnDisplay(std::string_view videoDriver) {
  return !videoDriver.empty() && videoDriver != "offscreen" && videoDriver != "dummy" && videoDriver != "evdev";
}

// With two displays named it reports the first: "x11,wayland" is cut to "x11". Without a comma,
// find returns npos and the whole string is taken.
std::string WindowSystem::NamedDisplay() {
  const std::string drivers = DisplayVideoDrivers(EnvOrNull("DISPLAY"), EnvOrNull("WAYLAND_DISPLAY"));
  return drivers.empty() ? std::string() : DisplayOfDriver(std::string_view(drivers).substr(0, drivers.find(',')));
}

bool WindowSystem::ConnectDisplay(std::string* reason, double waitSeconds) {
  // One ask is made at once and the pauses are added to it: 2 seconds give 20 pauses and 21 asks,
  // 0.25 seconds round up to 3 pauses. The small subtraction keeps a quotient a hair above a whole
  // number from costing one more pause.
  const int pauses = waitSeconds > 0 ? static_cast<int>(std::ceil(waitSeconds / kDisplayAskInterval - 1e-6)) : 0;
  int asks = 0;
  const bool answered = WaitForDisplay(
      1 + pauses,
      [&](std::string* why) {
        ++asks;
        const DisplayAnswer answer = StartVideo(why);
        // Logged on the first failed ask alone, and just when a wait will follow.
        if (answer == DisplayAnswer::NotYet && asks == 1 && pauses > 0) {
          std::string line = *why + "; waiting up to " + std::to_string(static_cast<int>(std::ceil(waitSeconds))) +
                             " s for it";
          // The reason starts in lower case because it also serves inside other messages. The cast
          // is needed as toupper is undefined for negative char values.
          line[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
          Log::Info(line);
        }
        return answer;
      },
      [] { std::this_thread::sleep_for(std::chrono::duration<double>(kDisplayAskInterval)); }, reason);
  if (answered && asks > 1)
    Log::Info("The " + NamedDisplay() + " answered after " + std::to_string(asks - 1) +
              (asks == 2 ? " retry" : " retries"));
  return answered;
}

void WindowSystem::ReleasePlatform() {
  // Let SDL release D-Bus too, so leak checks see a clean exit.
  SDL_SetHint("SDL_SHUTDOWN_DBUS_ON_QUIT", "1");
  // Ends SDL whatever its reference counts say, including the one ConnectDisplay kept, so the
  // surfaces must be gone by now.
  SDL_Quit();
}

// window_ is not cleared when the device goes, so the pointer alone proves nothing; the serial
// tells whether the device made in Open still lives.
bool WindowSystem::isOpen() const { return window_ && GraphicsDevice::Live(deviceSerial_); }

// Works in the order video, attributes, window, context, device. A failure undoes the steps before
// it, and window_ and deviceSerial_ are written after the last step that can fail.
bool WindowSystem::Open(const WindowOptions& o, std::string* error) {
  // A window already open is kept as it is; the new options are not applied to it.
  if (isOpen()) return true;
  RenderSystem* rs = engine_.GetSystem<RenderSystem>();
  if (!rs) {
    if (error) *error = "there is no render system";
    return false;
  }
  if (std::string why; StartVideo(&why) != DisplayAnswer::Answered) {
    if (error) *error = why;
    return false;
  }
  // SDL reads these attributes when it creates the window and the context, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | (o.resizable ? SDL_WINDOW_RESIZABLE : 0);
  SDL_Window* win = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
  if (!win) {
    // The error text is fetched before the cleanup, whose SDL calls could replace it.
    if (error) *error = std::string("no window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SDL_GLContext ctx = SDL_GL_CreateContext(win);
  if (!ctx) {
    if (error) *error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    SDL_DestroyWindow(win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SDL_GL_MakeCurrent(win, ctx);
  // Interval -1 is adaptive sync, which lets a late frame through at once; where the driver
  // refuses it, plain vsync is used.
  if (o.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  // From here the surface owns window, context and video reference, so no path below may release
  // them by hand.
  auto device = CreateGLDevice(std::make_unique<SdlSurface>(win, ctx), error);
  if (!device) return false;  // the surface cleaned up
  // Read before the device is moved into the RenderSystem, which leaves this pointer empty.
  deviceSerial_ = device->serial();
  window_ = win;
  rs->SetDevice(std::move(device));
  rs->onResolutionRequest = [this](int w, int h) {
    // The size granted can differ from the one asked for, so the drawable size is read back
    // afterwards.
    if (isOpen()) SDL_SetWindowSize(window_, w, h);
    UpdateDrawableSize();
  };
  // Comes after SetDevice because it returns early unless isOpen holds; the log line below needs
  // the screen size it sets.
  UpdateDrawableSize();
  const char* driver = SDL_GetCurrentVideoDriver();
  Log::Info("Window opened on the " + DisplayOfDriver(driver ? driver : "unknown") + " (" +
            std::to_string(rs->screenWidth()) + "x" + std::to_string(rs->screenHeight()) + " pixels, " +
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ")");
  return true;
}

void WindowSystem::SetTitle(const std::string& title) {
  if (isOpen()) SDL_SetWindowTitle(window_, title.c_str());
}

void WindowSystem::UpdateDrawableSize() {
  RenderSystem* rs = engine_.GetSystem<RenderSystem>();
  if (!rs || !isOpen()) return;
  int dw = 0, dh = 0, ww = 0, wh = 0;
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  SDL_GetWindowSize(window_, &ww, &wh);
  rs->SetScreenSize(dw, dh);
  float ddpi = 0;
  int index = SDL_GetWindowDisplayIndex(window_);
  // SDL's value is scaled by pixels per window unit: 96 dpi with a 540 wide window and a 1080 wide
  // drawable gives 192. If SDL knows no value, the RenderSystem keeps the one it has.
  if (index >= 0 && SDL_GetDisplayDPI(index, &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
    rs->SetDpi(ddpi * (ww > 0 ? static_cast<float>(dw) / ww : 1.0f));
}

void WindowSystem::OnPlatformEvents() {
  if (!isOpen()) return;
  InputSystem* input = engine_.GetSystem<InputSystem>();
  int ww = 1, wh = 1, dw = 1, dh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  // Read once for the whole batch, so a resize within it changes the mapping from the next call
  // on. With a 540x960 window and a 1080x1920 drawable, the point (100, 200) becomes (200, 1520).
  float sx = ww > 0 ? static_cast<float>(dw) / ww : 1.0f, sy = wh > 0 ? static_cast<float>(dh) / wh : 1.0f;
  // Window coordinates (top-left origin) to screen pixels (bottom-left origin).
  auto toScreen = [&](float x, float y) { return Vector2(x * sx, static_cast<float>(dh) - y * sy); };
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT:
        engine_.SetPaused(true);
        engine_.RequestQuit();
        break;
      case SDL_WINDOWEVENT:
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            engine_.SetPaused(true);
            engine_.RequestQuit();
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            focused_ = false;
            engine_.SetFocused(false);
            engine_.SetPaused(true);
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            focused_ = true;
            engine_.SetFocused(true);
            // Running again takes both focus and a window that is not minimized; the restore case
            // tests the other half, so the two events may come in either order.
            if (!minimized_) engine_.SetPaused(false);
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            minimized_ = true;
            engine_.SetPaused(true);
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
            minimized_ = false;
            if (focused_) engine_.SetPaused(false);
            UpdateDrawableSize();
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESIZED: UpdateDrawableSize(); break;
          default: break;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        // Touches reach the input system through the finger events, so a mouse event made from one
        // is dropped.
        if (!input || ev.button.which == SDL_TOUCH_MOUSEID) break;
        bool down = ev.type == SDL_MOUSEBUTTONDOWN;
        // The left button acts as pointer -1, apart from the finger ids that start at 0. The right
        // button is queued as button 1 and all others as 2.
        if (ev.button.button == SDL_BUTTON_LEFT)
          input->Queue({-1, down ? PointerSample::Kind::Down : PointerSample::Kind::Up,
                        toScreen(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y))});
        else
          input->QueueMouseButton(ev.button.button == SDL_BUTTON_RIGHT ? 1 : 2, down);
        break;
      }
      case SDL_MOUSEMOTION:
        if (!input || ev.motion.which == SDL_TOUCH_MOUSEID) break;
        input->Queue({-1, PointerSample::Kind::Move, toScreen(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y))});
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        if (!input) break;
        int id;
        auto it = fingers_.find(ev.tfinger.fingerId);
        if (it == fingers_.end()) {
          // Finds the lowest id that no finger holds: with 0 and 1 down and 0 lifted, the next
          // finger gets 0 and not 2.
          id = 0;
          for (;;) {
            bool used = false;
            for (auto& [f, p] : fingers_) used = used || p == id;
            if (!used) break;
            ++id;
          }
          fingers_[ev.tfinger.fingerId] = id;
        } else {
          id = it->second;
        }
        // SDL gives touches as fractions from the top left: (0.25, 0.1) on a 1080x1920 drawable
        // becomes (270, 1728).
        Vector2 p(ev.tfinger.x * static_cast<float>(dw), (1.0f - ev.tfinger.y) * static_cast<float>(dh));
        PointerSample::Kind kind = ev.type == SDL_FINGERDOWN   ? PointerSample::Kind::Down
                                   : ev.type == SDL_FINGERUP ? PointerSample::Kind::Up
                                                             : PointerSample::Kind::Move;
        input->Queue({id, kind, p});
        // Freed after the Up sample is queued, so that sample still carries the finger's own id.
        if (ev.type == SDL_FINGERUP) fingers_.erase(ev.tfinger.fingerId);
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        // Auto-repeat is dropped, so a held key is queued as one press and one release.
        if (!input || ev.key.repeat) break;
        KeyCode k = KeyOf(ev.key.keysym.sym);
        if (k != KeyCode::None) input->QueueKey(k, ev.type == SDL_KEYDOWN);
        break;
      }
      default: break;
    }
  }
}

}  // namespace platform
