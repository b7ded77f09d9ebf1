#pragma once
// Per-engine UI work: keeps the canvases, updates their scale and screen
// rectangles, walks them in drawing order to number their graphics (for ray
// casts) and to build the overlay draw list, and advances colour fades.
//
// Drawing order: root canvases (and nested canvases that override sorting) by
// sorting order, ties in order of appearance; inside a canvas depth-first, a
// parent before its children. Masks clip with scissor rectangles (the screen
// box of the mask's rectangle), so clipping is exact for unrotated masks.
#include <vector>

#include "platform/core/Engine.h"
#include "platform/math/Rect.h"

namespace platform {

class Canvas;
class Graphic;
struct UIDrawCommand;  // platform/render/UIDraw.h

class UISystem : public EngineSystem {
 public:
  // One graphic of the last refresh, in drawing order.
  struct Entry {
    Ref<Graphic> graphic;
    Ref<Canvas> canvas;  // the graphic's nearest canvas
    int depth = 0;
    bool clipped = false;
    Rect clip;  // screen pixels, when clipped
    bool blocksRaycasts = true;
    float alpha = 1.0f;
    bool visible = true;  // false: culled by its mask or hidden mask graphic
  };

  explicit UISystem(Engine& engine);
  ~UISystem() override;
  static UISystem* Get();

  const char* SystemName() const override { return "ui"; }
  void OnPointerEvents() override;
  void OnAnimate(float dt) override;
  void OnRender() override;
  void OnObjectDestroyed(Object* obj) override;
  int order() const override { return 40; }

  void AddCanvas(Canvas* c);
  void RemoveCanvas(Canvas* c);
  void AddFading(Graphic* g);

  // Scales, places and numbers everything now (the event system and tests call it).
  void Refresh();
  const std::vector<Entry>& entries() const { return entries_; }
  // The draw list of the last Refresh with meshes (BuildDrawList).
  void BuildDrawList(std::vector<UIDrawCommand>& out);

 private:
  void EnsureProvider();
  void Walk(bool buildMeshes, std::vector<UIDrawCommand>* out);

  Engine& engine_;
  std::vector<Canvas*> canvases_;
  std::vector<Ref<Graphic>> fading_;
  std::vector<Entry> entries_;
  std::vector<UIDrawCommand> commands_;
  int providerToken_ = 0;
};

}  // namespace platform
