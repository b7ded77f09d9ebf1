// The shop catalogue: the authored resources, faulty catalogues, the listed
// and the hidden gift items, and the active item of each switchable category.
#include <gtest/gtest.h>

#include <set>

#include "app/GameApplication.h"
#include "foundation/OfflineData.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/render/Texture.h"
#include "shop/catalogue/ShopCatalogue.h"
#include "support/TestEngine.h"

using LumaFox::OfflineData;

namespace {

// Checks how category and item text becomes linked catalogue objects, which items are listed or
// hidden, and which item is active in a switchable category. Most tests pass the two small texts
// below to InitShopFromText and then query the same ShopCatalogue; later ones load the authored
// resources through InitShop, and the last goes through the GameApplication singleton. A player's
// choice travels through OfflineData under "shop_active_" plus the category name, and the tests
// store it before they initialise the catalogue. Lists are compared by item name, in order, which
// is what NamesOf extracts.
std::vector<std::string> NamesOf(const std::vector<ShopItemPtr>& items) {
  std::vector<std::string> out;
  for (const auto& i : items) out.push_back(i->name);
  return out;
}

// A small catalogue: two switchable categories (one without a start item), a
// collecting one, a gift item and an item of a category that does not exist.
constexpr const char* kCategories = R"(# fixture
{guy}
canChange = 1
text = SHOP_GUY
iconPath = Icons/guy

{pin}
canChange = 1

{item}
canChange = 0
)";

// The tests lean on these exact roles: Hero is the one start item, Wizard the one gift item, and
// Golden sits in a switchable category that has no start item. Adding a second gift or start item
// here would change the expected draws and active items below.
constexpr const char* kItems = R"(
{Hero}
category = guy
currency = cash
cost = 0
isStartItem = 1
prefabPath = Prefabs/Hero

{Ninja}
category = guy
currency = video
cost = 3
isStartItem = 0

{Wizard}
category = guy
currency = gift
cost = 0
isStartItem = 0

{Golden}
category = pin
currency = egg
cost = 5
isStartItem = 0

{Sofa}
category = item
currency = cash
cost = 900
isStartItem = 0

{Ghost}
category = spooky
currency = cash
cost = 1
isStartItem = 0
)";

// The engine is declared before the catalogue, so it is constructed first and destroyed last. Each
// test gets a fresh pair. random() hands out the engine's generator, which the gift draw takes as
// an argument.
class CatalogueTest : public ::testing::Test {
 protected:
  testing_support::TestEngine t;
  ShopCatalogue shop;
  platform::Random& random() { return t->random(); }
};

TEST_F(CatalogueTest, ReadsCategoriesAndItemsInFileOrder) {
  ASSERT_TRUE(shop.InitShopFromText(kCategories, kItems, false));
  EXPECT_TRUE(shop.IsShopInit());
  ASSERT_EQ(shop.Categories().size(), 3u);
  const ShopCategoryPtr guy = shop.FindShopCategoryData("guy");
  ASSERT_TRUE(guy);
  EXPECT_TRUE(guy->canChange);
  EXPECT_EQ(guy->text, "SHOP_GUY");
  EXPECT_EQ(guy->iconPath, "Icons/guy");
  EXPECT_FALSE(shop.FindShopCategoryData("item")->canChange);
  EXPECT_EQ(NamesOf(shop.Items()), (std::vector<std::string>{"Hero", "Ninja", "Wizard", "Golden", "Sofa", "Ghost"}));
  // Ownership is not known while the text is parsed, so the unowned list starts as the full list,
  // gift items included, and shrinks only when items are removed from it.
  EXPECT_EQ(NamesOf(shop.UnownedItems()), NamesOf(shop.Items()));

  const ShopItemPtr ninja = shop.FindShopItemData("Ninja");
  ASSERT_TRUE(ninja);
  // Compares pointers, not names: the category text of an item is resolved to the very object that
  // the category lookup returns.
  EXPECT_EQ(ninja->category, guy);
  EXPECT_EQ(ninja->currency, "video");
  EXPECT_EQ(ninja->cost, 3);
  EXPECT_FALSE(ninja->isStartItem);
  // The hash is the one LevelHash gives for the name, so renaming an item changes its hash as
  // well.
  EXPECT_EQ(ninja->GetHash(), LevelHash::Of("Ninja"));
  EXPECT_EQ(shop.FindShopItemData("Hero")->prefabPath, "Prefabs/Hero");
  EXPECT_FALSE(shop.FindShopItemData("ninja")) << "names are exact";
}

TEST_F(CatalogueTest, GiftItemsAreListedOnlyWithTheEasterEgg) {
  ASSERT_TRUE(shop.InitShopFromText(kCategories, kItems, false));
  EXPECT_EQ(NamesOf(shop.GetShopItemList("guy")), (std::vector<std::string>{"Hero", "Ninja"}));
  EXPECT_TRUE(shop.FindShopItemData("Wizard"));
  // With Wizard as the sole gift item the draw has one possible result, so the test needs no fixed
  // seed. It also shows that an item hidden from the list can still be drawn.
  EXPECT_EQ(shop.GetRandomGiftItem(random()), shop.FindShopItemData("Wizard"));
  // The draw looks at unowned items, so taking Wizard off that list leaves no candidate and the
  // result is null.
  shop.RemoveUnownedItem(shop.FindShopItemData("Wizard").get());
  EXPECT_FALSE(shop.GetRandomGiftItem(random())) << "every gift item owned";

  // The same object is initialised a second time with the flag on. Wizard now appears in its file
  // position, after Ninja, and the two earlier names are not doubled.
  ASSERT_TRUE(shop.InitShopFromText(kCategories, kItems, true));
  EXPECT_EQ(NamesOf(shop.GetShopItemList("guy")), (std::vector<std::string>{"Hero", "Ninja", "Wizard"}));
}

TEST_F(CatalogueTest, AnItemOfAnUnknownCategoryIsListedUnderItsText) {
  ASSERT_TRUE(shop.InitShopFromText(kCategories, kItems, false));
  const ShopItemPtr ghost = shop.FindShopItemData("Ghost");
  // The category pointer is null here, so code that follows item->category has to test it first;
  // the listing below still works because it goes by the text.
  EXPECT_FALSE(ghost->category);
  EXPECT_EQ(NamesOf(shop.GetShopItemList("spooky")), std::vector<std::string>{"Ghost"});
  EXPECT_TRUE(shop.GetShopItemList("nothing").empty());
}

TEST_F(CatalogueTest, ActiveItemsOfTheSwitchableCategories) {
  // Sofa is a real item of this category, so if the key were read it would be found and the null
  // check on "item" below would fail.
  OfflineData::SetString("shop_active_item", "Sofa");  // not switchable: never read
  ASSERT_TRUE(shop.InitShopFromText(kCategories, kItems, false));
  EXPECT_EQ(shop.GetShopActiveItem("guy"), shop.FindShopItemData("Hero")) << "the start item";
  EXPECT_FALSE(shop.GetShopActiveItem("pin")) << "switchable, but no start item and no choice";
  EXPECT_FALSE(shop.GetShopActiveItem("item"));
  // guy and pin make the two entries; pin is counted although its active item is null, while item
  // has no entry at all.
  EXPECT_EQ(shop.ActiveItems().size(), 2u) << "an entry for each switchable category, even an empty one";

  shop.SaveShopActiveItem(shop.FindShopItemData("Ninja"));
  EXPECT_EQ(shop.GetShopActiveItem("guy")->name, "Ninja");
  EXPECT_EQ(OfflineData::GetString("shop_active_guy"), "Ninja") << "the exact name";
  shop.SaveShopActiveItem(shop.FindShopItemData("Sofa"));
  EXPECT_EQ(OfflineData::GetString("shop_active_item"), "Sofa") << "not switchable: nothing stored";
  // Ghost has no category object, so saving it must neither follow the null pointer nor create a
  // key from its category text.
  shop.SaveShopActiveItem(shop.FindShopItemData("Ghost"));
  EXPECT_FALSE(OfflineData::ContainsKey("shop_active_spooky"));
}

TEST_F(CatalogueTest, AStoredActiveItemIsTakenByNameAlone) {
  struct Case {
    const char* stored;
    const char* expected;  // nullptr: none
  };
  const Case cases[] = {
      {"Ninja", "Ninja"},
      {"Golden", "Golden"},     // an item of another category is taken all the same
      {"Retired", "Hero"},      // a name that is gone falls back to the start item
      {"ninja", "Hero"},        // names are exact
      {"", "Hero"},
  };
  for (const Case& c : cases) {
    OfflineData::SetString("shop_active_guy", c.stored);
    // Initialising again must drop the active item of the previous round: after Golden, the stored
    // name Retired has to give Hero and not leave Golden in place.
    ASSERT_TRUE(shop.InitShopFromText(kCategories, kItems, false));
    EXPECT_EQ(shop.GetShopActiveItem("guy")->name, c.expected) << "stored \"" << c.stored << "\"";
  }
}

TEST_F(CatalogueTest, AFaultyCatalogueIsRefusedWhole) {
  // The smallest texts that parse. The cases below swap or extend one of them, so that a single
  // fault is present in each.
  const std::string goodCategory = "{guy}\ncanChange = 1\n";
  const std::string goodItem = "{Hero}\ncategory = guy\ncurrency = cash\ncost = 0\nisStartItem = 1\n";
  struct Case {
    const char* what;
    std::string categories, items;
    const char* reported;
  };
  // Several items here leave out the currency and still produce one error, about something else: a
  // missing currency is not a parse error, unlike a missing cost, canChange or isStartItem.
  const Case cases[] = {
      {"a category without canChange", "{guy}\ntext = x\n", goodItem, "\"canChange\" is missing"},
      {"a canChange that is not a number", "{guy}\ncanChange = yes\n", goodItem, "\"canChange\" is missing or not"},
      {"a repeated category", goodCategory + goodCategory, goodItem, "{guy} appears twice"},
      {"a repeated item", goodCategory, goodItem + goodItem, "{Hero} appears twice"},
      {"a cost that is not a whole number", goodCategory, "{Hero}\ncategory = guy\ncost = 1.5\nisStartItem = 0\n",
       "\"cost\" is missing or not a whole number"},
      {"a missing isStartItem", goodCategory, "{Hero}\ncategory = guy\ncost = 5\n", "\"isStartItem\" is missing"},
      {"a line that is not a property", goodCategory, goodItem + "currency cash\n", "cannot read \"currency cash\""},
      {"a property before any section", "canChange = 1\n" + goodCategory, goodItem, "before the first section"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared inside the loop so that each case looks at its own log lines and cannot pass on a
    // message from the case before.
    platform::LogCapture cap;
    std::vector<std::string> errors;
    EXPECT_FALSE(shop.InitShopFromText(c.categories, c.items, false, &errors));
    EXPECT_FALSE(shop.IsShopInit());
    EXPECT_TRUE(shop.Items().empty());
    // Holds for faults in the item text too: categories that were already read correctly are not
    // kept when an item fails.
    EXPECT_TRUE(shop.Categories().empty());
    EXPECT_FALSE(shop.GetShopActiveItem("guy"));
    // Must be fatal, since errors[0] is read next and would be out of range on an empty list. The
    // count also shows that one fault is reported once.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.reported), std::string::npos) << errors[0];
    EXPECT_TRUE(cap.Contains(platform::LogLevel::Error, c.reported));
  }
}

TEST_F(CatalogueTest, AMissingResourceLeavesTheShopUninitialised) {
  // Pointing the resource root at the test's own directory makes the load fail without touching
  // the authored files.
  t->resources().SetRoot(t.dir());  // no Data/ folder here
  platform::LogCapture cap;
  EXPECT_FALSE(shop.InitShop(false));
  EXPECT_FALSE(shop.IsShopInit());
  EXPECT_TRUE(cap.Contains(platform::LogLevel::Error, "Data/shop_categories"));
}

// ---------------------------------------------------------------- the authored catalogue

TEST_F(CatalogueTest, TheAuthoredCatalogueHoldsEveryCategoryAndCurrency) {
  // Gift items have to be listed here, because the currency comparison below expects "gift" among
  // the currencies of each category.
  ASSERT_TRUE(shop.InitShop(true));
  std::vector<std::string> categories;
  for (const auto& c : shop.Categories()) categories.push_back(c->name);
  EXPECT_EQ(categories, (std::vector<std::string>{"guy", "girl", "pin", "hat", "item"}));

  for (const ShopCategoryPtr& category : shop.Categories()) {
    SCOPED_TRACE(category->name);
    EXPECT_EQ(category->canChange, category->name != "item");
    EXPECT_TRUE(platform::Resources::Load<platform::Texture2D>(category->iconPath)) << category->iconPath;
    const auto& items = shop.GetShopItemList(category->name);
    // Compared as a whole set, so each category must sell for all four currencies and a misspelt
    // one fails as an extra entry.
    std::set<std::string> currencies;
    // A switchable category needs exactly one start item to fall back on; the other category must
    // have none.
    int startItems = 0;
    for (const ShopItemPtr& item : items) {
      SCOPED_TRACE(item->name);
      EXPECT_EQ(item->category, category);
      currencies.insert(item->currency);
      startItems += item->isStartItem ? 1 : 0;
      EXPECT_GE(item->cost, 0);
      EXPECT_TRUE(platform::Resources::Load<platform::Texture2D>(item->iconPath)) << item->iconPath;
      EXPECT_TRUE(platform::Resources::Load<platform::Prefab>(item->prefabPath)) << item->prefabPath;
    }
    EXPECT_EQ(currencies, (std::set<std::string>{"cash", "video", "egg", "gift"}));
    EXPECT_EQ(startItems, category->canChange ? 1 : 0);
    if (category->canChange) {
      EXPECT_TRUE(shop.GetShopActiveItem(category->name));
    }
  }
  EXPECT_EQ(shop.GetShopActiveItem("guy")->name, "guy_default");
  EXPECT_EQ(shop.GetShopActiveItem("hat")->name, "hat_cap");
}

TEST_F(CatalogueTest, ProgressLoadOwnsTheActiveItemsAndPrunesTheUnownedList) {
  GameApplication* app = GameApplication::Instance();
  // Stored before InitShop so that the catalogue picks it up, and LoadData follows because it
  // grants the active items. The catalogue under test is the application's own, not the fixture's.
  OfflineData::SetString("shop_active_guy", "guy_pirate");  // chosen earlier
  ASSERT_TRUE(app->InitShop());
  app->LoadData();
  // One item for each of the four switchable categories: the stored choice for guy, and the start
  // items for the other three.
  for (const char* owned : {"guy_pirate", "girl_default", "pin_default", "hat_cap"})
    EXPECT_TRUE(app->HasShopItem(app->FindShopItemData(owned))) << owned;
  EXPECT_FALSE(app->HasShopItem(app->FindShopItemData("guy_default"))) << "a start item not in use is not given";
  for (const ShopItemPtr& item : app->Shop().UnownedItems()) EXPECT_FALSE(app->HasShopItem(*item)) << item->name;
  // Together with the loop above this pins the list down: nothing owned is left on it, and just
  // the four owned items are gone. An item dropped by mistake would make the count too small.
  EXPECT_EQ(app->Shop().UnownedItems().size(), app->Shop().Items().size() - 4);
  EXPECT_TRUE(app->HasUnownedItem());
  EXPECT_FALSE(app->GetShopItemList("guy").empty());
  EXPECT_TRUE(app->GetResourceTexture(app->FindShopCategoryData("pin")->iconPath));
}

}  // namespace
