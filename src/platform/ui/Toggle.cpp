/*
 * Keeps an on/off state with a fading graphic, and lets a group hold its toggles to one choice. A
 * change runs through Toggle::Set, which asks the group's rules, has the group switch the others
 * off, then fades and notifies. Toggles are members of the group's list while enabled: OnEnable
 * adds them and OnDisable takes them out.
 */
#include "platform/ui/Toggle.h"

#include "platform/core/Registry.h"
#include "platform/ui/Graphic.h"

namespace platform {

namespace {
auto registerToggle = Register<Toggle>("Toggle").Method("SetIsOn", &Toggle::SetIsOn);
auto registerGroup = Register<ToggleGroup>("ToggleGroup").Method("SetAllTogglesOff", &ToggleGroup::SetAllTogglesOff);
}  // namespace

void Toggle::Awake() {
  Selectable::Awake();
  if (ToggleGroup* g = group_.get()) g->RegisterToggle(this);
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  if (ToggleGroup* g = group_.get()) {
    g->RegisterToggle(this);
    // A toggle that comes back switched on wins over the others, whose listeners aren't told.
    if (isOn_) g->NotifyToggleOn(this, false);
  }
  PlayEffect(true);
}

void Toggle::OnDisable() {
  if (ToggleGroup* g = group_.get()) g->UnregisterToggle(this);
  Selectable::OnDisable();
}

void Toggle::SetGroup(ToggleGroup* g) {
  if (ToggleGroup* old = group_.get()) old->UnregisterToggle(this);
  group_ = g;
  if (g && isActiveAndEnabled()) {
    g->RegisterToggle(this);
    if (isOn_) g->NotifyToggleOn(this);
  }
}

void Toggle::PlayEffect(bool instant) {
  if (Graphic* g = graphic.get())
    g->CrossFadeAlpha(isOn_ ? 1.0f : 0.0f, instant || toggleTransition == ToggleTransition::None ? 0.0f : 0.1f, true);
}

void Toggle::Set(bool value, bool notify) {
  if (isOn_ == value) return;
  isOn_ = value;
  if (ToggleGroup* g = group_.get(); g && isActiveAndEnabled()) {
    // isOn_ is already updated, so AnyTogglesOn sees the new state. Switching off the last active
    // toggle when allowSwitchOff is false puts it back on, and listeners then receive true.
    if (isOn_ || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
      isOn_ = true;
      g->NotifyToggleOn(this, notify);
    }
  }
  PlayEffect(false);
  if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::SetIsOn(bool value) { Set(value, true); }
void Toggle::SetIsOnWithoutNotify(bool value) { Set(value, false); }

void Toggle::OnPointerClick(PointerEventData* eventData) {
  // A null event counts as a left click.
  if (eventData && eventData->button != PointerEventData::InputButton::Left) return;
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

void Toggle::Fields(FieldVisitor& v) {
  Selectable::Fields(v);
  v("isOn", isOn_)("toggleTransition", toggleTransition)("graphic", graphic)("group", group_)(
      "onValueChanged", onValueChanged.persistent);
}

// ---------------------------------------------------------------- group

void ToggleGroup::RegisterToggle(Toggle* t) {
  for (auto& r : toggles_)
    if (r.get() == t) return;
  toggles_.emplace_back(t);
}

void ToggleGroup::UnregisterToggle(Toggle* t) {
  // Also drops references whose toggle is gone.
  std::erase_if(toggles_, [t](const Ref<Toggle>& r) { return !r || r.get() == t; });
}

void ToggleGroup::NotifyToggleOn(Toggle* t, bool sendCallback) {
  // Iterates over a copy, since a listener may enable or disable toggles and so change toggles_.
  auto list = toggles_;
  for (auto& r : list) {
    Toggle* other = r.get();
    if (!other || other == t || !other->isOn_) continue;
    // Written directly, because Set would consult the group again.
    other->isOn_ = false;
    other->PlayEffect(false);
    if (sendCallback) other->onValueChanged.Invoke(false);
  }
}

bool ToggleGroup::AnyTogglesOn() const {
  for (auto& r : toggles_)
    if (r && r->isOn_) return true;
  return false;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (auto& r : toggles_)
    if (r && r->isOn_) out.push_back(r.get());
  return out;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
  bool old = allowSwitchOff;
  // Lifted for the loop; otherwise Set would turn the last toggle back on.
  allowSwitchOff = true;
  auto list = toggles_;
  for (auto& r : list)
    if (Toggle* t = r.get()) t->Set(false, sendCallback);
  allowSwitchOff = old;
}

void ToggleGroup::EnsureValidState() {
  if (!allowSwitchOff && !AnyTogglesOn() && !toggles_.empty())
    if (Toggle* first = toggles_.front().get()) first->SetIsOn(true);
}

void ToggleGroup::Fields(FieldVisitor& v) {
  Behaviour::Fields(v);
  v("allowSwitchOff", allowSwitchOff);
}

}  // namespace platform
