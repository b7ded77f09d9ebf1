// Broken read-only content ends the game loudly: a boot scene that cannot be
// loaded, that leaves out part of itself or holds no start-up component, and
// a settings asset that is missing, each log an error naming it and ask the
// application to quit with a non-zero code. The start-up's waits for the
// device identity and the ad service end within their bounds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

#include "app/boot/BootFixture.h"
#include "app/boot/ContentErrorWatch.h"
#include "online/ads/AdServices.h"
#include "online/ads/MaxMediation.h"
#include "online/ads/ScriptedAdService.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Json.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneLoader.h"
#include "lumafox_paths.h"

namespace boot_tests {
namespace {

// Breaks the boot content on purpose and watches how the start-up ends. BootSceneTest fills a
// resource folder with edited boot scenes, loads one by name and checks the quit request, the exit
// code and the logged error. BoundedWaitsTest loads the build's scene with a silent start-up
// component or a scripted ad service and steps the manual clock to see when the waiting ends. The
// two plain tests between them cover the rule for exit codes and the filter that picks content
// errors out of the log.
std::string BuildBootSceneText() {
  // A file that cannot be opened gives an empty text here; the first Replaced call on it then
  // fails the test.
  std::ifstream in(std::filesystem::path(LUMAFOX_BUILD_RESOURCES) / "Scenes" / "Boot.scene.json");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// `text` with its first `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  // Without this check, a pattern gone from the boot scene would leave a case testing the unbroken
  // scene.
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// ================================================================ broken boot scenes

// A resource folder of the test's own: the build's resources but the scenes.
class BootSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Log::SetStderrEnabled(false);
    // The device identity is shared by the whole process, so it is reset both before and after a
    // test.
    LumaFox::SDK::DeviceInfo::Instance()->Reset();
    // The process id separates test runs going on side by side, the counter the folders within one
    // run; the test of broken scenes calls SetUp once more for each of its cases.
    static int counter = 0;
    root = std::filesystem::temp_directory_path() /
           ("lumafox-bootscene-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(root);
    const std::filesystem::path resources = root / "resources";
    std::filesystem::create_directories(resources / "Scenes");
    const std::filesystem::path real(LUMAFOX_BUILD_RESOURCES);
    for (const auto& entry : std::filesystem::directory_iterator(real)) {
      const std::string name = entry.path().filename().string();
      // A link to the real folder would send the scene files written below into the build's own
      // resources.
      if (name == "Scenes") continue;
      // Text tables are read as files that must lie inside the resource folder itself, so this
      // folder is copied where others can be linked.
      if (name == "Localizations")
        std::filesystem::copy(entry.path(), resources / name, std::filesystem::copy_options::recursive);
      else if (entry.is_directory())
        std::filesystem::create_directory_symlink(entry.path(), resources / name);
      else
        std::filesystem::create_symlink(entry.path(), resources / name);
    }
    const std::string boot = BuildBootSceneText();
    // Two entries are the real scene with a single quoted path swapped, so the rest of it stays
    // loadable and the error can be pinned to that path. BootUnsetSettings holds the start-up
    // component but gives it no settings reference at all.
    const std::map<std::string, std::string> scenes = {
        {"Boot", boot},
        {"BootNotJson", "{\"objects\": [ not json"},
        {"BootMissingTemplate", Replaced(boot, "\"UI/UIManager\"", "\"UI/NoSuchManager\"")},
        {"BootWithoutStart", R"({"objects": [{"name": "Main Camera"}]})"},
        {"BootMissingSettings", Replaced(boot, "\"Data/GameInfo\"", "\"Data/NoSuchGameInfo\"")},
        {"BootUnsetSettings", R"({"objects": [{"name": "Boot", "components": [{"$type": "BootExt"}]}]})"},
    };
    // Each stream is a temporary, so its file is flushed and closed before the engine below is
    // made.
    for (const auto& [name, text] : scenes) std::ofstream(resources / "Scenes" / (name + ".scene.json")) << text;
    platform::EngineOptions options;
    options.resourcesDir = resources;
    t = std::make_unique<testing_support::TestEngine>(options);
  }
  void TearDown() override {
    // The engine ends first, while its resource folder still exists.
    t.reset();
    LumaFox::SDK::DeviceInfo::Instance()->Reset();
    std::error_code ec;
    // Links are removed and not followed, so the build's resources stay. With the error code, a
    // failed clean-up does not throw.
    std::filesystem::remove_all(root, ec);
    platform::Log::SetStderrEnabled(true);
  }

  std::filesystem::path root;
  // A pointer, because the engine can be made only once the folder is filled and must be gone
  // before the folder is removed.
  std::unique_ptr<testing_support::TestEngine> t;
};

TEST_F(BootSceneTest, TheBuildsBootSceneLoadsAndTheGameGoesOn) {
  platform::LogCapture log;
  // The control for the cases below: with the scene unedited there is no quit and the code is 0,
  // so an exit there comes from the edit.
  EXPECT_NE(LumaFox::Boot::LoadBootScene("Boot"), nullptr);
  EXPECT_FALSE((*t)->quitRequested());
  EXPECT_EQ(platform::Application::exitCode(), 0);
  EXPECT_FALSE(log.Contains("The boot scene"));
}

TEST_F(BootSceneTest, ABrokenBootSceneOrSettingsAssetEndsTheGameWithAnExitCode) {
  struct Case {
    std::string scene;
    std::string error;  // a part of the logged error line
  };
  for (const Case& c : {
           Case{"NoSuchBoot", "The boot scene \"NoSuchBoot\" could not be loaded"},
           Case{"BootNotJson", "The boot scene \"BootNotJson\" is broken"},
           Case{"BootMissingTemplate", "UI/NoSuchManager"},
           Case{"BootWithoutStart", "The boot scene \"BootWithoutStart\" holds no start-up component"},
           Case{"BootMissingSettings", "Data/NoSuchGameInfo"},
           Case{"BootUnsetSettings", LumaFox::Boot::MISSING_GAME_INFO},
       }) {
    SCOPED_TRACE(c.scene);
    // A quit request or exit code left from the case before would let this one pass as well, so
    // each case gets a new engine and folder. The extra pair stays balanced with the SetUp before
    // the test and the TearDown after it.
    TearDown();
    SetUp();
    platform::LogCapture log;
    LumaFox::Boot::LoadBootScene(c.scene);
    EXPECT_TRUE((*t)->quitRequested());
    EXPECT_EQ(platform::Application::exitCode(), LumaFox::Boot::EXIT_BROKEN_CONTENT);
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, c.error));
  }
}

TEST(ApplicationExitCode, TheFirstNonZeroCodeIsKeptAndAPlainQuitKeepsIt) {
  testing_support::TestEngine t;
  EXPECT_EQ(platform::Application::exitCode(), 0);
  platform::Application::Quit();
  EXPECT_TRUE(t->quitRequested());
  EXPECT_EQ(platform::Application::exitCode(), 0);
  // After the plain quit the code is still 0, so 3 can be taken; then neither 7 nor the quit
  // without a code replaces it.
  platform::Application::Quit(3);
  platform::Application::Quit(7);
  platform::Application::Quit();
  EXPECT_EQ(platform::Application::exitCode(), 3);
}

TEST(ContentErrorWatch, KeepsTheLinesThatSayContentCouldNotBeLoaded) {
  struct Case {
    const char* line;
    bool content;
  };
  // The words "could not be loaded" are not enough by themselves: the level line contains them and
  // does not count. An unknown component type counts, while an unknown field does not.
  for (const Case& c : {
           Case{"Scenes/PullThePin_1: template \"Prefabs/Pin\" could not be loaded; object skipped", true},
           Case{"Prefabs/Pin: Body: unknown component type \"Nope\"; skipped", true},
           Case{"/data/resources/Scenes/Boot.scene.json: not valid JSON: parse error", true},
           Case{"Resource \"Data/GameInfo\" could not be loaded", true},
           Case{"Scene 'Nope_1' couldn't be loaded because it is not in the build's scene list", true},
           Case{"Scenes/Level_1: templates nest too deep at \"Prefabs/A\"", true},
           Case{"Scenes/Level_1: Pin: unknown field \"speed\"", false},
           Case{"[LumaFox]The level X could not be loaded", false},
           Case{"Cannot send event when you're offline", false},
           Case{"Rate view: skipped", false},
       }) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(LumaFox::ContentErrorWatch::IsContentError(c.line), c.content);
  }
  // The watch listens from its construction until Stop. Of the four lines below, the warning drops
  // out by its level, the second error by its text and the last by coming after Stop, which leaves
  // one.
  LumaFox::ContentErrorWatch watch;
  platform::Log::SetStderrEnabled(false);
  platform::Log::Error("Resource \"Prefabs/Gone\" could not be loaded");
  platform::Log::Warning("Resource \"Prefabs/Warned\" could not be loaded");
  platform::Log::Error("Something else went wrong");
  watch.Stop();
  platform::Log::Error("Resource \"Prefabs/Later\" could not be loaded");
  platform::Log::SetStderrEnabled(true);
  EXPECT_EQ(watch.Lines(), std::vector<std::string>{"Resource \"Prefabs/Gone\" could not be loaded"});
}

// ================================================================ bounded waits

// A start-up whose device identity never reports ready.
class SilentDeviceBoot : public BootExt {
 public:
  // The callback is dropped without being called, so only the time limit can carry the start-up
  // on.
  void InitDeviceInfo(std::function<void()>) override {}
};
// The scene text can name the type by this string. Registration happens during static
// initialisation, before a test loads a scene.
const auto kRegisterSilentDeviceBoot = platform::Register<SilentDeviceBoot>("BootTests.SilentDeviceBoot");

class BoundedWaitsTest : public BootFixture {
 protected:
  void LoadBootAs(const std::string& type) {
    // Only the component's type name is swapped, so its settings and the rest of the scene are
    // those of the build.
    const std::string text = Replaced(BuildBootSceneText(), "\"BootExt\"", "\"" + type + "\"");
    ASSERT_NE(t->scenes().LoadFromJson(platform::Json::parse(text), "Boot", "Scenes/Boot"), nullptr);
    boot = dynamic_cast<BootExt*>(LumaFox::Boot::Instance());
    ASSERT_NE(boot, nullptr);
  }
};

TEST_F(BoundedWaitsTest, ADeviceThatNeverReportsReadyHoldsTheStartUpOnlyUntilItsBound) {
  LoadBootAs("BootTests.SilentDeviceBoot");
  // The outer limit of 20 game seconds is twice the 10 in the message, so a start-up that never
  // gives up fails the test and does not hang it.
  ASSERT_TRUE(StepUntil([&] { return log.Contains(platform::LogLevel::Error, "did not report ready"); }, 20.0f));
  EXPECT_GE(Now(), LumaFox::Boot::DEVICE_READY_TIMEOUT);
  EXPECT_TRUE(log.Contains("The device identity did not report ready within 10 seconds"));
  EXPECT_TRUE(StepUntil([&] { return Booted() && InGameView() != nullptr; }, 20.0f)) << "start-up goes on";
}

TEST_F(BoundedWaitsTest, AnAdServiceThatNeverInitialisesHoldsTheStartUpOnlyUntilItsBound) {
  auto scripted = std::make_unique<LumaFox::SDK::ScriptedAdService>();
  // Ownership moves away in the next line; this pointer serves only to reach the service
  // afterwards.
  LumaFox::SDK::ScriptedAdService* ads = scripted.get();
  LumaFox::SDK::AdServices::SetMediation(std::move(scripted));
  LoadBoot();
  ASSERT_TRUE(StepUntil([&] { return Booted(); }));
  const float bootedAt = Now();
  ASSERT_TRUE(StepUntil([&] { return log.Contains(platform::LogLevel::Error, "did not report itself initialised"); },
                        LumaFox::Boot::ADS_INIT_TIMEOUT + 5.0f));
  // One second of slack, since the wait may have begun a little before booting was seen to end:
  // with a limit of 15 seconds, at least 14 must have passed.
  EXPECT_GE(Now() - bootedAt, LumaFox::Boot::ADS_INIT_TIMEOUT - 1.0f);
  EXPECT_TRUE(log.Contains("The ad service did not report itself initialised within 15 seconds"));
  EXPECT_TRUE(log.Contains("Sound Mode: ")) << "the start-up routine ran to its end";
  // An uninitialised service must not be asked for a banner, even though the start-up has gone on.
  EXPECT_EQ(ads->CallCount("ShowBanner"), 0);
}

TEST_F(BoundedWaitsTest, AnAdServiceThatInitialisesInTimeEndsTheWaitWithoutAnError) {
  auto scripted = std::make_unique<LumaFox::SDK::ScriptedAdService>();
  LumaFox::SDK::ScriptedAdService* ads = scripted.get();
  LumaFox::SDK::AdServices::SetMediation(std::move(scripted));
  LoadBoot();
  ASSERT_TRUE(StepUntil([&] { return Booted(); }));
  // Ten frames are about 0.16 seconds, far inside the ad limit.
  t.Step(10, kDt);
  ads->CompleteInitialization();
  // Five seconds are well short of the 15-second limit, so the line can appear in time only if the
  // completion ended the wait.
  ASSERT_TRUE(StepUntil([&] { return log.Contains("Sound Mode: "); }, 5.0f));
  EXPECT_FALSE(log.Contains("did not report itself initialised"));
  EXPECT_TRUE(LumaFox::MaxMediation::Instance()->IsInitialized());
}

}  // namespace
}  // namespace boot_tests
