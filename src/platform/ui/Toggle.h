#pragma once
// A switch: a click flips `isOn` and calls `onValueChanged` with the new
// value; its `graphic` (the check mark) shows while on. Toggles of one group
// are exclusive: turning one on turns the others off, and the last one on
// stays on unless the group allows all off.
//
//   {"$type": "Toggle", "isOn": true, "graphic": {"$ref": 8}, "group": {"$ref": 3},
//    "onValueChanged": [{"$ref": 9, "method": "SetSound"}]}
//   {"$type": "ToggleGroup", "allowSwitchOff": false}
#include <vector>

#include "platform/ui/Selectable.h"

namespace platform {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  enum class ToggleTransition { None = 0, Fade = 1 };

  ToggleTransition toggleTransition = ToggleTransition::Fade;
  Ref<Graphic> graphic;
  UIEvent<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool value);
  void SetIsOnWithoutNotify(bool value);
  ToggleGroup* group() const { return group_.get(); }
  void SetGroup(ToggleGroup* g);

  void OnPointerClick(PointerEventData* eventData) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Fields(FieldVisitor& v) override;

 private:
  friend class ToggleGroup;
  void Set(bool value, bool notify);
  void PlayEffect(bool instant);
  bool isOn_ = true;
  Ref<ToggleGroup> group_;
};

class ToggleGroup : public Behaviour {
 public:
  bool allowSwitchOff = false;

  void RegisterToggle(Toggle* t);
  void UnregisterToggle(Toggle* t);
  // A toggle of the group was turned on: the others go off.
  void NotifyToggleOn(Toggle* t, bool sendCallback = true);
  bool AnyTogglesOn() const;
  std::vector<Toggle*> ActiveToggles() const;
  void SetAllTogglesOff(bool sendCallback = true);
  void EnsureValidState();

  void Fields(FieldVisitor& v) override;

 private:
  std::vector<Ref<Toggle>> toggles_;
};

}  // namespace platform
