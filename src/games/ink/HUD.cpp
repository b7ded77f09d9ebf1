/*
 * Keeps the chosen brush and colour, moves the selection frames to match and passes each change on
 * to the game. A click travels from a button's clickCallback, with the button's index, to
 * OnBrushClicked or OnColorClicked, which drops a repeated choice, swaps the frames and then
 * invokes the matching multicast. Presets take the same path, so the game hears of them as if the
 * player had clicked. OnLoaded has to run before SetupColors, because it registers the first
 * colour button and reads the grid measures from which the panel's width is worked out.
 */
#include "games/ink/HUD.h"

#include "platform/core/Registry.h"
#include "platform/render/Camera.h"

namespace InkGame {

namespace {
// The view's template binds to these strings, so a renamed method must keep its string here or the
// template must change with it.
const auto kRegisterHUD = platform::Register<HUD>("InkGame.HUD")
                              .Method("OnCheckClicked", &HUD::OnCheckClicked)
                              .Method("OnColorToggleChanged", &HUD::OnColorToggleChanged)
                              .Method("OnBrushClicked", &HUD::OnBrushClicked)
                              .Method("OnColorClicked", &HUD::OnColorClicked);
}  // namespace

void HUD::Fields(platform::FieldVisitor& v) {
  UIView::Fields(v);
  v("colorToogle", colorToogle)("colorPanel", colorPanel)("colorButtonIcon", colorButtonIcon)(
      "previewImage", previewImage)("checkSlider", checkSlider)("checkButtonAnimator", checkButtonAnimator)(
      "holdTimer", holdTimer)("brushButtons", brushButtons)("colorButtonContainer", colorButtonContainer)(
      "colorButtonLayoutGroup", colorButtonLayoutGroup)("baseColorButton", baseColorButton);
}

void HUD::OnLoaded() {
  UIView::OnLoaded();
  rectTransform = dynamic_cast<platform::RectTransform*>(transform());
  isCheckSliderVisible = false;
  // No index equals -1, so the first brush or colour chosen after loading counts as a change and
  // is reported.
  curBrushId = -1;
  numColors = 0;
  curColorId = -1;
  colorPanelTransform =
      colorPanel ? dynamic_cast<platform::RectTransform*>(colorPanel->transform()) : nullptr;
  for (auto& b : brushButtons)
    if (SelectButton* button = b.get()) button->clickCallback.Add(Callback<int>::Of<&HUD::OnBrushClicked>(this));
  colorButtons.clear();
  // The list was just emptied, so the template's own button becomes colour 0; SetupColors copies
  // it for the others.
  AddColorButton(baseColorButton.get());
  if (platform::GridLayoutGroup* grid = colorButtonLayoutGroup.get()) {
    colorButtonSize = grid->cellSize.y;
    colorButtonContainerSpacing = grid->spacing.y;
    colorButtonContainerPadding = static_cast<float>(grid->padding.top + grid->padding.bottom);
  }
}

void HUD::OnUnloaded() {
  UIView::OnUnloaded();
  for (auto& b : brushButtons)
    if (SelectButton* button = b.get()) button->clickCallback.Remove(Callback<int>::Of<&HUD::OnBrushClicked>(this));
  // Covers the copies made by SetupColors too, since they entered the list through AddColorButton.
  for (auto& b : colorButtons)
    if (ColorButton* button = b.get()) button->clickCallback.Remove(Callback<int>::Of<&HUD::OnColorClicked>(this));
}

void HUD::AddColorButton(ColorButton* button) {
  if (!button) return;
  // The size before the push is the button's place in the list: the base gets 0, the first copy 1.
  // ColorButtonAt depends on index and place being equal.
  button->SetIndex(static_cast<int>(colorButtons.size()));
  button->clickCallback.Add(Callback<int>::Of<&HUD::OnColorClicked>(this));
  colorButtons.push_back(button);
}

ColorButton* HUD::ColorButtonAt(int index) const {
  // Accepts the -1 of "nothing chosen yet", so callers can pass the current id without a test of
  // their own.
  if (index < 0 || index >= static_cast<int>(colorButtons.size())) return nullptr;
  return colorButtons[static_cast<size_t>(index)].get();
}

SelectButton* HUD::BrushButtonAt(int index) const {
  if (index < 0 || index >= static_cast<int>(brushButtons.size())) return nullptr;
  return brushButtons[static_cast<size_t>(index)].get();
}

void HUD::OnBrushClicked(int index) {
  // A repeated choice ends here and the callbacks stay silent. A new index is stored and reported
  // even when no button carries it.
  if (index == curBrushId) return;
  if (SelectButton* old = BrushButtonAt(curBrushId)) old->Deselect();
  curBrushId = index;
  if (SelectButton* now = BrushButtonAt(index)) now->Select();
  brushChangedCallback.Invoke(index);
}

void HUD::OnColorClicked(int index) {
  // Closes the panel through the toggle's binding, also for the colour already chosen.
  if (platform::Toggle* t = colorToogle.get()) t->SetIsOn(false);
  if (index == curColorId) return;
  if (ColorButton* old = ColorButtonAt(curColorId)) old->Deselect();
  curColorId = index;
  ColorButton* now = ColorButtonAt(index);
  if (now) now->Select();
  // An index without a button, or a button without a swatch, turns the icon white.
  if (platform::ui::Image* icon = colorButtonIcon.get())
    icon->SetColor(now ? now->GetColor() : platform::Color::white());
  colorChangedCallback.Invoke(index);
}

void HUD::OnCheckClicked() { checkClickCallback.Invoke(); }

void HUD::OnColorToggleChanged(bool value) {
  if (platform::GameObject* panel = colorPanel.get()) panel->SetActive(value);
}

// Buttons are reused from one call to the next and never destroyed. With one button and five
// colours, four copies are made; a later call with two colours shows buttons 0 and 1 and hides the
// other three.
void HUD::SetupColors(const std::vector<platform::Color>& colors, int colorId) {
  numColors = static_cast<int>(colors.size());
  // Forgets the old choice so that the closing OnColorClicked goes through even for the same id. A
  // colorId of -1 stops there after closing the panel, leaving no colour chosen.
  curColorId = -1;
  ColorButton* base = baseColorButton.get();
  while (base && static_cast<int>(colorButtons.size()) < numColors) {
    platform::GameObject* copy = platform::Instantiate(base->gameObject(), colorButtonContainer.get());
    ColorButton* button = copy ? copy->GetComponent<ColorButton>() : nullptr;
    // Without a usable copy the list would not grow and the loop would not end.
    if (!button) break;
    button->clickCallback.Clear();  // the copy carries the base's registration
    AddColorButton(button);
  }
  for (int i = 0; i < static_cast<int>(colorButtons.size()); ++i) {
    ColorButton* button = colorButtons[static_cast<size_t>(i)].get();
    if (!button) continue;
    const bool shown = i < numColors;
    button->SetActive(shown);
    if (shown) {
      button->SetColor(colors[static_cast<size_t>(i)]);
      // With curColorId reset, OnColorClicked no longer knows which frame was lit, so all shown
      // frames are cleared here.
      button->Deselect();
    }
  }
  if (platform::RectTransform* panel = colorPanelTransform.get()) {
    const float n = static_cast<float>(numColors);
    // There is one gap fewer than there are buttons: padding 20, size 100, spacing 10 and three
    // colours give 20 + 300 + 20 = 340.
    const float width = colorButtonContainerPadding + colorButtonSize * n + colorButtonContainerSpacing * (n - 1);
    panel->SetSizeDelta({width, panel->sizeDelta().y});
  }
  OnColorClicked(colorId);
}

void HUD::ShowCheckSlider() {
  // The flag lets repeated calls pass without touching the slider or the animator again.
  if (isCheckSliderVisible) return;
  isCheckSliderVisible = true;
  if (platform::Slider* s = checkSlider.get()) s->gameObject()->SetActive(true);
  if (platform::Animator* a = checkButtonAnimator.get()) a->SetBool("blink", true);
}

void HUD::HideCheckSlider() {
  // On a freshly loaded view the flag is false, so this does nothing until ShowCheckSlider has
  // run.
  if (!isCheckSliderVisible) return;
  isCheckSliderVisible = false;
  if (platform::Slider* s = checkSlider.get()) s->gameObject()->SetActive(false);
  if (platform::Animator* a = checkButtonAnimator.get()) a->SetBool("blink", false);
}

void HUD::SetCheckSliderProgress(float value) {
  if (platform::Slider* s = checkSlider.get()) s->SetValue(value);
}

void HUD::EnableHoldTimer() {
  if (HoldTimer* h = holdTimer.get()) h->SetVisible(true);
}

void HUD::DisableHoldTimer() {
  if (HoldTimer* h = holdTimer.get()) h->SetVisible(false);
}

void HUD::SetHoldTimerProgress(float value) {
  if (HoldTimer* h = holdTimer.get()) h->SetProgress(value);
}

// The ring is placed in the local space of the HUD's own rectangle, so the screen point is
// converted first; when the conversion fails the ring stays where it was.
void HUD::SetHoldTimerPosition(platform::Vector2 screenPoint) {
  HoldTimer* h = holdTimer.get();
  platform::RectTransform* r = rectTransform.get();
  if (!h || !r) return;
  platform::Vector2 local;
  if (platform::RectTransformUtility::ScreenPointToLocalPointInRectangle(r, screenPoint, platform::Camera::main(),
                                                                         local))
    h->SetPosition(local);
}

void HUD::SetupPreviewImage(platform::Texture* texture) {
  if (platform::RawImage* p = previewImage.get()) p->SetTexture(texture);
}

}  // namespace InkGame
