/*
 * Turns the frame's pointer samples into enter, exit, down, up, click, drag and drop calls on game
 * objects, and tracks the selected object. Each sample updates its pointer's record, ray casts
 * through the registered casters, sorts the hits and then goes through the down, move or up step.
 * The records carry the press, drag and hover state from one sample to the next, so samples must
 * be handled in order. Typed text takes a separate path: an SDL event watch appends it to a locked
 * buffer, which is emptied by whoever takes it.
 */
#include "platform/events/EventSystem.h"

#include <SDL.h>

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"

namespace platform {

namespace {

// Runs during static initialization to add the factory to the engine's systems; the comma
// expression merely gives the constant a value.
const bool registered = (EngineSystems::Add("events", [](Engine& e) { return std::make_unique<EventSystem>(e); }), true);

// Typed text arrives as SDL text-input events while a window exists; the
// window module pumps them, the watch only copies them.
int TextWatch(void* userdata, SDL_Event* event) {
  if (event->type == SDL_TEXTINPUT) static_cast<EventSystem*>(userdata)->QueueTextInput(event->text.text);
  // SDL ignores the return value of an event watch, so 0 does not filter the event out.
  return 0;
}

GameObject* ParentObject(GameObject* go) {
  Transform* p = go ? go->transform()->parent() : nullptr;
  return p ? p->gameObject() : nullptr;
}

// Counting the object itself lets UpdateHover keep a parent entered when the pointer moves from it
// onto one of its children.
bool IsAncestorOrSelf(GameObject* ancestor, GameObject* go) {
  for (GameObject* g = go; g; g = ParentObject(g))
    if (g == ancestor) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------- records

Camera* PointerEventData::pressEventCamera() const {
  BaseRaycaster* m = pointerPressRaycast.module.get();
  return m ? m->eventCamera() : nullptr;
}

Camera* PointerEventData::enterEventCamera() const {
  BaseRaycaster* m = pointerCurrentRaycast.module.get();
  return m ? m->eventCamera() : nullptr;
}

// ---------------------------------------------------------------- casters

void BaseRaycaster::OnEnable() {
  if (EventSystem* es = EventSystem::current()) es->AddRaycaster(this);
}

void BaseRaycaster::OnDisable() {
  if (EventSystem* es = EventSystem::current()) es->RemoveRaycaster(this);
}

// ---------------------------------------------------------------- system

EventSystem::EventSystem(Engine& engine) : engine_(engine) {
  SDL_AddEventWatch(&TextWatch, this);
  watching_ = true;
}

EventSystem::~EventSystem() {
  // SDL holds a raw pointer to this object, so the watch has to be gone before the object is.
  if (watching_) SDL_DelEventWatch(&TextWatch, this);
}

EventSystem* EventSystem::current() {
  Engine* e = Engine::Current();
  return e ? e->GetSystem<EventSystem>() : nullptr;
}

// Screens denser than 160 dpi get a proportionally larger threshold, so the finger travel stays
// about the same: a threshold of 10 becomes 20 pixels at 320 dpi. At 160 dpi or below it is used
// unscaled.
float EventSystem::DragThresholdPixels() const {
  float dpi = Screen::dpi();
  float scale = dpi > 160.0f ? dpi / 160.0f : 1.0f;
  return static_cast<float>(pixelDragThreshold) * scale;
}

void EventSystem::AddRaycaster(BaseRaycaster* r) {
  if (std::find(raycasters_.begin(), raycasters_.end(), r) == raycasters_.end()) raycasters_.push_back(r);
}

void EventSystem::RemoveRaycaster(BaseRaycaster* r) { std::erase(raycasters_, r); }

// Drops a destroyed caster from the list, which holds plain pointers and would otherwise keep a
// dangling one.
void EventSystem::OnObjectDestroyed(Object* obj) {
  if (auto* r = dynamic_cast<BaseRaycaster*>(obj)) RemoveRaycaster(r);
}

const PointerEventData* EventSystem::GetPointerData(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : it->second.get();
}

// False for an unknown pointer id, and also when the nearest hit is a scene object rather than UI.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  const PointerEventData* d = GetPointerData(pointerId);
  if (!d || !d->pointerCurrentRaycast.gameObject) return false;
  BaseRaycaster* m = d->pointerCurrentRaycast.module.get();
  return m && m->isUI();
}

// Returns true when a belongs in front of b. UI beats everything else whatever the distance.
// Within UI, caster priorities, layer, order and depth decide before distance, higher first;
// outside UI, distance comes first and the drawing order breaks ties.
bool EventSystem::RaycastComparer(const RaycastResult& a, const RaycastResult& b) {
  BaseRaycaster* ma = a.module.get();
  BaseRaycaster* mb = b.module.get();
  const bool uiA = ma && ma->isUI(), uiB = mb && mb->isUI();
  if (uiA != uiB) return uiA;
  if (uiA) {
    if (ma != mb) {
      if (ma->sortOrderPriority() != mb->sortOrderPriority()) return ma->sortOrderPriority() > mb->sortOrderPriority();
      if (ma->renderOrderPriority() != mb->renderOrderPriority())
        return ma->renderOrderPriority() > mb->renderOrderPriority();
    }
    if (a.sortingLayer != b.sortingLayer) return a.sortingLayer > b.sortingLayer;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    if (a.depth != b.depth) return a.depth > b.depth;
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.index < b.index;
  }
  if (a.distance != b.distance) return a.distance < b.distance;
  // Equally far (2D colliders in one plane): what is drawn on top first.
  if (a.sortingLayer != b.sortingLayer) return a.sortingLayer > b.sortingLayer;
  if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
  return a.index < b.index;
}

void EventSystem::RaycastAll(PointerEventData& eventData, std::vector<RaycastResult>& results) {
  results.clear();
  // Works on a copy, so a caster enabled or disabled during the casts cannot invalidate the loop.
  auto casters = raycasters_;
  for (BaseRaycaster* r : casters) {
    if (!ExecuteEvents::Usable(r)) continue;
    r->Raycast(eventData, results);
  }
  // The stable sort leaves fully tied hits in the order their casters were registered.
  std::stable_sort(results.begin(), results.end(), RaycastComparer);
}

void EventSystem::Raycast(PointerEventData& data) {
  RaycastAll(data, scratch_);
  data.pointerCurrentRaycast.Clear();
  // Takes the first hit whose object still exists. With none, the cleared result stands and the
  // pointer is over nothing.
  for (const RaycastResult& r : scratch_)
    if (r.gameObject) {
      data.pointerCurrentRaycast = r;
      break;
    }
}

// The old object hears OnDeselect while it is still the selected one; the new one is stored before
// its OnSelect runs. Both handlers run under the selecting_ flag, so a nested attempt to select
// from inside them is logged and refused. Selecting the current object again does nothing.
void EventSystem::SetSelectedGameObject(GameObject* go, BaseEventData* eventData) {
  if (selecting_) {
    Log::Error("Attempting to select an object while already selecting one");
    return;
  }
  if (selected_.get() == go) return;
  selecting_ = true;
  BaseEventData local;
  BaseEventData* data = eventData ? eventData : &local;
  if (GameObject* old = selected_.get())
    ExecuteEvents::Execute<IDeselectHandler>(old, [&](IDeselectHandler* h) { h->OnDeselect(data); });
  selected_ = go;
  if (go) ExecuteEvents::Execute<ISelectHandler>(go, [&](ISelectHandler* h) { h->OnSelect(data); });
  selecting_ = false;
}

// Compares the nearest select handler at or above the object under the pointer with the selection,
// so pressing a child of the selected object keeps it selected. It only clears; selecting
// something new is left to others.
void EventSystem::DeselectIfSelectionChanged(GameObject* currentOverGo, BaseEventData* data) {
  GameObject* handler = ExecuteEvents::GetEventHandler<ISelectHandler>(currentOverGo);
  if (handler != selected_.get()) SetSelectedGameObject(nullptr, data);
}

// The created flag tells the caller that there is no earlier position to measure a delta from.
PointerEventData& EventSystem::DataFor(int pointerId, bool& created) {
  auto& slot = pointers_[pointerId];
  created = !slot;
  if (!slot) {
    slot = std::make_unique<PointerEventData>();
    slot->pointerId = pointerId;
  }
  return *slot;
}

bool EventSystem::ShouldStartDrag(const PointerEventData& data) const {
  if (!data.useDragThreshold) return true;
  const float t = DragThresholdPixels();
  // Compares squares to avoid a root: a press at (0, 0) now at (3, 4) gives 25, which just reaches
  // a threshold of 5.
  return (data.pressPosition - data.position).sqrMagnitude() >= t * t;
}

void EventSystem::UpdateHover(PointerEventData& data, GameObject* newEnter) {
  GameObject* oldEnter = data.pointerEnter.get();
  if (newEnter == oldEnter) return;
  // Exit every object of the old chain that is not shared with the new one;
  // enter the new chain's objects up to the common ancestor.
  GameObject* common = nullptr;
  // Finds the closest shared ancestor. Moving from A to B, both under Panel, gives Panel: A is
  // exited, B is entered, and Panel and everything above it hear nothing. With no new object there
  // is no common one, so the whole old chain is exited.
  for (GameObject* g = oldEnter; g && !common; g = ParentObject(g))
    if (newEnter && IsAncestorOrSelf(g, newEnter)) common = g;
  for (GameObject* g = oldEnter; g && g != common; g = ParentObject(g)) {
    ExecuteEvents::Execute<IPointerExitHandler>(g, [&](IPointerExitHandler* h) { h->OnPointerExit(&data); });
    std::erase_if(data.hovered, [g](const Ref<GameObject>& r) { return r.get() == g || !r; });
  }
  data.pointerEnter = newEnter;
  // The chain is collected before any handler runs, so a handler that reparents objects does not
  // change who is entered. The innermost object comes first.
  std::vector<GameObject*> entering;
  for (GameObject* g = newEnter; g && g != common; g = ParentObject(g)) entering.push_back(g);
  for (GameObject* g : entering) {
    ExecuteEvents::Execute<IPointerEnterHandler>(g, [&](IPointerEnterHandler* h) { h->OnPointerEnter(&data); });
    data.hovered.emplace_back(g);
  }
}

void EventSystem::ProcessDown(PointerEventData& data) {
  data.Reset();
  data.eligibleForClick = true;
  data.delta = Vector2::zero();
  data.dragging = false;
  data.useDragThreshold = true;
  data.pressPosition = data.position;
  data.pointerPressRaycast = data.pointerCurrentRaycast;
  GameObject* over = data.pointerCurrentRaycast.gameObject.get();
  UpdateHover(data, over);
  // Clearing the selection before the down handlers run lets one of them select its own object
  // without having it undone here.
  DeselectIfSelectionChanged(over, &data);

  GameObject* pressed =
      ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(over, [&](IPointerDownHandler* h) { h->OnPointerDown(&data); });
  // Without a down handler the click handler still takes the press.
  if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
  const float now = Time::unscaledTime();
  // The window runs from the previous press, not the first: with multiClickTime at 0.3, presses on
  // one object at 10.0, 10.2 and 10.4 count 1, 2 and 3. A press that nothing handles counts as 1.
  if (pressed && pressed == data.lastPress.get() && now - data.clickTime < multiClickTime)
    ++data.clickCount;
  else
    data.clickCount = 1;
  data.clickTime = now;
  data.pointerPress = pressed;
  data.rawPointerPress = over;
  data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
  if (GameObject* drag = data.pointerDrag.get())
    ExecuteEvents::Execute<IInitializePotentialDragHandler>(
        drag, [&](IInitializePotentialDragHandler* h) { h->OnInitializePotentialDrag(&data); });
}

// Hover is updated even without a press. A drag starts once the threshold is reached, and the
// first OnDrag follows OnBeginDrag in the same call.
void EventSystem::ProcessMove(PointerEventData& data, bool pressed) {
  UpdateHover(data, data.pointerCurrentRaycast.gameObject.get());
  if (!pressed) return;
  GameObject* drag = data.pointerDrag.get();
  if (!drag) return;
  if (!data.dragging && ShouldStartDrag(data)) {
    ExecuteEvents::Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler* h) { h->OnBeginDrag(&data); });
    data.dragging = true;
    // A press that became a drag is no click any more.
    data.eligibleForClick = false;
    GameObject* press = data.pointerPress.get();
    // When another object takes the drag, such as a list around a button, the pressed one gets its
    // up now. Clearing pointerPress keeps ProcessUp from sending it a second one.
    if (press && press != drag) {
      ExecuteEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler* h) { h->OnPointerUp(&data); });
      data.pointerPress = nullptr;
      data.rawPointerPress = nullptr;
    }
  }
  // Read again because the handlers above may have destroyed the dragged object or cleared the
  // field.
  if (data.dragging && data.pointerDrag)
    ExecuteEvents::Execute<IDragHandler>(data.pointerDrag.get(), [&](IDragHandler* h) { h->OnDrag(&data); });
}

// Handlers run in a fixed order: up, then click or drop, then end of drag. The press and drag
// fields are cleared only as each stage is done with them, so a drop handler can still see what
// was dragged.
void EventSystem::ProcessUp(PointerEventData& data) {
  GameObject* over = data.pointerCurrentRaycast.gameObject.get();
  if (GameObject* press = data.pointerPress.get())
    ExecuteEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler* h) { h->OnPointerUp(&data); });
  GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
  // A click needs the release to find the same click handler that took the press; pressing one
  // button and letting go over another clicks neither.
  if (data.pointerPress && data.pointerPress.get() == clickHandler && data.eligibleForClick) {
    ExecuteEvents::Execute<IPointerClickHandler>(clickHandler, [&](IPointerClickHandler* h) { h->OnPointerClick(&data); });
  } else if (data.pointerDrag && data.dragging) {
    ExecuteEvents::ExecuteHierarchy<IDropHandler>(over, [&](IDropHandler* h) { h->OnDrop(&data); });
  }
  data.eligibleForClick = false;
  // Must be saved before pointerPress is cleared, since ProcessDown compares against it to count
  // repeated clicks.
  data.lastPress = data.pointerPress;
  data.pointerPress = nullptr;
  data.rawPointerPress = nullptr;
  if (data.pointerDrag && data.dragging)
    ExecuteEvents::Execute<IEndDragHandler>(data.pointerDrag.get(), [&](IEndDragHandler* h) { h->OnEndDrag(&data); });
  data.dragging = false;
  data.pointerDrag = nullptr;
  // A lifted finger is over nothing any more; the mouse keeps hovering.
  if (data.pointerId >= 0) UpdateHover(data, nullptr);
}

void EventSystem::OnPointerEvents() {
  // Pointers released last frame are forgotten now (their answers lasted one frame).
  for (int id : releasedLastFrame_) {
    auto it = pointers_.find(id);
    // A touch pressed again before this cleanup still has its press state and is kept. The mouse
    // has a negative id, so its record stays and with it the hover state and last press.
    if (it != pointers_.end() && !it->second->eligibleForClick && !it->second->pointerPress && !it->second->dragging &&
        id >= 0)
      pointers_.erase(it);
  }
  releasedLastFrame_.clear();

  const auto& samples = InputSystem::PointerSamplesThisFrame();
  for (const PointerSample& s : samples) {
    bool created = false;
    PointerEventData& data = DataFor(s.pointerId, created);
    // The delta is measured between samples, not frames, so several samples in one frame each
    // carry their own step.
    data.delta = created ? Vector2::zero() : s.position - data.position;
    data.position = s.position;
    data.button = PointerEventData::InputButton::Left;
    Raycast(data);
    // Taken before the switch changes the record. ProcessDown sets eligibleForClick even over
    // empty space, so such a press counts as held too.
    const bool held = data.pointerPress || data.pointerDrag || data.eligibleForClick;
    switch (s.kind) {
      case PointerSample::Kind::Down:
        if (held) ProcessUp(data);  // a missed release: finish the old press first
        ProcessDown(data);
        break;
      case PointerSample::Kind::Move:
        ProcessMove(data, held);
        break;
      case PointerSample::Kind::Up:
        // A release that also moved goes through the move step first, so the drag reaches the
        // final position, or even begins, before it ends.
        if (data.delta.sqrMagnitude() > 0.0f) ProcessMove(data, held);
        ProcessUp(data);
        releasedLastFrame_.push_back(s.pointerId);
        break;
    }
  }

  // The selected object gets its per-frame update (input fields read typed text).
  if (GameObject* sel = selected_.get()) {
    BaseEventData data;
    data.selectedObject = sel;
    ExecuteEvents::Execute<IUpdateSelectedHandler>(sel, [&](IUpdateSelectedHandler* h) { h->OnUpdateSelected(&data); });
  }
}

// ---------------------------------------------------------------- text

void EventSystem::QueueTextInput(const std::string& text) {
  // SDL may run an event watch on the thread that pushed the event, so the buffer is shared under
  // a lock.
  std::lock_guard<std::mutex> lock(textMutex_);
  text_ += text;
}

void EventSystem::InjectTextInput(const std::string& text) {
  if (EventSystem* es = current()) es->QueueTextInput(text);
}

// Swapping hands over the text and empties the buffer in one locked step. The first caller gets
// everything; a second gets an empty string until more is typed.
std::string EventSystem::TakeTextInput() {
  std::lock_guard<std::mutex> lock(textMutex_);
  std::string out;
  out.swap(text_);
  return out;
}

}  // namespace platform
