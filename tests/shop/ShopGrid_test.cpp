// The shop's item grid: the page size and the page cache, the status of a
// tile and what a tap on each status does, a cash purchase end to end, the
// video unlock, and purchases while a reward is being paid.
#include <gtest/gtest.h>

#include "platform/ui/Layout.h"
#include "shop/ShopGridFixture.h"
#include "shop/grid/ShopCategoryButton.h"

namespace {

using namespace shop_test;
using Location = ShopView::Location;
using State = ShopView::State;

// ------------------------------------------------------------------ pages

TEST(ShopPages, ItemsPerPageFromCellSpacingPaddingAndRootWidth) {
  // The expected counts are the whole cells that fit: width less padding, divided by cell plus
  // spacing, rounded down and at least 1. So 810 / 120 = 6.75 gives 6, (840 - 200) / 120 = 5.33
  // gives 5, and (1980 - 990) / 330 gives 3. The last row has a cell and spacing of 0, where a
  // plain division would have no usable result, and still expects 1.
  struct Case {
    float cell, spacing, padding, width;
    int32_t expected;
  } cases[] = {
      {100, 20, 0, 840, 7},    // 7 items: the root is (100 + 20) * 7 wide, one page
      {100, 20, 0, 810, 6},    // a root narrower than its items
      {100, 20, 200, 840, 5},  // padding takes room from the page
      {100, 20, 0, 0, 1},      // an empty root still shows one item per page
      {300, 30, 990, 1980, 3},
      {0, 0, 0, 500, 1},       // no cell size at all
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShopCategoryPanel::ItemsPerPage(c.cell, c.spacing, c.padding, c.width), c.expected)
        << "cell " << c.cell << " spacing " << c.spacing << " padding " << c.padding << " width " << c.width;
}

// An empty subclass gives the page tests a suite name of their own over the same fixture.
// GoogleTest wants one fixture class per suite, so these cannot share the name ShopPages with the
// plain TEST above.
class ShopPagesTest : public ShopGridTest {};

TEST_F(ShopPagesTest, TheGridRootFitsEveryItemOfTheCategory) {
  ShopView* view = OpenOn("guy");
  ASSERT_NE(view, nullptr);
  ShopCategoryPanel* panel = view->itemPanel.get();
  auto* grid = panel->itemRoot->GetComponent<platform::GridLayoutGroup>();
  ASSERT_NE(grid, nullptr);
  const auto count = static_cast<int32_t>(app->GetShopItemList("guy").size());
  // The root is sized at one cell plus one spacing per item, the last item included, so it divides
  // evenly by the page calculation and everything lands on a single page.
  EXPECT_FLOAT_EQ(panel->itemRoot->rect().width, (grid->cellSize.x + grid->spacing.x) * static_cast<float>(count));
  EXPECT_EQ(panel->maxItemPerPage, count);
  EXPECT_EQ(panel->totalPage, 1);
  EXPECT_EQ(panel->pageButtonImages.size(), 1u);
  EXPECT_EQ(panel->itemButtons.size(), static_cast<size_t>(count)) << "every item has its tile";
}

TEST_F(ShopPagesTest, PagesFollowTheArrowsAndTheLastPageIsRemembered) {
  ShopView* view = Open();
  ASSERT_NE(view, nullptr);
  ShopCategoryPanel* panel = view->itemPanel.get();
  auto* grid = panel->itemRoot->GetComponent<platform::GridLayoutGroup>();
  const auto& items = app->GetShopItemList("guy");
  // Four items are the least that make a second page at three to a page; items[3] below relies on
  // it.
  ASSERT_GE(items.size(), 4u);
  // Padding worth all but three cells leaves three items to a page.
  const float span = grid->cellSize.x + grid->spacing.x;
  // The root is span * n wide, so padding of span * (n - 3) leaves room for three. With a span of
  // 120 and 10 items that is 1200 - 840 = 360. The cast rounds down, which can only leave a
  // fraction more room, never less than three cells. It must be set before SelectTab, which lays
  // out the pages.
  grid->padding.left = static_cast<int>(span * static_cast<float>(items.size() - 3));
  grid->padding.right = 0;
  const int guy = view->FindTab("guy");
  view->SelectTab(guy);
  EXPECT_EQ(panel->maxItemPerPage, 3);
  // Division rounded up: 9 items give 11 / 3 = 3 pages, 10 items give 12 / 3 = 4, the last page
  // holding a single item.
  const int32_t pages = (static_cast<int32_t>(items.size()) + 2) / 3;
  EXPECT_EQ(panel->totalPage, pages);
  EXPECT_EQ(panel->curPage, 0);

  panel->PrevPage();
  EXPECT_EQ(panel->curPage, 0) << "no page before the first";
  // The cues are compared as a whole list, so it is emptied right before the step under test.
  LumaFox::HapticFeedback::ClearCues();
  panel->NextPage();
  EXPECT_EQ(panel->curPage, 1);
  EXPECT_EQ(LumaFox::HapticFeedback::LastCues(), std::vector{LumaFox::UIFeedbackType::Selection});
  ASSERT_FALSE(panel->itemButtons.empty());
  EXPECT_EQ(panel->itemButtons.front()->GetData(), items[3]) << "page 1 starts with the fourth item";
  // The page buttons are indexed by page number, so the highlight has to move from image 0 to
  // image 1 along with curPage.
  EXPECT_EQ(panel->pageButtonImages[1]->color(), panel->pageButtonActive);
  EXPECT_EQ(panel->pageButtonImages[0]->color(), panel->pageButtonInactive);
  while (panel->curPage + 1 < panel->totalPage) panel->NextPage();
  LumaFox::HapticFeedback::ClearCues();
  panel->NextPage();
  EXPECT_EQ(panel->curPage, pages - 1) << "no page after the last";
  // A step that goes nowhere also gives no feedback, unlike the step that turned the page above.
  EXPECT_TRUE(LumaFox::HapticFeedback::LastCues().empty());

  // Another tab and back: the category opens on the page last shown.
  view->SelectTab(view->FindTab("girl"));
  // The page is kept per category outside the panel's current state, in the static PageCache. The
  // fixture clears that cache in SetUp, otherwise a page remembered here would leak into the next
  // test.
  view->SelectTab(guy);
  EXPECT_EQ(panel->curPage, pages - 1);

  // A page count that shrank since then clamps the remembered page.
  grid->padding.left = 0;
  // Without padding the whole category fits on one page again, so a remembered page such as 3 is
  // out of range and has to come back as 0. The detour over the other tab makes the category open
  // afresh with the new padding.
  view->SelectTab(view->FindTab("girl"));
  view->SelectTab(guy);
  EXPECT_EQ(panel->totalPage, 1);
  EXPECT_EQ(panel->curPage, 0);
}

TEST_F(ShopPagesTest, SelectingAnItemOpensItsPageAndTapsIt) {
  auto stocked = StockCategory("guy", {{"cash", 100}, {"cash", 100}, {"cash", 100}, {"cash", 100}});
  app->playerData->SetCash(1000);
  ShopView* view = Open();
  ASSERT_NE(view, nullptr);
  ShopCategoryPanel* panel = view->itemPanel.get();
  auto* grid = panel->itemRoot->GetComponent<platform::GridLayoutGroup>();
  const auto& items = app->GetShopItemList("guy");
  // Padding worth all cells but one leaves one item to a page, so the page number equals the
  // item's index in the list. That is why curPage can be compared with FindItemId below.
  grid->padding.left = static_cast<int>((grid->cellSize.x + grid->spacing.x) * static_cast<float>(items.size() - 1));
  view->SelectTab(view->FindTab("guy"));
  ASSERT_EQ(panel->maxItemPerPage, 1);
  const ShopItemPtr& last = stocked.back();
  // The panel starts on another page than the item's unless it is the first, so this has to turn
  // the page before there is a tile to tap. The tap then buys the item, since 1000 in cash covers
  // its cost of 100.
  panel->SelectItem(last);
  EXPECT_EQ(panel->curPage, panel->FindItemId(last));
  EXPECT_TRUE(app->HasShopItem(last)) << "the tap bought it";
  // Looking up a name the catalogue does not have ends in -1, which callers must not use as an
  // index or a page.
  EXPECT_EQ(panel->FindItemId(app->FindShopItemData("no_such_item")), -1);
}

// ------------------------------------------------------------------ status

TEST_F(ShopGridTest, StatusOfATile) {
  // Each row sets up one item and the player's totals, then names the status, the tint and whether
  // the button takes taps. The three are independent: a tile the player cannot afford is tinted as
  // disabled but still takes taps, and an owned decoration has the active tint while its status is
  // OWNED. The hat row shows that ownership is decided before currency, because the same unknown
  // currency gives NONE on an item that is not owned.
  struct Case {
    const char* what;
    const char* category;
    const char* currency;
    int32_t cost;
    int32_t cash, eggs;
    bool owned, active;
    Status expected;
    bool interactable;
    enum Tint { NORMAL, ACTIVE, DISABLED } tint;
  } cases[] = {
      {"cash, just enough", "guy", "cash", 1000, 1000, 0, false, false, Status::CASH, true, Case::NORMAL},
      {"cash, one short", "guy", "cash", 1000, 999, 0, false, false, Status::CASH_NOT_ENOUGH, true, Case::DISABLED},
      {"eggs, just enough", "guy", "egg", 5, 0, 5, false, false, Status::EGG, true, Case::NORMAL},
      {"eggs, one short", "guy", "egg", 5, 0, 4, false, false, Status::EGG_NOT_ENOUGH, true, Case::DISABLED},
      {"video", "girl", "video", 3, 0, 0, false, false, Status::VIDEO_UNLOCKED, true, Case::NORMAL},
      {"gift", "girl", "gift", 0, 0, 0, false, false, Status::GIFT, false, Case::NORMAL},
      {"unknown currency", "girl", "coins", 10, 100, 100, false, false, Status::NONE, false, Case::NORMAL},
      {"owned and worn", "pin", "cash", 800, 0, 0, true, true, Status::ACTIVE, false, Case::ACTIVE},
      {"owned, not worn", "pin", "cash", 800, 0, 0, true, false, Status::OWNED, true, Case::NORMAL},
      {"owned, any currency", "hat", "coins", 10, 0, 0, true, false, Status::OWNED, true, Case::NORMAL},
      {"owned decoration", "item", "cash", 500, 0, 0, true, false, Status::OWNED, true, Case::ACTIVE},
  };
  // Counts the items already taken per category; a missing key starts at 0. Each case needs a
  // fresh item because ownership and the worn item stay in the app from one row to the next.
  std::map<std::string, size_t> used;
  auto* prefab = platform::Resources::Load<platform::Prefab>("UI/Views/ShopView/ShopItem");
  ASSERT_NE(prefab, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The next unused item of the category after its start item.
    std::vector<ShopItemPtr> free;
    for (const auto& item : app->GetShopItemList(c.category))
      if (!item->isStartItem) free.push_back(item);
    // Stops the test before the index below runs past the end when a category has fewer free items
    // than rows.
    ASSERT_LT(used[c.category], free.size());
    ShopItemPtr item = free[used[c.category]++];
    item->currency = c.currency;
    item->cost = c.cost;
    // Both totals are set for every row, so no row depends on what the one before left behind.
    app->playerData->SetCash(c.cash);
    app->playerData->SetEgg(c.eggs);
    if (c.owned) app->SaveShopItemData(item, false);
    if (c.active) app->SaveShopActiveItem(item);

    ShopItemButton* tile = platform::Instantiate(prefab)->GetComponent<ShopItemButton>();
    ASSERT_NE(tile, nullptr);
    // The tile is set up without a view, so its status here comes from the item and the app's data
    // alone.
    tile->Init(nullptr, item);
    EXPECT_EQ(tile->statusType, c.expected);
    EXPECT_EQ(tile->IsInteractable(), c.interactable);
    const platform::Color tint = c.tint == Case::NORMAL   ? tile->normalColor
                                 : c.tint == Case::ACTIVE ? tile->activeColor
                                                          : tile->disabledColor;
    ASSERT_FALSE(tile->highlightImages.empty());
    EXPECT_EQ(tile->highlightImages.front()->color(), tint);
    // The value of the status is also the index of its panel, so reordering the enum or the
    // prefab's panel list breaks the match. Exactly the panel at that index may be on.
    for (size_t i = 0; i < tile->statusPanels.size(); ++i)
      EXPECT_EQ(tile->statusPanels[i]->gameObject()->activeSelf(), static_cast<int>(i) == static_cast<int>(c.expected))
          << "panel " << i;
    if (c.expected == Status::CASH || c.expected == Status::EGG_NOT_ENOUGH) {
      // The panels are held by a base type; the cast also checks that the prefab has a cost panel
      // at this index.
      auto* cost = dynamic_cast<ShopItemStatusCostPanel*>(tile->statusPanels[static_cast<int>(c.expected)].get());
      ASSERT_NE(cost, nullptr);
      EXPECT_EQ(cost->costText->text(), std::to_string(c.cost));
    }
  }
}

// ------------------------------------------------------------------ a cash purchase

TEST_F(ShopGridTest, ACashPurchaseEndToEnd) {
  auto items = StockCategory("guy", {{"cash", 1000}, {"cash", 2500}, {"cash", 5000}});
  const ShopItemPtr cheap = items[0], dear = items[1];
  const ShopItemPtr start = app->GetShopActiveItem("guy");
  ASSERT_TRUE(start);
  // 3000 covers either item but not both: after paying 1000, the 2000 left falls short of the 2500
  // for the second one.
  app->playerData->SetCash(3000);
  ShopView* view = OpenOn("guy");
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(Tile(view, cheap)->statusType, Status::CASH);
  ASSERT_EQ(Tile(view, dear)->statusType, Status::CASH);
  ASSERT_EQ(Tile(view, start)->statusType, Status::ACTIVE);
  EXPECT_EQ(Counter(view), CashText(3000));

  // Watching starts here, after the stocking and the opening of the view, so only writes from the
  // purchase onwards are counted.
  SaveCounter saves(app->SaveFilePath());
  Tile(view, cheap)->button->Press();
  EXPECT_EQ(app->GetCashAmount(), 2000);
  EXPECT_TRUE(app->HasShopItem(cheap));
  EXPECT_EQ(app->GetShopActiveItem("guy"), cheap) << "a bought character is worn at once";
  // The worn item is also stored by name under a key built from the category, apart from the
  // progress file.
  EXPECT_EQ(LumaFox::OfflineData::GetString("shop_active_guy"), cheap->name);
  EXPECT_EQ(saves.Writes(), 1) << "the purchase is saved once";
  // Reads the total back from the file itself, which shows that the save came after the cash was
  // taken.
  EXPECT_EQ(CashInFile(app->SaveFilePath()), 2000);
  EXPECT_EQ(Tile(view, cheap)->statusType, Status::ACTIVE);
  EXPECT_EQ(Tile(view, start)->statusType, Status::OWNED) << "the old one is taken off";
  EXPECT_EQ(Tile(view, dear)->statusType, Status::CASH_NOT_ENOUGH) << "no longer affordable";

  // The counter counts down from the total before the purchase.
  EXPECT_EQ(view->state, State::REDUCE_CASH);
  // The player's total is already 2000, but the counter's own value keeps the old 3000 until the
  // next frame runs the count-down. Code that needs the real total must ask the app, not the view.
  EXPECT_EQ(view->cashAmount, 3000);
  t.Step();
  EXPECT_EQ(Counter(view), CashText(2000));
  EXPECT_EQ(view->state, State::START);

  // Earning cash lets the tiles that could not afford their price look again.
  view->EarnCash(600);
  // 2000 + 600 = 2600, which covers 2500 again. The tile is refreshed by EarnCash itself, with no
  // tab change or frame in between.
  EXPECT_EQ(Tile(view, dear)->statusType, Status::CASH);
  EXPECT_EQ(Counter(view), CashText(2600));
  // Writes returns a running total, so this is one save for the purchase plus one for the earned
  // cash.
  EXPECT_EQ(saves.Writes(), 2);
}

TEST_F(ShopGridTest, ADearPurchaseCountsDownInSteps) {
  auto items = StockCategory("hat", {{"cash", 5000}});
  app->playerData->SetCash(6000);
  ShopView* view = OpenOn("hat");
  ASSERT_NE(view, nullptr);
  // The counter goes from 6000 down to 1000 in drops of 2000, 2000 and then the remaining 1000.
  // The last drop is cut to what is left, so the counter does not pass the real total.
  Tile(view, items[0])->SelectItem();
  std::vector<std::string> shown;
  // The limit of 10 frames keeps a count-down that never ends from hanging the test; the list
  // comparison then fails instead.
  for (int frame = 0; frame < 10 && view->state == State::REDUCE_CASH; ++frame) {
    t.Step();
    shown.push_back(Counter(view));
  }
  EXPECT_EQ(shown, (std::vector{CashText(4000), CashText(2000), CashText(1000)}));
  EXPECT_EQ(view->state, State::START);
}

TEST_F(ShopGridTest, AnOutOfDateTileCannotOverspend) {
  auto items = StockCategory("guy", {{"cash", 1000}});
  app->playerData->SetCash(1000);
  ShopView* view = OpenOn("guy");
  ASSERT_NE(view, nullptr);
  ShopItemButton* tile = Tile(view, items[0]);
  ASSERT_EQ(tile->statusType, Status::CASH);
  app->playerData->SetCash(999);  // spent elsewhere; the tile was not told
  // The tile still says CASH from when it was set up, so the purchase must check the current total
  // again and, one short, change nothing.
  tile->SelectItem();
  EXPECT_FALSE(app->HasShopItem(items[0]));
  EXPECT_EQ(app->GetCashAmount(), 999);
}

// ------------------------------------------------------------------ taps

TEST_F(ShopGridTest, TapOfEachStatus) {
  auto guys = StockCategory("guy", {{"cash", 100}, {"cash", 5000}, {"egg", 2}, {"egg", 50}, {"gift", 0}});
  auto hats = StockCategory("hat", {{"cash", 100}, {"coins", 1}});
  auto decor = StockCategory("item", {{"cash", 100}});
  app->playerData->SetCash(1000);
  app->playerData->SetEgg(10);
  app->SaveShopItemData(hats[0], false);  // owned, not worn
  app->SaveShopItemData(decor[0], false);
  ShopView* view = Open();
  ASSERT_NE(view, nullptr);
  using Cue = LumaFox::UIFeedbackType;
  // The rows run in order on one player, so the totals carry over: 1000 - 100 = 900 in cash and 10
  // - 2 = 8 eggs, then unchanged. The row for a worn item uses guys[2] a second time and relies on
  // the egg row having bought it, so the order matters.
  struct Case {
    const char* what;
    const char* category;
    ShopItemPtr item;
    Status status;
    int32_t cashAfter, eggsAfter;
    bool ownedAfter;
    std::vector<Cue> cues;
    int tabAfter;  // -2: the tab of the category
  } cases[] = {
      {"cash: bought", "guy", guys[0], Status::CASH, 900, 10, true, {}, -2},
      {"cash short: the cash tab", "guy", guys[1], Status::CASH_NOT_ENOUGH, 900, 10, false, {Cue::Error}, ShopView::CASH_TAB},
      {"eggs: bought", "guy", guys[2], Status::EGG, 900, 8, true, {}, -2},
      {"eggs short: only the cue", "guy", guys[3], Status::EGG_NOT_ENOUGH, 900, 8, false, {Cue::Error}, -2},
      {"gift: nothing", "guy", guys[4], Status::GIFT, 900, 8, false, {}, -2},
      {"worn: nothing", "guy", guys[2], Status::ACTIVE, 900, 8, true, {}, -2},
      {"unknown currency: nothing", "hat", hats[1], Status::NONE, 900, 8, false, {}, -2},
      {"owned hat: worn", "hat", hats[0], Status::OWNED, 900, 8, true, {}, -2},
      {"owned decoration: nothing worn", "item", decor[0], Status::OWNED, 900, 8, true, {}, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Closes the panel first, so that each case opens its category from the same point even when
    // the case before ended on the cash tab.
    view->SelectTab(-1);
    const int tab = view->FindTab(c.category);
    view->SelectTab(tab);
    ShopItemButton* tile = Tile(view, c.item);
    ASSERT_NE(tile, nullptr);
    ASSERT_EQ(tile->statusType, c.status);
    // Taken before the tap, as the cases that wear nothing must leave this very item in place.
    const ShopItemPtr activeBefore = app->GetShopActiveItem(c.category);
    LumaFox::HapticFeedback::ClearCues();
    tile->SelectItem();  // the rule itself, also for tiles whose button does not take taps
    EXPECT_EQ(app->GetCashAmount(), c.cashAfter);
    EXPECT_EQ(app->GetEggAmount(), c.eggsAfter);
    EXPECT_EQ(app->HasShopItem(c.item), c.ownedAfter);
    EXPECT_EQ(LumaFox::HapticFeedback::LastCues(), c.cues);
    EXPECT_EQ(view->activeTab, c.tabAfter == -2 ? tab : c.tabAfter);
    // Buying puts the item on at once, and so does tapping an owned item, except in the decoration
    // category, where the worn item stays as it was.
    const bool worn = c.status == Status::CASH || c.status == Status::EGG ||
                      (c.status == Status::OWNED && std::string(c.category) != "item");
    EXPECT_EQ(app->GetShopActiveItem(c.category), worn ? c.item : activeBefore);
    if (worn) EXPECT_EQ(Tile(view, c.item)->statusType, Status::ACTIVE);
    // One frame lets the count-down after the cash purchase finish, so the next case does not
    // start in the middle of it.
    t.Step();
  }
  EXPECT_FALSE(app->GetShopActiveItem("item")) << "decorations are collected, not worn";
}

// ------------------------------------------------------------------ video unlock

TEST_F(ShopGridTest, VideosUnlockAnItemAtItsCost) {
  auto items = StockCategory("girl", {{"video", 3}});
  const ShopItemPtr item = items[0];
  app->isDebugMode = true;  // every video is watched at once
  ShopView* view = OpenOn("girl");
  ASSERT_NE(view, nullptr);
  // The number of videos watched is stored per item under its name, apart from the purchase, so
  // progress towards the cost is kept before the item is owned.
  const std::string key = item->name + "_video";
  // Two of the three videos: each tap adds one to the stored count and to the tile, without
  // unlocking anything yet.
  for (int watched = 1; watched <= 2; ++watched) {
    LumaFox::HapticFeedback::ClearCues();
    Tile(view, item)->button->Press();
    EXPECT_EQ(LumaFox::OfflineData::GetInt(key), watched);
    EXPECT_EQ(LumaFox::HapticFeedback::LastCues(), std::vector{LumaFox::UIFeedbackType::Selection});
    EXPECT_EQ(Tile(view, item)->videoCount, watched);
    EXPECT_FALSE(app->HasShopItem(item));
  }
  // Created after the first two videos, so the single write expected below belongs to the unlock.
  SaveCounter saves(app->SaveFilePath());
  Tile(view, item)->button->Press();
  EXPECT_EQ(LumaFox::OfflineData::GetInt(key), 3);
  EXPECT_TRUE(app->HasShopItem(item));
  EXPECT_EQ(saves.Writes(), 1);
  // The unlock sets the cost of the shared item to 0. Left at 3, the number of videos would be
  // taken for a cash price by the purchase that follows.
  EXPECT_EQ(item->cost, 0) << "nothing left for the counter to count down";
  EXPECT_EQ(app->GetShopActiveItem("girl"), item);
  EXPECT_EQ(Tile(view, item)->statusType, Status::ACTIVE);
  t.Step();
  EXPECT_EQ(view->state, State::START);

  // A further video for the item (the view still remembers it) never passes the cost.
  view->EarnUnlockVideo();
  // The count stays at 3 rather than going to 4, so a late or repeated reward does no harm to the
  // stored progress.
  EXPECT_EQ(LumaFox::OfflineData::GetInt(key), 3);
}

TEST_F(ShopGridTest, AFreeOrAlreadyWatchedVideoItemUnlocksWhenItsTileShows) {
  auto items = StockCategory("pin", {{"video", 0}, {"video", 2}});
  // Stored before the view opens, because the tile compares the count with the cost while it is
  // being shown. One item needs 0 videos and has 0, the other needs 2 and has 2; neither gets a
  // tap.
  LumaFox::OfflineData::SetInt(items[1]->name + "_video", 2);
  ShopView* view = OpenOn("pin");
  ASSERT_NE(view, nullptr);
  for (const auto& item : items) {
    SCOPED_TRACE(item->name);
    EXPECT_TRUE(app->HasShopItem(item));
    EXPECT_EQ(item->cost, 0);
    const Status status = Tile(view, item)->statusType;
    EXPECT_TRUE(status == Status::ACTIVE || status == Status::OWNED);
  }
  // Unlocking also wears the item, and the tiles are set up in list order, so the second replaces
  // the first. The first tile must then fall back to OWNED although it was set up earlier.
  EXPECT_EQ(app->GetShopActiveItem("pin"), items[1]) << "the last one unlocked is worn";
  EXPECT_EQ(Tile(view, items[1])->statusType, Status::ACTIVE);
  EXPECT_EQ(Tile(view, items[0])->statusType, Status::OWNED);
}

TEST_F(ShopGridTest, WithoutAVideoReadyTheUnlockWaits) {
  auto items = StockCategory("girl", {{"video", 3}});
  ShopView* view = OpenOn("girl");
  ASSERT_NE(view, nullptr);
  Tile(view, items[0])->SelectItem();
  // The tap records which item the video is for, and the reward is credited to that item later.
  // The stored count has no entry at all until a video has really been watched.
  EXPECT_EQ(view->videoData, items[0]);
  EXPECT_FALSE(LumaFox::OfflineData::ContainsKey(items[0]->name + "_video"));
}

// ------------------------------------------------------------------ purchases during a reward

TEST_F(ShopGridTest, APurchaseLeavesTheRewardStateAlone) {
  // In the first row the total is 3000 but the counter shows 2500, as 500 is still flying in.
  // Buying for 1000 takes it off both, giving 2000 and 1500, so the 500 can still arrive on the
  // counter. In the second row everything has been paid, and both go from 3000 to 2000.
  struct Case {
    const char* what;
    State state;
    int32_t shownBefore;  // the counter's value while the reward flies
    int32_t shownAfter;
  } cases[] = {
      {"reward cash flying", State::ADD_CASH, 2500, 1500},
      {"reward paid, leaving", State::FINISH, 3000, 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Items bought in the first round are owned by the second, and StockCategory skips those, so
    // each round gets two new ones.
    auto items = StockCategory("guy", {{"cash", 1000}, {"video", 1}});
    for (const auto& item : items) ASSERT_FALSE(app->HasShopItem(item));
    app->playerData->SetCash(3000);
    ShopView* view = Open(Location::RESULT);
    ASSERT_NE(view, nullptr);
    view->SelectTab(view->FindTab("guy"));
    // State and counter are set by hand once the tab is open, in place of playing the reward up to
    // that moment.
    view->state = c.state;
    view->cashAmount = c.shownBefore;
    Tile(view, items[0])->SelectItem();
    EXPECT_EQ(app->GetCashAmount(), 2000);
    EXPECT_EQ(view->state, c.state);
    // Outside a reward the price is counted down over frames through REDUCE_CASH. Here that would
    // overwrite the reward's state, so the counter drops at once and no amount is left over.
    EXPECT_EQ(view->cashReduced, 0) << "nothing left to count down later";
    EXPECT_EQ(Counter(view), CashText(c.shownAfter));
    t.Step(3);
    EXPECT_EQ(view->state, c.state);
    // A video unlock leaves it alone too.
    view->videoData = items[1];
    // The item is put in videoData directly, as a tap would have done, and its cost of 1 means
    // this one video completes it. The counter must not move, since no cash was spent.
    view->EarnUnlockVideo();
    EXPECT_TRUE(app->HasShopItem(items[1]));
    EXPECT_EQ(view->state, c.state);
    EXPECT_EQ(Counter(view), CashText(c.shownAfter));
    // The view is closed and given a few frames to leave, so the next round opens a view of its
    // own instead of stacking on this one.
    manager->PopView(LumaFox::UILayer::FOREGROUND);
    t.Step(3);
  }
}

// ------------------------------------------------------------------ eggs and tabs

TEST_F(ShopGridTest, AnEggPurchaseLeavesTheCashCounterAndTheStateAlone) {
  auto items = StockCategory("girl", {{"egg", 3}});
  app->playerData->SetCash(700);
  app->playerData->SetEgg(5);
  ShopView* view = OpenOn("girl");
  ASSERT_NE(view, nullptr);
  Tile(view, items[0])->SelectItem();
  EXPECT_TRUE(app->HasShopItem(items[0]));
  EXPECT_EQ(app->GetEggAmount(), 2);
  EXPECT_EQ(view->eggAmountText->text(), "<sprite=0> 2");
  // Only a cash price starts a count-down; eggs go from 5 to 2 on their own counter straight away.
  EXPECT_EQ(view->state, State::START) << "no count-down to wait for";
  EXPECT_EQ(Counter(view), CashText(700));
  EXPECT_EQ(app->GetCashAmount(), 700);
}

TEST_F(ShopGridTest, ThePlusButtonOpensTheCashTabAndTheCrossClosesTheShop) {
  ShopView* view = Open();
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->itemPanel->IsActive());
  view->OnPlusCashButtonPressed();
  EXPECT_EQ(view->activeTab, ShopView::CASH_TAB);
  EXPECT_TRUE(view->itemPanel->IsActive());
  // The cash tab shares the panel with the item tabs but has its own scroll view, so exactly one
  // of the two may be on.
  EXPECT_TRUE(view->itemPanel->scrollViewCash->activeSelf());
  EXPECT_FALSE(view->itemPanel->scrollViewShop->activeSelf());
  EXPECT_FALSE(view->btnPanel->activeSelf());
  EXPECT_EQ(view->cashVideoText->text(), "+" + std::to_string(app->gameParameters->ShopVideoCash()));

  // Selecting -1 closes the panel and brings the main buttons back. It must not be remembered as
  // the last tab, or OpenPanel below would have nothing to return to.
  view->SelectTab(-1);
  EXPECT_FALSE(view->itemPanel->IsActive());
  EXPECT_TRUE(view->btnPanel->activeSelf());
  view->OpenPanel();
  EXPECT_EQ(view->activeTab, ShopView::CASH_TAB) << "the shop reopens on the last tab";
}

// The video badges come and go with the rewarded video; every tab stays,
// whether a video is ready or not.
TEST_F(ShopGridTest, EveryTabShowsWhileTheVideoBadgesFollowTheVideo) {
  ShopView* view = Open();
  ASSERT_NE(view, nullptr);
  view->SelectTab(0);
  ASSERT_NE(view->notificationVideo, nullptr);
  ASSERT_NE(view->notificationVideoCash, nullptr);
  // Starting and ending with false covers both changes, the badges appearing and going away again.
  for (bool ready : {false, true, false}) {
    SCOPED_TRACE(ready);
    view->OnRewardedvideoReady(ready);
    EXPECT_EQ(view->notificationVideo->activeSelf(), ready);
    EXPECT_EQ(view->notificationVideoCash->activeSelf(), ready);
    for (const auto& tab : view->tabs) {
      ASSERT_NE(tab.button, nullptr) << tab.name;
      // Checks the whole chain of parents, so a tab hidden along with some container would be
      // noticed too.
      EXPECT_TRUE(tab.button->gameObject()->activeInHierarchy()) << "the tab " << tab.button->gameObject()->name;
      // If a badge reference pointed at a tab's own object, switching the badge off would take the
      // tab away with it.
      EXPECT_NE(tab.button->gameObject(), view->notificationVideoCash.get());
      EXPECT_NE(tab.button->gameObject(), view->notificationVideo.get());
    }
  }
}

TEST_F(ShopGridTest, CashEarnedOnTheCashTabIsSavedAndShown) {
  app->isDebugMode = true;  // the video counts as watched
  app->playerData->SetCash(100);
  ShopView* view = Open();
  ASSERT_NE(view, nullptr);
  view->SelectTab(ShopView::CASH_TAB);
  SaveCounter saves(app->SaveFilePath());
  view->GetVideoCash();
  const int32_t expected = 100 + app->gameParameters->ShopVideoCash();
  EXPECT_EQ(app->GetCashAmount(), expected);
  EXPECT_EQ(Counter(view), CashText(expected));
  // The reward adds to the total, refreshes the counter and saves in the same call; no frame is
  // stepped before these checks.
  EXPECT_EQ(saves.Writes(), 1);
}

}  // namespace
