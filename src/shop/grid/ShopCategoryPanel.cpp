/*
 * Splits a category's item list into pages and builds tiles for the current page only. Init works
 * out the page size, PopulateItems the page count and the dots, and PopulatePageItems the tiles;
 * each step uses the result of the one before. Tiles report back through the Notify methods, which
 * pass the news to the view first and then refresh those tiles whose status it can have changed.
 * The item lists belong to the application, and the remembered pages sit in one static map.
 */
#include "shop/grid/ShopCategoryPanel.h"

#include <algorithm>
#include <cmath>

#include "app/GameApplication.h"
#include "platform/core/Registry.h"
#include "platform/ui/Layout.h"
#include "shop/grid/ShopItemButton.h"
#include "ui/sound/HapticFeedback.h"
#include "ui/sound/SoundSystem.h"

using Status = ShopItemButton::StatusType;

namespace {
const auto kRegisterShopCategoryPanel = platform::Register<ShopCategoryPanel>("ShopCategoryPanel")
                                            .Method("NextPage", &ShopCategoryPanel::NextPage)
                                            .Method("PrevPage", &ShopCategoryPanel::PrevPage);

// Items returns a reference, so the case without a category needs a list that outlives the call.
const std::vector<ShopItemPtr> kNoItems;

void AcceptCue() {
  if (auto* s = LumaFox::SoundSystem::Instance()) s->PlaySFX(LumaFox::ExSoundIDs::UI_ACCEPT);
  LumaFox::HapticFeedback::Generate(LumaFox::UIFeedbackType::Selection);
}

bool IsSwitchable(const ShopItemPtr& item) { return item && item->category && item->category->canChange; }
}  // namespace

void ShopCategoryPanel::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("shopView", shopView)("itemPrefab", itemPrefab)("itemRoot", itemRoot)("scrollViewShop", scrollViewShop)(
      "scrollViewCash", scrollViewCash)("pageButtonPrefab", pageButtonPrefab)("pageButtonRoot", pageButtonRoot)(
      "emptyItemPrefab", emptyItemPrefab)("leftButtonObject", leftButtonObject)("rightButtonObject", rightButtonObject)(
      "pageButtonActive", pageButtonActive)("pageButtonInactive", pageButtonInactive);
}

std::map<std::string, int32_t>& ShopCategoryPanel::PageCache() {
  static std::map<std::string, int32_t> cache;
  return cache;
}

int32_t ShopCategoryPanel::ItemsPerPage(float cellWidth, float spacing, float padding, float rootWidth) {
  const float span = spacing + cellWidth;
  if (span <= 0.0f) return 1;
  // n cells need n widths but only n - 1 gaps, hence the extra spacing on top. With cells of 200,
  // spacing 20, padding 20 and a root of 880, (20 + 860 + 0.001) / 220 gives 4: four cells and
  // three gaps fill 860 exactly. The 0.001 keeps rounding from turning such an exact fit into 3.
  const auto fit = static_cast<int32_t>(std::floor((spacing + (rootWidth - padding) + 0.001f) / span));
  return std::max(1, fit);
}

const std::vector<ShopItemPtr>& ShopCategoryPanel::Items() const {
  if (!data) return kNoItems;
  return GameApplication::Instance()->GetShopItemList(data->name);
}

void ShopCategoryPanel::Init(const ShopCategoryPtr& category) {
  if (!category) return;
  const auto& items = GameApplication::Instance()->GetShopItemList(category->name);
  // Nothing has been touched yet, so a category without items leaves the previous one on show.
  if (items.empty()) return;
  const auto count = static_cast<float>(items.size());
  float cell = 0.0f, spacing = 0.0f, padding = 0.0f;
  if (platform::RectTransform* root = itemRoot.get()) {
    if (auto* grid = root->GetComponent<platform::GridLayoutGroup>()) {
      cell = grid->cellSize.x;
      spacing = grid->spacing.x;
      padding = static_cast<float>(grid->padding.horizontal());
    }
    // The root is resized before its rect is read, because the page size is computed from the new
    // width.
    root->SetSizeWithCurrentAnchors(platform::RectTransform::Axis::Horizontal, (cell + spacing) * count);
    maxItemPerPage = ItemsPerPage(cell, spacing, padding, root->rect().width);
  } else {
    // Without a grid root there is no width to divide, so all items go on a single page.
    maxItemPerPage = std::max<int32_t>(1, static_cast<int32_t>(items.size()));
  }
  PopulateItems(category);
}

void ShopCategoryPanel::PopulateItems(const ShopCategoryPtr& category) {
  // Set before Items is called, which looks up the list by this category's name.
  data = category;
  const auto count = static_cast<int32_t>(Items().size());
  // Rounds up, so a part-filled last page counts: 7 items at 3 per page give (7 + 2) / 3 = 3
  // pages.
  totalPage = (count + maxItemPerPage - 1) / maxItemPerPage;
  ClearPageButtons();
  for (int32_t i = 0; i < totalPage; ++i) {
    // Without a dot template the pages still work, as totalPage is already set.
    if (!pageButtonPrefab) break;
    platform::GameObject* dot = platform::Instantiate(pageButtonPrefab.get(), pageButtonRoot.get());
    pageButtonImages.emplace_back(dot->GetComponent<platform::Image>());
  }
  PopulatePageItems(GetPageCache(category->name));
}

int32_t ShopCategoryPanel::GetPageCache(const std::string& name) const {
  auto& cache = PageCache();
  auto it = cache.find(name);
  if (it == cache.end() || totalPage <= 0) return 0;
  // A remembered page may lie beyond the present count: page 4 with 3 pages becomes 2, the last
  // one. It relies on totalPage being up to date for this category.
  return std::clamp(it->second, 0, totalPage - 1);
}

void ShopCategoryPanel::PopulatePageItems(int32_t page) {
  ClearItems();
  if (!data) return;
  curPage = page;
  PageCache()[data->name] = page;
  for (size_t i = 0; i < pageButtonImages.size(); ++i)
    if (auto& image = pageButtonImages[i])
      image->SetColor(static_cast<int32_t>(i) == page ? pageButtonActive : pageButtonInactive);

  // A copy: a tile that unlocks while it initialises may refresh the others.
  const std::vector<ShopItemPtr> items = Items();
  // Page 2 at 3 per page starts at item 6; with 7 items the end is min(7, 9) = 7, so one tile is
  // built.
  const size_t begin = static_cast<size_t>(page) * static_cast<size_t>(maxItemPerPage);
  const size_t end = std::min(items.size(), begin + static_cast<size_t>(maxItemPerPage));
  for (size_t i = begin; i < end; ++i) {
    if (!itemPrefab) break;
    platform::GameObject* go = platform::Instantiate(itemPrefab.get(), itemRoot ? itemRoot.get() : transform());
    ShopItemButton* tile = go->GetComponent<ShopItemButton>();
    if (!tile) continue;
    // Listed before Init runs, because Init can complete a video unlock, and the refresh that
    // follows reaches only tiles in this list.
    itemButtons.emplace_back(tile);
    tile->Init(this, items[i]);
  }
}

void ShopCategoryPanel::NextPage() {
  // Pages count from 0, so with 3 pages this stops at page 2, without sound or haptics.
  if (curPage + 1 >= totalPage) return;
  AcceptCue();
  PopulatePageItems(curPage + 1);
}

void ShopCategoryPanel::PrevPage() {
  if (curPage <= 0) return;
  AcceptCue();
  PopulatePageItems(curPage - 1);
}

int32_t ShopCategoryPanel::FindItemId(const ShopItemPtr& item) const {
  const auto& items = Items();
  // Compares pointers, so the item must be the very object held in the catalogue list.
  auto it = std::find(items.begin(), items.end(), item);
  return it == items.end() ? -1 : static_cast<int32_t>(it - items.begin());
}

void ShopCategoryPanel::SelectItem(const ShopItemPtr& item) {
  const int32_t index = FindItemId(item);
  if (index < 0) return;
  const int32_t page = index / maxItemPerPage;
  // Rebuilding only for another page keeps the existing tiles; item 7 at 3 per page lies on page
  // 2.
  if (page != curPage) PopulatePageItems(page);
  for (size_t i = 0; i < itemButtons.size(); ++i) {
    ShopItemButton* tile = itemButtons[i].get();
    if (tile && tile->GetData() == item) {
      tile->SelectItem();
      // Leaves at once, since the tap may have set off notifications that change the tile list.
      return;
    }
  }
}

void ShopCategoryPanel::ClearItems() {
  for (auto& tile : itemButtons)
    if (tile) tile->Destroy();
  itemButtons.clear();
  for (auto& go : emptyItemObjects)
    if (go) platform::Destroy(go.get());
  emptyItemObjects.clear();
}

void ShopCategoryPanel::ClearPageButtons() {
  for (auto& image : pageButtonImages) {
    if (!image) continue;
    image->gameObject()->SetActive(false);
    platform::Destroy(image->gameObject());
  }
  pageButtonImages.clear();
}

// Without a category Items gives the empty list. The page cache is kept, which is how a reopened
// category finds its page again.
void ShopCategoryPanel::Cleanup() {
  ClearItems();
  ClearPageButtons();
  data.reset();
}

void ShopCategoryPanel::SetActive(bool on) { gameObject()->SetActive(on); }

// Also false when the panel itself is switched on but one of its parents is off.
bool ShopCategoryPanel::IsActive() const { return gameObject()->activeInHierarchy(); }

void ShopCategoryPanel::ShowScrollViewShop(bool isShowShop) {
  if (scrollViewShop) scrollViewShop->SetActive(isShowShop);
  if (scrollViewCash) scrollViewCash->SetActive(!isShowShop);
}

template <class Pred>
void ShopCategoryPanel::RefreshWhere(Pred pred) {
  // By index: a refresh that completes a video unlock notifies this panel again.
  for (size_t i = 0; i < itemButtons.size(); ++i) {
    ShopItemButton* tile = itemButtons[i].get();
    if (tile && pred(*tile)) tile->UpdateStatusPanel();
  }
}

void ShopCategoryPanel::RefreshAfterPurchase() {
  RefreshWhere([](const ShopItemButton& tile) {
    // The bought tile still carries its old status here and so moves on to owned. The other
    // affordable tiles may have become too expensive; the NOT_ENOUGH ones are left out because
    // spending cannot help them.
    const Status s = tile.statusType;
    return s == Status::CASH || s == Status::VIDEO_UNLOCKED || s == Status::EGG || s == Status::GIFT;
  });
}

void ShopCategoryPanel::NotifyBuyItem(const ShopItemPtr& item) {
  if (ShopGridListener* view = Listener()) view->NotifyBuyItem(item);
  RefreshAfterPurchase();
}

void ShopCategoryPanel::NotifyBuyItemByEgg(const ShopItemPtr& item) {
  if (ShopGridListener* view = Listener()) view->NotifyBuyItemByEgg(item);
  RefreshAfterPurchase();
}

void ShopCategoryPanel::NotifySwitchItem(const ShopItemPtr& item) {
  if (ShopGridListener* view = Listener()) view->NotifySwitchItem(item);
  GameApplication* app = GameApplication::Instance();
  RefreshWhere([&](const ShopItemButton& tile) {
    const ShopItemPtr& tileItem = tile.GetData();
    if (!IsSwitchable(tileItem)) return false;
    // The caller has to save the new active item before notifying, since the comparison reads it
    // from the application. Just two kinds of tile change: the owned one that became active and
    // the active one that no longer is.
    const bool isActive = app->GetShopActiveItem(tileItem->category->name) == tileItem;
    return (tile.statusType == Status::OWNED && isActive) || (tile.statusType == Status::ACTIVE && !isActive);
  });
}

void ShopCategoryPanel::NotifyEarnCash() {
  // More cash can only change tiles that were short of it; affordable ones stay affordable.
  RefreshWhere([](const ShopItemButton& tile) { return tile.statusType == Status::CASH_NOT_ENOUGH; });
}

void ShopCategoryPanel::NotifyEarnEgg() {
  RefreshWhere([](const ShopItemButton& tile) { return tile.statusType == Status::EGG_NOT_ENOUGH; });
}

void ShopCategoryPanel::NotifyEarnUnlockVideo() {
  // The refresh reads the stored video count again and unlocks the item if the count has reached
  // its cost.
  RefreshWhere([](const ShopItemButton& tile) { return tile.statusType == Status::VIDEO_UNLOCKED; });
}

void ShopCategoryPanel::NotifyNotEnoughCash() {
  if (ShopGridListener* view = Listener()) view->NotifyNotEnoughCash();
}

void ShopCategoryPanel::NotifySelectItem(const ShopItemPtr& item) {
  if (ShopGridListener* view = Listener()) view->NotifySelectItem(item);
}

void ShopCategoryPanel::GetVideoUnlockQuib(const ShopItemPtr& item) {
  if (ShopGridListener* view = Listener()) view->GetVideoUnlockQuib(item);
}

// The cast gives null for an unset view or one of another type, so callers test the result before
// using it.
ShopGridListener* ShopCategoryPanel::Listener() const { return dynamic_cast<ShopGridListener*>(shopView.get()); }
