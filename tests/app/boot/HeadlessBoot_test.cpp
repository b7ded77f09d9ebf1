// The game binary with no scene named starts in the boot scene: from a fresh
// data folder it boots (offline without a backend address, online with the
// settings file naming a loopback backend) and ends in the first level.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/Utils.h"
#include "online/backend/GameInfo.h"
#include "online/backend/TrackingEvent.h"
#include "platform/core/Json.h"
#include "support/FakeBackend.h"
#include "support/GameProcess.h"
#include "lumafox_paths.h"

namespace {

using testing_support::FakeBackend;
using testing_support::GameProcess;

// What one finished run left behind. A run that could not be launched keeps status -1 and empty
// strings, so the tests' check for status 0 catches it too.
struct GameRun {
  int status = -1;
  std::string output;  // stdout and stderr
  std::string log;     // the log file
  std::vector<LumaFox::SDK::TrackingEvent> spooled;  // the analytics queue left on disk
};

// Gives each test an empty data folder and a decoy backend whose address sits in the environment
// while the test starts. TearDown then requires that the decoy was not contacted, so a test passes
// only if its game ignored that address.
class HeadlessBoot : public ::testing::Test {
 protected:
  void SetUp() override {
    // The shell names a backend of its own; the game under test must never see it.
    ::setenv(LumaFox::GameInfo::ENV_BACKEND_ADDRESS, shellBackend.BaseUrl().c_str(), 1);
    // The process id separates test programs running at the same time, the counter separates the
    // tests within one program.
    static int counter = 0;
    dir = std::filesystem::temp_directory_path() /
          ("lumafox-boot-run-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // A process id can be reused, so a folder left by an earlier run may carry the same name.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);  // fresh: nothing in it
  }
  void TearDown() override {
    EXPECT_EQ(shellBackend.Count(), 0u) << "the game took the backend of the shell's environment";
    ::unsetenv(LumaFox::GameInfo::ENV_BACKEND_ADDRESS);
    // With an error code a failed removal is ignored instead of throwing out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // Runs the game to its end and blocks meanwhile; it suits runs that stop by themselves after the
  // given seconds.
  GameRun Start(double seconds) {
    // The child inherits the environment as it stands at popen, so this has to come first.
    FakeBackend::ClearDeploymentEnvironment();
    const std::string cmd = std::string(LUMAFOX_GAME_BINARY) + " --headless --seconds " + std::to_string(seconds) +
                            " --data-dir " + dir.string() + " --log-file " + (dir / "log").string() + " 2>&1";
    GameRun run;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return run;
    // Reading until end of file before pclose keeps the game from blocking on a full pipe.
    std::array<char, 4096> buf{};
    while (size_t n = fread(buf.data(), 1, buf.size(), pipe)) run.output.append(buf.data(), n);
    // This is a wait status, not the bare exit code: exit code 1 arrives as 256 on Linux, and 0
    // means a normal exit with code 0.
    run.status = pclose(pipe);
    // Read only after pclose, when the game has finished writing. A missing log gives an empty
    // text.
    std::ifstream in(dir / "log");
    std::stringstream text;
    text << in.rdbuf();
    run.log = text.str();
    if (std::filesystem::exists(dir / "tracking.bin")) {
      try {
        if (auto events = LumaFox::Utils::LoadFileFullPath<LumaFox::SDK::TrackingEvents>(dir / "tracking.bin"))
          run.spooled = *events;
      } catch (const std::exception& e) {
        // An unreadable queue fails the test but still returns the run, so the output and log
        // remain available for messages.
        ADD_FAILURE() << "unreadable analytics spool: " << e.what();
      }
    }
    return run;
  }

  // Gives npos when the text is absent. As npos is the largest size_t, it would satisfy "position
  // < npos", so presence has to be checked before order.
  static size_t At(const std::string& text, const std::string& what) { return text.find(what); }

  FakeBackend shellBackend;
  std::filesystem::path dir;
};

TEST_F(HeadlessBoot, OfflineTheBootSceneShowsTheSplashForThreeSecondsAndEndsInTheFirstLevel) {
  GameRun run = Start(10);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("ERROR: AddressSanitizer"), std::string::npos) << run.output;

  const size_t start = At(run.log, "Sent loading_start");
  const size_t config = At(run.log, "[GameConfig]: {\"cfgId\":\"localConfig\"");
  const size_t end = At(run.log, "Sent loading_end");
  const size_t level = At(run.log, "Start Level PULLTHEPIN_1");
  ASSERT_NE(start, std::string::npos) << run.log;
  ASSERT_NE(config, std::string::npos) << "the built-in configuration\n" << run.log;
  ASSERT_NE(end, std::string::npos) << run.log;
  ASSERT_NE(level, std::string::npos) << "the first level\n" << run.log;
  EXPECT_LT(start, config);
  EXPECT_LT(config, end);
  EXPECT_LT(end, level);
  EXPECT_NE(At(run.log, "=====Loading level: PullThePin_1"), std::string::npos);

  std::vector<std::string> names;
  // Stays negative if no loading_end event is found, which the 3 second check would refuse.
  float loadingSeconds = -1.0f;
  for (const auto& e : run.spooled) {
    names.push_back(e.eventName);
    if (e.eventName == "loading_end") loadingSeconds = std::stof(e.value);
  }
  // A missing name yields names.size(), one past the last index, which is why the two events are
  // asserted to lie below it before being compared.
  auto index = [&](const std::string& name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
  ASSERT_LT(index("loading_start"), static_cast<long>(names.size())) << "the offline queue is kept on disk";
  ASSERT_LT(index("loading_end"), static_cast<long>(names.size()));
  EXPECT_LT(index("loading_start"), index("loading_end"));
  EXPECT_LT(index("loading_end"), index("level_attempts_1"));
  EXPECT_GE(loadingSeconds, 3.0f) << "the splash stays at least 3 seconds";
}

TEST_F(HeadlessBoot, WithABackendInTheSettingsFileTheDeviceRegistersAndPlaysTheBackendsLevels) {
  FakeBackend backend;
  // Configuration takes two steps: this reply only carries the address of a second document, which
  // holds the level list.
  backend.On("game/config", FakeBackend::Reply::Ok(platform::Json{{"message", backend.Url("configs/run.json")}}.dump()));
  backend.On("configs/run.json",
             FakeBackend::Reply::Ok(platform::Json{{"cfgId", "run-3"}, {"levelsData", {"TestWin_3", "TestWin_2"}}}.dump()));
  // The temporary stream closes at the end of this statement, so the settings are on disk before
  // the game starts.
  std::ofstream(dir / "deployment.json") << platform::Json{{"backendAddress", backend.BaseUrl()}}.dump();

  // The replies come in real time while the game steps its own clock as fast
  // as it can: wait for what the test needs, bounded by the wall clock.
  auto loadingStartSent = [&] {
    for (const auto& batch : backend.RequestsTo("tracking/events"))
      for (const auto& e : batch.JsonBody().value("subMessages", platform::Json::array()))
        if (e.value("eventName", "") == "loading_start") return true;
    return false;
  };
  // Reads the file anew on each call, so the polling below sees lines as they are added.
  auto log = [&] { return GameProcess::Read(dir / "log"); };
  FakeBackend::ClearDeploymentEnvironment();
  // No --seconds here: the run lasts until Stop is called.
  GameProcess game({"--headless", "--data-dir", dir.string(), "--log-file", (dir / "log").string()}, dir / "output");
  ASSERT_TRUE(game.Started());
  // The level's log line and the analytics upload may come in either order, so both must hold in
  // the same poll.
  const bool reached = game.WaitUntil([&] {
    const std::string text = log();
    return At(text, "Start Level TESTWIN_3") != std::string::npos && loadingStartSent();
  });
  // Stopped before any further assertion, and the log is read once more afterwards, so a timeout
  // is reported with the complete text.
  const int status = game.Stop();
  const std::string text = log();
  ASSERT_TRUE(reached) << "the backend's first level and the analytics upload\n" << text;
  ASSERT_EQ(status, 0) << game.Output();
  EXPECT_EQ(game.Output().find("ERROR: AddressSanitizer"), std::string::npos) << game.Output();
  // Fatal on a mismatch because the next line indexes the first request.
  ASSERT_EQ(backend.CountTo("player/auth/v2"), 1u) << text;
  EXPECT_FALSE(backend.RequestsTo("player/auth/v2")[0].JsonBody().value("lxUid", "").empty());
  EXPECT_EQ(backend.CountTo("game/config"), 1u);
  EXPECT_EQ(backend.CountTo("configs/run.json"), 1u);
  const size_t config = At(text, "[GameConfig]: {\"cfgId\":\"run-3\"");
  EXPECT_NE(config, std::string::npos) << text;
  EXPECT_LT(config, At(text, "Start Level TESTWIN_3")) << "the backend's list is played once it has arrived";
  EXPECT_EQ(At(text, "[GameConfig]: {\"cfgId\":\"localConfig\""), std::string::npos)
      << "the built-in configuration never stood in\n" << text;
}

}  // namespace
