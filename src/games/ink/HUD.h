#pragma once
// The colour-fill game's screen overlay ("UI/HUD/Ink", pushed on the
// foreground layer over the level view while an Ink level runs): a row of
// brush buttons, a colour panel behind a toggle, a check button with its
// progress slider, the hold-timer ring and the preview of the finished
// picture. The player's choices reach the game through three callbacks.
#include <vector>

#include "games/ink/Callback.h"
#include "games/ink/SelectButton.h"
#include "platform/anim/Animator.h"
// The renderer's headers that name its pixel record Image come before the
// UI image, which shares the name.
#include "platform/render/Texture.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "ui/views/UIView.h"

namespace InkGame {

class HUD : public LumaFox::UIView {
 public:
  // ---- set on the template
  platform::Ref<platform::Toggle> colorToogle;
  platform::Ref<platform::GameObject> colorPanel;
  platform::Ref<platform::ui::Image> colorButtonIcon;
  platform::Ref<platform::RawImage> previewImage;
  platform::Ref<platform::Slider> checkSlider;
  platform::Ref<platform::Animator> checkButtonAnimator;
  platform::Ref<HoldTimer> holdTimer;
  std::vector<platform::Ref<SelectButton>> brushButtons;
  platform::Ref<platform::Transform> colorButtonContainer;
  platform::Ref<platform::GridLayoutGroup> colorButtonLayoutGroup;
  platform::Ref<ColorButton> baseColorButton;

  // ---- state
  platform::Ref<platform::RectTransform> rectTransform;
  platform::Ref<platform::RectTransform> colorPanelTransform;
  bool isCheckSliderVisible = false;
  int curBrushId = -1;
  std::vector<platform::Ref<ColorButton>> colorButtons;
  int numColors = 0;
  int curColorId = -1;
  float colorButtonSize = 0;
  float colorButtonContainerSpacing = 0;
  float colorButtonContainerPadding = 0;

  Multicast<int> brushChangedCallback;
  Multicast<int> colorChangedCallback;
  Multicast<> checkClickCallback;

  // ---- callbacks (adding one that is already there replaces it)
  void AddBrushChangedCallback(const Callback<int>& c) { brushChangedCallback.Add(c); }
  void RemoveBrushChangedCallback(const Callback<int>& c) { brushChangedCallback.Remove(c); }
  void AddColorChangedCallback(const Callback<int>& c) { colorChangedCallback.Add(c); }
  void RemoveColorChangedCallback(const Callback<int>& c) { colorChangedCallback.Remove(c); }
  void AddCheckClickCallback(const Callback<>& c) { checkClickCallback.Add(c); }
  void RemoveCheckClickCallback(const Callback<>& c) { checkClickCallback.Remove(c); }

  // ---- view hooks
  void OnLoaded() override;
  void OnUnloaded() override;

  // ---- buttons (the game presets a choice through them too)
  void OnBrushClicked(int index);
  void OnColorClicked(int index);
  // Bound to the check button and the colour toggle in the template.
  void OnCheckClicked();
  void OnColorToggleChanged(bool value);

  void SetupColors(const std::vector<platform::Color>& colors, int colorId);
  void ShowCheckSlider();
  void HideCheckSlider();
  void SetCheckSliderProgress(float value);

  void EnableHoldTimer();
  void DisableHoldTimer();
  void SetHoldTimerProgress(float value);
  // A screen point (pixels, origin bottom-left), seen through the main camera.
  void SetHoldTimerPosition(platform::Vector2 screenPoint);

  void Init() { HideCheckSlider(); }
  void SetupBrush(int id) { OnBrushClicked(id); }
  void SetupPreviewImage(platform::Texture* texture);

  void Fields(platform::FieldVisitor& v) override;

 private:
  ColorButton* ColorButtonAt(int index) const;
  SelectButton* BrushButtonAt(int index) const;
  void AddColorButton(ColorButton* button);
};

}  // namespace InkGame
