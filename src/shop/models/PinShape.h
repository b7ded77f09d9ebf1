#pragma once
// Pin skins. PinHead sits on the root of every "pin" shop item template (a
// bar along local -y with the pull-direction arrow); PinShape shows the
// active skin on a pin and colours its arrow; PinShopItem is the pin preview
// of the home scene.
#include <string>

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/math/Color.h"
#include "platform/render/Renderer.h"

class PinHead : public platform::MonoBehaviour {
 public:
  platform::Ref<platform::Transform> Arrow;
  platform::Ref<platform::SpriteRenderer> arrowSprite;

  void Fields(platform::FieldVisitor& v) override;
};

class PinShape : public platform::MonoBehaviour {
 public:
  static constexpr const char* SHOP_CATEGORY = "pin";

  platform::Ref<platform::Transform> container;
  std::string currentPinName;
  platform::Ref<platform::GameObject> currentPin;
  platform::Ref<PinHead> pinHead;
  platform::Color arrowColor{0, 1, 0, 1};

  // Shows the active pin skin; keeps the shown model when it already is that skin.
  void UpdateShape();
  // The current head's arrow; none while no model is shown.
  platform::Transform* Arrow() const;
  // Colours the current head's arrow and remembers the colour for later skins.
  void SetArrowColor(const platform::Color& color);
  const platform::Color& ArrowColor() const { return arrowColor; }

  void Start() override;
  void Fields(platform::FieldVisitor& v) override;

 private:
  platform::Routine WaitForShop();
};

class PinShopItem : public platform::MonoBehaviour {
 public:
  static constexpr const char* SHOW_FLAG = "show";

  platform::Ref<PinShape> pinShape;
  platform::Ref<platform::Animator> animator;

  void Show();
  void Hide();
  void UpdateShape();

  void Fields(platform::FieldVisitor& v) override;
};
