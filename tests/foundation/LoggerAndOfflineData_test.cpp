// The log line form and typed preferences.
#include <gtest/gtest.h>

#include "foundation/Logger.h"
#include "foundation/OfflineData.h"
#include "foundation/Singleton.h"
#include "online/backend/DeviceInfo.h"
#include "platform/core/Log.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/storage/KeyValueStore.h"
#include "support/TestEngine.h"

using namespace platform;
using LumaFox::Logger;
using LumaFox::OfflineData;

namespace {

// Puts a user id into the shared DeviceInfo singleton for one block. The singleton outlives the
// test, so the destructor clears the id again, or later log lines would carry it. It clears rather
// than restores, so an inner scope would wipe the id of an outer one.
struct UserIdScope {
  explicit UserIdScope(std::string id) { LumaFox::Utilities::Singleton<LumaFox::SDK::DeviceInfo>::Instance()->lxUID = id; }
  ~UserIdScope() { LumaFox::Utilities::Singleton<LumaFox::SDK::DeviceInfo>::Instance()->lxUID.clear(); }
};

TEST(Logger, LineIsTagThenBracketedUserIdThenMessageWithNoSeparator) {
  testing_support::TestEngine t;
  LogCapture cap;
  // Logged while no user id is set: the brackets vanish with the id, so the line is "[Boot]ready"
  // and not "[Boot][]ready".
  Logger::Important("ready", "[Boot]");
  {
    UserIdScope id("42");
    Logger::Important("ready", "[Boot]");
    Logger::Error(7, "[Boot]");
    Logger::Important("default tag");
  }
  // An ASSERT, because the checks below index up to entry 3.
  ASSERT_EQ(cap.entries().size(), 4u);
  EXPECT_EQ(cap.entries()[0].message, "[Boot]ready");
  EXPECT_EQ(cap.entries()[0].level, LogLevel::Info);
  EXPECT_EQ(cap.entries()[1].message, "[Boot][42]ready");
  EXPECT_EQ(cap.entries()[2].message, "[Boot][42]7");
  EXPECT_EQ(cap.entries()[2].level, LogLevel::Error);
  EXPECT_EQ(cap.entries()[3].message, "[LumaFox][42]default tag");
}

TEST(Logger, InfoAndWarningOnlyInDebugBuilds) {
  testing_support::TestEngine t;
  LogCapture cap;
  Logger::Info("i");
  Logger::Warning("w");
  // Comparing against kDebugLines lets the same test hold in both build kinds.
  EXPECT_EQ(cap.entries().size(), Logger::kDebugLines ? 2u : 0u);
}

TEST(OfflineData, TypedValuesDefaultsAndBools) {
  testing_support::TestEngine t;
  OfflineData::SetInt("count", 3);
  OfflineData::SetFloat("volume", 0.25f);
  OfflineData::SetString("name", "fox");
  OfflineData::SetBool("flag", true);
  EXPECT_EQ(OfflineData::GetInt("count", 0), 3);
  EXPECT_FLOAT_EQ(OfflineData::GetFloat("volume", 1), 0.25f);
  EXPECT_EQ(OfflineData::GetString("name", ""), "fox");
  EXPECT_TRUE(OfflineData::GetBool("flag", false));
  // Reads the same key past OfflineData to see the raw stored value.
  EXPECT_EQ(PlayerPrefs::GetInt("flag"), 1) << "a bool is stored as 1 or 0";
  EXPECT_EQ(OfflineData::GetInt("missing", 9), 9);
  EXPECT_TRUE(OfflineData::GetBool("missing", true));
  OfflineData::SetInt("two", 2);
  // The default is true here, so false can come only from the stored 2 and not from the fallback.
  EXPECT_FALSE(OfflineData::GetBool("two", true)) << "only 1 reads as true";
  EXPECT_TRUE(OfflineData::ContainsKey("two"));
  OfflineData::ClearKey("two");
  EXPECT_FALSE(OfflineData::ContainsKey("two"));
}

TEST(OfflineData, EmptyKeysTable) {
  testing_support::TestEngine t;
  // Getters answer an empty key with the caller's default. The defaults are non-zero so that a
  // plain zero result would fail.
  EXPECT_EQ(OfflineData::GetInt("", 7), 7);
  EXPECT_FLOAT_EQ(OfflineData::GetFloat("", 1.5f), 1.5f);
  EXPECT_EQ(OfflineData::GetString("", "d"), "d");
  EXPECT_TRUE(OfflineData::GetBool("", true));
  struct Case {
    std::function<void()> set;
    const char* message;
  };
  const Case cases[] = {
      {[] { OfflineData::SetString("", "x"); }, "[LumaFox]LumaFoxOfflineData - SetString: Key can't null"},
      {[] { OfflineData::SetInt("", 1); }, "[LumaFox]LumaFoxOfflineData - SetInt: Key can't null"},
      {[] { OfflineData::SetFloat("", 1); }, "[LumaFox]LumaFoxOfflineData - SetFloat: Key can't null"},
      {[] { OfflineData::SetBool("", true); }, "[LumaFox]LumaFoxOfflineData - SetBool: Key can't null"},
  };
  for (const auto& c : cases) {
    // A fresh capture per case makes entry 0 the line of this setter.
    LogCapture cap;
    c.set();
    ASSERT_EQ(cap.Count(LogLevel::Error), 1u) << c.message;
    EXPECT_EQ(cap.entries()[0].message, c.message);
    // The refused write must not leave a value behind under the empty key.
    EXPECT_FALSE(PlayerPrefs::HasKey(""));
  }
}

TEST(OfflineData, ValuesReachTheFileWhenTheGamePauses) {
  // The process id keeps parallel runs apart, and the removal drops leftovers that would make the
  // first read meaningless.
  auto dir = std::filesystem::temp_directory_path() / ("lumafox-prefs-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  EngineOptions o;
  o.dataDir = dir;
  {
    testing_support::TestEngine t(o, true);
    OfflineData::SetInt("LEVEL", 5);
    // Pausing is the one step between setting the value and reading the file, so the pause itself
    // has to write it out.
    t->SetPaused(true);
    // On the disk while the game is still running (as if it were killed now),
    // not only once the engine shuts down.
    auto onDisk = KeyValueStore::OpenFile(dir / "preferences.sqlite");
    ASSERT_NE(onDisk, nullptr);
    EXPECT_EQ(onDisk->GetInt("LEVEL", 0), 5);
  }
  {
    testing_support::TestEngine t(o, true);
    // A second engine on the same folder, started after the first is destroyed. The default 0
    // differs from 5, so the value must come from the file.
    EXPECT_EQ(OfflineData::GetInt("LEVEL", 0), 5);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
