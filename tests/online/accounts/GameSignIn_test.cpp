// The game binary with the local cloud services: the first run signs in with
// the simulated phone-platform account (deployment settings) and plays a
// level; the second run, without the sign-in setting, is still signed in as
// the same user, and the cloud record in the local store holds the progress.
// Each run ends on a log line of the game, bounded by the wall clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "app/ProgressFile.h"
#include "platform/cloud/JsonTree.h"
#include "platform/core/Json.h"
#include "platform/storage/KeyValueStore.h"
#include "GameRun.h"

namespace {


using accounts_test::GameRun;
using accounts_test::Play;

TEST(GameSignIn, APhonePlatformAccountStaysSignedInAndItsCloudRecordHoldsTheProgress) {
  const auto dir = std::filesystem::temp_directory_path() / ("lumafox-signin-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);

  const GameRun first = Play(dir, {{"simulatedGoogleAccount", "player@example.com"}, {"signInAtStart", "GOOGLE"}});
  ASSERT_EQ(first.status, 0) << first.output;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(first.output, m, std::regex("Signed in at start: GOOGLE, user ([A-Za-z0-9]+)")))
      << first.output;
  const std::string uid = m[1];

  const GameRun second = Play(dir, {{"simulatedGoogleAccount", "player@example.com"}});
  ASSERT_EQ(second.status, 0) << second.output;
  EXPECT_NE(second.output.find("Account start-up: state GOOGLE, user " + uid), std::string::npos) << second.output;
  EXPECT_EQ(second.output.find("Signed in at start"), std::string::npos) << "no second sign-in";

  auto store = platform::KeyValueStore::OpenFile(dir / "cloud.db");
  const std::string row = store->GetString("db/users/" + uid, "");
  const platform::Json record = platform::Json::parse(row, nullptr, false);
  ASSERT_TRUE(record.is_object()) << row;

  std::ifstream in(dir / "game.bin", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const ProgressFile::Contents progress = ProgressFile::Decode(bytes);
  EXPECT_EQ(record.value("g", -1), progress.cash.value_or(0)) << record.dump();
  EXPECT_GE(record.value("v", 0), 2) << "both runs saved into the record: " << record.dump();
  ASSERT_TRUE(record.contains("sih")) << record.dump();
  EXPECT_EQ(record["sih"].size(), progress.ownedItems.size()) << record.dump();
  std::filesystem::remove_all(dir);
}

}  // namespace
