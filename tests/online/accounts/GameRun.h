#pragma once
// Runs the real game in a data folder with a deployment file: it plays the
// test level under --autoplay and stops when the next level is asked for.
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Json.h"
#include "support/GameProcess.h"

namespace accounts_test {

struct GameRun {
  int status = -1;
  std::string output;
};

inline GameRun Play(const std::filesystem::path& dir, const platform::Json& deployment) {
  using testing_support::GameProcess;
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "deployment.json") << deployment.dump();
  GameProcess game({"--headless", "--autoplay", "--level", "TestWin_1", "--until", "NextLevel Triggered", "--timeout",
                    std::to_string(static_cast<int>(GameProcess::kWallSeconds)), "--data-dir", dir.string()},
                   dir / "output");
  GameRun run;
  run.status = game.Wait(GameProcess::kWallSeconds + 30);
  run.output = game.Output();
  return run;
}

}  // namespace accounts_test
