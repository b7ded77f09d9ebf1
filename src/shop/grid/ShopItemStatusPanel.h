#pragma once
// The panels of a shop tile, one per status (price, not enough, worn, owned,
// video progress, egg price, gift). A panel is told the tile's item whenever
// the tile refreshes; the cost panels write the item's price.
#include "platform/core/Component.h"
#include "platform/ui/Text.h"
#include "shop/catalogue/ShopItemData.h"

class ShopItemStatusPanel : public platform::MonoBehaviour {
 public:
  virtual void Init(const ShopItemPtr& item);
  void Fields(platform::FieldVisitor& v) override;
};

class ShopItemStatusCostPanel : public ShopItemStatusPanel {
 public:
  platform::Ref<platform::Text> costText;

  // The item's cost as a plain decimal number.
  void Init(const ShopItemPtr& item) override;
  void Fields(platform::FieldVisitor& v) override;
};
