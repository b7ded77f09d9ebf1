#pragma once
// A promotion tile: shows one campaign's sprite sheet as a looping animation
// (one cell every 0.05 seconds, left to right from the top row) with the
// promoted game's name, and reports a tap to CrossPromo.
#include <string>

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace platform {
class Animator;
class GameObject;
class Material;
class Texture;
class RawImage;
class Text;
}  // namespace platform

namespace LumaFox {

class NativeAdPanel;

class CrossPromoButton : public platform::MonoBehaviour {
 public:
  static constexpr float CROSS_PROMO_FRAME_TIME = 0.05f;
  static constexpr int NATIVE_AD_INDEX = -2;
  static constexpr const char* TEXTURE_ST = "_Texture_ST";

  // ---- set in the template
  platform::Ref<platform::Text> GameName;
  platform::Ref<platform::RawImage> image;
  platform::Ref<platform::Animator> animator;
  platform::Ref<platform::GameObject> normalPanel;
  // The native-ad layout; a tile with campaign content hides it.
  platform::Ref<NativeAdPanel> nativeAdPanel;
  platform::Ref<platform::GameObject> replacementObject;

  // Shows campaign `index` (-1: the default campaign) from its first frame.
  void SetContent(int index);
  void Hide();
  // Bound to the tile's button.
  void OnButtonPressed();

  // ---- state, readable for views and tests
  int index() const { return index_; }
  bool hasContent() const { return hasContent_; }
  int crossPromoFrame() const { return crossPromoFrame_; }
  int crossPromoRow() const { return crossPromoRow_; }
  int crossPromoCol() const { return crossPromoCol_; }
  platform::Vector2 crossPromoScale() const { return crossPromoScale_; }
  // The scale and offset of the drawn cell, as given to "_Texture_ST".
  platform::Vector4 textureST() const { return textureST_; }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void Fields(platform::FieldVisitor& v) override;

 private:
  void DrawFrame();

  int index_ = 0;
  platform::Vector2 crossPromoScale_{1, 1};
  int crossPromoRow_ = 0;
  int crossPromoCol_ = 0;
  float crossPromoTime_ = 0;
  int crossPromoFrame_ = 0;
  bool hasContent_ = false;
  platform::Vector4 textureST_{1, 1, 0, 0};
  platform::Ref<platform::Material> ownMaterial_;
  platform::Ref<platform::Texture> shownTexture_;  // the sheet being drawn
};

}  // namespace LumaFox
