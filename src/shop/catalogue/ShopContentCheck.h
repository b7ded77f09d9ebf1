#pragma once
// The content check of the shop: the catalogue against the home scene's
// placements, the item templates, the tile icons and the start items. Each
// fault is one line naming the item or category it is about; an empty list
// means the shop's content holds together.
#include <string>
#include <vector>

class ShopCatalogue;
class ShopScene;

namespace ShopContent {

// Checks `shop` (as loaded, gift items included) against `scene`, the
// controller of the loaded home scene (none: every placement is missing).
// Item templates are instantiated once to look at them and destroyed again.
std::vector<std::string> Check(const ShopCatalogue& shop, const ShopScene* scene);

}  // namespace ShopContent
