/*
 * Registers the panel component by name and passes its slot references to the field visitor after
 * the base class's own fields, each under a fixed string name that stored data has to match.
 */
#include "online/ads/NativeAdPanel.h"

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Serialization.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace LumaFox {

namespace {
const auto kRegisterNativeAdPanel = platform::Register<NativeAdPanel>("LumaFox.NativeAdPanel");
}  // namespace

void NativeAdPanel::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("advertiserName", advertiserName)("socialContext", socialContext)("body", body)("sponsored", sponsored)(
      "mediaView", mediaView)("iconImage", iconImage)("callToActionButton", callToActionButton);
}

}  // namespace LumaFox
