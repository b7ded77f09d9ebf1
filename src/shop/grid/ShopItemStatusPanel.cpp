/*
 * Shows an item's price on the tile panels that carry one; the plain panel ignores the item it is
 * told, and both types are registered by name.
 */
#include "shop/grid/ShopItemStatusPanel.h"

#include <string>

#include "platform/core/Registry.h"

namespace {
const auto kRegisterStatusPanel = platform::Register<ShopItemStatusPanel>("ShopItemStatusPanel");
const auto kRegisterCostPanel = platform::Register<ShopItemStatusCostPanel>("ShopItemStatusCostPanel");
}  // namespace

void ShopItemStatusPanel::Init(const ShopItemPtr&) {}

void ShopItemStatusPanel::Fields(platform::FieldVisitor& v) { MonoBehaviour::Fields(v); }

void ShopItemStatusCostPanel::Init(const ShopItemPtr& item) {
  // Without an item or a text object the previous price stays.
  if (item && costText) costText->SetText(std::to_string(item->cost));
}

void ShopItemStatusCostPanel::Fields(platform::FieldVisitor& v) {
  ShopItemStatusPanel::Fields(v);
  v("costText", costText);
}
