/*
 * Keeps press, hover, selection and the interactable switch as flags and turns them into one look
 * for the target graphic. The event handlers update their flag, work out the resulting state and
 * hand it to DoStateTransition, which tints the graphic or swaps its sprite. Update polls the
 * canvas groups, so a change there also refreshes the look. The button adds a click action, which
 * pointer clicks and calls from code both reach through Press.
 */
#include "platform/ui/Selectable.h"

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/events/EventSystem.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"

namespace platform {

namespace {
auto registerButton = Register<Button>("Button").Method("Press", &Button::Press);
}  // namespace

void ColorBlock::Fields(FieldVisitor& v) {
  v("normalColor", normalColor)("highlightedColor", highlightedColor)("pressedColor", pressedColor)(
      "selectedColor", selectedColor)("disabledColor", disabledColor)("colorMultiplier", colorMultiplier)(
      "fadeDuration", fadeDuration);
}

void SpriteState::Fields(FieldVisitor& v) {
  v("highlightedSprite", highlightedSprite)("pressedSprite", pressedSprite)("selectedSprite", selectedSprite)(
      "disabledSprite", disabledSprite);
}

// ---------------------------------------------------------------- selectable

void Selectable::Awake() {
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::SetInteractable(bool v) {
  if (interactable_ == v) return;
  interactable_ = v;
  if (!v) {
    // A press left standing would bring back the pressed look when the control is switched on
    // again.
    pointerDown_ = false;
    if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == gameObject())
      es->SetSelectedGameObject(nullptr);
  }
  DoStateTransition(currentSelectionState(), false);
}

bool Selectable::IsInteractable() const { return interactable_ && CanvasGroup::GroupsAllowInteraction(gameObject()); }

// Null when the target graphic is not an Image; sprite swaps then have no effect.
Image* Selectable::image() const { return dynamic_cast<Image*>(targetGraphic.get()); }

// The order of the tests is the precedence: disabled, pressed, selected, highlighted, normal. A
// press whose pointer slides off stops looking pressed but keeps pointerDown_, so sliding back on
// shows it as pressed again.
Selectable::SelectionState Selectable::currentSelectionState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pointerDown_ && pointerInside_) return SelectionState::Pressed;
  if (hasSelection_) return SelectionState::Selected;
  if (pointerInside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
  shown_ = state;
  // An inactive object gets no visual change; OnEnable applies the current look later.
  if (!gameObject() || !gameObject()->activeInHierarchy()) return;
  Color tint = colors.normalColor;
  // Stays null for Normal and for states with no sprite assigned, which hands the image the same
  // null override that OnDisable uses.
  Sprite* swap = nullptr;
  switch (state) {
    case SelectionState::Normal: break;
    case SelectionState::Highlighted:
      tint = colors.highlightedColor;
      swap = spriteState.highlightedSprite.get();
      break;
    case SelectionState::Pressed:
      tint = colors.pressedColor;
      swap = spriteState.pressedSprite.get();
      break;
    case SelectionState::Selected:
      tint = colors.selectedColor;
      swap = spriteState.selectedSprite.get();
      break;
    case SelectionState::Disabled:
      tint = colors.disabledColor;
      swap = spriteState.disabledSprite.get();
      break;
  }
  switch (transition) {
    case Transition::ColorTint:
      if (Graphic* g = targetGraphic.get())
        g->CrossFadeColor(tint * colors.colorMultiplier, instant ? 0.0f : colors.fadeDuration, true, true);
      break;
    case Transition::SpriteSwap:
      if (Image* img = image()) img->SetOverrideSprite(swap);
      break;
    case Transition::None: break;
  }
}

void Selectable::OnPointerDown(PointerEventData* eventData) {
  // A null event counts as a left press, so code can call the handler directly.
  if (!IsInteractable() || (eventData && eventData->button != PointerEventData::InputButton::Left)) return;
  pointerDown_ = true;
  pointerInside_ = true;  // touches have no hover: a press is over the control
  DoStateTransition(currentSelectionState(), false);
}

void Selectable::OnPointerUp(PointerEventData* eventData) {
  if (eventData && eventData->button != PointerEventData::InputButton::Left) return;
  pointerDown_ = false;
  // A pointer with an id of 0 or more stops being inside when released; one with a negative id
  // keeps its hover, so the control can go back to Highlighted.
  if (eventData && eventData->pointerId >= 0) pointerInside_ = false;
  DoStateTransition(currentSelectionState(), false);
}

void Selectable::OnPointerEnter(PointerEventData*) {
  pointerInside_ = true;
  DoStateTransition(currentSelectionState(), false);
}

void Selectable::OnPointerExit(PointerEventData*) {
  pointerInside_ = false;
  DoStateTransition(currentSelectionState(), false);
}

void Selectable::OnSelect(BaseEventData*) {
  hasSelection_ = true;
  DoStateTransition(currentSelectionState(), false);
}

void Selectable::OnDeselect(BaseEventData*) {
  hasSelection_ = false;
  DoStateTransition(currentSelectionState(), false);
}

void Selectable::Select() {
  // Does nothing while the event system is in the middle of a selection change, which avoids
  // nesting one in another.
  if (EventSystem* es = EventSystem::current(); es && !es->alreadySelecting()) es->SetSelectedGameObject(gameObject());
}

void Selectable::OnEnable() {
  // Remembers the current answer so that the first Update does not see a change and start a second
  // transition. The look is applied without a fade, so the control appears in its right state.
  groupsAllowed_ = CanvasGroup::GroupsAllowInteraction(gameObject());
  DoStateTransition(currentSelectionState(), true);
}

void Selectable::OnDisable() {
  // Old flags would make the control come back pressed or highlighted. The look is reset directly
  // below, because DoStateTransition returns early when the object is inactive.
  pointerDown_ = pointerInside_ = hasSelection_ = false;
  if (transition == Transition::ColorTint)
    if (Graphic* g = targetGraphic.get()) g->CrossFadeColor(Color::white(), 0, true, true);
  if (transition == Transition::SpriteSwap)
    if (Image* img = image()) img->SetOverrideSprite(nullptr);
}

void Selectable::Update() {
  // Canvas groups send no notice when they change; follow them here.
  bool allowed = CanvasGroup::GroupsAllowInteraction(gameObject());
  // Acts only on a change; a transition in every frame would keep restarting the colour fade.
  if (allowed != groupsAllowed_) {
    groupsAllowed_ = allowed;
    DoStateTransition(currentSelectionState(), false);
  }
}

void Selectable::Fields(FieldVisitor& v) {
  Behaviour::Fields(v);
  v("interactable", interactable_)("transition", transition)("colors", colors)("spriteState", spriteState)(
      "targetGraphic", targetGraphic);
}

// ---------------------------------------------------------------- button

void Button::Press() {
  // The check sits here and not in the click handler, so clicks and calls from code obey the same
  // rule.
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData* eventData) {
  if (eventData && eventData->button != PointerEventData::InputButton::Left) return;
  Press();
}

void Button::Fields(FieldVisitor& v) {
  Selectable::Fields(v);
  v("onClick", onClick.persistent);
}

}  // namespace platform
