#pragma once
// The engine as the benchmarks run it: headless, preferences in memory, game
// time from a clock the benchmark advances, the same random seed every run,
// and a data folder of its own under the temporary directory.
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "platform/core/Engine.h"
#include "platform/core/Time.h"

namespace bench {

// A data folder for one run, named after the benchmark and this process.
inline std::filesystem::path TempDataDir(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("lumafox-bench-" + name + "-" + std::to_string(::getpid()));
}

inline platform::EngineOptions HeadlessOptions(const std::filesystem::path& dataDir,
                                               std::shared_ptr<platform::ManualClock> clock) {
  platform::EngineOptions o;
  o.headless = true;
  o.inMemoryPreferences = true;
  o.dataDir = dataDir;
  o.clock = std::move(clock);
  o.randomSeed = 7;
  return o;
}

}  // namespace bench
