#pragma once
// The layout of a native ad: the slots a native ad fills (advertiser, social
// line, body, sponsored mark, media, icon, call-to-action button). It has no
// behaviour of its own; the cross-promotion tile carries one and hides it.
#include "platform/core/Component.h"

namespace platform {
class GameObject;
class RawImage;
class Text;
class Button;
}  // namespace platform

namespace LumaFox {

class NativeAdPanel : public platform::MonoBehaviour {
 public:
  platform::Ref<platform::Text> advertiserName;
  platform::Ref<platform::Text> socialContext;
  platform::Ref<platform::Text> body;
  platform::Ref<platform::Text> sponsored;
  platform::Ref<platform::GameObject> mediaView;
  platform::Ref<platform::RawImage> iconImage;
  platform::Ref<platform::Button> callToActionButton;

  void Fields(platform::FieldVisitor& v) override;
};

}  // namespace LumaFox
