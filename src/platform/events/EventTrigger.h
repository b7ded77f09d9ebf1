/*
 * Turns event callbacks on an object into calls chosen by data. Each handler override hands its
 * record and the matching type to Run, which invokes the entries of that type in `triggers`. The
 * component implements the handler interfaces whether or not an entry exists, so a lookup by
 * interface finds it even when `triggers` is empty.
 */
#pragma once
// Per-event content bindings on one object: each entry names an event and the
// methods to call with the event's record (declare them taking
// PointerEventData* or BaseEventData*).
//
//   {"$type": "EventTrigger", "triggers": [
//      {"eventID": 2, "callback": [{"$ref": 7, "method": "OnPointerDown"}]}]}
//
// eventID: PointerEnter 0, PointerExit 1, PointerDown 2, PointerUp 3,
// PointerClick 4, Drag 5, Drop 6, Scroll 7, UpdateSelected 8, Select 9,
// Deselect 10, InitializePotentialDrag 12, BeginDrag 13, EndDrag 14.
#include <vector>

#include "platform/core/Component.h"
#include "platform/events/EventInterfaces.h"
#include "platform/events/UIEvent.h"

namespace platform {

// Content stores these numbers as eventID, so renumbering a value would rebind existing data to
// another event.
enum class EventTriggerType {
  PointerEnter = 0, PointerExit = 1, PointerDown = 2, PointerUp = 3, PointerClick = 4, Drag = 5, Drop = 6,
  Scroll = 7, UpdateSelected = 8, Select = 9, Deselect = 10, Move = 11, InitializePotentialDrag = 12,
  BeginDrag = 13, EndDrag = 14, Submit = 15, Cancel = 16
};

// Fields visits only callback.persistent, so listeners added in code are not serialized with the
// entry.
struct EventTriggerEntry : Serializable {
  EventTriggerType eventID = EventTriggerType::PointerClick;
  UIEvent<BaseEventData*> callback;
  void Fields(FieldVisitor& v) override { v("eventID", eventID)("callback", callback.persistent); }
};

class EventTrigger : public MonoBehaviour,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler,
                     public IScrollHandler,
                     public ISelectHandler,
                     public IDeselectHandler,
                     public IUpdateSelectedHandler {
 public:
  // May hold several entries of one type. AddListener extends the first match and appends a new
  // entry only when there is none.
  std::vector<EventTriggerEntry> triggers;

  // Adds a listener in code for one kind of event.
  int AddListener(EventTriggerType type, std::function<void(BaseEventData*)> fn);

  // The overrides differ only in the type they pass. The record goes on as a BaseEventData*, so
  // one callback signature serves pointer and selection events alike.
  void OnPointerEnter(PointerEventData* e) override { Run(EventTriggerType::PointerEnter, e); }
  void OnPointerExit(PointerEventData* e) override { Run(EventTriggerType::PointerExit, e); }
  void OnPointerDown(PointerEventData* e) override { Run(EventTriggerType::PointerDown, e); }
  void OnPointerUp(PointerEventData* e) override { Run(EventTriggerType::PointerUp, e); }
  void OnPointerClick(PointerEventData* e) override { Run(EventTriggerType::PointerClick, e); }
  void OnInitializePotentialDrag(PointerEventData* e) override { Run(EventTriggerType::InitializePotentialDrag, e); }
  void OnBeginDrag(PointerEventData* e) override { Run(EventTriggerType::BeginDrag, e); }
  void OnDrag(PointerEventData* e) override { Run(EventTriggerType::Drag, e); }
  void OnEndDrag(PointerEventData* e) override { Run(EventTriggerType::EndDrag, e); }
  void OnDrop(PointerEventData* e) override { Run(EventTriggerType::Drop, e); }
  void OnScroll(PointerEventData* e) override { Run(EventTriggerType::Scroll, e); }
  // Selection events arrive as a plain BaseEventData*, so their listeners must not assume a
  // PointerEventData.
  void OnSelect(BaseEventData* e) override { Run(EventTriggerType::Select, e); }
  void OnDeselect(BaseEventData* e) override { Run(EventTriggerType::Deselect, e); }
  void OnUpdateSelected(BaseEventData* e) override { Run(EventTriggerType::UpdateSelected, e); }

  void Fields(FieldVisitor& v) override;

 private:
  // Iterates over a copy of `triggers`, so an entry added by a callback is first considered in the
  // next Run.
  void Run(EventTriggerType type, BaseEventData* data);
};

}  // namespace platform
