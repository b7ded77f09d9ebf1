// The shop's content check over the real catalogue and the home scene, and
// the faults it must find in broken content.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/GameApplication.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "shop/catalogue/ShopCatalogue.h"
#include "shop/catalogue/ShopContentCheck.h"
#include "shop/home/HomeScene.h"
#include "shop/home/ShopScene.h"
#include "support/TestEngine.h"

namespace {

using namespace platform;

// Runs ShopContent::Check on a catalogue together with the loaded home scene, and compares the
// faults it returns as text. The fixture loads the scene and finds its ShopScene before each test;
// the test then builds a catalogue, either from the authored resources or from the small texts
// below, and passes both to the check. Authored content must give no faults, while each broken
// catalogue must give one that names its item or category. Join puts the fault lines into one
// string, used both for searching and for failure messages.
std::string Join(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  return all;
}

// scene points into the loaded home scene and is not freed here. The engine member exists before
// SetUp runs, which the scene load depends on. A fatal failure in SetUp keeps the test body from
// running, so the tests use scene without checking it for null.
class ShopContentTest : public ::testing::Test {
 protected:
  testing_support::TestEngine t;
  ShopScene* scene = nullptr;
  void SetUp() override {
    Scene* home = SceneManager::LoadScene(ShopHome::SCENE_NAME, LoadSceneMode::Additive);
    ASSERT_NE(home, nullptr);
    scene = ShopHome::FindShopScene(home);
    ASSERT_NE(scene, nullptr);
  }
};

TEST_F(ShopContentTest, TheCatalogueHoldsTogetherWithTheHomeScene) {
  ShopCatalogue shop;
  ASSERT_TRUE(shop.InitShop(true));  // gift items too
  const std::vector<std::string> errors = ShopContent::Check(shop, scene);
  EXPECT_TRUE(errors.empty()) << Join(errors);
}

TEST_F(ShopContentTest, TheShopHasWhatAPlayerExpectsOverEveryCurrency) {
  ShopCatalogue shop;
  ASSERT_TRUE(shop.InitShop(true));
  // Lower bounds, not exact counts, so adding items keeps the test passing. Gift items count
  // towards them, because the catalogue is initialised with the flag on.
  const std::vector<std::pair<std::string, size_t>> least = {{"guy", 8}, {"girl", 8}, {"hat", 6}, {"pin", 6}, {"item", 4}};
  std::set<std::string> currencies;
  std::set<std::string> templates;
  for (const auto& [category, count] : least) {
    EXPECT_GE(shop.GetShopItemList(category).size(), count) << category;
    for (const ShopItemPtr& item : shop.GetShopItemList(category)) {
      currencies.insert(item->currency);
      // insert().second is false when the path is already in the set. The set spans the
      // categories, so a hat and a pin may not share a template either.
      EXPECT_TRUE(templates.insert(item->prefabPath).second) << item->name << " shares its model";
    }
  }
  EXPECT_EQ(currencies, (std::set<std::string>{"cash", "video", "egg", "gift"}));
}

// Broken catalogues: each one fault, and the check names the item it is about.
struct BrokenCase {
  // Becomes the suffix of the generated test name, so it has to be unique and made of letters,
  // digits and underscores.
  const char* name;
  // Item text that is appended to kGood, so it starts with its own section header.
  const char* items;
  const char* expected;  // a part of the fault's line
};

// Joins the scene fixture with the case parameter; each case runs as a separate test with its own
// engine and freshly loaded scene.
class BrokenContent : public ShopContentTest, public ::testing::WithParamInterface<BrokenCase> {};

constexpr const char* kCategories =
    "{guy}\ncanChange = 1\ntext = SHOP_GUY\niconPath = x\n"
    "{pin}\ncanChange = 1\ntext = SHOP_PIN\niconPath = x\n"
    "{item}\ncanChange = 0\ntext = SHOP_ITEM\niconPath = x\n";

// One start item for each of the two switchable categories, so the base has no start item fault of
// its own; adding a pin with isStartItem = 1 gives "2 start items". It must end with a line break,
// because the case's text is joined straight onto it.
constexpr const char* kGood =
    "{guy_default}\ncategory = guy\ncurrency = cash\ncost = 0\niconPath = Textures/ShopIcons/guy_default\n"
    "prefabPath = Prefabs/Shop/Guy/guy_default\nisStartItem = 1\n"
    "{pin_default}\ncategory = pin\ncurrency = cash\ncost = 0\niconPath = Textures/ShopIcons/pin_default\n"
    "prefabPath = Prefabs/Shop/Pin/pin_default\nisStartItem = 1\n";

TEST_P(BrokenContent, TheCheckNamesTheFault) {
  const BrokenCase& c = GetParam();
  ShopCatalogue shop;
  std::vector<std::string> parseErrors;
  // The text has to parse: these faults lie in what the values refer to, and parsing accepts them.
  // The currency "gems", for example, gets through here and is reported by the content check.
  ASSERT_TRUE(shop.InitShopFromText(kCategories, std::string(kGood) + c.items, true, &parseErrors)) << Join(parseErrors);
  const std::vector<std::string> errors = ShopContent::Check(shop, scene);
  ASSERT_FALSE(errors.empty());
  // Searches all the lines, because this small catalogue also draws faults about placements whose
  // items it lacks. The expected line need not be the first or the only one.
  EXPECT_NE(Join(errors).find(c.expected), std::string::npos) << Join(errors);
}

// Each case borrows resources of other items so that the rest of its entry stays valid.
// guy_stranger uses the icon and template of guy_ninja, leaving the unplaced name as its fault,
// and hat_cap serves as a template that loads but has neither a ShopCharacter nor a PinHead on its
// root.
INSTANTIATE_TEST_SUITE_P(
    OneFaultEach, BrokenContent,
    ::testing::Values(
        BrokenCase{"character_without_placement",
                   "{guy_stranger}\ncategory = guy\ncurrency = cash\ncost = 5\niconPath = Textures/ShopIcons/guy_ninja\n"
                   "prefabPath = Prefabs/Shop/Guy/guy_ninja\nisStartItem = 0\n",
                   "guy_stranger: the home scene has no placement"},
        BrokenCase{"decoration_without_placement",
                   "{item_piano}\ncategory = item\ncurrency = cash\ncost = 5\niconPath = Textures/ShopIcons/item_tv\n"
                   "prefabPath = Prefabs/Shop/Item/item_tv\nisStartItem = 0\n",
                   "item_piano: the home scene has no placement"},
        BrokenCase{"missing_template",
                   "{guy_ninja}\ncategory = guy\ncurrency = cash\ncost = 5\niconPath = Textures/ShopIcons/guy_ninja\n"
                   "prefabPath = Prefabs/Shop/Guy/nobody\nisStartItem = 0\n",
                   "guy_ninja: template Prefabs/Shop/Guy/nobody does not load"},
        BrokenCase{"missing_icon",
                   "{guy_ninja}\ncategory = guy\ncurrency = cash\ncost = 5\niconPath = Textures/ShopIcons/none\n"
                   "prefabPath = Prefabs/Shop/Guy/guy_ninja\nisStartItem = 0\n",
                   "guy_ninja: icon Textures/ShopIcons/none does not load"},
        BrokenCase{"character_template_that_is_no_character",
                   "{guy_ninja}\ncategory = guy\ncurrency = cash\ncost = 5\niconPath = Textures/ShopIcons/guy_ninja\n"
                   "prefabPath = Prefabs/Shop/Hat/hat_cap\nisStartItem = 0\n",
                   "guy_ninja: the template's root carries no ShopCharacter"},
        BrokenCase{"pin_skin_without_head",
                   "{pin_gold}\ncategory = pin\ncurrency = cash\ncost = 5\niconPath = Textures/ShopIcons/pin_gold\n"
                   "prefabPath = Prefabs/Shop/Hat/hat_cap\nisStartItem = 0\n",
                   "pin_gold: the pin skin's root carries no PinHead"},
        BrokenCase{"second_start_item",
                   "{pin_gold}\ncategory = pin\ncurrency = cash\ncost = 5\niconPath = Textures/ShopIcons/pin_gold\n"
                   "prefabPath = Prefabs/Shop/Pin/pin_gold\nisStartItem = 1\n",
                   "category pin: 2 start items"},
        BrokenCase{"unknown_currency",
                   "{pin_gold}\ncategory = pin\ncurrency = gems\ncost = 5\niconPath = Textures/ShopIcons/pin_gold\n"
                   "prefabPath = Prefabs/Shop/Pin/pin_gold\nisStartItem = 0\n",
                   "pin_gold: unknown currency gems"}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers the opposite direction to the cases above: there an item lacks a placement, here a
// placement lacks an item. kGood sells guy_default and pin_default alone, so the spot for
// girl_default refers to nothing.
TEST_F(ShopContentTest, APlacementThatNamesNoItemIsAFault) {
  ShopCatalogue shop;
  ASSERT_TRUE(shop.InitShopFromText(kCategories, kGood, true));
  const std::string all = Join(ShopContent::Check(shop, scene));
  // The real room has spots for every real character, none of which this catalogue sells.
  EXPECT_NE(all.find("placement girl_default names no shop item"), std::string::npos) << all;
}

}  // namespace
