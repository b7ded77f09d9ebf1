/*
 * Turns pointer positions and set numbers into a clamped value, and mirrors that value in the
 * anchors of the fill and the handle. Presses and drags go through UpdateDrag to
 * SetNormalizedValue, and the setters end in Set, which stores, redraws and, if asked, notifies
 * when the value differs. Fields hands the members to the visitor directly, so OnEnable clamps the
 * value again before drawing it.
 */
#include "platform/ui/Slider.h"

#include <cmath>

#include "platform/core/Registry.h"
#include "platform/ui/RectTransform.h"

namespace platform {

namespace {
auto registerSlider = Register<Slider>("Slider").Method("SetValue", &Slider::SetValue);
}

float Slider::ClampValue(float v) const {
  // The bounds may come in either order: 10 and 0 clamp like 0 and 10.
  float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
  float c = Mathf::Clamp(v, lo, hi);
  return wholeNumbers_ ? std::round(c) : c;
}

float Slider::value() const { return wholeNumbers_ ? std::round(value_) : value_; }

void Slider::Set(float v, bool notify) {
  float c = ClampValue(v);
  if (value_ == c) return;
  value_ = c;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(c);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::SetMinValue(float v) {
  minValue_ = v;
  Set(value_, true);
  UpdateVisuals();
}
void Slider::SetMaxValue(float v) {
  maxValue_ = v;
  // Set returns early if the value still fits, but its fraction has moved: 5 lies at 0.5 of 0..10
  // and at 0.25 of 0..20. Hence the separate UpdateVisuals.
  Set(value_, true);
  UpdateVisuals();
}
void Slider::SetWholeNumbers(bool v) {
  wholeNumbers_ = v;
  Set(value_, true);
  UpdateVisuals();
}

float Slider::normalizedValue() const {
  if (Mathf::Approximately(minValue_, maxValue_)) return 0;
  return Mathf::InverseLerp(minValue_, maxValue_, value());
}

void Slider::SetNormalizedValue(float v) { SetValue(Mathf::Lerp(minValue_, maxValue_, v)); }

void Slider::UpdateVisuals() {
  const int a = axis();
  const float n = normalizedValue();
  if (RectTransform* fill = fillRect.get()) {
    Vector2 amin = Vector2::zero(), amax = Vector2::one();
    // A reversed fill grows from the far edge: n = 0.3 covers 0.7 to 1.
    if (reverse()) amin[a] = 1 - n;
    else amax[a] = n;
    fill->SetAnchorMin(amin);
    fill->SetAnchorMax(amax);
  }
  if (RectTransform* handle = handleRect.get()) {
    Vector2 amin = Vector2::zero(), amax = Vector2::one();
    amin[a] = amax[a] = reverse() ? 1 - n : n;
    handle->SetAnchorMin(amin);
    handle->SetAnchorMax(amax);
  }
}

void Slider::UpdateDrag(PointerEventData* e) {
  // The value follows the pointer over the handle's (or fill's) sliding area.
  RectTransform* area = nullptr;
  if (handleRect && handleRect->parent()) area = dynamic_cast<RectTransform*>(handleRect->parent());
  else if (fillRect && fillRect->parent()) area = dynamic_cast<RectTransform*>(fillRect->parent());
  if (!area || !e) return;
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(area, e->position, e->pressEventCamera(), local)) return;
  const Rect r = area->rect();
  const int a = axis();
  const float size = a == 0 ? r.width : r.height;
  if (size <= 0) return;
  // With r.x = -100, width 200 and local x 50, t is 0.75; a reversed slider takes 0.25.
  float t = Mathf::Clamp01((local[a] - (a == 0 ? r.x : r.y)) / size);
  SetNormalizedValue(reverse() ? 1 - t : t);
}

void Slider::OnPointerDown(PointerEventData* e) {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  Selectable::OnPointerDown(e);
  UpdateDrag(e);
}

void Slider::OnDrag(PointerEventData* e) {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  UpdateDrag(e);
}

void Slider::OnInitializePotentialDrag(PointerEventData* e) {
  // A slider follows the pointer from the first pixel.
  if (e) e->useDragThreshold = false;
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  // Clamped without telling listeners.
  value_ = ClampValue(value_);
  UpdateVisuals();
}

void Slider::Fields(FieldVisitor& v) {
  Selectable::Fields(v);
  v("fillRect", fillRect)("handleRect", handleRect)("direction", direction)("minValue", minValue_)("maxValue", maxValue_)(
      "wholeNumbers", wholeNumbers_)("value", value_)("onValueChanged", onValueChanged.persistent);
}

}  // namespace platform
