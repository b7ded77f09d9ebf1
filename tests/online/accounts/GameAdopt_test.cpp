// The game binary on two data folders sharing one local cloud file: the first
// device plays and signs in, the account then earns cash elsewhere; the second
// device, fresh, signs in into the same account at start, adopts the cloud
// record and plays a level. Its cash goes on from the adopted cash, and the
// cloud record is not overwritten with the fresh device's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/ProgressFile.h"
#include "platform/cloud/JsonTree.h"
#include "platform/core/Json.h"
#include "platform/storage/KeyValueStore.h"
#include "GameRun.h"

namespace {


using accounts_test::GameRun;
using accounts_test::Play;

int32_t CashOf(const std::filesystem::path& dir) {
  std::ifstream in(dir / "game.bin", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ProgressFile::Decode(bytes).cash.value_or(0);
}

// The account earned cash elsewhere meanwhile (the cloud file keeps a row per record).
void SetRecord(const std::filesystem::path& cloudFile, const std::string& uid, const platform::Json& record) {
  auto store = platform::KeyValueStore::OpenFile(cloudFile);
  store->SetString("db/users/" + uid, record.dump());
}

platform::Json Records(const std::filesystem::path& cloudFile) {
  auto store = platform::KeyValueStore::OpenFile(cloudFile);
  platform::Json users = platform::Json::object();
  const std::string prefix = "db/users/";
  for (const std::string& key : store->Keys())
    if (key.rfind(prefix, 0) == 0)
      users[key.substr(prefix.size())] = platform::Json::parse(store->GetString(key), nullptr, false);
  return users;
}

TEST(GameAdopt, AFreshDeviceTakesTheAccountsCashAndGoesOnFromIt) {
  const auto root = std::filesystem::temp_directory_path() / ("lumafox-adopt-" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  const auto cloudFile = root / "shared-cloud.db";
  const platform::Json deployment = {{"cloudFile", cloudFile.string()},
                                     {"simulatedGoogleAccount", "player@example.com"},
                                     {"signInAtStart", "GOOGLE"}};

  const GameRun first = Play(root / "dev1", deployment);
  ASSERT_EQ(first.status, 0) << first.output;
  platform::Json users = Records(cloudFile);
  ASSERT_TRUE(users.is_object() && users.size() == 1u) << users.dump();
  const std::string uid = users.begin().key();
  const int32_t firstCash = 500;
  SetRecord(cloudFile, uid, {{"g", firstCash}, {"v", 50}});

  const GameRun second = Play(root / "dev2", deployment);
  ASSERT_EQ(second.status, 0) << second.output;
  const int32_t secondCash = CashOf(root / "dev2");
  EXPECT_GE(secondCash, firstCash) << "the adopted cash, and what the level paid " << Records(cloudFile).dump();
  users = Records(cloudFile);
  EXPECT_EQ(users[uid].value("g", -1), secondCash) << users.dump();
  EXPECT_EQ(users.size(), 1u) << users.dump();
  std::filesystem::remove_all(root);
}

}  // namespace
