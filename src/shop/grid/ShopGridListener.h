#pragma once
// What the item grid tells the view that shows it: a tile bought, switched or
// selected, a purchase refused for want of cash, a rewarded video asked for
// toward an unlock. The grid stands below the view and knows it only by this.
#include "shop/catalogue/ShopItemData.h"

class ShopGridListener {
 public:
  virtual void NotifyBuyItem(const ShopItemPtr& item) = 0;
  virtual void NotifyBuyItemByEgg(const ShopItemPtr& item) = 0;
  virtual void NotifySwitchItem(const ShopItemPtr& item) = 0;
  virtual void NotifySelectItem(const ShopItemPtr& item) = 0;
  virtual void NotifyNotEnoughCash() = 0;
  virtual void GetVideoUnlockQuib(const ShopItemPtr& item) = 0;

 protected:
  ~ShopGridListener() = default;
};
