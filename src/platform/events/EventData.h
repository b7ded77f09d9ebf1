#pragma once
// Event records handed to pointer handlers and to content-bound methods
// (which receive them as EventDataBase*: declare the parameter as
// PointerEventData* or BaseEventData*).
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Serialization.h"
#include "platform/math/Math.h"

namespace platform {

class BaseRaycaster;
class Camera;

// What a ray cast of the event system hit.
struct RaycastResult {
  Ref<GameObject> gameObject;
  Ref<BaseRaycaster> module;  // the caster that found it
  Vector3 worldPosition;
  Vector3 worldNormal;
  Vector2 screenPosition;
  float distance = 0;
  int index = 0;         // order within its caster's results
  int depth = 0;         // UI: drawing order within the canvas (higher is in front)
  int sortingLayer = 0;  // UI: canvas sorting layer
  int sortingOrder = 0;  // UI: canvas sorting order
  bool isValid() const { return static_cast<bool>(gameObject); }
  void Clear() { *this = RaycastResult(); }
};

// The general event record of the UI toolkit.
class BaseEventData : public EventDataBase {
 public:
  bool used = false;
  void Use() { used = true; }
  void Reset() { used = false; }
  // The object selected when the event was made (input fields, selectables).
  Ref<GameObject> selectedObject;
};

// A pointer event: mouse (pointer -1) or touch (0, 1, ...).
class PointerEventData : public BaseEventData {
 public:
  enum class InputButton { Left = 0, Right = 1, Middle = 2 };

  int pointerId = -1;
  Vector2 position;       // screen pixels, origin bottom-left
  Vector2 delta;          // since the previous sample of this pointer
  Vector2 pressPosition;  // where the press began
  RaycastResult pointerPressRaycast;    // the hit under the press
  RaycastResult pointerCurrentRaycast;  // the hit under the pointer now
  Ref<GameObject> pointerEnter;         // the object the pointer is over (hover)
  Ref<GameObject> pointerPress;         // the object that took the press (gets up and click)
  Ref<GameObject> rawPointerPress;      // the object under the press, handler or not
  Ref<GameObject> lastPress;
  Ref<GameObject> pointerDrag;          // the object that takes drag events
  std::vector<Ref<GameObject>> hovered;
  bool dragging = false;
  bool eligibleForClick = false;
  bool useDragThreshold = true;
  int clickCount = 0;
  float clickTime = 0;  // unscaled time of the last click
  InputButton button = InputButton::Left;
  Vector2 scrollDelta;

  bool IsPointerMoving() const { return delta.sqrMagnitude() > 0.0f; }
  // The cameras of the casters that found the press and the current hit (none for overlay UI).
  Camera* pressEventCamera() const;
  Camera* enterEventCamera() const;
};

}  // namespace platform
