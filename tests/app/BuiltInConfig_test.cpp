// The configuration a player gets offline: the built-in file and the one
// compiled in agree, and with them every kind of shop item can be had: the
// hidden eggs show, found eggs pay for the egg items, and the gift items are
// listed and offered by the gift bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/DefaultGameConfig.h"
#include "lumafox_paths.h"
#include "online/backend/GameConfig.h"
#include "platform/storage/Files.h"
#include "shop/catalogue/ShopCatalogue.h"
#include "support/TestEngine.h"
#include "views/GiftView.h"

namespace {

const std::filesystem::path kSourceResources = LUMAFOX_SOURCE_RESOURCES;

std::string ReadFile(const std::filesystem::path& path) { return platform::ReadFileText(path).value_or(""); }

LumaFox::GameConfig BuiltInFile() {
  return LumaFox::GameConfig::FromJson(ReadFile(kSourceResources / "Config" / "data.json"));
}

TEST(BuiltInConfig, TheFileAndTheCompiledInConfigurationAgree) {
  const LumaFox::GameConfig file = BuiltInFile();
  const LumaFox::GameConfig compiled = DefaultGameConfig();
  EXPECT_EQ(file.levelsData, compiled.levelsData);
  EXPECT_EQ(file.showEasterEgg, compiled.showEasterEgg);
  EXPECT_EQ(file.gameParams, compiled.gameParams);
}

TEST(BuiltInConfig, EggsGiftsAndEveryShopItemAreWithinReach) {
  const LumaFox::GameConfig config = BuiltInFile();
  EXPECT_TRUE(config.showEasterEgg) << "the levels' eggs and the gift view show";
  testing_support::TestEngine engine;  // the catalogue keeps its active items in the preferences
  ShopCatalogue shop;
  ASSERT_TRUE(shop.InitShopFromText(ReadFile(kSourceResources / "Data" / "shop_categories.txt"),
                                    ReadFile(kSourceResources / "Data" / "shop_items.txt"), config.showEasterEgg));
  int gifts = 0, eggPrice = 0;
  for (const ShopItemPtr& item : shop.Items()) {
    if (item->currency == "egg") eggPrice += item->cost;
    if (item->currency != "gift") continue;
    ++gifts;
    const auto& listed = shop.GetShopItemList(item->category ? item->category->name : "");
    EXPECT_NE(std::find(listed.begin(), listed.end(), item), listed.end()) << item->name << " is in the grid";
  }
  ASSERT_GT(gifts, 0);
  ASSERT_GT(eggPrice, 0);
  // The levels of the list hide at least this many eggs (pull-the-pin 19,
  // hide-and-seek 1-5, walk-and-paint 5, car ramp 2-5).
  constexpr int kHiddenEggs = 11;
  EXPECT_LE(eggPrice, kHiddenEggs * GiftView::EGGS_PER_FOUND_EGG) << "the egg items can all be bought";
  const int step = config.gameParams.giftProgressLevelInc;
  ASSERT_GT(step, 0) << "a step of its own, not the default of one twentieth";
  const int eggsPerGift = (GiftView::MAX_PROGRESS + step - 1) / step;
  EXPECT_LE(gifts * eggsPerGift, kHiddenEggs) << "every gift can be won in one pass through the list";
}

}  // namespace
