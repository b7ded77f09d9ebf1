#pragma once
// Event records handed to pointer handlers and to content-bound methods.
// (Created early by the lead so that game code can name these types; the UI
// event system fills them.)
#include "platform/core/GameObject.h"
#include "platform/core/Serialization.h"
#include "platform/math/Math.h"

namespace platform {

// What a ray cast of the event system hit.
struct RaycastResult {
  Ref<GameObject> gameObject;
  Vector3 worldPosition;
  Vector3 worldNormal;
  Vector2 screenPosition;
  float distance = 0;
  bool isValid() const { return static_cast<bool>(gameObject); }
};

// The general event record of the UI toolkit.
class BaseEventData : public EventDataBase {
 public:
  bool used = false;
  void Use() { used = true; }
};

// A pointer event: mouse (pointer -1) or touch (0, 1, ...).
class PointerEventData : public BaseEventData {
 public:
  int pointerId = -1;
  Vector2 position;
  Vector2 delta;
  Vector2 pressPosition;
  RaycastResult pointerPressRaycast;
  RaycastResult pointerCurrentRaycast;
  Ref<GameObject> pointerEnter;
  Ref<GameObject> pointerPress;
  Ref<GameObject> pointerDrag;
  bool dragging = false;
  bool eligibleForClick = false;
  int clickCount = 0;
  float clickTime = 0;
};

}  // namespace platform
