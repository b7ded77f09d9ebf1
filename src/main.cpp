// The game's entry point: parses the command line, creates the engine, loads
// the first scene and runs frames until the game quits or a limit is reached.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "app/CommandLine.h"
#include "app/DefaultGameConfig.h"
#include "app/FramePacer.h"
#include "app/GameApplication.h"
#include "app/boot/Boot.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Time.h"
#include "platform/render/Graphics.h"
#include "platform/render/RenderSystem.h"
#include "platform/window/Window.h"
#include "ui/views/UIManager.h"
#include "views/HeadlessAutoPlay.h"

namespace {

// How long a window start waits for a named display that does not answer yet
// (an X server started beside the game).
constexpr double kDisplayWaitSeconds = 10.0;

volatile std::sig_atomic_t gInterrupted = 0;
void OnSignal(int) { gInterrupted = 1; }

// Logs an error and says whether the boot scene took the level list.
bool StartAtLevel(const std::string& level) {
  std::vector<GameApplication*> apps = platform::FindObjectsOfType<GameApplication>();
  if (apps.empty()) {
    platform::Log::Error("--level " + level + ": the first scene has no GameApplication to start the level loop");
    return false;
  }
  const std::vector<std::string> list =
      CommandLine::LevelListFrom(level, DefaultGameConfig().levelsData.value_or(std::vector<std::string>{}));
  apps.front()->GenerateLevelList(list);
  platform::Log::Info("Starting at level " + level);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine::ParseResult parsed = CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) {
    std::cerr << "lumafox-game: " << parsed.error << "\n(lumafox-game --help lists the options)\n";
    return CommandLine::kExitBadArguments;
  }
  CommandLine::Options opt = parsed.options;
  if (opt.help) {
    CommandLine::PrintUsage(std::cout);
    return 0;
  }
  std::error_code cwdError;
  const std::filesystem::path cwd = std::filesystem::current_path(cwdError);
  if (std::string env = CommandLine::MakePathsAbsolute(opt, cwd, std::getenv("LUMAFOX_RESOURCES")); !env.empty())
    ::setenv("LUMAFOX_RESOURCES", env.c_str(), 1);

  if (!opt.logFile.empty() && !platform::Log::SetFile(opt.logFile)) {
    std::cerr << "lumafox-game: cannot write the log file " << opt.logFile << "\n";
    return CommandLine::kExitBadArguments;
  }
  HeadlessAutoPlay::enabled = opt.autoplay;
  HeadlessAutoPlay::levelShots = opt.levelShots;
  HeadlessAutoPlay::stopAtLevel = opt.stopAtLevel;

  // --until: a sink notes the line; the loop ends at the end of that frame.
  std::atomic<bool> untilSeen = false;
  int untilSink = -1;
  if (!opt.until.empty())
    untilSink = platform::Log::AddSink([&untilSeen, &opt](const platform::LogEntry& e) {
      if (e.message.find(opt.until) != std::string::npos) untilSeen = true;
    });

  // SDL's desktop services are released after the engine is gone.
  std::atexit(platform::WindowSystem::ReleasePlatform);
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  // Without a display the game runs headless rather than failing; a display
  // that is named but does not answer is an error worth a line of its own.
  if (!opt.headless) {
    std::string reason;
    if (!platform::WindowSystem::ConnectDisplay(&reason, kDisplayWaitSeconds)) {
      if (platform::WindowSystem::NamedDisplay().empty())
        platform::Log::Info("No display (" + reason + "); running headless");
      else
        platform::Log::Error("No window: " + reason + "; running headless");
      opt.headless = true;
    }
  }
  // A headless screenshot run without a length renders enough frames to settle.
  if (opt.headless && !opt.screenshot.empty() && !opt.frames && !opt.seconds && opt.until.empty())
    opt.frames = std::max(60L, opt.screenshotFrame.value_or(0));

  platform::EngineOptions eo;
  eo.headless = true;  // the window, when there is one, is opened below
  eo.dataDir = opt.dataDir;
  eo.resourcesDir = opt.resources;
  if (std::optional<uint64_t> seed = opt.SeedFor(opt.headless)) eo.randomSeed = *seed;
  platform::Engine engine(eo);
  engine.app().openUrlsForReal = !opt.headless;

  platform::RenderSystem* render = engine.GetSystem<platform::RenderSystem>();
  if (!opt.headless) {
    std::string error;
    platform::WindowSystem* window = engine.GetSystem<platform::WindowSystem>();
    if (!window || !window->Open(platform::WindowOptions{}, &error)) {
      platform::Log::Error("The window could not be opened (" + error + "); running headless");
      opt.headless = true;
      engine.app().openUrlsForReal = false;
    }
  }
  // The engine was made headless, so its audio started on the null output: a
  // window plays through the device, and so does a headless run that asks.
  if (!opt.headless || opt.audioDevice)
    if (auto* audio = engine.GetSystem<platform::AudioSystem>()) audio->UseDevice();
  if (opt.headless && (!opt.screenshot.empty() || !opt.levelShots.empty())) {
    std::string error;
    if (!render || !render->UseOffscreenGL(&error)) {
      std::cerr << "lumafox-game: cannot render a screenshot: " << error << "\n";
      return CommandLine::kExitNoScreenshot;
    }
  }

  const auto& list = engine.scenes().buildList();
  if (!opt.level.empty() && !engine.scenes().SceneFile(opt.level)) {
    std::cerr << "lumafox-game: no scene named " << opt.level << "\n";
    return CommandLine::kExitNoScene;
  }
  if (!opt.stopAtLevel.empty() && !engine.scenes().SceneFile(opt.stopAtLevel)) {
    std::cerr << "lumafox-game: no scene named " << opt.stopAtLevel << " (--stop-at-level)\n";
    return CommandLine::kExitNoScene;
  }
  std::string first = opt.scene.empty() ? (list.empty() ? std::string() : list.front()) : opt.scene;
  if (first.empty()) {
    std::cerr << "lumafox-game: the build has no scenes under " << engine.resourcesDir().string() << "/Scenes\n";
    return CommandLine::kExitNoScene;
  }
  if (!engine.scenes().SceneFile(first)) {
    std::cerr << "lumafox-game: no scene named " << first << "\n";
    return CommandLine::kExitNoScene;
  }
  if (!opt.scene.empty()) {
    engine.scenes().LoadNow(first, platform::LoadSceneMode::Single);
  } else if (!LumaFox::Boot::LoadBootScene(first)) {
    // A broken boot scene has logged what is wrong and asked to quit with its code.
    const int code = platform::Application::exitCode();
    engine.Shutdown();
    return code;
  }
  if (!opt.level.empty() && !StartAtLevel(opt.level)) {
    engine.Shutdown();
    return CommandLine::kExitNoScene;
  }

  // Headless runs step a fixed dt as fast as they can; a window waits for
  // each frame's turn and, without --fixed-dt, advances by the wall clock.
  const std::optional<float> fixedStep = opt.StepFor(!opt.headless);
  platform::SystemClock wallClock;
  FramePacer pacer(wallClock);
  const auto startedAt = std::chrono::steady_clock::now();
  auto wallSeconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - startedAt).count(); };

  // --view: pushed once, when start-up is over and the view manager is idle.
  bool viewPushed = opt.view.empty();
  auto pushViewWhenReady = [&] {
    if (viewPushed) return;
    LumaFox::Boot* boot = LumaFox::Boot::Instance();
    LumaFox::UIManager* ui = LumaFox::UIManager::Instance();
    if (!boot || !boot->IsBootLoaded() || !ui || !ui->IsReady()) return;
    viewPushed = true;
    const bool overlay = opt.view == GameApplication::RATE_VIEW;
    ui->PushView(opt.view, overlay ? LumaFox::UILayer::OVERLAY : LumaFox::UILayer::FOREGROUND);
  };

  long frame = 0;
  double simulated = 0.0;
  bool timedOut = false;
  while (!engine.quitRequested() && !gInterrupted && !untilSeen) {
    if (opt.frames && frame >= *opt.frames) break;
    if (opt.seconds && simulated >= *opt.seconds - 1e-9) break;
    if (opt.timeout && wallSeconds() >= *opt.timeout) {
      timedOut = true;
      break;
    }
    if (!opt.headless) {
      const double wait = pacer.SecondsUntilDue(platform::Application::targetFrameRate());
      if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
    const float paced = pacer.BeginFrame();
    const float dt = fixedStep ? *fixedStep : paced;
    if (!opt.screenshot.empty()) {
      bool last = (opt.frames && frame + 1 >= *opt.frames) || (opt.seconds && simulated + dt >= *opt.seconds - 1e-9);
      if (opt.screenshotFrame ? frame + 1 == *opt.screenshotFrame : last)
        platform::ScreenCapture::CaptureScreenshot(opt.screenshot);
    }
    engine.Step(dt);
    pushViewWhenReady();
    simulated += dt;
    ++frame;
  }
  // A run stopped by --until with a screenshot and no frame for it: the screen
  // as that line left it, one frame later.
  if (untilSeen && !opt.screenshot.empty() && !opt.screenshotFrame && !engine.quitRequested()) {
    platform::ScreenCapture::CaptureScreenshot(opt.screenshot);
    engine.Step(fixedStep ? *fixedStep : 1.0f / 60.0f);
  }
  const bool gameQuit = engine.quitRequested();
  const int exitCode = platform::Application::exitCode();
  engine.Shutdown();
  if (untilSink >= 0) platform::Log::RemoveSink(untilSink);

  if (timedOut) {
    std::cerr << "lumafox-game: timed out after " << *opt.timeout << " s of wall-clock time"
              << (opt.until.empty() ? std::string() : " waiting for \"" + opt.until + "\"") << "\n";
    return CommandLine::kExitNotReached;
  }
  if (gameQuit && exitCode != 0) return exitCode;
  if (!opt.until.empty() && !untilSeen && !gInterrupted) {
    std::cerr << "lumafox-game: the run ended before a line with \"" << opt.until << "\"\n";
    return CommandLine::kExitNotReached;
  }
  return exitCode;
}
