// The shared player data and reward parameter assets.
#include <gtest/gtest.h>

#include "app/GameApplication.h"
#include "app/GameParameters.h"
#include "app/PlayerData.h"
#include "platform/core/Resources.h"
#include "platform/storage/Files.h"
#include "support/TestEngine.h"

namespace {

// Checks how cash and egg totals change and notify, how the application shares the player data and
// reward assets, and when defaults are filled in. The first test uses a separate PlayerData, so
// the shared asset stays out of it; the later ones go through GameApplication, where a cash change
// must lead to a save.
TEST(PlayerData, TotalsAndTheirNotifications) {
  testing_support::TestEngine t;
  PlayerData data;
  int cashEvents = 0, eggEvents = 0;
  data.CashChangedEvent += [&] { ++cashEvents; };
  data.EggChangedEvent += [&] { ++eggEvents; };

  data.AddCash(100);
  data.AddCash(-250);
  EXPECT_EQ(data.TotalCash(), 0) << "adding never goes below 0";
  data.SetCash(-30);
  EXPECT_EQ(data.TotalCash(), -30) << "setting stores the value as given";
  data.AddEgg(2);
  EXPECT_TRUE(data.IsEnoughEgg(2));
  EXPECT_FALSE(data.IsEnoughEgg(3));
  // The total is still -30 from SetCash, so even a price of 0 cannot be met.
  EXPECT_FALSE(data.IsEnoughCash(0));
  EXPECT_EQ(cashEvents, 3);
  EXPECT_EQ(eggEvents, 1);
  data.SetCash(INT32_MAX);
  data.AddCash(1);
  EXPECT_EQ(data.TotalCash(), INT32_MAX) << "no wrap-around";
}

TEST(PlayerData, SharedAssetsStartWithNoCashAndTheBuiltInRewards) {
  testing_support::TestEngine t;
  GameApplication* app = GameApplication::Instance();
  ASSERT_TRUE(app->playerData);
  ASSERT_TRUE(app->gameParameters);
  EXPECT_EQ(app->playerData.get(), platform::Resources::Load<PlayerData>("Data/PlayerData")) << "one shared asset";
  EXPECT_EQ(app->playerData->TotalCash(), 0) << "the asset gives nothing away";
  EXPECT_EQ(app->gameParameters->LevelCash(), 1000);
  EXPECT_EQ(app->gameParameters->ShopVideoCash(), 2000);
  EXPECT_EQ(app->gameParameters->Multiplier(), 3);
  EXPECT_EQ(app->gameParameters->GiftProgressLevelInc(), 5);
  EXPECT_TRUE(app->InitFireBaseEvent);
}

TEST(PlayerData, ACashChangeMarksTheProgressDirty) {
  testing_support::TestEngine t;
  GameApplication* app = GameApplication::Instance();
  app->CheckSaveData();
  EXPECT_FALSE(platform::FileExists(app->SaveFilePath())) << "nothing changed";
  // The change is made on the shared asset, not through the application's own AddCash, and the
  // next CheckSaveData must still write the file.
  app->playerData->AddCash(5);
  app->CheckSaveData();
  EXPECT_TRUE(platform::FileExists(app->SaveFilePath()));
}

TEST(GameParameters, DefaultsOnlyWhenAllFourAreZero) {
  testing_support::TestEngine t;
  GameParameters params;
  params.InitDefaultValue();
  EXPECT_EQ(params.data, (LumaFox::GameParam{1000, 2000, 3, 5}));
  // One value other than zero marks the whole set as given, so the three zeros stay and do not
  // become 1000, 2000 and 3.
  params.data = {0, 0, 0, 7};
  params.InitDefaultValue();
  EXPECT_EQ(params.data, (LumaFox::GameParam{0, 0, 0, 7}));
}

}  // namespace
