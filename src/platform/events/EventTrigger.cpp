/*
 * Routes each event kind to the entries stored for it; listeners added in code share those entries
 * with content bindings.
 */
#include "platform/events/EventTrigger.h"

#include "platform/core/Registry.h"

namespace platform {

namespace {
auto registerTrigger = Register<EventTrigger>("EventTrigger");
}

int EventTrigger::AddListener(EventTriggerType type, std::function<void(BaseEventData*)> fn) {
  // The first entry of this type takes the listener, so the returned token belongs to that entry's
  // callback alone.
  for (auto& e : triggers)
    if (e.eventID == type) return e.callback.AddListener(std::move(fn));
  EventTriggerEntry entry;
  entry.eventID = type;
  int token = entry.callback.AddListener(std::move(fn));
  triggers.push_back(std::move(entry));
  return token;
}

void EventTrigger::Run(EventTriggerType type, BaseEventData* data) {
  // Entries may be edited by the calls; walk a copy.
  auto entries = triggers;
  // Entries sharing a type all run, in list order.
  for (const auto& e : entries)
    if (e.eventID == type) e.callback.Invoke(data);
}

void EventTrigger::Fields(FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("triggers", triggers);
}

}  // namespace platform
