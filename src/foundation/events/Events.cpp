// Registration of the event channels, their listeners and dispatchers, and
// of the notification singleton. Channels are data assets ("$type" in an
// ".asset.json" file); the rest are scene components.
#include "foundation/events/AudioClipEvent.h"
#include "foundation/events/BasicEvent.h"
#include "foundation/events/BoolEvent.h"
#include "foundation/events/EventListener.h"
#include "foundation/events/FloatEvent.h"
#include "foundation/events/IntEvent.h"
#include "foundation/events/RectEvent.h"
#include "foundation/events/StringArrayEvent.h"
#include "foundation/events/StringEvent.h"
#include "foundation/events/TextureEvent.h"
#include "foundation/events/VectorEvent.h"
#include "platform/core/Registry.h"

namespace LumaFox {

// Subscribers run synchronously inside this call, so they have finished refreshing when it
// returns; with none subscribed it does nothing.
void EventListener::DispatchLanguageChanged() {
  if (LanguageChangedEvents.HasListeners()) LanguageChangedEvents.Invoke();
}

void EventListener::DispatchResetButton() {
  if (ResetButtonEvents.HasListeners()) ResetButtonEvents.Invoke();
}

namespace {

// One channel, its listener and (when it has one) its dispatcher.
template <class Channel, class Listener>
bool RegisterChannel(const char* channelName, const char* listenerName) {
  // Exposing Raise lets a content-bound callback raise the channel directly, without a dispatcher
  // component. The payload type comes from the member pointer, so the same line serves the plain
  // channel and those with a value.
  platform::Register<Channel>(channelName).Method("Raise", &Channel::Raise);
  // A bound call to this method runs one listener's Response alone, bypassing the channel and its
  // other listeners.
  platform::Register<Listener>(listenerName).Method("OnEventRaised", &Listener::OnEventRaised);
  return true;
}

template <class Dispatcher>
bool RegisterDispatcher(const char* name) {
  platform::Register<Dispatcher>(name).Method("OnTriggerEvent", &Dispatcher::OnTriggerEvent);
  return true;
}

// Initialising this constant runs every registration during static initialisation, with no
// explicit call; the bool merely gives the initialiser a value. The order across source files is
// not fixed, so code added here must not rely on another file's globals being ready.
const bool kRegistered = [] {
  // The compiler cannot check that a string matches its type, so keep each pair in step: content
  // finds a type by the string, not by the C++ name.
  RegisterChannel<BasicEvent, BasicEventListener>("LumaFox.BasicEvent", "LumaFox.BasicEventListener");
  RegisterChannel<BoolEvent, BoolEventListener>("LumaFox.BoolEvent", "LumaFox.BoolEventListener");
  RegisterChannel<IntEvent, IntEventListener>("LumaFox.IntEvent", "LumaFox.IntEventListener");
  RegisterChannel<FloatEvent, FloatEventListener>("LumaFox.FloatEvent", "LumaFox.FloatEventListener");
  RegisterChannel<StringEvent, StringEventListener>("LumaFox.StringEvent", "LumaFox.StringEventListener");
  RegisterChannel<StringArrayEvent, StringArrayEventListener>("LumaFox.StringArrayEvent",
                                                              "LumaFox.StringArrayEventListener");
  RegisterChannel<VectorEvent, VectorEventListener>("LumaFox.VectorEvent", "LumaFox.VectorEventListener");
  RegisterChannel<RectEvent, RectEventListener>("LumaFox.RectEvent", "LumaFox.RectEventListener");
  RegisterChannel<AudioClipEvent, AudioClipEventListener>("LumaFox.AudioClipEvent", "LumaFox.AudioClipEventListener");
  RegisterChannel<TextureEvent, TextureEventListener>("LumaFox.TextureEvent", "LumaFox.TextureEventListener");

  // Five of the ten channels get a dispatcher here. The int, string, string array, rect and
  // texture channels have none registered, so they are raised through Raise itself.
  RegisterDispatcher<BasicEventDispatcher>("LumaFox.BasicEventDispatcher");
  RegisterDispatcher<BoolEventDispatcher>("LumaFox.BoolEventDispatcher");
  RegisterDispatcher<FloatEventDispatcher>("LumaFox.FloatEventDispatcher");
  RegisterDispatcher<VectorEventDispatcher>("LumaFox.VectorEventDispatcher");
  RegisterDispatcher<AudioClipEventDispatcher>("LumaFox.AudioClipEventDispatcher");

  // Not a channel: its subscribers are added in code, and these two methods let content-bound
  // callbacks trigger the notifications.
  platform::Register<EventListener>("LumaFox.EventListener")
      .Method("DispatchLanguageChanged", &EventListener::DispatchLanguageChanged)
      .Method("DispatchResetButton", &EventListener::DispatchResetButton);
  return true;
}();

}  // namespace
}  // namespace LumaFox
