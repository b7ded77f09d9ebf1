#pragma once
// Handler interfaces of the pointer event system, and how events reach them.
// A component receives an event by deriving the interface; the event goes to
// the first object, from the hit object up its parent chain, that has an
// active and enabled component with that interface.
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/events/EventData.h"

namespace platform {

class IEventSystemHandler {
 public:
  virtual ~IEventSystemHandler() = default;
};

class IPointerEnterHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerEnter(PointerEventData* eventData) = 0;
};
class IPointerExitHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerExit(PointerEventData* eventData) = 0;
};
class IPointerDownHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerDown(PointerEventData* eventData) = 0;
};
class IPointerUpHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerUp(PointerEventData* eventData) = 0;
};
class IPointerClickHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerClick(PointerEventData* eventData) = 0;
};
// Sent to the drag handler at the press, before any drag (scroll lists stop their inertia here).
class IInitializePotentialDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnInitializePotentialDrag(PointerEventData* eventData) = 0;
};
class IBeginDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnBeginDrag(PointerEventData* eventData) = 0;
};
class IDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnDrag(PointerEventData* eventData) = 0;
};
class IEndDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnEndDrag(PointerEventData* eventData) = 0;
};
class IDropHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnDrop(PointerEventData* eventData) = 0;
};
class IScrollHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnScroll(PointerEventData* eventData) = 0;
};
class ISelectHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnSelect(BaseEventData* eventData) = 0;
};
class IDeselectHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnDeselect(BaseEventData* eventData) = 0;
};
// Sent every frame to the selected object (input fields read keys here).
class IUpdateSelectedHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnUpdateSelected(BaseEventData* eventData) = 0;
};

// Finding and calling handlers.
class ExecuteEvents {
 public:
  // True when the component takes events now (active object, enabled behaviour).
  static bool Usable(const Component* c) { return c && !c->IsDestroyPending() && c->isActiveAndEnabled(); }

  template <class H>
  static std::vector<H*> HandlersOn(const GameObject* go) {
    std::vector<H*> out;
    if (!go || go->IsDestroyPending() || !go->activeInHierarchy()) return out;
    for (auto& c : go->components())
      if (auto* h = dynamic_cast<H*>(c.get()); h && Usable(c.get())) out.push_back(h);
    return out;
  }

  template <class H>
  static bool CanHandle(const GameObject* go) {
    return !HandlersOn<H>(go).empty();
  }

  // The object from `root` up its parents that handles H, or none.
  template <class H>
  static GameObject* GetEventHandler(GameObject* root) {
    for (GameObject* go = root; go; go = go->transform()->parent() ? go->transform()->parent()->gameObject() : nullptr)
      if (CanHandle<H>(go)) return go;
    return nullptr;
  }

  // Calls `fn` on every handler of H on the object; false when there was none.
  template <class H, class F>
  static bool Execute(GameObject* target, F&& fn) {
    auto handlers = HandlersOn<H>(target);
    for (H* h : handlers) fn(h);
    return !handlers.empty();
  }

  // Execute on GetEventHandler<H>(root); returns the object that handled it.
  template <class H, class F>
  static GameObject* ExecuteHierarchy(GameObject* root, F&& fn) {
    GameObject* target = GetEventHandler<H>(root);
    if (target) Execute<H>(target, fn);
    return target;
  }
};

}  // namespace platform
