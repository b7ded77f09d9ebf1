#pragma once
// A category tab of the shop: the category's icon on a button that shows
// its highlighted look while the tab is open.
#include "platform/core/Component.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"
#include "shop/catalogue/ShopItemData.h"

class ShopCategoryButton : public platform::MonoBehaviour {
 public:
  platform::Ref<platform::Sprite> highlightSprite;
  platform::Ref<platform::Sprite> normalSprite;
  platform::Ref<platform::RawImage> icon;
  platform::Ref<platform::Image> buttonImage;

  // Takes the category and its tab icon; an empty category is ignored.
  void Init(const ShopCategoryPtr& category);
  void SetHightlight(bool on);
  const ShopCategoryPtr& GetData() const { return data; }

  void OnDestroy() override;
  void Fields(platform::FieldVisitor& v) override;

 private:
  ShopCategoryPtr data;
};
