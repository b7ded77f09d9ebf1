#pragma once
// The shop catalogue: every category and item from the text resources
// "Data/shop_categories" and "Data/shop_items", the displayed list of each
// category, the active item of each switchable category (remembered in the
// preference "shop_active_" + category) and the items not owned yet.
//
// The resources are INI text with "#" comment lines and "{name}" section
// headers, one section per category or item, in display order:
//     {hat_cap}
//     category = hat
//     currency = cash
//     cost = 500
//     iconPath = Textures/Generated/Icons/star
//     prefabPath = Prefabs/Shop/Hats/Cap
//     isStartItem = 0
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/util/Ini.h"
#include "shop/catalogue/ShopItemData.h"

namespace platform {
class Random;
}

class ShopCatalogue {
 public:
  static constexpr const char* CATEGORIES_RESOURCE = "Data/shop_categories";
  static constexpr const char* ITEMS_RESOURCE = "Data/shop_items";
  static constexpr const char* ACTIVE_ITEM_PREFIX = "shop_active_";

  ShopCatalogue();

  // Reads both resources. `showEasterEgg` decides whether "gift" items are
  // listed under their category. A malformed catalogue (a missing resource, a
  // line the reader cannot understand, a property outside any section, a
  // repeated name, a missing or non-integer number) is an error of the build:
  // every fault is logged, the catalogue stays empty and IsShopInit() false.
  bool InitShop(bool showEasterEgg);
  // The same from texts (the content checker and tests); faults go to `errors` too.
  bool InitShopFromText(std::string_view categoriesText, std::string_view itemsText, bool showEasterEgg,
                        std::vector<std::string>* errors = nullptr);
  bool IsShopInit() const { return isShopInit; }

  // ---- lookups; none (or an empty list) when absent
  ShopCategoryPtr FindShopCategoryData(std::string_view name) const;
  ShopItemPtr FindShopItemData(std::string_view name) const;  // gift items included
  const std::vector<ShopItemPtr>& GetShopItemList(std::string_view category) const;
  // The first start item of the category's displayed list.
  ShopItemPtr FindStartShopItem(std::string_view category) const;
  const std::vector<ShopCategoryPtr>& Categories() const { return shopCategories; }
  const std::vector<ShopItemPtr>& Items() const { return shopItems; }

  // ---- active items of the switchable categories
  // None for a category that is not switchable or has no active item.
  ShopItemPtr GetShopActiveItem(std::string_view category) const;
  // The active item of every switchable category, in category order (entries may be none).
  std::vector<ShopItemPtr> ActiveItems() const;
  // Makes the item its category's active one and remembers its name; nothing
  // for an item of a category that is not switchable. Ownership is the caller's.
  void SaveShopActiveItem(const ShopItemPtr& item);

  // ---- items not owned yet, in catalogue order
  const std::vector<ShopItemPtr>& UnownedItems() const { return shopUnownedItems; }
  void RemoveUnownedItem(const ShopItemData* item);
  void RemoveUnownedItemsIf(const std::function<bool(const ShopItemData&)>& owned);
  bool HasUnownedItem() const { return !shopUnownedItems.empty(); }
  // Uniform picks; none when there is nothing to pick.
  ShopItemPtr GetRandomGiftItem(platform::Random& random) const;
  ShopItemPtr GetRandomUnownedItem(platform::Random& random) const;

 private:
  void Clear();
  void SettleActiveItems();

  platform::IniReader parser;
  std::vector<ShopCategoryPtr> shopCategories;
  std::map<std::string, ShopCategoryPtr, std::less<>> shopCategoryMap;
  std::vector<ShopItemPtr> shopItems;
  std::map<std::string, ShopItemPtr, std::less<>> shopItemMap;
  std::vector<ShopItemPtr> shopUnownedItems;
  std::map<std::string, std::vector<ShopItemPtr>, std::less<>> shopCategoryItems;
  std::map<std::string, ShopItemPtr, std::less<>> shopCategoryActiveItems;
  bool isShopInit = false;
};
