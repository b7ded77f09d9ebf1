#pragma once
// The look of the reward screen's double-cash button: it glows, and its
// multiplier tag takes the highlight colour, when this screen's factor is
// the rare x3.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/math/Color.h"
#include "platform/ui/Image.h"

class DoubleCashButton : public platform::MonoBehaviour {
 public:
  // ---- set on the template
  platform::Ref<platform::GameObject> buttonGlow;
  platform::Ref<platform::Image> multiplierTag;
  platform::Color tagHighlightColor{1.0f, 0.84f, 0.2f, 1.0f};

  void SetGlow(bool on);
  void Fields(platform::FieldVisitor& v) override;
};
