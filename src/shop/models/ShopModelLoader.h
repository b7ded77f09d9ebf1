#pragma once
// Loads the object template of a category's active shop item for the models
// that show it (characters in the levels, hats, pin skins). An empty active
// item, or one whose template does not load, falls back to the category's
// start item with a logged error; when that fails too the result is empty.
#include <string>
#include <string_view>

#include "platform/core/Resources.h"
#include "shop/catalogue/ShopItemData.h"

namespace ShopModels {

struct LoadedModel {
  ShopItemPtr item;                  // the item whose template was loaded; none when nothing loaded
  platform::Prefab* prefab = nullptr;
  explicit operator bool() const { return item && prefab; }
};

// The active item of `category` with its template, or the start item's. A
// catalogue that is not loaded yet is loaded first.
LoadedModel LoadActiveModel(std::string_view category);

// The template of `item`; none (and a logged error) for an empty item or a missing template.
platform::Prefab* LoadItemPrefab(const ShopItemPtr& item);

}  // namespace ShopModels
