#pragma once
// A list that shows one entry at a time: beside a ScrollRect on the same
// object, it moves the content after every drag until one entry sits in the
// middle of the view, and reports that entry. A quick swipe (at least
// `fastSwipeDistance` units within `fastSwipeTime` seconds of the press) moves
// on by at least one entry in its direction even when the drag was short, and
// flings on further the faster it was: as far again as the swipe would have
// gone had it lasted the whole `fastSwipeTime`.
//
// Entries are the active children of the scroll list's content. Unless the
// content has a layout group of its own, each entry is sized to the view and
// they are stacked (top to bottom, or left to right).
//
//   {"$type": "SnapScrollList", "startingScreen": 0, "transitionSpeed": 10,
//    "fastSwipeDistance": 60, "fastSwipeTime": 0.3, "sizeChildrenToViewport": true,
//    "onSettled": [{"$ref": 7, "method": "PageChange"}], "onPageChanged": [...]}
#include <vector>

#include "platform/core/Component.h"
#include "platform/events/EventInterfaces.h"
#include "platform/events/UIEvent.h"
#include "platform/math/Math.h"

namespace platform {

class ScrollRect;
class RectTransform;

class SnapScrollList : public Behaviour, public IBeginDragHandler, public IEndDragHandler {
 public:
  int startingScreen = 0;
  // How fast the content closes in on the entry (share of the remaining way per second, exponential).
  float transitionSpeed = 10.0f;
  // A release this far from the press (view units), this soon after it, moves on by one entry.
  float fastSwipeDistance = 60.0f;
  float fastSwipeTime = 0.3f;
  bool sizeChildrenToViewport = true;
  // Called with the entry index whenever the list comes to rest.
  UIEvent<int> onSettled;
  // Called with the entry index when the list comes to rest on another entry than before.
  UIEvent<int> onPageChanged;

  int CurrentPage() const { return current_; }
  int pageCount() const;
  bool isMoving() const { return moving_; }
  // The entries in order (the active children of the content).
  std::vector<GameObject*> Pages() const;

  // Moves to an entry; `instant` jumps there and reports at once.
  void GoToScreen(int page, bool instant = false);
  void NextScreen() { GoToScreen(current_ + 1); }
  void PreviousScreen() { GoToScreen(current_ - 1); }
  // Appends an entry at the end of the content.
  void AddChild(GameObject* go);
  // Takes an entry out of the list (it is deactivated and moved out of the content).
  void RemoveChild(int index, GameObject*& removed);

  ScrollRect* scrollRect() const;

  void OnBeginDrag(PointerEventData* eventData) override;
  void OnEndDrag(PointerEventData* eventData) override;
  void Start() override;
  void LateUpdate() override;
  void Fields(FieldVisitor& v) override;

 private:
  int axis() const;
  void Relayout();
  int NearestPage() const;
  // Where the content must go (its anchored position) to centre an entry.
  Vector2 TargetFor(int page) const;
  void Settle(int page);

  int current_ = 0;
  int settled_ = -1;
  int target_ = 0;
  bool moving_ = false;
  bool dragging_ = false;
  float pressTime_ = 0;
  int laidOutCount_ = -1;
  Vector2 laidOutView_;
};

}  // namespace platform
