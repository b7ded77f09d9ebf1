// The data folder's upkeep: temporary files of writes cut short by a kill are
// removed when the engine starts, an unusable file is kept aside under a name
// of its own, and preference changes reach the disk at the end of their frame.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "platform/core/Engine.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/storage/Files.h"
#include "platform/storage/KeyValueStore.h"
#include "support/TestEngine.h"

namespace platform {
namespace {

using testing::TempFolder;

// The id of a process that has ended (and been reaped).
pid_t DeadPid() {
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

void Touch(const std::filesystem::path& path, const std::string& text = "x") { std::ofstream(path) << text; }

std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(AtomicWriteTemporaries, OnlyTheWritersOwnNamesCount) {
  struct Case {
    const char* name;
    bool matches;
    long pid;
  };
  const Case cases[] = {
      {".tracking.bin.tmp.4242.0", true, 4242},
      {".game.bin.tmp.17.12", true, 17},
      {".preferences.sqlite.tmp.1.3", true, 1},
      {"tracking.bin.tmp.4242.0", false, 0},   // not hidden
      {".tracking.bin.tmp.42x.0", false, 0},   // pid not a number
      {".tracking.bin.tmp.4242.", false, 0},   // no counter
      {".tracking.bin.tmp..0", false, 0},      // no pid
      {".tracking.bin.bak.4242.0", false, 0},  // not ".tmp"
      {".tmp.4242.0", false, 0},               // no target
      {"tracking.bin", false, 0},
      {"game.bin.unreadable-20240101-000000", false, 0},
  };
  for (const Case& c : cases) {
    long pid = 0;
    EXPECT_EQ(IsAtomicWriteTemporary(c.name, &pid), c.matches) << c.name;
    if (c.matches) EXPECT_EQ(pid, c.pid) << c.name;
  }
}

TEST(AtomicWriteTemporaries, ThoseOfEndedProcessesAreRemovedAtEngineStart) {
  TempFolder dir;
  const auto data = dir / "data";
  std::filesystem::create_directories(data);
  const std::string dead = std::to_string(DeadPid());
  const std::string live = std::to_string(::getppid());
  Touch(data / (".tracking.bin.tmp." + dead + ".0"));
  Touch(data / (".game.bin.tmp." + dead + ".3"));
  Touch(data / (".save.bin.tmp." + live + ".1"));  // its writer still runs
  Touch(data / "tracking.bin");
  Touch(data / "game.bin.tmp.notours");

  EngineOptions options;
  options.dataDir = data;
  testing_support::TestEngine t(options);

  EXPECT_EQ(Names(data), (std::vector<std::string>{".save.bin.tmp." + live + ".1", "game.bin.tmp.notours",
                                                   "tracking.bin"}));
}

TEST(AtomicWriteTemporaries, AWriteOfThisProcessIsNeverTakenForStale) {
  TempFolder dir;
  Touch(dir / (".game.bin.tmp." + std::to_string(::getpid()) + ".0"));
  EXPECT_TRUE(RemoveStaleTemporaryFiles(dir.Path()).empty());
  EXPECT_EQ(Names(dir.Path()).size(), 1u);
}

TEST(MoveAside, KeepsTheBytesUnderAFreshNameEachTime) {
  TempFolder dir;
  std::vector<std::filesystem::path> kept;
  for (const char* text : {"first", "second", "third"}) {
    Touch(dir / "game.bin", text);
    std::string error;
    auto aside = MoveAside(dir / "game.bin", "unreadable", &error);
    ASSERT_TRUE(aside) << error;
    EXPECT_FALSE(FileExists(dir / "game.bin"));
    EXPECT_EQ(aside->parent_path(), dir.Path());
    EXPECT_EQ(aside->filename().string().rfind("game.bin.unreadable-", 0), 0u) << *aside;
    EXPECT_EQ(ReadFileText(*aside), std::string(text));
    kept.push_back(*aside);
  }
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(std::unique(kept.begin(), kept.end()), kept.end()) << "no copy overwrites another";

  std::string error;
  EXPECT_FALSE(MoveAside(dir / "missing.bin", "unreadable", &error));
  EXPECT_NE(error.find("missing.bin"), std::string::npos) << error;
}

TEST(PreferencesOnDisk, AChangeIsWrittenAtTheEndOfItsFrame) {
  TempFolder dir;
  const auto data = dir / "data";
  EngineOptions options;
  options.dataDir = data;
  testing_support::TestEngine t(options, /*filePreferences=*/true);
  // Read back through a second store on the same file, as a process after a kill would.
  auto onDisk = [&](const std::string& key) {
    auto other = KeyValueStore::OpenFile(data / "preferences.sqlite");
    return other->GetString(key, "<none>");
  };

  PlayerPrefs::SetString("LXUID", "uid-1");
  EXPECT_EQ(onDisk("LXUID"), "<none>") << "not before the frame ends";
  t.Step(1);
  EXPECT_EQ(onDisk("LXUID"), "uid-1");
  EXPECT_FALSE(t->preferences().HasUnflushedChanges());

  // Several changes in one frame go in one write.
  PlayerPrefs::SetString("a", "1");
  PlayerPrefs::SetString("b", "2");
  PlayerPrefs::DeleteKey("LXUID");
  t.Step(1);
  EXPECT_EQ(onDisk("a"), "1");
  EXPECT_EQ(onDisk("b"), "2");
  EXPECT_EQ(onDisk("LXUID"), "<none>");
}

}  // namespace
}  // namespace platform
