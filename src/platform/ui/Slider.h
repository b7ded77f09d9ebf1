#pragma once
// A value between `minValue` and `maxValue` set by pressing or dragging along
// the slider; the fill rectangle stretches to the value and the handle sits
// at it. `onValueChanged` gets the new value.
//
//   {"$type": "Slider", "fillRect": {"$ref": 4}, "handleRect": {"$ref": 6}, "direction": 0,
//    "minValue": 0, "maxValue": 1, "wholeNumbers": false, "value": 0.5,
//    "onValueChanged": [{"$ref": 9, "method": "SetVolume"}]}
//
// direction: LeftToRight 0, RightToLeft 1, BottomToTop 2, TopToBottom 3.
#include "platform/ui/Selectable.h"

namespace platform {

class RectTransform;

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
 public:
  enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  Direction direction = Direction::LeftToRight;
  UIEvent<float> onValueChanged;

  float minValue() const { return minValue_; }
  float maxValue() const { return maxValue_; }
  bool wholeNumbers() const { return wholeNumbers_; }
  void SetMinValue(float v);
  void SetMaxValue(float v);
  void SetWholeNumbers(bool v);
  float value() const;
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float v);

  void OnPointerDown(PointerEventData* eventData) override;
  void OnDrag(PointerEventData* eventData) override;
  void OnInitializePotentialDrag(PointerEventData* eventData) override;
  void OnEnable() override;
  void Fields(FieldVisitor& v) override;

 private:
  float ClampValue(float v) const;
  void Set(float v, bool notify);
  void UpdateVisuals();
  void UpdateDrag(PointerEventData* eventData);
  int axis() const { return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1; }
  bool reverse() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }
  float minValue_ = 0, maxValue_ = 1;
  bool wholeNumbers_ = false;
  float value_ = 0;
};

}  // namespace platform
