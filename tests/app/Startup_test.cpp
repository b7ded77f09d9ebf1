// The initialisation routine and the configuration hand-over: nothing is
// built before the configuration arrives; then the gift progress, the
// catalogue, the progress file and the level list, in that order.
#include <gtest/gtest.h>

#include "app/AppTestUtil.h"
#include "foundation/OfflineData.h"

using LumaFox::OfflineData;

namespace {

// Drives the application through its start-up by hand: a test calls Init, hands over a GameConfig
// with ApplyGameConfig, steps the engine so that the waiting routine can go on, and then reads the
// results. Preferences and progress files that a start should find are written before Init. The
// later tests leave Init out and check what ApplyGameConfig copies and how preference-backed
// values are stored and read back.
class StartupTest : public app_test::AppTest {};

// Two test levels, then fifteen pin levels.
LumaFox::GameConfig ConfigWithLevels() {
  // The names come out as TestWin_2, TestWin_3, PullThePin_1 up to PullThePin_15: 2 + 15 = 17
  // entries, the length the first test expects.
  LumaFox::GameConfig config;
  std::vector<std::string> levels{"TestWin_2", "TestWin_3"};
  for (int i = 1; i <= 15; ++i) levels.push_back("PullThePin_" + std::to_string(i));
  config.levelsData = std::move(levels);
  return config;
}

platform::Routine MarkWhenReady(GameApplication* app, bool* done) {
  // Both pointers are used after the suspension, so the application and the flag must outlive the
  // routine.
  co_await app->WaitForData();
  *done = true;
}

TEST_F(StartupTest, TheLevelListWaitsForTheConfiguration) {
  OfflineData::SetInt(GameApplication::GIFT_PROGRESS, 7);
  bool waited = false;
  app->StartCoroutine(MarkWhenReady(app, &waited));
  app->Init();
  // Ten frames without a configuration show that neither the list nor the waiting routine goes on
  // by itself.
  t.Step(10);
  EXPECT_FALSE(app->IsLevelListReady());
  EXPECT_FALSE(waited);
  EXPECT_EQ(app->GetLevelName(), "") << "no level before the list is built";
  EXPECT_FALSE(app->IsShopInit());
  EXPECT_FALSE(platform::FileExists(SaveFile()));
  EXPECT_EQ(app->cashEarnPerVideo, 2000) << "the asset's amount, before any configuration";

  app->ApplyGameConfig(ConfigWithLevels());
  // Two frames let the suspended routines resume and finish before their results are read.
  t.Step(2);
  ASSERT_TRUE(app->IsLevelListReady());
  EXPECT_TRUE(waited);
  EXPECT_TRUE(app->IsShopInit());
  EXPECT_EQ(app->GetGiftProgress(), 7);
  EXPECT_EQ(app->SavedItemHashes(), app_test::StartItemHashes()) << "the progress file was loaded after the catalogue";
  EXPECT_TRUE(platform::FileExists(SaveFile()));
  app->BeginLevel();
  EXPECT_EQ(app->GetLevelName(), "TestWin_2");
  EXPECT_EQ(app->GetLevelNumber(), 1);
  EXPECT_EQ(app->Levels().ListLength(), 17);
  EXPECT_EQ(app->Levels().Names().back(), "PullThePin_15");
}

TEST_F(StartupTest, APlayedConfiguredLevelIsSkippedFromTheStart) {
  app_test::Bytes file;
  // One played level and cash 50, with no owned items. TestWin_2 is marked as played, so the first
  // level begun is TestWin_3, the second in the list, and it carries number 2.
  file.U16(1).U16(1).Digest("TestWin_2").I32(50).U16(0);
  WriteSaveFile(file.data);
  app->Init();
  app->ApplyGameConfig(ConfigWithLevels());
  t.Step(2);
  ASSERT_TRUE(app->IsLevelListReady());
  app->BeginLevel();
  EXPECT_EQ(app->GetLevelName(), "TestWin_3");
  EXPECT_EQ(app->GetLevelNumber(), 2);
  EXPECT_EQ(app->GetLevelIndex(), 2);
  EXPECT_EQ(app->GetCashAmount(), 50);
}

TEST_F(StartupTest, AListTakenBeforeIsNotReplaced) {
  // This list is set before Init, so the 17 configured names must be ignored while the wait still
  // ends.
  app->GenerateLevelList({"TestWin_3"});
  app->Init();
  app->ApplyGameConfig(ConfigWithLevels());
  t.Step(2);
  ASSERT_TRUE(app->IsLevelListReady());
  EXPECT_EQ(app->Levels().Names(), std::vector<std::string>{"TestWin_3"});
}

TEST_F(StartupTest, AConfigurationWithoutLevelsStillEndsTheWait) {
  LumaFox::GameConfig config;  // levelsData none
  app->Init();
  app->ApplyGameConfig(config);
  // List-ready means that the wait is over, not that a list exists: HasList stays false here.
  t.Step(2);
  EXPECT_TRUE(app->IsLevelListReady()) << "the level loop then falls back on its own";
  EXPECT_FALSE(app->Levels().HasList());
  EXPECT_EQ(app->GetLevelName(), "");
}

TEST_F(StartupTest, ConfigurationValuesAreHandedOver) {
  LumaFox::GameConfig config;
  config.reviewLevel = 7;
  config.pushNotificationMinLevel = 0;
  config.attMinLevel = 9;
  config.debugCode = "1234";
  config.showEasterEgg = true;
  config.discordLink = "";
  // Neither Init nor a frame is needed: the values are in place when the call returns.
  app->ApplyGameConfig(config);
  EXPECT_EQ(app->RatingMinLevel, 7);
  EXPECT_EQ(app->PushNotificationMinLevel, 0) << "taken whatever its value";
  EXPECT_EQ(app->ATTMinLevel, 9);
  EXPECT_EQ(app->debugCode, "1234");
  EXPECT_TRUE(app->showEasterEgg);
  EXPECT_EQ(app->discordLink, LumaFox::GameConfig::DEFAULT_DISCORD_LINK) << "an empty link keeps the shipped one";
  EXPECT_TRUE(app->IsRemoteConfigLoaded());
}

TEST_F(StartupTest, RewardAmountsFromTheConfiguration) {
  using LumaFox::GameParam;
  struct Case {
    const char* what;
    GameParam asset, configured, expected;
  };
  // The cases show the order of precedence: configuration, then asset, then built-in amounts. In
  // the first, the configured 2 and 1 replace the asset's larger 3 and 4, so this is a plain copy
  // and not a maximum.
  const Case cases[] = {
      {"configured amounts are copied", {1, 2, 3, 4}, {10, 20, 2, 1}, {10, 20, 2, 1}},
      {"none configured: the asset's own stay", {1, 2, 3, 4}, {}, {1, 2, 3, 4}},
      {"none anywhere: the built-in amounts", {}, {}, {1000, 2000, 3, 5}},
  };
  for (const Case& c : cases) {
    // Reset for each case, because ApplyGameConfig writes its result into this asset and the
    // amounts of the case before would count as the asset's own.
    app->gameParameters->data = c.asset;
    LumaFox::GameConfig config;
    config.gameParams = c.configured;
    app->ApplyGameConfig(config);
    EXPECT_EQ(app->gameParameters->data, c.expected) << c.what;
  }
}

TEST_F(StartupTest, PreferenceBackedValues) {
  app->SetGiftProgress(0);
  EXPECT_FALSE(OfflineData::ContainsKey(GameApplication::GIFT_PROGRESS)) << "an unchanged value is not written";
  app->SetGiftProgress(4);
  EXPECT_EQ(OfflineData::GetInt(GameApplication::GIFT_PROGRESS), 4);

  EXPECT_FALSE(app->HasAge());
  app->SetAge(12);
  EXPECT_EQ(OfflineData::GetInt(GameApplication::HAS_AGE), 12);
  EXPECT_FALSE(app->HasAge()) << "read when the application starts";
  // The stored 12 shows up only in an application that starts after it was written. The local
  // pointer is not used past this point; the next check asks Instance() again.
  platform::Destroy(app->gameObject());
  t.Step();
  EXPECT_TRUE(GameApplication::Instance()->HasAge());
}

}  // namespace
