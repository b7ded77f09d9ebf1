#pragma once
// The pointer event system: in phase 1 of every frame it turns the input
// module's pointer samples (SDL mouse and touch, or injected samples) into
// pointer events on the objects under the pointer, found by the ray casters
// (UI graphics, 2D and 3D physics colliders), UI first, then nearest first.
//
// Rules: down, up and click go to the object that took the press, up and
// click only when the pointer is released; a drag begins once the pointer has
// moved past the drag threshold from the press and then goes to the dragged
// object wherever the pointer is; once a drag has begun there is no click.
// The drag threshold is `pixelDragThreshold` (10) screen pixels at 160 dpi,
// scaled by Screen::dpi() / 160 on denser screens (never below the setting).
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/events/EventData.h"
#include "platform/events/EventInterfaces.h"

namespace platform {

class Camera;

// A source of ray-cast results: UI graphics of a canvas, or physics colliders
// seen through a camera. Active and enabled casters take part.
class BaseRaycaster : public Behaviour {
 public:
  virtual void Raycast(PointerEventData& eventData, std::vector<RaycastResult>& results) = 0;
  // The camera the caster sees through; none for overlay UI.
  virtual Camera* eventCamera() const { return nullptr; }
  // UI casters' results come before every other result.
  virtual bool isUI() const { return false; }
  // Among UI results: the canvas order (higher in front).
  virtual int sortOrderPriority() const { return 0; }
  virtual int renderOrderPriority() const { return 0; }

  void OnEnable() override;
  void OnDisable() override;
};

class EventSystem : public EngineSystem {
 public:
  explicit EventSystem(Engine& engine);
  ~EventSystem() override;

  // The event system of the current engine.
  static EventSystem* current();

  const char* SystemName() const override { return "events"; }
  void OnPointerEvents() override;
  void OnObjectDestroyed(Object* obj) override;
  int order() const override { return 50; }

  // ---- settings
  int pixelDragThreshold = 10;
  // Seconds within which a second press on the same object counts as a double click.
  float multiClickTime = 0.3f;
  float DragThresholdPixels() const;

  // ---- queries
  // True when the pointer (mouse -1, touches 0...) is over a UI element now.
  // A pointer released this frame still answers until the next frame's events.
  bool IsPointerOverGameObject(int pointerId = -1) const;
  // Every hit under the event's position, sorted: UI first (canvas order, then
  // drawing order, front first), then the others by distance.
  void RaycastAll(PointerEventData& eventData, std::vector<RaycastResult>& results);
  // The record of a pointer, or none when it is not known.
  const PointerEventData* GetPointerData(int pointerId) const;

  // ---- selection (input fields)
  GameObject* currentSelectedGameObject() const { return selected_.get(); }
  void SetSelectedGameObject(GameObject* go, BaseEventData* eventData = nullptr);
  bool alreadySelecting() const { return selecting_; }

  // ---- keyboard text for the selected input field
  // Text typed since the last call (from the window's text input, or injected).
  std::string TakeTextInput();
  // Tests and tools: text as if typed (delivered to the selected field this frame or the next).
  static void InjectTextInput(const std::string& text);
  // Thread-safe: the window's text input lands here.
  void QueueTextInput(const std::string& text);

  // ---- casters (called by BaseRaycaster)
  void AddRaycaster(BaseRaycaster* r);
  void RemoveRaycaster(BaseRaycaster* r);
  const std::vector<BaseRaycaster*>& raycasters() const { return raycasters_; }

  // The comparison behind RaycastAll's order (true when a comes first).
  static bool RaycastComparer(const RaycastResult& a, const RaycastResult& b);

 private:
  PointerEventData& DataFor(int pointerId, bool& created);
  void ProcessDown(PointerEventData& data);
  void ProcessMove(PointerEventData& data, bool pressed);
  void ProcessUp(PointerEventData& data);
  void UpdateHover(PointerEventData& data, GameObject* newEnter);
  void Raycast(PointerEventData& data);
  void DeselectIfSelectionChanged(GameObject* currentOverGo, BaseEventData* data);
  bool ShouldStartDrag(const PointerEventData& data) const;

  Engine& engine_;
  std::unordered_map<int, std::unique_ptr<PointerEventData>> pointers_;
  std::vector<int> releasedLastFrame_;
  std::vector<BaseRaycaster*> raycasters_;
  std::vector<RaycastResult> scratch_;
  Ref<GameObject> selected_;
  bool selecting_ = false;
  std::mutex textMutex_;
  std::string text_;
  bool watching_ = false;
};

}  // namespace platform
