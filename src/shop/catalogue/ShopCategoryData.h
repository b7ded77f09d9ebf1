#pragma once
// One shop category (a section of "Data/shop_categories"): its name is the
// category key everywhere; `canChange` says it has one switchable active item.
#include <string>

struct ShopCategoryData {
  std::string name;
  bool canChange = false;
  std::string text;      // kept with the category; nothing shows it yet
  std::string iconPath;  // tab icon texture
};
