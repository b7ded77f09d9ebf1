#pragma once
// The UI's ray caster: on a canvas's object, it finds the canvas's graphics
// under a pointer (raycast targets only; not hidden by a canvas group that
// blocks no ray casts; inside every mask above them), front first. Its results
// come before those of the physics casters, and canvases with a higher
// sorting order come first.
//
//   {"$type": "GraphicRaycaster", "ignoreReversedGraphics": true}
#include "platform/events/EventSystem.h"

namespace platform {

class Canvas;

class GraphicRaycaster : public BaseRaycaster {
 public:
  bool ignoreReversedGraphics = true;

  void Raycast(PointerEventData& eventData, std::vector<RaycastResult>& results) override;
  Camera* eventCamera() const override;
  bool isUI() const override { return true; }
  int sortOrderPriority() const override;
  int renderOrderPriority() const override;
  void Fields(FieldVisitor& v) override;

 private:
  Canvas* canvas() const;
};

}  // namespace platform
