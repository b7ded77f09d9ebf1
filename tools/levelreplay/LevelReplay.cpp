/*
 * Runs a level in a headless engine under a hand-driven clock and reports how its game ended.
 * Replay fills the engine options, builds the engine, loads the level and begins its game, then
 * alternates between letting the ScriptPlayer inject a frame's input and stepping that frame.
 * Clock and engine advance by the same fixed frame time, so results count in frames, not in real
 * seconds. A TempFolder stands in when the caller names no data folder.
 */
#include "LevelReplay.h"

#include <atomic>
#include <cmath>
#include <filesystem>
#include <unistd.h>

#include "app/GameApplication.h"
#include "app/autoplay/ScriptPlayer.h"
#include "minigame/BaseGame.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Time.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/render/Graphics.h"
#include "platform/render/RenderSystem.h"

namespace levelreplay {

namespace {
constexpr float kFrameTime = 1.0f / 60.0f;
// Together with the process id this gives each TempFolder of one process its own path, even when
// prefixes match.
std::atomic<unsigned> tempCounter{0};
}  // namespace

TempFolder::TempFolder(const std::string& prefix) {
  std::filesystem::path p = std::filesystem::temp_directory_path() /
                            (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(tempCounter++));
  std::error_code ec;
  // A folder of this name can be left over from an earlier process that had the same id, so it is
  // emptied before use.
  std::filesystem::remove_all(p, ec);
  std::filesystem::create_directories(p, ec);
  path_ = p.string();
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

Result Replay(const Options& options, const Script& script) {
  Result result;
  // Declared before the engine, so it goes after the engine has closed its files,
  // on every way out of here.
  std::optional<TempFolder> temp;
  platform::EngineOptions eo;
  eo.headless = true;
  eo.inMemoryPreferences = true;
  // Seed 0 means the default, the same number Options starts with.
  eo.randomSeed = options.seed != 0 ? options.seed : 20261218;
  auto clock = std::make_shared<platform::ManualClock>();
  eo.clock = clock;
  // Nothing leaves the machine: every request fails as if offline.
  eo.httpTransport = std::make_shared<platform::FakeHttpTransport>();
  if (!options.resourcesDir.empty()) eo.resourcesDir = options.resourcesDir;
  if (options.dataDir.empty()) {
    temp.emplace("level-replay");
    eo.dataDir = temp->path();
  } else {
    eo.dataDir = options.dataDir;
  }

  platform::Engine engine(eo);
  if (!options.screenshot.empty()) {
    std::string err;
    auto* render = engine.GetSystem<platform::RenderSystem>();
    if (!render || !render->UseOffscreenGL(&err)) {
      result.error = "cannot render a screenshot: " + err;
      return result;
    }
  }
  // Checked before the load, so an unknown name comes back as an error text.
  if (!engine.scenes().SceneFile(options.level)) {
    result.error = "no level named " + options.level;
    return result;
  }
  // The shop's active models dress the characters; the configuration's egg flag
  // decides whether the hidden eggs show.
  GameApplication::Instance()->showEasterEgg = options.showEasterEgg;
  GameApplication::Instance()->InitShop();
  engine.scenes().LoadNow(options.level, platform::LoadSceneMode::Single);
  auto step = [&] {
    // The clock moves first, so code that reads it during Step sees the new frame's time.
    clock->Advance(kFrameTime);
    engine.Step(kFrameTime);
  };
  step();
  platform::Ref<BaseGame::BaseGame> game(platform::FindObjectOfType<BaseGame::BaseGame>(true));
  if (!game) {
    result.error = "the level " + options.level + " has no game";
    return result;
  }
  GameApplication::Instance()->SetCurrentGame(game.get());
  game->BeginGame(false);

  autoplay::ScriptPlayer player(script);
  // Rounds up, so a fraction of a frame still gets a whole one: 0.51 s is 30.6 frames and runs as
  // 31.
  const long limit = static_cast<long>(std::ceil(script.limitSeconds * 60.0));
  for (long frame = 0; frame < limit; ++frame) {
    if (!player.Inject(frame, result.error, options.verbose)) return result;
    // screenshotFrame counts from 1 and frame from 0: for 60 the request is made at index 59,
    // ahead of that frame's step.
    if (!options.screenshot.empty() && frame + 1 == options.screenshotFrame)
      platform::ScreenCapture::CaptureScreenshot(options.screenshot);
    step();
    result.frames = frame + 1;
    result.actionsStarted = player.Started();
    // If the game object went away during the step, the loop ends with the outcome still at
    // Timeout.
    if (!game) break;
    if (game->HasEnd()) {
      result.outcome = game->HasWon() ? Outcome::Won : Outcome::Lost;
      // A screenshot asked for later than the end is taken a little after it.
      if (!options.screenshot.empty() && options.screenshotFrame > frame + 1) {
        // Half a second more, not counted in result.frames. With the end at frame 200 and a shot
        // asked for at 600, the request comes after step 230 and step 231 follows it.
        for (int i = 0; i < 30; ++i) step();
        platform::ScreenCapture::CaptureScreenshot(options.screenshot);
        step();
      }
      break;
    }
  }
  engine.Shutdown();
  return result;
}

}  // namespace levelreplay
