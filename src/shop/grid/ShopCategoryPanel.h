#pragma once
// The shop's item grid: one category's items as tiles, one page at a time,
// with a dot per page. The page last shown of each category is remembered
// for the life of the process, so reopening a category returns to it. The
// panel passes the purchase and switch notifications between its tiles and
// the shop view.
#include <map>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/math/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "shop/catalogue/ShopItemData.h"
#include "shop/grid/ShopGridListener.h"

class ShopItemButton;

class ShopCategoryPanel : public platform::MonoBehaviour {
 public:
  // ---- set on the template
  // The view that shows the grid and hears its notifications (a ShopGridListener).
  platform::Ref<platform::MonoBehaviour> shopView;
  platform::Ref<platform::Prefab> itemPrefab;
  // The grid's parent, with a grid layout (cell width, spacing, padding).
  platform::Ref<platform::RectTransform> itemRoot;
  platform::Ref<platform::GameObject> scrollViewShop;  // the item list
  platform::Ref<platform::GameObject> scrollViewCash;  // the cash tab's list
  platform::Ref<platform::Prefab> pageButtonPrefab;
  platform::Ref<platform::Transform> pageButtonRoot;
  platform::Ref<platform::Prefab> emptyItemPrefab;           // kept; nothing uses it
  platform::Ref<platform::GameObject> leftButtonObject;     // kept; nothing uses it
  platform::Ref<platform::GameObject> rightButtonObject;    // kept; nothing uses it
  platform::Color pageButtonActive = platform::Color::white();
  platform::Color pageButtonInactive{1.0f, 1.0f, 1.0f, 0.35f};

  // ---- state
  std::vector<platform::Ref<ShopItemButton>> itemButtons;  // tiles of the current page
  std::vector<platform::Ref<platform::GameObject>> emptyItemObjects;
  std::vector<platform::Ref<platform::Image>> pageButtonImages;
  ShopCategoryPtr data;
  int32_t maxItemPerPage = 1;
  int32_t totalPage = 0;
  int32_t curPage = 0;

  // Category name to the page last shown, shared by every panel.
  static std::map<std::string, int32_t>& PageCache();

  // The page size from the grid's cell width C, spacing S and horizontal
  // padding P once the root is W wide: max(1, floor((S + (W - P) + 0.001) / (S + C))).
  static int32_t ItemsPerPage(float cellWidth, float spacing, float padding, float rootWidth);

  void Init(const ShopCategoryPtr& category);
  void PopulateItems(const ShopCategoryPtr& category);
  int32_t GetPageCache(const std::string& name) const;
  void PopulatePageItems(int32_t page);
  void NextPage();
  void PrevPage();
  // Shows the item's page and taps its tile; nothing for an item not listed.
  void SelectItem(const ShopItemPtr& item);
  int32_t FindItemId(const ShopItemPtr& item) const;
  void Cleanup();
  void SetActive(bool on);
  bool IsActive() const;
  void ShowScrollViewShop(bool isShowShop);
  const std::vector<ShopItemPtr>& Items() const;

  // ---- notifications
  void NotifyBuyItem(const ShopItemPtr& item);
  void NotifyBuyItemByEgg(const ShopItemPtr& item);
  void NotifySwitchItem(const ShopItemPtr& item);
  void NotifyEarnCash();
  void NotifyEarnEgg();
  void NotifyEarnUnlockVideo();
  void NotifyNotEnoughCash();
  void NotifySelectItem(const ShopItemPtr& item);
  // A tile asks for a rewarded video toward its item's unlock.
  void GetVideoUnlockQuib(const ShopItemPtr& item);
  // The view listening to the grid; none when `shopView` is unset or is not one.
  ShopGridListener* Listener() const;

  void Fields(platform::FieldVisitor& v) override;

 private:
  void ClearItems();
  void ClearPageButtons();
  void RefreshAfterPurchase();
  template <class Pred>
  void RefreshWhere(Pred pred);
};
