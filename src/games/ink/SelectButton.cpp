/*
 * Provides the HUD's buttons and its hold ring. A click sends the button's index to whoever
 * registered on clickCallback and changes no frame by itself: the listener decides, and calls
 * Select or Deselect in return. The plain button switches its frame object on and off, while the
 * colour button overrides both methods to recolour a frame that stays on.
 */
#include "games/ink/SelectButton.h"

#include "platform/core/Registry.h"

namespace InkGame {

// ------------------------------------------------------------------ SelectButton

void SelectButton::Select() {
  if (platform::GameObject* b = border.get()) b->SetActive(true);
}

void SelectButton::Deselect() {
  if (platform::GameObject* b = border.get()) b->SetActive(false);
}

void SelectButton::OnClicked() { clickCallback.Invoke(index); }

void SelectButton::SetActive(bool value) { gameObject()->SetActive(value); }

void SelectButton::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("border", border)("index", index);
}

// ------------------------------------------------------------------ ColorButton

platform::ui::Image* ColorButton::BorderImage() {
  // The search runs only while no image is known; one set in the template is used as it is.
  // Without a border, or with one that has no image, the result is null and the callers skip the
  // colouring.
  if (!borderImage && border) borderImage = border->GetComponent<platform::ui::Image>();
  return borderImage.get();
}

void ColorButton::Select() {
  // The base method is not called, as the frame's object is not to be switched.
  if (platform::ui::Image* b = BorderImage()) b->SetColor(platform::Color::white());
}

void ColorButton::Deselect() {
  if (platform::ui::Image* b = BorderImage()) b->SetColor(platform::Color::black());
}

void ColorButton::SetColor(platform::Color color) {
  if (platform::ui::Image* i = image.get()) i->SetColor(color);
}

platform::Color ColorButton::GetColor() const {
  const platform::ui::Image* i = image.get();
  // White stands in for a missing swatch, the same colour the HUD's icon takes when there is no
  // button.
  return i ? i->color() : platform::Color::white();
}

void ColorButton::Fields(platform::FieldVisitor& v) {
  SelectButton::Fields(v);
  v("image", image)("borderImage", borderImage);
}

// ------------------------------------------------------------------ HoldTimer

void HoldTimer::Awake() { rectTransform = dynamic_cast<platform::RectTransform*>(transform()); }

void HoldTimer::SetVisible(bool visible) { gameObject()->SetActive(visible); }

void HoldTimer::SetProgress(float value) {
  if (platform::ui::Image* f = foreground.get()) f->SetFillAmount(value);
}

void HoldTimer::SetPosition(platform::Vector2 anchoredPosition) {
  // The ring may be placed before it was first shown (and created).
  if (!rectTransform) rectTransform = dynamic_cast<platform::RectTransform*>(transform());
  // The position is relative to the ring's anchors, in the units of its parent rectangle, not in
  // screen pixels.
  if (platform::RectTransform* r = rectTransform.get()) r->SetAnchoredPosition(anchoredPosition);
}

void HoldTimer::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("foreground", foreground);
}

namespace {
const auto kRegisterSelectButton =
    platform::Register<SelectButton>("InkGame.SelectButton").Method("OnClicked", &SelectButton::OnClicked);
// The colour buttons take OnClicked from SelectButton's registration.
const auto kRegisterColorButton = platform::Register<ColorButton>("InkGame.ColorButton");
const auto kRegisterHoldTimer = platform::Register<HoldTimer>("InkGame.HoldTimer");
}  // namespace

}  // namespace InkGame
