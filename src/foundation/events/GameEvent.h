#pragma once
// The shape shared by every event channel: the channel (a data asset that
// keeps its listener components), the listener (registered while enabled,
// runs its callback list on a raise) and the dispatcher (raises a channel for
// a UI control or an animation event). Channels are loaded by resource path,
// so every reference to one path is the same channel.
#include <algorithm>
#include <vector>

#include "foundation/events/BoundEvents.h"
#include "platform/core/Component.h"
#include "platform/core/Resources.h"
#include "platform/core/Serialization.h"

namespace LumaFox {

enum class RaiseOrder {
  LastToFirst,  // every channel but the string one
  FirstToLast,  // the string channel
};

template <class ListenerT, class... Payload>
class GameEvent : public platform::DataAsset {
 public:
  // Registered listeners in registration order. Run-time state: an asset file
  // never lists any.
  std::vector<platform::Ref<ListenerT>> eventListeners;

  // Calls every registered listener synchronously. The raise walks the list
  // as it was when the raise began: a listener added meanwhile waits for the
  // next raise, and one that a callback disabled (unregistered) is skipped, so
  // no listener runs twice and none is skipped because another left the list.
  void Raise(Payload... value) {
    if (eventListeners.empty()) return;
    const std::vector<platform::Ref<ListenerT>> snapshot = eventListeners;
    auto deliver = [&](const platform::Ref<ListenerT>& ref) {
      ListenerT* l = ref.get();
      if (l && Contains(l)) Deliver(*l, value...);
    };
    if (order_ == RaiseOrder::LastToFirst) {
      for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) deliver(*it);
    } else {
      for (const auto& ref : snapshot) deliver(ref);
    }
  }

  // Appends the listener unless it is already listed.
  void RegisterListener(ListenerT* listener) {
    if (!listener || Contains(listener)) return;
    eventListeners.emplace_back(listener);
  }

  // Removes the listener when it is listed.
  void UnregisterListener(ListenerT* listener) {
    if (!listener) return;
    auto it = std::find_if(eventListeners.begin(), eventListeners.end(),
                           [listener](const platform::Ref<ListenerT>& r) { return r.get() == listener; });
    if (it != eventListeners.end()) eventListeners.erase(it);
  }

  bool Contains(const ListenerT* listener) const {
    return std::any_of(eventListeners.begin(), eventListeners.end(),
                       [listener](const platform::Ref<ListenerT>& r) { return r.get() == listener; });
  }

 protected:
  explicit GameEvent(RaiseOrder order = RaiseOrder::LastToFirst) : order_(order) {}

 private:
  static void Deliver(ListenerT& listener, const Payload&... value) {
    if constexpr (sizeof...(Payload) == 0) {
      listener.Response.Invoke();  // the plain channel runs the callback list directly
    } else {
      listener.OnEventRaised(value...);
    }
  }
  RaiseOrder order_;
};

// A scene component that hears one channel while it is enabled. Re-enabling
// moves it to the end of the channel's list.
template <class Self, class ChannelT, class ResponseT, class... Payload>
class GameEventListener : public platform::MonoBehaviour {
 public:
  platform::Ref<ChannelT> Event;  // set on the template
  ResponseT Response;             // set on the template

  void OnEnable() override {
    if (ChannelT* channel = Event.get()) channel->RegisterListener(static_cast<Self*>(this));
  }
  void OnDisable() override {
    if (ChannelT* channel = Event.get()) channel->UnregisterListener(static_cast<Self*>(this));
  }

  void OnEventRaised(Payload... value) { Response.Invoke(value...); }

  void Fields(platform::FieldVisitor& v) override {
    platform::MonoBehaviour::Fields(v);
    v("Event", Event)("Response", Response);
  }
};

// A scene component that raises its channel when a UI control or an
// animation event calls `OnTriggerEvent`; without a channel it does nothing.
template <class ChannelT, class... Payload>
class GameEventDispatcher : public platform::MonoBehaviour {
 public:
  platform::Ref<ChannelT> RaiseEvent;  // set on the template

  void OnTriggerEvent(Payload... value) {
    if (ChannelT* channel = RaiseEvent.get()) channel->Raise(value...);
  }

  void Fields(platform::FieldVisitor& v) override {
    platform::MonoBehaviour::Fields(v);
    v("RaiseEvent", RaiseEvent);
  }
};

}  // namespace LumaFox
