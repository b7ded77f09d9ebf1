/*
 * Goes over the loaded catalogue's items, then its switchable categories, then the scene's
 * placements, and gathers one text line per fault instead of stopping at the first. Check drives
 * the passes and hands a temporary instance of each item's template to CheckTemplate. The item
 * names collected in the first pass are what the placements are compared with in the last, so that
 * order has to stay.
 */
#include "shop/catalogue/ShopContentCheck.h"

#include <set>

#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/render/Texture.h"
#include "shop/catalogue/ShopCatalogue.h"
#include "shop/home/ShopScene.h"
#include "shop/models/CharacterPrefab.h"
#include "shop/models/Hat.h"
#include "shop/models/PinShape.h"
#include "shop/models/ShopCharacter.h"

namespace ShopContent {

namespace {

// ShopItemButton::GetStatusType tests for these same four names; an item not owned that has
// another currency gets status NONE there, and its tile cannot be tapped.
const std::set<std::string> kCurrencies = {"cash", "video", "egg", "gift"};

bool IsCharacter(const std::string& category) { return category == "guy" || category == "girl"; }
bool NeedsPlacement(const std::string& category) { return IsCharacter(category) || category == "item"; }

// What the template's root must carry, by category.
void CheckTemplate(const std::string& item, const std::string& category, platform::GameObject* go,
                   std::vector<std::string>& errors) {
  if (IsCharacter(category)) {
    auto* character = go->GetComponent<ShopCharacter>();
    if (!character) {
      errors.push_back(item + ": the template's root carries no ShopCharacter");
      return;
    }
    platform::Animator* animator = character->animator.get();
    if (!animator) {
      errors.push_back(item + ": ShopCharacter has no animator");
      return;
    }
    // Both components are looked for on the animator's object, which need not be the template's
    // root.
    if (!animator->gameObject()->GetComponent<CharacterPrefab>() || !animator->gameObject()->GetComponent<Hat>())
      errors.push_back(item + ": the animated object lacks CharacterPrefab or Hat");
  } else if (category == "pin") {
    if (!go->GetComponent<PinHead>()) errors.push_back(item + ": the pin skin's root carries no PinHead");
  }
}

}  // namespace

std::vector<std::string> Check(const ShopCatalogue& shop, const ShopScene* scene) {
  std::vector<std::string> errors;
  if (!shop.IsShopInit()) return {"the shop catalogue is not loaded"};
  // Without a scene this one line stands for all placement faults, since both placement checks
  // below are skipped.
  if (!scene) errors.push_back("the home scene has no ShopScene");

  std::set<std::string> items;
  for (const ShopItemPtr& item : shop.Items()) {
    // Recorded before the category test, so that an item with no category is not reported a second
    // time through its placement.
    items.insert(item->name);
    if (!item->category) {
      errors.push_back(item->name + ": no such category");
      // The checks below read the category's name, so they cannot run for this item.
      continue;
    }
    const std::string& category = item->category->name;
    if (!kCurrencies.count(item->currency)) errors.push_back(item->name + ": unknown currency " + item->currency);
    if (item->cost < 0) errors.push_back(item->name + ": negative cost");
    if (item->iconPath.empty() || !platform::Resources::Load<platform::Texture>(item->iconPath))
      errors.push_back(item->name + ": icon " + item->iconPath + " does not load");
    platform::Prefab* prefab = item->prefabPath.empty() ? nullptr : platform::Resources::Load<platform::Prefab>(item->prefabPath);
    if (!prefab) {
      errors.push_back(item->name + ": template " + item->prefabPath + " does not load");
    } else if (platform::GameObject* go = platform::Instantiate(prefab)) {
      CheckTemplate(item->name, category, go, errors);
      platform::Destroy(go);
    }
    if (scene && NeedsPlacement(category) && !scene->GetItemPoint(item->name))
      errors.push_back(item->name + ": the home scene has no placement for it");
  }

  for (const ShopCategoryPtr& category : shop.Categories()) {
    if (!category->canChange) continue;
    int starts = 0;
    for (const ShopItemPtr& item : shop.Items())
      if (item->category == category && item->isStartItem) ++starts;
    // Counted over the whole catalogue, gift items included: 0 or 2 start items give a line, 1
    // gives none.
    if (starts != 1)
      errors.push_back("category " + category->name + ": " + std::to_string(starts) +
                       " start items (a switchable category needs exactly one)");
  }

  if (scene) {
    std::set<std::string> seen;
    for (const ShopScene::ItemPlacement& placement : scene->itemPlacements) {
      if (!placement.point) errors.push_back("placement " + placement.name + " has no spot");
      if (!items.count(placement.name)) errors.push_back("placement " + placement.name + " names no shop item");
      // insert reports false for a name already seen, so a name placed three times gives two
      // lines.
      if (!seen.insert(placement.name).second) errors.push_back("placement " + placement.name + " appears twice");
    }
  }
  return errors;
}

}  // namespace ShopContent
