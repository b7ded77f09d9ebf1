/*
 * Switches the glow object and the tag between highlight colour and white, skipping whichever is
 * unset, and passes both references and the colour to the field visitor.
 */
#include "shop/DoubleCashButton.h"

#include "platform/core/Registry.h"

namespace {
const auto kRegisterDoubleCashButton = platform::Register<DoubleCashButton>("DoubleCashButton");
}

void DoubleCashButton::SetGlow(bool on) {
  if (buttonGlow) buttonGlow->SetActive(on);
  if (multiplierTag) multiplierTag->SetColor(on ? tagHighlightColor : platform::Color::white());
}

void DoubleCashButton::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("buttonGlow", buttonGlow)("multiplierTag", multiplierTag)("tagHighlightColor", tagHighlightColor);
}
