// The real game binary, headless and offline, killed with SIGKILL at random
// moments a hundred times in a row in one data folder. After every kill the
// folder must still hold all of the progress, the same user id, and every
// analytics event that was queued more than a second before the kill (offline
// nothing is sent, so nothing may ever leave the spool).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/AppTestUtil.h"
#include "app/LevelHash.h"
#include "app/ProgressFile.h"
#include "foundation/Utils.h"
#include "online/backend/GameInfo.h"
#include "online/backend/TrackingEvent.h"
#include "platform/storage/Files.h"
#include "platform/storage/KeyValueStore.h"
#include "lumafox_paths.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class KillAndRestart : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("lumafox-kill-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ec;
    if (!HasFailure()) std::filesystem::remove_all(dir, ec);
  }

  // Starts the game on the data folder; its log goes to `log`.
  pid_t Start(const std::filesystem::path& log, double seconds) {
    const std::string secondsText = std::to_string(seconds);
    const std::string dataDir = dir.string();
    const std::string logFile = log.string();
    std::vector<const char*> argv = {LUMAFOX_GAME_BINARY, "--headless",      "--seconds", secondsText.c_str(),
                                     "--data-dir",        dataDir.c_str(), "--log-file", logFile.c_str(),
                                     nullptr};
    // Offline: none of the shell's deployment settings reach the game.
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) {
      bool deployment = false;
      for (const char* variable : LumaFox::GameInfo::DEPLOYMENT_VARIABLES)
        deployment = deployment || std::string_view(*e).substr(0, std::strlen(variable) + 1) == std::string(variable) + "=";
      if (!deployment) envp.push_back(*e);
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, LUMAFOX_GAME_BINARY, &actions, nullptr, const_cast<char* const*>(argv.data()),
                               envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
  }
  static int Wait(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
  }

  std::string UserId() {
    auto store = platform::KeyValueStore::OpenFile(dir / "preferences.sqlite");
    return store->GetString("LXUID", "");
  }
  std::vector<LumaFox::SDK::TrackingEvent> Spool() {
    if (!std::filesystem::exists(dir / "tracking.bin")) return {};
    auto events = LumaFox::Utils::LoadFileFullPath<LumaFox::SDK::TrackingEvents>(dir / "tracking.bin");
    return events ? *events : std::vector<LumaFox::SDK::TrackingEvent>{};
  }
  // Names in the data folder that say a file was found broken.
  std::vector<std::string> KeptAside() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      if (name.find(".unreadable-") != std::string::npos || name.find(".corrupt") != std::string::npos)
        out.push_back(name);
    }
    return out;
  }

  std::filesystem::path dir;
};

TEST_F(KillAndRestart, NoProgressUserIdOrOlderEventIsLostToAHundredKills) {
  // Progress as a player would have it: two levels, cash, the start items and
  // one bought item. No run of the game ever ends normally before the last one.
  const std::set<LevelHash> levels = {LevelHash::Of("PullThePin_1"), LevelHash::Of("PullThePin_2")};
  std::set<LevelHash> items = app_test::StartItemHashes();
  items.insert(LevelHash::Of("guy_ninja"));
  ASSERT_TRUE(platform::WriteFileAtomic(dir / "game.bin", *ProgressFile::Encode(levels, 4321, items)));

  std::string userId;               // made by the first run, kept ever after
  std::set<std::string> everSpooled;  // event ids; offline none may leave the spool
  int loadingStartsDue = 0;

  std::mt19937 random(20240613u);
  std::uniform_real_distribution<double> shortLife(0.03, 0.5), longLife(2.2, 3.0);
  constexpr int kKills = 100;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    // Most runs die early in the start-up; every eighth (the first among them)
    // lives past its first events.
    const double life = kill % 8 == 0 ? longLife(random) : shortLife(random);
    const std::filesystem::path log = dir / ("log-" + std::to_string(kill));
    const Clock::time_point started = Clock::now();
    // Long enough in game time that no build ends it first: headless, game time runs ahead of the clock.
    const pid_t pid = Start(log, 36000.0);
    ASSERT_GT(pid, 0);

    // Watch the log for the moment the start-up reports its first event.
    // A long life is counted from that moment, so a loaded machine that is
    // slow to start the game still lets the run live past its first events.
    const bool longRun = kill % 8 == 0;
    std::optional<Clock::time_point> loadingStartSeen;
    auto lived = [&] {
      const Clock::time_point now = Clock::now();
      if (!longRun) return now - started >= std::chrono::duration<double>(life);
      if (!loadingStartSeen) return now - started >= std::chrono::seconds(60);
      return now - *loadingStartSeen >= std::chrono::duration<double>(life);
    };
    while (!lived()) {
      if (!loadingStartSeen && ReadText(log).find("Sent loading_start") != std::string::npos)
        loadingStartSeen = Clock::now();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const Clock::time_point killedAt = Clock::now();
    ::kill(pid, SIGKILL);
    const int status = Wait(pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the game ended by itself: " << ReadText(log);
    if (loadingStartSeen && killedAt - *loadingStartSeen >= std::chrono::seconds(2)) ++loadingStartsDue;

    // The progress is all there.
    const auto bytes = platform::ReadFileBytes(dir / "game.bin");
    ASSERT_TRUE(bytes) << "game.bin is gone";
    const ProgressFile::Contents progress = ProgressFile::Decode(*bytes);
    ASSERT_TRUE(progress.readable()) << progress.error;
    EXPECT_EQ(progress.playedLevels, levels);
    EXPECT_EQ(progress.cash, 4321);
    EXPECT_EQ(progress.ownedItems, items);

    // The same user: the id made by the first run, and one first start.
    if (kill == 0) {
      userId = UserId();
      ASSERT_FALSE(userId.empty()) << "the new user id was not kept: " << ReadText(log);
    }
    EXPECT_EQ(UserId(), userId);

    // Every event that ever reached the spool is still in it, and the first
    // events of every run that lived two seconds past them too (a loaded test machine
    // runs the sanitizer build at a few frames a second).
    std::vector<LumaFox::SDK::TrackingEvent> spool;
    ASSERT_NO_THROW(spool = Spool());
    std::set<std::string> now;
    int firstOpens = 0, loadingStarts = 0;
    for (const auto& e : spool) {
      now.insert(e.eId);
      firstOpens += e.eventName == "first_open";
      loadingStarts += e.eventName == "loading_start";
    }
    for (const std::string& id : everSpooled) EXPECT_TRUE(now.count(id)) << "event " << id << " was lost";
    everSpooled.insert(now.begin(), now.end());
    EXPECT_EQ(firstOpens, 1) << "the install is reported once, by the first run";
    EXPECT_GE(loadingStarts, loadingStartsDue);

    EXPECT_TRUE(KeptAside().empty()) << KeptAside().front() << " was found broken";
    if (HasFailure()) break;
  }

  // A last whole run cleans up what the kills left behind and exits normally.
  const pid_t last = Start(dir / "log-last", 3.0);
  ASSERT_GT(last, 0);
  const int lastStatus = Wait(last);
  EXPECT_TRUE(WIFEXITED(lastStatus) && WEXITSTATUS(lastStatus) == 0) << ReadText(dir / "log-last");
  for (const auto& e : std::filesystem::directory_iterator(dir))
    EXPECT_FALSE(platform::IsAtomicWriteTemporary(e.path().filename().string())) << e.path() << " stayed behind";
  EXPECT_EQ(UserId(), userId);
  EXPECT_EQ(ProgressFile::Decode(*platform::ReadFileBytes(dir / "game.bin")).playedLevels, levels);
}

}  // namespace
