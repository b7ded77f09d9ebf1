#pragma once
// A fresh engine per test: in-memory preferences, a temporary data folder, a
// manual clock, the build tree's resources. Step(n) runs n frames of dt.
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "platform/core/Engine.h"
#include "platform/core/Time.h"

namespace testing_support {

class TestEngine {
 public:
  // Preferences live in memory unless `filePreferences` is set.
  explicit TestEngine(platform::EngineOptions options = {}, bool filePreferences = false) {
    static std::atomic<int> counter{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("lumafox-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    if (options.dataDir.empty()) options.dataDir = dir_ / "data";
    options.inMemoryPreferences = !filePreferences;
    if (!options.clock) options.clock = clock_ = std::make_shared<platform::ManualClock>();
    if (!options.randomSeed) options.randomSeed = 12345;
    engine_ = std::make_unique<platform::Engine>(std::move(options));
  }
  ~TestEngine() {
    engine_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  platform::Engine& engine() { return *engine_; }
  platform::Engine* operator->() { return engine_.get(); }
  const std::filesystem::path& dir() const { return dir_; }
  std::shared_ptr<platform::ManualClock> clock() const { return clock_; }

  // Runs n frames; the manual clock follows the frames.
  void Step(int frames = 1, float dt = 0.02f) {
    for (int i = 0; i < frames; ++i) {
      if (clock_) clock_->Advance(dt);
      engine_->Step(dt);
    }
  }

 private:
  std::filesystem::path dir_;
  std::shared_ptr<platform::ManualClock> clock_;
  std::unique_ptr<platform::Engine> engine_;
};

}  // namespace testing_support
