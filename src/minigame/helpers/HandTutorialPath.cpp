/*
 * Runs the tutorial hand as a state machine that Update drives once a frame. A round goes FADE_IN,
 * PLAYING, HOLD_WAIT (skipped without a hold time), FADE_OUT, WAIT and back to FADE_IN, until the
 * state is set to HIDE. SetState does the entry work of a state; the fades, the end of the path
 * and the waits call it again to move on. One ticker serves the fades and both waits, so BeginFade
 * and the wait states set it back to zero. Awake has to read the points before a round starts.
 */
#include "minigame/helpers/HandTutorialPath.h"

#include <algorithm>

#include "minigame/helpers/PathEasing.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

using platform::Vector3;

void HandTutorialPath::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("displayTransform", displayTransform)("handDisplay", handDisplay)("pointsRoot", pointsRoot);
  v("holdTime", holdTime)("waitTime", waitTime)("baseSpeed", baseSpeed);
}

// The points are read as local positions and later set as the hand's own local position, so the
// path lines up only if the hand's parent and pointsRoot share a space.
void HandTutorialPath::Awake() {
  if (!displayTransform && handDisplay) displayTransform = handDisplay->transform();
  if (handDisplay) displayColor = handDisplay->color;
  SetState(STATE::HIDE);
  points.clear();
  if (platform::Transform* root = pointsRoot.get()) {
    for (platform::Transform* child : root->children()) points.push_back(child->localPosition());
  }
  pointCount = static_cast<int32_t>(points.size());
}

void HandTutorialPath::TriggerTutorial() { SetState(STATE::SHOW); }
void HandTutorialPath::Resume() { SetState(STATE::SHOW); }
void HandTutorialPath::Dismiss() { SetState(STATE::HIDE); }

platform::Transform* HandTutorialPath::Hand() const {
  if (handDisplay) return handDisplay->transform();
  return displayTransform.get();
}

// Rebuilds the colour from the one Awake saved, so repeated fades change nothing but the alpha.
void HandTutorialPath::SetAlpha(float alpha) {
  if (platform::SpriteRenderer* hand = handDisplay.get()) {
    platform::Color c = displayColor;
    c.a = alpha;
    hand->color = c;
  }
}

void HandTutorialPath::BeginFade(float fromScale, float fromAlpha, float toScale, float toAlpha, STATE then) {
  ticker = 0;
  startScale = fromScale;
  startAlpha = fromAlpha;
  nextScale = toScale;
  nextAlpha = toAlpha;
  nextState = then;
}

void HandTutorialPath::SetState(STATE s) {
  if (s == state) return;
  state = s;
  switch (s) {
    case STATE::HIDE:
      if (displayTransform) displayTransform->gameObject()->SetActive(false);
      break;
    case STATE::SHOW:
      // SHOW is left at once. Passing through it gets past the same-state check above, so a
      // trigger during FADE_IN starts that fade again.
      SetState(STATE::FADE_IN);
      break;
    case STATE::FADE_IN:
      if (pointCount >= 1) {
        if (platform::Transform* hand = Hand()) hand->SetLocalPosition(points[0]);
        if (displayTransform) displayTransform->gameObject()->SetActive(true);
        SetAlpha(0.0f);
        BeginFade(2.0f, 0.0f, 1.0f, 1.0f, STATE::PLAYING);
      }
      break;
    case STATE::FADE_OUT:
      SetAlpha(1.0f);
      BeginFade(1.0f, 1.0f, 2.0f, 0.0f, STATE::WAIT);
      break;
    case STATE::PLAYING:
      currentIndex = 0;
      deltaTicker = segmentTicker = delta = oldDelta = 0;
      speed = baseSpeed;
      // A path of one point has no segment: the hand goes straight on to the hold or the fade-out.
      if (!MoveToNextDestination()) PathDone();
      break;
    case STATE::HOLD_WAIT:
    case STATE::WAIT:
      ticker = 0;
      break;
    case STATE::NONE:
      break;
  }
}

void HandTutorialPath::PathDone() { SetState(holdTime > 0 ? STATE::HOLD_WAIT : STATE::FADE_OUT); }

bool HandTutorialPath::MoveToNextDestination() {
  if (pointCount < 2) return false;
  if (++currentIndex >= pointCount) return false;
  startPos = points[currentIndex - 1];
  nextPos = points[currentIndex];
  // A segment of no length keeps the previous speed instead of dividing by zero.
  float length = Vector3::Distance(startPos, nextPos);
  if (length > 0) speed = baseSpeed / length;
  return true;
}

Vector3 HandTutorialPath::GetPosition(float dt, const Vector3& defaultPos) {
  if (pointCount == 0) return defaultPos;
  if (pointCount == 1) return points[0];
  if (deltaTicker >= 1) return defaultPos;

  deltaTicker += speed * dt;
  float l = PathEasing::Linear(0.0f, 1.0f, deltaTicker);
  // deltaTicker grows by baseSpeed / length per second and is scaled by pointCount here, so a
  // segment takes length / (baseSpeed * pointCount) seconds: 6 units with 3 points and a baseSpeed
  // of 1 take 2 seconds.
  segmentTicker += (l - oldDelta) * static_cast<float>(pointCount);
  oldDelta = delta = l;
  if (segmentTicker < 0) segmentTicker = 0;
  // A long frame can finish a segment: at 1.2 the next one is set up and starts at 0.2.
  while (segmentTicker >= 1) {
    if (!MoveToNextDestination()) return defaultPos;  // the path is done
    segmentTicker -= 1;
  }
  if (deltaTicker >= 1) deltaTicker -= 1;
  // Each segment is eased on its own, so the hand slows into every point.
  return PathEasing::EaseOut(startPos, nextPos, segmentTicker);
}

void HandTutorialPath::StepFade(float dt) {
  if (ticker >= FADE_TIMER) return;
  bool done = ticker + dt >= FADE_TIMER;
  ticker = std::min(ticker + dt, FADE_TIMER);
  // FADE_TIMER is 0.25, so t runs from 0 to 1. At t = 0.5 the easing gives 0.75, which puts a
  // fade-in at alpha 0.75 and scale 1.25.
  float t = ticker * 4.0f;
  SetAlpha(PathEasing::EaseOut(startAlpha, nextAlpha, t));
  float scale = PathEasing::EaseOut(startScale, nextScale, t);
  if (platform::Transform* hand = Hand()) hand->SetLocalScale({scale, scale, scale});
  if (done) SetState(nextState);
}

void HandTutorialPath::Update() {
  float dt = platform::Time::deltaTime();
  switch (state) {
    case STATE::FADE_IN:
    case STATE::FADE_OUT:
      StepFade(dt);
      break;
    case STATE::PLAYING: {
      platform::Transform* hand = Hand();
      Vector3 current = hand ? hand->localPosition() : Vector3::zero();
      Vector3 next = GetPosition(dt, current);
      if (next != current) {
        if (hand) hand->SetLocalPosition(next);
      } else {
        // GetPosition hands back the current position once the path has ended, so an unchanged
        // position is the end signal.
        PathDone();
      }
      break;
    }
    case STATE::HOLD_WAIT:
      if (ticker < holdTime) ticker += dt;
      if (ticker >= holdTime) SetState(STATE::FADE_OUT);
      break;
    case STATE::WAIT:
      if (ticker < waitTime) ticker += dt;
      if (ticker >= waitTime) SetState(STATE::FADE_IN);  // the next round
      break;
    case STATE::NONE:
    case STATE::HIDE:
    case STATE::SHOW:
      break;
  }
}

// Level scenes start and stop the hand through bindings.
static auto registerHandTutorialPath = platform::Register<HandTutorialPath>("HandTutorialPath")
                                           .Method("TriggerTutorial", &HandTutorialPath::TriggerTutorial)
                                           .Method("Resume", &HandTutorialPath::Resume)
                                           .Method("Dismiss", &HandTutorialPath::Dismiss)
                                           .Method("SetState", &HandTutorialPath::SetState);
