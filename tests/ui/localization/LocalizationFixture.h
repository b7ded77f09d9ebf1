#pragma once
// A headless engine with the game's event listener and localisation, over the
// build's resources or over a small resource folder written by the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

#include "foundation/OfflineData.h"
#include "foundation/events/EventListener.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "support/TestEngine.h"
#include "ui/localization/Localization.h"
#include "ui/localization/LocalizationTable.h"

namespace localization_tests {

using LumaFox::EventListener;
using LumaFox::Localization;

// Sets a locale variable for the life of the object (the system language is
// read from the environment).
class ScopedLocale {
 public:
  explicit ScopedLocale(const char* value) {
    if (const char* old = std::getenv("LC_ALL")) old_ = old;
    if (value)
      ::setenv("LC_ALL", value, 1);
    else
      ::unsetenv("LC_ALL");
  }
  ~ScopedLocale() {
    if (old_)
      ::setenv("LC_ALL", old_->c_str(), 1);
    else
      ::unsetenv("LC_ALL");
  }

 private:
  std::optional<std::string> old_;
};

// The raw text of an id in a language file of the engine's resources.
inline std::string FileText(const std::string& code, const std::string& id) {
  auto text = platform::Resources::ReadText("Localizations/" + code + ".txt");
  LumaFox::LocalizationTable::Contents contents;
  if (text) LumaFox::LocalizationTable::Parse(*text, contents);
  return contents.count(id) ? contents[id] : "(absent)";
}

// Keeps expected error lines off the test's output.
class QuietLog {
 public:
  QuietLog() { platform::Log::SetStderrEnabled(false); }
  ~QuietLog() { platform::Log::SetStderrEnabled(true); }
};

// A resource folder of the test's own: files by relative path.
class ResourceFolder {
 public:
  explicit ResourceFolder(const std::map<std::string, std::string>& files) {
    static int counter = 0;
    root_ = std::filesystem::temp_directory_path() /
            ("lumafox-loc-res-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(root_);
    for (const auto& [path, text] : files) {
      std::filesystem::create_directories((root_ / path).parent_path());
      std::ofstream(root_ / path, std::ios::binary) << text;
    }
  }
  ~ResourceFolder() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

class LocalizationFixture : public ::testing::Test {
 protected:
  // An engine over `resources` (the build's resources when empty), with the
  // stored choice and the locale given.
  void Start(std::optional<std::string> storedLanguage = std::nullopt,
             const std::filesystem::path& resources = {}) {
    platform::EngineOptions options;
    options.resourcesDir = resources;
    t = std::make_unique<testing_support::TestEngine>(options);
    if (storedLanguage) LumaFox::OfflineData::SetString(Localization::LANGUAGE_KEY, *storedLanguage);
    listener = platform::GameObject::Create("EventListener")->AddComponent<EventListener>();
    localization = platform::GameObject::Create("Localization")->AddComponent<Localization>();
  }

  // Steps frames until `done`, at most `maxFrames`; true when it got there.
  bool StepUntil(const std::function<bool()>& done, int maxFrames = 30) {
    for (int i = 0; i < maxFrames && !done(); ++i) t->Step();
    return done();
  }

  // Initialize, run to its end (the table is read and the frame ended).
  void InitializeAndWait() {
    localization->Initialize();
    t->Step(10);
  }

  // A switch run to its callback; false when the callback never came.
  bool Switch(const std::string& code, bool force = false) {
    bool done = false;
    localization->LoadLanguage(code, force, [&done] { done = true; });
    return StepUntil([&done] { return done; });
  }

  std::unique_ptr<testing_support::TestEngine> t;
  EventListener* listener = nullptr;
  Localization* localization = nullptr;
};

}  // namespace localization_tests
