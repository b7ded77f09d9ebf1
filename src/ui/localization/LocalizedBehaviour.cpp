/*
 * Ties a text component to language changes: Start subscribes once, each notification runs the
 * subclass's Refresh, and OnDestroy unsubscribes. Refresh can hand its result to WriteText, which
 * finds the target through TargetText.
 */
#include "ui/localization/LocalizedBehaviour.h"

#include "foundation/Logger.h"
#include "platform/core/GameObject.h"
#include "platform/text/Unicode.h"

namespace LumaFox {

void LocalizedBehaviour::Start() {
  EventListener* listener = EventListener::Instance();
  if (!listener || subscribedTo_) return;
  subscribedTo_ = listener;
  // The handle keeps a late notification from reaching a component that is gone.
  token_ = listener->LanguageChangedEvents += [self = platform::Ref<LocalizedBehaviour>(this)] {
    if (self) self->Refresh();
  };
}

void LocalizedBehaviour::OnDestroy() {
  // The token belongs to the listener that issued it, so removal goes through the remembered one
  // and not the current instance.
  if (subscribedTo_) subscribedTo_->LanguageChangedEvents -= token_;
  subscribedTo_ = nullptr;
  token_ = 0;
}

void LocalizedBehaviour::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("UpdateText", UpdateText);
}

platform::Text* LocalizedBehaviour::TargetText(bool warnWhenUnset) {
  if (UpdateText) return UpdateText.get();
  if (warnWhenUnset) Logger::Warning("Missing update text for object: " + gameObject()->name, Logger::TAG);
  // A text found here is kept, so later calls return early without warning; if none is found, the
  // search repeats.
  UpdateText = GetComponent<platform::Text>();
  return UpdateText.get();
}

void LocalizedBehaviour::WriteText(const std::string& text) {
  if (platform::IsNullOrWhiteSpace(text)) return;
  if (platform::Text* target = TargetText(true)) target->SetText(text);
}

}  // namespace LumaFox
