// The desktop window's start: which SDL video drivers it lets SDL use, how it
// waits for a display that is still starting, and that a display that does
// not answer gives no window at all rather than an invisible one. These run
// without any X server: the display they name is one that nobody serves.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/RenderSystem.h"
#include "platform/window/Window.h"
#include "lumafox_paths.h"
#include "support/TestEngine.h"

using namespace platform;

namespace {

// Sets an environment variable for the life of the object, or unsets it.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~EnvVar() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// An X display name that no server on this machine serves.
std::string UnservedDisplay() {
  for (int n = 917;; ++n)
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) &&
        !std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
      return ":" + std::to_string(n);
}

class WindowStart : public ::testing::Test {
 protected:
  // SDL's video start connects to D-Bus and keeps that connection for the
  // process (this SDL cannot be told to close it), which the leak checker
  // reports; the window start needs no D-Bus, so none is found here.
  static void SetUpTestSuite() {
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent-lumafox-test-bus", 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent-lumafox-test-bus", 1);
  }
  static void TearDownTestSuite() { WindowSystem::ReleasePlatform(); }
};

TEST_F(WindowStart, OnlyTheDriversOfTheNamedDisplaysAreTried) {
  struct Case {
    const char* x11;
    const char* wayland;
    const char* drivers;
  } cases[] = {
      {":0", nullptr, "x11"},
      {nullptr, "wayland-0", "wayland"},
      {":1", "wayland-1", "x11,wayland"},
      {"", "", ""},
      {nullptr, nullptr, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WindowSystem::DisplayVideoDrivers(c.x11, c.wayland), c.drivers)
        << (c.x11 ? c.x11 : "null") << " / " << (c.wayland ? c.wayland : "null");
}

TEST_F(WindowStart, DriversThatShowNothingAreNotDisplays) {
  for (const char* d : {"x11", "wayland", "KMSDRM"}) EXPECT_TRUE(WindowSystem::ShowsOnDisplay(d)) << d;
  for (const char* d : {"offscreen", "dummy", "evdev", ""}) EXPECT_FALSE(WindowSystem::ShowsOnDisplay(d)) << d;
}

TEST_F(WindowStart, ADisplayStillStartingIsAskedAgainUntilItAnswers) {
  using A = DisplayAnswer;
  struct Case {
    const char* name;
    int tries;
    std::vector<A> answers;  // what each ask says; the last repeats
    bool answered;
    int asks;
  } cases[] = {
      {"answers at once", 5, {A::Answered}, true, 1},
      {"answers at the third ask", 5, {A::NotYet, A::NotYet, A::Answered}, true, 3},
      {"answers at the last ask", 3, {A::NotYet, A::NotYet, A::Answered}, true, 3},
      {"answers too late", 2, {A::NotYet, A::NotYet, A::Answered}, false, 2},
      {"never answers", 4, {A::NotYet}, false, 4},
      {"will never answer", 10, {A::NotYet, A::Never}, false, 2},
      {"no waiting", 1, {A::NotYet, A::Answered}, false, 1},
  };
  for (const Case& c : cases) {
    int asks = 0, pauses = 0;
    std::string reason;
    const bool answered = WaitForDisplay(
        c.tries,
        [&](std::string* why) {
          const A a = c.answers[std::min<size_t>(asks, c.answers.size() - 1)];
          ++asks;
          *why = "ask " + std::to_string(asks);
          return a;
        },
        [&] {
          EXPECT_EQ(pauses, asks - 1) << c.name << ": one pause between two asks";
          ++pauses;
        },
        &reason);
    EXPECT_EQ(answered, c.answered) << c.name;
    EXPECT_EQ(asks, c.asks) << c.name;
    EXPECT_EQ(pauses, c.asks - 1) << c.name;
    if (!c.answered) {
      EXPECT_EQ(reason, "ask " + std::to_string(c.asks)) << c.name << ": the last ask's reason";
    }
  }
}

TEST_F(WindowStart, ADisplayThatDoesNotAnswerIsNoDisplay) {
  const std::string display = UnservedDisplay();
  EnvVar x("DISPLAY", display.c_str()), w("WAYLAND_DISPLAY", nullptr), driver("SDL_VIDEODRIVER", nullptr);
  std::string reason;
  EXPECT_FALSE(WindowSystem::ConnectDisplay(&reason));
  EXPECT_NE(reason.find("x11 display " + display), std::string::npos) << reason;
  EXPECT_EQ(WindowSystem::NamedDisplay(), "x11 display " + display);
}

TEST_F(WindowStart, NoWindowOpensWhereNoDisplayAnswers) {
  const std::string display = UnservedDisplay();
  EnvVar x("DISPLAY", display.c_str()), w("WAYLAND_DISPLAY", nullptr), driver("SDL_VIDEODRIVER", nullptr);
  testing_support::TestEngine engine;
  WindowSystem* window = engine->GetSystem<WindowSystem>();
  ASSERT_NE(window, nullptr);
  LogCapture log;
  std::string error;
  EXPECT_FALSE(window->Open(WindowOptions{}, &error));
  EXPECT_FALSE(window->isOpen());
  EXPECT_NE(error.find("does not answer"), std::string::npos) << error;
  EXPECT_FALSE(engine->GetSystem<RenderSystem>()->device().hasGpu()) << "the renderer keeps its null backend";
  for (const LogEntry& e : log.entries()) EXPECT_EQ(e.message.find("Window opened"), std::string::npos) << e.message;
}

TEST_F(WindowStart, AVideoDriverThatShowsNothingIsRefusedWhenAskedFor) {
  const std::string display = UnservedDisplay();
  EnvVar x("DISPLAY", display.c_str()), w("WAYLAND_DISPLAY", nullptr), driver("SDL_VIDEODRIVER", "offscreen");
  std::string reason;
  EXPECT_FALSE(WindowSystem::ConnectDisplay(&reason));
  EXPECT_NE(reason.find("offscreen"), std::string::npos) << reason;

  testing_support::TestEngine engine;
  WindowSystem* window = engine->GetSystem<WindowSystem>();
  ASSERT_NE(window, nullptr);
  std::string error;
  EXPECT_FALSE(window->Open(WindowOptions{}, &error));
  EXPECT_FALSE(window->isOpen());
  EXPECT_NE(error.find("shows no window"), std::string::npos) << error;
}

TEST_F(WindowStart, TheGameWithoutAWindowRunsHeadlessAndSaysWhy) {
  const std::string data = (std::filesystem::temp_directory_path() / ("lumafox-window-" + std::to_string(::getpid()))).string();
  const std::string cmd = "env -u WAYLAND_DISPLAY DISPLAY=" + UnservedDisplay() +
                          " SDL_VIDEODRIVER=offscreen DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent-lumafox-test-bus"
                          " DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent-lumafox-test-bus \"" LUMAFOX_GAME_BINARY
                          "\" --frames 3 --data-dir " + data + " 2>&1";
  std::string output;
  FILE* pipe = popen(cmd.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::array<char, 4096> buf{};
  while (size_t n = fread(buf.data(), 1, buf.size(), pipe)) output.append(buf.data(), n);
  const int status = pclose(pipe);
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("No window: SDL_VIDEODRIVER chooses SDL's offscreen video driver, which shows no window; "
                        "running headless"),
            std::string::npos)
      << output;
  EXPECT_EQ(output.find("Window opened"), std::string::npos) << output;
}

}  // namespace
