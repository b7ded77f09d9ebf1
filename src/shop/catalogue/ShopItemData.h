#pragma once
// One shop catalogue entry (a section of "Data/shop_items"). Its name is the
// item's key and the text that is hashed; ownership is the membership of that
// hash in the player's owned set.
#include <cstdint>
#include <memory>
#include <string>

#include "app/LevelHash.h"
#include "shop/catalogue/ShopCategoryData.h"

class ShopItemData {
 public:
  std::string name;
  std::shared_ptr<ShopCategoryData> category;  // none when the item names no category section
  std::string currency;                        // "cash", "video", "egg" or "gift"
  int32_t cost = 0;                            // cash or eggs, or the number of videos
  std::string iconPath;                        // tile icon texture
  std::string prefabPath;                      // the item's object template
  bool isStartItem = false;                    // default active item of its category

  void SetHash(uint64_t low, uint64_t high) { hash_ = LevelHash(low, high); }
  const LevelHash& GetHash() const { return hash_; }

 private:
  LevelHash hash_;
};

using ShopItemPtr = std::shared_ptr<ShopItemData>;
using ShopCategoryPtr = std::shared_ptr<ShopCategoryData>;
