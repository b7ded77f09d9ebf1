/*
 * Brings a ScrollRect's content to rest with one entry centred in the view. Ending a drag or
 * calling GoToScreen picks a target entry; LateUpdate then eases the content towards it and Settle
 * reports the arrival, while an instant move does both at once. Entry indices count just the
 * active children, so they shift when a child is hidden or removed. Positions come from TargetFor,
 * which reads the live transforms, so the layout has to be current before it is asked.
 */
#include "platform/ui/SnapScrollList.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

namespace platform {

namespace {
// GoToScreen needs a wrapper because a member pointer doesn't carry the default for `instant`;
// calls by name therefore animate.
auto registerSnap = Register<SnapScrollList>("SnapScrollList")
                        .MethodFn("GoToScreen", [](SnapScrollList& s, const MethodArg& a) { s.GoToScreen(MethodArgAdapter<int>::From(a)); })
                        .Method("NextScreen", &SnapScrollList::NextScreen)
                        .Method("PreviousScreen", &SnapScrollList::PreviousScreen);
}

ScrollRect* SnapScrollList::scrollRect() const { return GetComponent<ScrollRect>(); }

int SnapScrollList::axis() const {
  ScrollRect* s = scrollRect();
  return s && s->vertical && !s->horizontal ? 1 : (s && s->vertical ? 1 : 0);
}

std::vector<GameObject*> SnapScrollList::Pages() const {
  std::vector<GameObject*> out;
  ScrollRect* s = scrollRect();
  if (!s || !s->content) return out;
  for (Transform* child : s->content->children())
    if (child->gameObject()->activeSelf() && !child->IsDestroyPending()) out.push_back(child->gameObject());
  return out;
}

int SnapScrollList::pageCount() const { return static_cast<int>(Pages().size()); }

void SnapScrollList::Relayout() {
  ScrollRect* s = scrollRect();
  if (!s || !s->content || !sizeChildrenToViewport) return;
  RectTransform* content = s->content.get();
  if (content->gameObject()->GetComponent<LayoutGroup>()) return;
  RectTransform* view = s->viewRect();
  if (!view) return;
  const Vector2 size = view->rect().size();
  auto pages = Pages();
  const int n = static_cast<int>(pages.size());
  // Recorded only past the early returns, so LateUpdate compares with the last layout really done
  // here.
  laidOutCount_ = n;
  laidOutView_ = size;
  if (axis() == 1) {
    content->SetAnchorMin({0, 1});
    content->SetAnchorMax({1, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, size.y * n});
  } else {
    content->SetAnchorMin({0, 0});
    content->SetAnchorMax({0, 1});
    content->SetPivot({0, 0.5f});
    content->SetSizeDelta({size.x * n, 0});
  }
  for (int i = 0; i < n; ++i) {
    auto* rt = dynamic_cast<RectTransform*>(pages[i]->transform());
    if (!rt) continue;
    if (axis() == 1) {
      rt->SetAnchorMin({0.5f, 1});
      rt->SetAnchorMax({0.5f, 1});
      rt->SetPivot({0.5f, 0.5f});
      rt->SetSizeDelta(size);
      // Centres lie half an entry in from the top: at height 400, entry 1 sits at -600.
      rt->SetAnchoredPosition({0, -size.y * (i + 0.5f)});
    } else {
      rt->SetAnchorMin({0, 0.5f});
      rt->SetAnchorMax({0, 0.5f});
      rt->SetPivot({0.5f, 0.5f});
      rt->SetSizeDelta(size);
      rt->SetAnchoredPosition({size.x * (i + 0.5f), 0});
    }
  }
}

Vector2 SnapScrollList::TargetFor(int page) const {
  ScrollRect* s = scrollRect();
  auto pages = Pages();
  // A bad index yields the present position, which means no movement.
  if (!s || !s->content || page < 0 || page >= static_cast<int>(pages.size())) return s && s->content ? s->content->anchoredPosition() : Vector2();
  RectTransform* view = s->viewRect();
  auto* child = dynamic_cast<RectTransform*>(pages[page]->transform());
  if (!view || !child) return s->content->anchoredPosition();
  const Rect cr = child->rect();
  // Measures how far the entry's centre is from the view's centre, then turns that offset into the
  // space of the content's parent, where the anchored position lives. With equal scales, an entry
  // centre at y = -600 and a view centre at -200 move the content up by 400. Just the scroll axis
  // is changed.
  Vector3 childCenter = view->InverseTransformPoint(child->TransformPoint(Vector3(cr.center().x, cr.center().y, 0)));
  Vector2 delta = view->rect().center() - Vector2(childCenter.x, childCenter.y);
  Vector3 world = view->TransformVector(Vector3(delta.x, delta.y, 0));
  Transform* parent = s->content->parent();
  Vector3 local = parent ? parent->InverseTransformVector(world) : world;
  Vector2 target = s->content->anchoredPosition();
  target[axis()] += axis() == 0 ? local.x : local.y;
  return target;
}

int SnapScrollList::NearestPage() const {
  ScrollRect* s = scrollRect();
  const int n = pageCount();
  if (!s || !s->content || n == 0) return 0;
  const Vector2 now = s->content->anchoredPosition();
  int best = 0;
  float bestDist = 1e30f;
  for (int i = 0; i < n; ++i) {
    float d = std::fabs(TargetFor(i)[axis()] - now[axis()]);
    // The strict comparison gives a tie to the lower index.
    if (d < bestDist) {
      bestDist = d;
      best = i;
    }
  }
  return best;
}

void SnapScrollList::Settle(int page) {
  moving_ = false;
  current_ = page;
  // State is updated before the events, so a listener that calls back sees the list at rest on the
  // new entry. As settled_ starts at -1, the first arrival also counts as a page change.
  const bool changed = page != settled_;
  settled_ = page;
  if (changed) onPageChanged.Invoke(page);
  onSettled.Invoke(page);
}

void SnapScrollList::GoToScreen(int page, bool instant) {
  const int n = pageCount();
  if (n == 0) return;
  if (ScrollRect* s = scrollRect(); s && s->content) {
    if (laidOutCount_ != n) Relayout();
    page = std::clamp(page, 0, n - 1);
    target_ = page;
    // Set before the content arrives, so two quick NextScreen calls from entry 2 lead to entry 4.
    current_ = page;
    s->StopMovement();
    if (instant) {
      s->content->SetAnchoredPosition(TargetFor(page));
      Settle(page);
    } else {
      moving_ = true;
    }
  }
}

void SnapScrollList::AddChild(GameObject* go) {
  ScrollRect* s = scrollRect();
  if (!go || !s || !s->content) return;
  go->transform()->SetParent(s->content.get(), false);
  go->SetActive(true);
  Relayout();
  // The entry shown stays in view.
  if (!dragging_ && !moving_ && settled_ >= 0) s->content->SetAnchoredPosition(TargetFor(current_));
}

void SnapScrollList::RemoveChild(int index, GameObject*& removed) {
  removed = nullptr;
  auto pages = Pages();
  if (index < 0 || index >= static_cast<int>(pages.size())) return;
  removed = pages[index];
  removed->SetActive(false);
  removed->transform()->SetParent(transform()->parent() ? transform()->parent() : nullptr, false);
  Relayout();
  const int n = pageCount();
  // Stays on the same index, or on the new last one: removing entry 3 of 0..3 while it is shown
  // leads to 2.
  if (n > 0) GoToScreen(std::min(current_, n - 1), true);
}

void SnapScrollList::OnBeginDrag(PointerEventData* e) {
  dragging_ = true;
  moving_ = false;
  // The press happened when the pointer went down, a few frames before the drag began.
  pressTime_ = e ? e->clickTime : Time::unscaledTime();
}

void SnapScrollList::OnEndDrag(PointerEventData* e) {
  dragging_ = false;
  ScrollRect* s = scrollRect();
  if (!s) return;
  int page = NearestPage();
  RectTransform* view = s->viewRect();
  Vector2 from, to;
  if (e && view && RectTransformUtility::ScreenPointToLocalPointInRectangle(view, e->pressPosition, e->pressEventCamera(), from) &&
      RectTransformUtility::ScreenPointToLocalPointInRectangle(view, e->position, e->pressEventCamera(), to)) {
    // Content follows the pointer: moving it up (or left) shows the next entry.
    const float moved = axis() == 1 ? to.y - from.y : from.x - to.x;
    const float took = Time::unscaledTime() - pressTime_;
    if (std::fabs(moved) >= fastSwipeDistance && took <= fastSwipeTime) {
      const int dir = moved > 0 ? 1 : -1;
      // Steps on from current_ only if the drag itself hasn't passed it: from entry 2 swiping
      // forward, nearest 2 becomes 3, while nearest 3 stays.
      if ((dir > 0 && page <= current_) || (dir < 0 && page >= current_)) page = current_ + dir;
      // A flick goes on beyond where the finger left the list, by the way the swipe
      // would still have covered at its speed over the rest of fastSwipeTime.
      const float entry = std::fabs(TargetFor(1)[axis()] - TargetFor(0)[axis()]);
      if (entry > 0 && pageCount() > 1) {
        // The floor of one frame at 60 Hz keeps a tiny `took` from blowing up the speed. Moving
        // 150 units in 0.1 s gives 1500 per second; the 0.2 s left of 0.3 would cover 300, and
        // with entries 200 apart that is 1.5, cut to one more entry. GoToScreen clamps any
        // overshoot.
        const float speed = std::fabs(moved) / std::max(took, 1.0f / 60.0f);
        const int more = static_cast<int>(speed * (fastSwipeTime - took) / entry);
        page += dir * std::max(0, more);
      }
    }
  }
  GoToScreen(page);
}

void SnapScrollList::Start() {
  Relayout();
  // An instant GoToScreen made before Start has already settled, and then wins over
  // startingScreen.
  if (settled_ < 0) GoToScreen(startingScreen, true);
}

void SnapScrollList::LateUpdate() {
  ScrollRect* s = scrollRect();
  if (!s || !s->content) return;
  if (RectTransform* view = s->viewRect(); view && (view->rect().size() != laidOutView_ || pageCount() != laidOutCount_)) {
    Relayout();
    // Puts the shown entry back in the middle without events. During a move this isn't needed,
    // since the target is worked out afresh below.
    if (!moving_ && !dragging_ && settled_ >= 0) s->content->SetAnchoredPosition(TargetFor(current_));
  }
  if (!moving_ || dragging_) return;
  // The scroll list's own inertia and spring stay out of the way while snapping.
  s->StopMovement();
  const Vector2 target = TargetFor(target_);
  const Vector2 now = s->content->anchoredPosition();
  // The exponential makes the pace independent of frame rate: two short frames cover as much as
  // one of double length. At speed 10 and 1/60 s, k is about 0.15.
  const float k = 1.0f - std::exp(-transitionSpeed * Time::unscaledDeltaTime());
  Vector2 next = now + (target - now) * k;
  // Easing only ever covers a share of the way, so the last half unit is jumped to end the move.
  if ((target - next).magnitude() < 0.5f) {
    s->content->SetAnchoredPosition(target);
    Settle(target_);
    return;
  }
  s->content->SetAnchoredPosition(next);
}

void SnapScrollList::Fields(FieldVisitor& v) {
  Behaviour::Fields(v);
  v("startingScreen", startingScreen)("transitionSpeed", transitionSpeed)("fastSwipeDistance", fastSwipeDistance)(
      "fastSwipeTime", fastSwipeTime)(
      "sizeChildrenToViewport", sizeChildrenToViewport)("onSettled", onSettled.persistent)(
      "onPageChanged", onPageChanged.persistent);
}

}  // namespace platform
