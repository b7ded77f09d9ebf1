#pragma once
// The base of the components that localise a text: each refreshes its text
// whenever it is enabled and, from its first run until it is destroyed, on
// every language change that `EventListener` announces.
#include <string>

#include "foundation/events/EventListener.h"
#include "platform/core/Component.h"
#include "platform/ui/Text.h"

namespace LumaFox {

class LocalizedBehaviour : public platform::MonoBehaviour {
 public:
  // The text to fill; when unset, the text of this object.
  platform::Ref<platform::Text> UpdateText;

  // Writes the current language's text (or font) into `UpdateText`.
  virtual void Refresh() = 0;

  void OnEnable() override { Refresh(); }
  void Start() override;
  void OnDestroy() override;
  void Fields(platform::FieldVisitor& v) override;

 protected:
  // `UpdateText`, else this object's text (taken into `UpdateText`); with
  // `warnWhenUnset` an unset field is reported. None when neither exists.
  platform::Text* TargetText(bool warnWhenUnset);
  // Sets the text unless `text` is empty or blank, so a missing translation
  // never wipes what the content put there.
  void WriteText(const std::string& text);

 private:
  platform::Ref<EventListener> subscribedTo_;
  int token_ = 0;
};

}  // namespace LumaFox
