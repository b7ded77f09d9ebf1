#pragma once
// What the path-following games share (the cutting games' cut stage and the
// road game): the authored paths and pencil, the first finger's press, and
// the pencil's place, on the current path or gliding to the next one's start.
//
// P is the kind's game class, C its item class; State is the kind's state
// enumeration, which has at least INTRO and UP. P has a public
// `SetState(State)`.
#include <vector>

#include "minigame/Game.h"
#include "minigame/helpers/HandTutorialPath.h"
#include "platform/core/Log.h"
#include "platform/math/Math.h"

namespace DrawPath {

template <class P, class C, class State, class Shape, class Pencil>
class PathGame : public BaseGame::Game<P, C> {
 public:
  // ---- authored
  platform::Ref<HandTutorialPath> tutorialPath;
  std::vector<platform::Ref<Shape>> shapes;
  platform::Ref<Pencil> pencil;

  // ---- run state
  State state = State::INTRO;
  int numShapes = 0, shapeId = 0;
  bool isPressing = false;
  platform::Vector3 targetPosition, targetUp, targetForward;
  platform::Vector3 curPosition, curUp, curForward;
  float moveTime = 0, moveTimer = 0;
  float ticker = 0;
  bool canDraw = true;

  Shape* CurrentShape() const {
    return shapeId >= 0 && shapeId < numShapes ? shapes[static_cast<size_t>(shapeId)].get() : nullptr;
  }

  // Touches: only the first finger (or the mouse) counts; drags are not used.
  void ProcessPointerDown(platform::PointerEventData* data) override {
    if (!data || data->pointerId > 0) return;
    isPressing = true;
    if (HandTutorialPath* hand = tutorialPath.get()) hand->Dismiss();
  }
  void ProcessPointerUp(platform::PointerEventData* data) override {
    if (!data || data->pointerId > 0) return;
    isPressing = false;
  }

 protected:
  // The run starts over on the first path. Null paths are dropped; with none
  // left `noPaths` is logged and null returned, else the first path. A level
  // without a pencil logs `noPencil`.
  Shape* BeginPaths(const char* noPaths, const char* noPencil) {
    isPressing = false;
    ticker = 0;
    canDraw = true;
    std::erase_if(shapes, [](const platform::Ref<Shape>& s) { return !s; });
    numShapes = static_cast<int>(shapes.size());
    shapeId = 0;
    state = State::INTRO;
    if (numShapes == 0) {
      platform::Log::Error(noPaths, this);
      return nullptr;
    }
    if (!pencil) platform::Log::Error(noPencil, this);
    Shape* first = shapes[0].get();
    curPosition = first->GetCurrentPosition();
    curUp = first->GetCurrentUp();
    curForward = first->GetCurrentForward();
    return first;
  }

  // The intro is over: the pencil stands at the first path's start, the hand
  // shows what to do, and the pencil waits up.
  void StartPaths() {
    if (Pencil* p = pencil.get()) {
      p->SetActive(true);
      p->Setup(curPosition, curForward, curUp);
    }
    if (HandTutorialPath* hand = tutorialPath.get()) hand->TriggerTutorial();
    Self().SetState(State::UP);
  }

  // The pencil sits on the current shape's current point.
  void FollowShape() {
    Shape* s = CurrentShape();
    if (!s) return;
    curPosition = s->GetCurrentPosition();
    curUp = s->GetCurrentUp();
    curForward = s->GetCurrentForward();
    if (Pencil* p = pencil.get()) p->SetTransform(curPosition, curForward, curUp);
  }

  // On to the next path: its start becomes the glide's target, reached at
  // `speed` (at once when not above 0).
  void AimAtNextShape(float speed) {
    shapeId += 1;
    Shape* s = CurrentShape();
    if (!s) return;
    targetPosition = s->GetCurrentPosition();
    targetUp = s->GetCurrentUp();
    targetForward = s->GetCurrentForward();
    moveTimer = 0;
    moveTime = speed > 0 ? platform::Vector3::Distance(curPosition, targetPosition) / speed : 0;
  }

  // One step of the glide to the next start, taken only while the pencil is
  // up (or there is none); false, with nothing done, while it is not. At the
  // target the pencil waits up there.
  bool GlideStep(float dt) {
    Pencil* p = pencil.get();
    if (p && !p->IsUp()) return false;
    moveTimer += dt;
    if (moveTime <= moveTimer) {
      curPosition = targetPosition;
      curUp = targetUp;
      curForward = targetForward;
      if (p) p->SetTransform(curPosition, curForward, curUp);
      Self().SetState(State::UP);
    } else if (p) {
      const float t = moveTimer / moveTime;
      p->SetTransform(platform::Vector3::Lerp(curPosition, targetPosition, t),
                      platform::Vector3::Slerp(curForward, targetForward, t).normalized(),
                      platform::Vector3::Slerp(curUp, targetUp, t).normalized());
    }
    return true;
  }

 private:
  P& Self() { return static_cast<P&>(*this); }
};

}  // namespace DrawPath
