// The game's entry point: parses the command line, creates the engine, loads
// the first scene and runs frames until the game quits or a limit is reached.
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <chrono>
#include <thread>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Time.h"
#include "platform/render/Graphics.h"
#include "platform/render/RenderSystem.h"
#include "platform/window/Window.h"

namespace {

volatile std::sig_atomic_t gInterrupted = 0;
void OnSignal(int) { gInterrupted = 1; }

struct Options {
  bool headless = false;
  std::optional<long> frames;
  std::optional<double> seconds;
  float fixedDt = 1.0f / 60.0f;
  std::string dataDir;
  std::string scene;
  std::string logFile;
  std::string resources;
  std::string screenshot;
  std::optional<long> screenshotFrame;
};

void Usage(std::ostream& out) {
  out << "usage: lumafox-game [--headless] [--frames N] [--seconds S] [--fixed-dt DT]\n"
         "                    [--data-dir DIR] [--scene NAME] [--log-file PATH] [--resources DIR]\n"
         "                    [--screenshot PATH [--screenshot-frame N]]\n";
}

// Returns an error text, or empty on success.
std::string Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* what) -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      (void)what;
      return std::string(argv[++i]);
    };
    auto number = [&](const std::string& text, double& out) {
      char* end = nullptr;
      out = std::strtod(text.c_str(), &end);
      return end && *end == '\0' && !text.empty();
    };
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--frames" || a == "--seconds" || a == "--fixed-dt" || a == "--screenshot-frame") {
      auto v = value(a.c_str());
      double d = 0;
      if (!v || !number(*v, d) || d <= 0) return a + " needs a positive number";
      if (a == "--frames") o.frames = static_cast<long>(d);
      if (a == "--seconds") o.seconds = d;
      if (a == "--fixed-dt") o.fixedDt = static_cast<float>(d);
      if (a == "--screenshot-frame") o.screenshotFrame = static_cast<long>(d);
    } else if (a == "--data-dir" || a == "--scene" || a == "--log-file" || a == "--resources" ||
               a == "--screenshot") {
      auto v = value(a.c_str());
      if (!v || v->empty()) return a + " needs a value";
      if (a == "--data-dir") o.dataDir = *v;
      if (a == "--scene") o.scene = *v;
      if (a == "--log-file") o.logFile = *v;
      if (a == "--resources") o.resources = *v;
      if (a == "--screenshot") o.screenshot = *v;
    } else if (a == "--help" || a == "-h") {
      Usage(std::cout);
      std::exit(0);
    } else {
      return "unknown argument " + a;
    }
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (std::string err = Parse(argc, argv, opt); !err.empty()) {
    std::cerr << "lumafox-game: " << err << "\n";
    Usage(std::cerr);
    return 2;
  }
  if (!opt.logFile.empty() && !platform::Log::SetFile(opt.logFile)) {
    std::cerr << "lumafox-game: cannot write the log file " << opt.logFile << "\n";
    return 2;
  }
  // SDL's desktop services are released after the engine is gone.
  std::atexit(platform::WindowSystem::ReleasePlatform);
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  // Without a display the game runs headless rather than failing.
  if (!opt.headless) {
    std::string reason;
    if (!platform::WindowSystem::DisplayAvailable(&reason)) {
      platform::Log::Info("No display (" + reason + "); running headless");
      opt.headless = true;
    }
  }
  // A headless screenshot run without a length renders enough frames to settle.
  if (opt.headless && !opt.screenshot.empty() && !opt.frames && !opt.seconds)
    opt.frames = std::max(60L, opt.screenshotFrame.value_or(0));

  platform::EngineOptions eo;
  eo.headless = true;  // the window, when there is one, is opened below
  eo.dataDir = opt.dataDir;
  eo.resourcesDir = opt.resources;
  platform::Engine engine(eo);
  engine.app().openUrlsForReal = !opt.headless;

  platform::RenderSystem* render = engine.GetSystem<platform::RenderSystem>();
  if (!opt.headless) {
    std::string error;
    platform::WindowSystem* window = engine.GetSystem<platform::WindowSystem>();
    if (!window || !window->Open(platform::WindowOptions{}, &error)) {
      platform::Log::Warning("The window could not be opened (" + error + "); running headless");
      opt.headless = true;
      engine.app().openUrlsForReal = false;
    }
  }
  if (opt.headless && !opt.screenshot.empty()) {
    std::string error;
    if (!render || !render->UseOffscreenGL(&error)) {
      std::cerr << "lumafox-game: cannot render a screenshot: " << error << "\n";
      return 4;
    }
  }

  const auto& list = engine.scenes().buildList();
  std::string first = opt.scene.empty() ? (list.empty() ? std::string() : list.front()) : opt.scene;
  if (first.empty()) {
    std::cerr << "lumafox-game: the build has no scenes under " << engine.resourcesDir().string() << "/Scenes\n";
    return 3;
  }
  if (!engine.scenes().SceneFile(first)) {
    std::cerr << "lumafox-game: no scene named " << first << "\n";
    return 3;
  }
  engine.scenes().LoadNow(first, platform::LoadSceneMode::Single);

  const bool paced = !opt.headless;
  long frame = 0;
  double simulated = 0.0;
  auto next = std::chrono::steady_clock::now();
  while (!engine.quitRequested() && !gInterrupted) {
    if (opt.frames && frame >= *opt.frames) break;
    if (opt.seconds && simulated >= *opt.seconds - 1e-9) break;
    float dt = opt.fixedDt;
    if (paced) {
      int fps = platform::Application::targetFrameRate();
      double period = 1.0 / (fps > 0 ? fps : 60);
      dt = static_cast<float>(period);
      next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(period));
      std::this_thread::sleep_until(next);
    }
    if (!opt.screenshot.empty()) {
      bool last = (opt.frames && frame + 1 >= *opt.frames) || (opt.seconds && simulated + dt >= *opt.seconds - 1e-9);
      if (opt.screenshotFrame ? frame + 1 == *opt.screenshotFrame : last) platform::ScreenCapture::CaptureScreenshot(opt.screenshot);
    }
    engine.Step(dt);
    simulated += dt;
    ++frame;
  }
  engine.Shutdown();
  return 0;
}
