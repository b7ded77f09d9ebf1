#pragma once
// The scene singleton with two plain notifications. Language changed: the
// language view dispatches it after the player picked a language, and every
// localised text (and the views that show translated texts) subscribes while
// enabled to refresh itself. Reset button: kept for content; nothing uses it.
//
//   int token = EventListener::Instance()->LanguageChangedEvents += [this] { Refresh(); };
//   ...
//   EventListener::Instance()->LanguageChangedEvents -= token;
#include "foundation/Singleton.h"
#include "platform/core/Action.h"

namespace LumaFox {

class EventListener : public Utilities::SingletonMonoBehavior<EventListener> {
 public:
  // Subscribe with `+=` (keep the token), unsubscribe with `-=` and the token.
  platform::Action<> ResetButtonEvents;
  platform::Action<> LanguageChangedEvents;

  // Call every subscriber of the list in subscription order.
  void DispatchLanguageChanged();
  void DispatchResetButton();
};

}  // namespace LumaFox
