#pragma once
// A two-state button (the language list's entries): SetEnable swaps the
// button's colour and icon between their "on" [0] and "off" [1] entries, and
// a press reports the button to whoever set `pressedAction`.
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"

namespace LumaFox {

class CustomizeButton : public platform::MonoBehaviour {
 public:
  platform::Ref<platform::Image> CustomButton;
  platform::Ref<platform::Image> ButtonIcon;
  std::vector<platform::Ref<platform::Sprite>> statusIcon;  // [0] enabled, [1] disabled
  std::vector<platform::Color> statusColor;                 // [0] enabled, [1] disabled
  std::function<void(CustomizeButton*)> pressedAction;

  bool Enabled() const { return enable; }
  void SetEnable(bool enable);
  // Wired to the button control.
  void OnButtonPressed();

  void LateUpdate() override;
  void Fields(platform::FieldVisitor& v) override;

 private:
  bool enable = false;
  // The icon changed this frame: fit it to its sprite once updates are over.
  bool isDirty = false;
};

}  // namespace LumaFox
