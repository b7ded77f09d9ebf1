/*
 * Binds one category to a tab: Init stores it and loads its icon, and SetHightlight swaps the
 * button's sprite.
 */
#include "shop/grid/ShopCategoryButton.h"

#include "app/GameApplication.h"
#include "platform/render/Texture.h"
#include "platform/core/Registry.h"

namespace {
const auto kRegisterShopCategoryButton = platform::Register<ShopCategoryButton>("ShopCategoryButton");
}  // namespace

void ShopCategoryButton::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("highlightSprite", highlightSprite)("normalSprite", normalSprite)("icon", icon)("buttonImage", buttonImage);
}

void ShopCategoryButton::Init(const ShopCategoryPtr& category) {
  // Returns before anything changes, so a tab filled earlier keeps its category and icon.
  if (!category) return;
  data = category;
  // An icon not rendered yet keeps the template's placeholder.
  if (icon)
    if (platform::Texture2D* texture = GameApplication::GetResourceTexture(category->iconPath)) icon->SetTexture(texture);
}

void ShopCategoryButton::SetHightlight(bool on) {
  if (buttonImage) buttonImage->SetSprite(on ? highlightSprite.get() : normalSprite.get());
}

void ShopCategoryButton::OnDestroy() {
  // Clears the texture that Init may have set; the icon itself is optional.
  if (icon) icon->SetTexture(nullptr);
}
