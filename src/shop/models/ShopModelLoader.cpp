#include "shop/models/ShopModelLoader.h"

#include <string>

#include "app/GameApplication.h"
#include "platform/core/Log.h"

namespace ShopModels {

platform::Prefab* LoadItemPrefab(const ShopItemPtr& item) {
  if (!item) return nullptr;
  if (item->prefabPath.empty()) {
    platform::Log::Error("Shop item " + item->name + " names no template");
    return nullptr;
  }
  platform::Prefab* prefab = platform::Resources::Load<platform::Prefab>(item->prefabPath);
  if (!prefab) platform::Log::Error("Shop item " + item->name + ": template " + item->prefabPath + " does not load");
  return prefab;
}

LoadedModel LoadActiveModel(std::string_view category) {
  GameApplication* app = GameApplication::Instance();
  if (!app) return {};
  const std::string name(category);
  if (!app->IsShopInit()) {
    // A level run on its own (tools, headless runs) starts before any boot
    // loaded the catalogue: the authored one is all a model needs.
    platform::Log::Warning("Shop catalogue not loaded yet: loading it for the " + name + " model");
    app->InitShop();
  }
  ShopItemPtr active = app->GetShopActiveItem(category);
  if (active) {
    if (platform::Prefab* prefab = LoadItemPrefab(active)) return {active, prefab};
  } else {
    platform::Log::Error("Shop category " + name + " has no active item");
  }
  // A broken choice must not leave a level without its hero: show the start item instead.
  ShopItemPtr start = app->FindStartShopItem(category);
  if (!start) {
    platform::Log::Error("Shop category " + name + " has no start item to fall back to");
    return {};
  }
  if (start == active) return {};
  platform::Log::Error("Shop category " + name + ": showing the start item " + start->name + " instead");
  if (platform::Prefab* prefab = LoadItemPrefab(start)) return {start, prefab};
  return {};
}

}  // namespace ShopModels
