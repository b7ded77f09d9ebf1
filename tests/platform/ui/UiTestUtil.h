#pragma once
// Small helpers shared by the UI, text and event tests: rectangles, an
// unscaled overlay canvas (canvas units are screen pixels, 540 x 960), images
// placed by screen boxes, and injected taps and drags.
#include <array>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "support/TestEngine.h"

namespace ui_test {

inline platform::RectTransform* NewRect(const std::string& name, platform::Transform* parent = nullptr) {
  platform::GameObject* go = platform::GameObject::Create(name, "RectTransform");
  auto* rt = static_cast<platform::RectTransform*>(go->transform());
  if (parent) rt->SetParent(parent, false);
  return rt;
}

inline platform::Canvas* MakeCanvas(int order = 0) {
  platform::RectTransform* rt = NewRect("Canvas" + std::to_string(order));
  auto* c = rt->gameObject()->AddComponent<platform::Canvas>();
  c->sortingOrder = order;
  rt->gameObject()->AddComponent<platform::GraphicRaycaster>();
  return c;
}

// A rectangle whose box is `box` in screen pixels (under an unscaled overlay canvas).
inline platform::RectTransform* PlaceRect(const std::string& name, platform::Transform* parent, platform::Rect box) {
  platform::RectTransform* rt = NewRect(name, parent);
  rt->SetAnchorMin({0, 0});
  rt->SetAnchorMax({0, 0});
  rt->SetPivot({0, 0});
  rt->SetSizeDelta(box.size());
  platform::Vector2 parentMin;
  if (auto* p = dynamic_cast<platform::RectTransform*>(parent)) {
    std::array<platform::Vector3, 4> c;
    p->GetWorldCorners(c);
    parentMin = platform::Vector2(c[0].x, c[0].y);
  }
  rt->SetAnchoredPosition(box.position() - parentMin);
  return rt;
}

// platform::ui::Image: the renderer has a pixel record named Image too.
inline platform::ui::Image* MakeImage(const std::string& name, platform::Transform* parent, platform::Rect box) {
  return PlaceRect(name, parent, box)->gameObject()->AddComponent<platform::ui::Image>();
}

inline void Tap(testing_support::TestEngine& t, platform::Vector2 p, int id = 0) {
  platform::Input::InjectPointer({id, platform::PointerSample::Kind::Down, p});
  platform::Input::InjectPointer({id, platform::PointerSample::Kind::Up, p});
  t.Step();
}

// A drag in `steps` frames; the pointer is released in the frame after the last move.
inline void Drag(testing_support::TestEngine& t, platform::Vector2 from, platform::Vector2 to, int steps = 4, int id = 0) {
  platform::Input::InjectPointer({id, platform::PointerSample::Kind::Down, from});
  t.Step();
  for (int i = 1; i <= steps; ++i) {
    platform::Input::InjectPointer({id, platform::PointerSample::Kind::Move, platform::Vector2::Lerp(from, to, i / static_cast<float>(steps))});
    t.Step();
  }
  platform::Input::InjectPointer({id, platform::PointerSample::Kind::Up, to});
  t.Step();
}

}  // namespace ui_test
