#pragma once
// The base of controls that react to the pointer: an interactable switch
// (also off when a canvas group above says so), and a transition of the
// target graphic between normal, highlighted (mouse over), pressed and
// disabled looks: colour tints or sprite swaps.
//
//   "interactable": true, "transition": 1, "targetGraphic": {"$ref": 5},
//   "colors": {"normalColor": [1,1,1,1], "highlightedColor": [0.96,0.96,0.96,1],
//              "pressedColor": [0.78,0.78,0.78,1], "selectedColor": [0.96,0.96,0.96,1],
//              "disabledColor": [0.78,0.78,0.78,0.5], "colorMultiplier": 1, "fadeDuration": 0.1},
//   "spriteState": {"highlightedSprite": ..., "pressedSprite": ..., "disabledSprite": ...}
//
// transition: None 0, ColorTint 1, SpriteSwap 2.
#include "platform/core/Component.h"
#include "platform/core/Serialization.h"
#include "platform/events/EventInterfaces.h"
#include "platform/events/UIEvent.h"
#include "platform/math/Math.h"

namespace platform {

class Graphic;
inline namespace ui {
class Image;
}
class Sprite;

struct ColorBlock : Serializable {
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.9608f, 0.9608f, 0.9608f, 1};
  Color pressedColor{0.7843f, 0.7843f, 0.7843f, 1};
  Color selectedColor{0.9608f, 0.9608f, 0.9608f, 1};
  Color disabledColor{0.7843f, 0.7843f, 0.7843f, 0.502f};
  float colorMultiplier = 1.0f;
  float fadeDuration = 0.1f;
  void Fields(FieldVisitor& v) override;
};

struct SpriteState : Serializable {
  Ref<Sprite> highlightedSprite, pressedSprite, selectedSprite, disabledSprite;
  void Fields(FieldVisitor& v) override;
};

class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
 public:
  enum class Transition { None = 0, ColorTint = 1, SpriteSwap = 2 };
  enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  SpriteState spriteState;
  Ref<Graphic> targetGraphic;

  bool interactable() const { return interactable_; }
  void SetInteractable(bool v);
  // Interactable, and every canvas group above allows interaction.
  bool IsInteractable() const;
  SelectionState currentSelectionState() const;
  Image* image() const;

  void OnPointerDown(PointerEventData* eventData) override;
  void OnPointerUp(PointerEventData* eventData) override;
  void OnPointerEnter(PointerEventData* eventData) override;
  void OnPointerExit(PointerEventData* eventData) override;
  void OnSelect(BaseEventData* eventData) override;
  void OnDeselect(BaseEventData* eventData) override;
  void Select();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void Fields(FieldVisitor& v) override;

 protected:
  void DoStateTransition(SelectionState state, bool instant);
  bool isPointerDown() const { return pointerDown_; }
  bool isPointerInside() const { return pointerInside_; }

 private:
  bool interactable_ = true;
  bool pointerDown_ = false, pointerInside_ = false, hasSelection_ = false;
  bool groupsAllowed_ = true;
  SelectionState shown_ = SelectionState::Normal;
};

// A push button: a click (press and release on it without a drag) calls `onClick`.
//   {"$type": "Button", "onClick": [{"$ref": 9, "method": "OnPlay"}]}
class Button : public Selectable, public IPointerClickHandler {
 public:
  UIEvent<> onClick;

  void OnPointerClick(PointerEventData* eventData) override;
  // Clicks it from code (when active and interactable).
  void Press();
  void Fields(FieldVisitor& v) override;
};

}  // namespace platform
