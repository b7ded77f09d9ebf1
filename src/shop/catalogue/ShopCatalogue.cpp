/*
 * Builds the shop's categories and items from two sectioned text resources and answers lookups on
 * them. Categories are read first because items link to them, and the active item of each
 * changeable category is settled last, from the stored choice or the start item. Loading is all or
 * nothing: faults are collected over both texts, and a single one empties the catalogue. Lists and
 * maps share the same item objects, so a change to an item shows through each of them.
 */
#include "shop/catalogue/ShopCatalogue.h"

#include <algorithm>

#include "foundation/Logger.h"
#include "foundation/OfflineData.h"
#include "platform/core/Resources.h"
#include "platform/util/Random.h"

namespace {

// GetShopItemList returns a reference, so the empty result for an unknown category needs an object
// that outlives the call.
const std::vector<ShopItemPtr> kNoItems;

// Parses one resource; every line the reader skipped and every property
// outside a section is a fault of the catalogue.
void ParseResource(platform::IniReader& parser, std::string_view text, std::string_view resource,
                   std::vector<std::string>& errors) {
  parser.Parse(text);
  for (const auto& skipped : parser.SkippedLines())
    errors.push_back(std::string(resource) + " line " + std::to_string(skipped.line) + ": cannot read \"" +
                     skipped.text + "\"");
  for (const auto& [key, value] : parser.Globals().entries)
    errors.push_back(std::string(resource) + ": \"" + key + "\" stands before the first section");
}

// The integer key of a section, or a fault when it is missing or not a whole number.
int32_t IntKey(const platform::IniSection& section, std::string_view key, std::string_view resource,
               std::vector<std::string>& errors) {
  // A bad value is recorded and read as 0 so that parsing continues and one load reports every
  // fault. The 0 never reaches a finished catalogue, since any fault clears it.
  if (auto v = section.FindInt(key)) return *v;
  errors.push_back(std::string(resource) + " {" + section.name + "}: \"" + std::string(key) +
                   "\" is missing or not a whole number");
  return 0;
}

template <class Map>
typename Map::mapped_type Lookup(const Map& map, std::string_view key) {
  auto it = map.find(key);
  // A missing key gives an empty value, which for the shared pointers stored here is null.
  return it == map.end() ? typename Map::mapped_type{} : it->second;
}

}  // namespace

ShopCatalogue::ShopCatalogue() : parser("#", "{", "}") {}

bool ShopCatalogue::InitShop(bool showEasterEgg) {
  auto* categories = platform::Resources::Load<platform::TextAsset>(CATEGORIES_RESOURCE);
  auto* items = platform::Resources::Load<platform::TextAsset>(ITEMS_RESOURCE);
  if (!categories || !items) {
    // When both resources are missing, only the categories one is named.
    LumaFox::Logger::Error(std::string("Shop catalogue: missing the resource ") +
                           (categories ? ITEMS_RESOURCE : CATEGORIES_RESOURCE));
    Clear();
    return false;
  }
  return InitShopFromText(categories->text, items->text, showEasterEgg);
}

bool ShopCatalogue::InitShopFromText(std::string_view categoriesText, std::string_view itemsText, bool showEasterEgg,
                                     std::vector<std::string>* errorsOut) {
  // The old contents go first, so a failed reload leaves an empty catalogue and not the previous
  // one.
  Clear();
  std::vector<std::string> errors;

  ParseResource(parser, categoriesText, CATEGORIES_RESOURCE, errors);
  for (const platform::IniSection& section : parser.Sections()) {
    if (section.name.empty()) errors.push_back(std::string(CATEGORIES_RESOURCE) + ": a category has no name");
    if (shopCategoryMap.count(section.name)) {
      errors.push_back(std::string(CATEGORIES_RESOURCE) + ": the category {" + section.name + "} appears twice");
      // The first section of a name is kept and the repeat skipped; the recorded fault still fails
      // the load.
      continue;
    }
    auto category = std::make_shared<ShopCategoryData>();
    category->name = section.name;
    category->canChange = IntKey(section, "canChange", CATEGORIES_RESOURCE, errors) != 0;
    category->text = section.Get("text");
    category->iconPath = section.Get("iconPath");
    shopCategories.push_back(category);
    shopCategoryMap.emplace(category->name, category);
  }

  // The same parser is used again here, so everything needed from the category sections has been
  // copied into objects by now.
  ParseResource(parser, itemsText, ITEMS_RESOURCE, errors);
  for (const platform::IniSection& section : parser.Sections()) {
    if (section.name.empty()) errors.push_back(std::string(ITEMS_RESOURCE) + ": an item has no name");
    if (shopItemMap.count(section.name)) {
      errors.push_back(std::string(ITEMS_RESOURCE) + ": the item {" + section.name + "} appears twice");
      continue;
    }
    auto item = std::make_shared<ShopItemData>();
    item->name = section.name;
    const std::string categoryText = section.Get("category");
    // An unknown category gives null and is not counted as a fault. SaveShopActiveItem ignores
    // such items.
    item->category = FindShopCategoryData(categoryText);
    item->currency = section.Get("currency");
    item->cost = IntKey(section, "cost", ITEMS_RESOURCE, errors);
    item->iconPath = section.Get("iconPath");
    item->prefabPath = section.Get("prefabPath");
    item->isStartItem = IntKey(section, "isStartItem", ITEMS_RESOURCE, errors) != 0;
    const LevelHash hash = LevelHash::Of(item->name);
    item->SetHash(hash.low, hash.high);
    shopItems.push_back(item);
    // Each item starts out as unowned; callers strike out the owned ones through RemoveUnownedItem
    // or RemoveUnownedItemsIf after loading.
    shopUnownedItems.push_back(item);
    shopItemMap.emplace(item->name, item);
    // Keyed by the text as written, so an item naming no category still has a list.
    auto& list = shopCategoryItems[categoryText];
    // A gift left out of its category list is still in shopItems, shopItemMap and
    // shopUnownedItems, so it can be found by name and drawn at random.
    if (item->currency != "gift" || showEasterEgg) list.push_back(item);
  }

  if (!errors.empty()) {
    for (const std::string& e : errors) LumaFox::Logger::Error("Shop catalogue: " + e);
    // Faults are appended, so whatever the caller's vector already held stays in it.
    if (errorsOut) errorsOut->insert(errorsOut->end(), errors.begin(), errors.end());
    Clear();
    return false;
  }
  // Runs only after all items are in place, because it looks them up by name and by category list.
  SettleActiveItems();
  isShopInit = true;
  return true;
}

void ShopCatalogue::Clear() {
  shopCategories.clear();
  shopCategoryMap.clear();
  shopItems.clear();
  shopItemMap.clear();
  shopUnownedItems.clear();
  shopCategoryItems.clear();
  shopCategoryActiveItems.clear();
  isShopInit = false;
}

// Gives every category with canChange an entry, even a null one when there is neither a stored
// choice nor a start item. SaveShopActiveItem relies on that entry existing.
void ShopCatalogue::SettleActiveItems() {
  shopCategoryActiveItems.clear();
  for (const ShopCategoryPtr& category : shopCategories) {
    if (!category->canChange) continue;
    // The stored choice is taken by name alone; a name that is gone falls back
    // to the start item.
    const std::string stored = LumaFox::OfflineData::GetString(ACTIVE_ITEM_PREFIX + category->name, "");
    ShopItemPtr active = stored.empty() ? nullptr : FindShopItemData(stored);
    // The search goes through the category's list, so a gift start item is not found when gifts
    // were left out of it.
    if (!active) active = FindStartShopItem(category->name);
    shopCategoryActiveItems[category->name] = active;
  }
}

ShopCategoryPtr ShopCatalogue::FindShopCategoryData(std::string_view name) const { return Lookup(shopCategoryMap, name); }

ShopItemPtr ShopCatalogue::FindShopItemData(std::string_view name) const { return Lookup(shopItemMap, name); }

// The reference points into the catalogue, so it must not be kept across a reload, which clears
// the map.
const std::vector<ShopItemPtr>& ShopCatalogue::GetShopItemList(std::string_view category) const {
  auto it = shopCategoryItems.find(category);
  return it == shopCategoryItems.end() ? kNoItems : it->second;
}

// If several items are marked as start items, the first in file order wins.
ShopItemPtr ShopCatalogue::FindStartShopItem(std::string_view category) const {
  for (const ShopItemPtr& item : GetShopItemList(category))
    if (item->isStartItem) return item;
  return nullptr;
}

ShopItemPtr ShopCatalogue::GetShopActiveItem(std::string_view category) const {
  return Lookup(shopCategoryActiveItems, category);
}

// Follows the order of the categories in their file and can contain null for a category with no
// active item.
std::vector<ShopItemPtr> ShopCatalogue::ActiveItems() const {
  std::vector<ShopItemPtr> out;
  for (const ShopCategoryPtr& category : shopCategories)
    if (auto it = shopCategoryActiveItems.find(category->name); it != shopCategoryActiveItems.end())
      out.push_back(it->second);
  return out;
}

void ShopCatalogue::SaveShopActiveItem(const ShopItemPtr& item) {
  if (!item || !item->category) return;
  auto it = shopCategoryActiveItems.find(item->category->name);
  // Categories without canChange have no entry, so nothing is changed or stored for them.
  if (it == shopCategoryActiveItems.end()) return;
  it->second = item;
  // Uses the key that SettleActiveItems reads, so the choice returns on the next load.
  LumaFox::OfflineData::SetString(ACTIVE_ITEM_PREFIX + item->category->name, item->name);
}

// Matches by address, not by name, so the pointer has to come from the current load.
void ShopCatalogue::RemoveUnownedItem(const ShopItemData* item) {
  std::erase_if(shopUnownedItems, [item](const ShopItemPtr& p) { return p.get() == item; });
}

void ShopCatalogue::RemoveUnownedItemsIf(const std::function<bool(const ShopItemData&)>& owned) {
  std::erase_if(shopUnownedItems, [&owned](const ShopItemPtr& p) { return owned(*p); });
}

// Draws among unowned gifts only and returns null once none are left.
ShopItemPtr ShopCatalogue::GetRandomGiftItem(platform::Random& random) const {
  std::vector<ShopItemPtr> gifts;
  for (const ShopItemPtr& item : shopUnownedItems)
    if (item->currency == "gift") gifts.push_back(item);
  if (gifts.empty()) return nullptr;
  return gifts[static_cast<size_t>(random.Range(0, static_cast<int>(gifts.size())))];
}

// Gifts take part in this draw as well, whether or not their category list shows them.
ShopItemPtr ShopCatalogue::GetRandomUnownedItem(platform::Random& random) const {
  if (shopUnownedItems.empty()) return nullptr;
  return shopUnownedItems[static_cast<size_t>(random.Range(0, static_cast<int>(shopUnownedItems.size())))];
}
