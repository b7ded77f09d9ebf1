#include "ui/widgets/CustomizeButton.h"

#include "platform/core/Registry.h"

namespace LumaFox {

namespace {
const auto kRegisterCustomizeButton = platform::Register<CustomizeButton>("LumaFox.CustomizeButton")
                                          .Method("OnButtonPressed", &CustomizeButton::OnButtonPressed)
                                          .Method("SetEnable", &CustomizeButton::SetEnable);
}  // namespace

void CustomizeButton::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("CustomButton", CustomButton)("ButtonIcon", ButtonIcon)("statusIcon", statusIcon)("statusColor", statusColor);
  v("enable", enable);
}

void CustomizeButton::SetEnable(bool value) {
  enable = value;
  const size_t state = value ? 0 : 1;
  // A template with a short list keeps the look it has for the missing state.
  if (platform::Image* button = CustomButton.get(); button && state < statusColor.size())
    button->SetColor(statusColor[state]);
  if (platform::Image* icon = ButtonIcon.get(); icon && state < statusIcon.size()) {
    icon->SetSprite(statusIcon[state].get());
    isDirty = true;
  }
}

void CustomizeButton::LateUpdate() {
  if (!isDirty) return;
  isDirty = false;
  // Sprites are always drawn as their whole rectangle here, so fitting the
  // icon to the sprite's pixels is all there is to do.
  if (platform::Image* icon = ButtonIcon.get()) icon->SetNativeSize();
}

void CustomizeButton::OnButtonPressed() {
  if (pressedAction) pressedAction(this);
}

}  // namespace LumaFox
