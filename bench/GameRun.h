#pragma once
// The whole game as `lumafox-game --headless --autoplay` runs it, inside a
// benchmark: the boot scene, the level loop over a given list, the autoplay
// driver standing in for the player, frames of 1/60 s on a clock the
// benchmark advances. Rendered by OpenGL on an EGL surfaceless context (Mesa's
// software rasteriser without a GPU) or, without `gpu`, by the recording
// backend, which counts the same draws without drawing them.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessEngine.h"
#include "app/CommandLine.h"
#include "app/DefaultGameConfig.h"
#include "app/GameApplication.h"
#include "app/boot/Boot.h"
#include "minigame/BaseGame.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Time.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/render/RenderSystem.h"
#include "views/HeadlessAutoPlay.h"

namespace bench {

constexpr float kFrameTime = 1.0f / 60.0f;

struct GameRun {
  GameApplication* app = nullptr;
  std::filesystem::path dir;
  std::unique_ptr<platform::Engine> engine;
  std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
  platform::RenderSystem* render = nullptr;
  std::string error;

  // The level loop starts at `level` and goes on along the built-in list.
  GameRun(const std::string& level, bool gpu) {
    static int counter = 0;
    dir = bench::TempDataDir("game-" + std::to_string(counter++));
    HeadlessAutoPlay::enabled = true;
    platform::EngineOptions o = bench::HeadlessOptions(dir, clock);
    o.httpTransport = std::make_shared<platform::FakeHttpTransport>();
    engine = std::make_unique<platform::Engine>(o);
    render = engine->GetSystem<platform::RenderSystem>();
    if (gpu) {
      if (!render->UseOffscreenGL(&error)) return;
    } else {
      render->SetRecording(true);
    }
    const auto& list = engine->scenes().buildList();
    if (list.empty() || !LumaFox::Boot::LoadBootScene(list.front())) {
      error = "the boot scene does not load";
      return;
    }
    std::vector<GameApplication*> apps = platform::FindObjectsOfType<GameApplication>();
    if (apps.empty()) {
      error = "no GameApplication in the boot scene";
      return;
    }
    app = apps.front();
    app->GenerateLevelList(
        CommandLine::LevelListFrom(level, DefaultGameConfig().levelsData.value_or(std::vector<std::string>{})));
  }
  ~GameRun() {
    engine.reset();
    HeadlessAutoPlay::enabled = false;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void Step() {
    clock->Advance(kFrameTime);
    engine->Step(kFrameTime);
  }
  bool InLevel() const { return !platform::FindObjectsOfType<BaseGame::BaseGame>().empty(); }
};

}  // namespace bench
