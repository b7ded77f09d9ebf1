#pragma once
// The tutorial hand: fades in at the first point of its path, traces the
// points (easing into each one), holds, fades out, waits and starts again,
// until it is dismissed. The path is the children of `pointsRoot`, in child
// order, taken once when the component is created.
#include <cstdint>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/math/Math.h"
#include "platform/render/Renderer.h"

class HandTutorialPath : public platform::MonoBehaviour {
 public:
  enum class STATE : int32_t { NONE = 0, HIDE = 1, SHOW = 2, FADE_IN = 3, FADE_OUT = 4, PLAYING = 5, HOLD_WAIT = 6, WAIT = 7 };
  static constexpr float FADE_TIMER = 0.25f;

  // ---- settings of the object template
  // The node shown and hidden; the hand picture's own node when not set.
  platform::Ref<platform::Transform> displayTransform;
  // The hand picture: it is moved along the path, and its colour and scale fade.
  platform::Ref<platform::SpriteRenderer> handDisplay;
  // Its children, in child order, are the path points.
  platform::Ref<platform::Transform> pointsRoot;
  float holdTime = 0.0f;  // pause at the path's end before fading out; 0 skips it
  float waitTime = 0.5f;  // pause after fading out before the next round
  float baseSpeed = 1.0f;

  // ---- run state
  std::vector<platform::Vector3> points;  // the children's local positions
  float ticker = 0.0f;                    // time in the current timed state
  STATE state = STATE::NONE;
  STATE nextState = STATE::NONE;  // the state that follows a fade
  platform::Vector3 startPos, nextPos;
  int32_t currentIndex = 0;  // the segment's start point
  int32_t pointCount = 0;
  float deltaTicker = 0.0f, segmentTicker = 0.0f, delta = 0.0f, oldDelta = 0.0f;
  float speed = 1.0f;  // baseSpeed over the current segment's length
  platform::Color displayColor = platform::Color::white();
  float startScale = 1.0f, nextScale = 1.0f, startAlpha = 1.0f, nextAlpha = 1.0f;

  // Starts a fresh round: fade in at the first point.
  void TriggerTutorial();
  void Resume();
  void Dismiss();
  void SetState(STATE s);
  // Sets up the next segment; false when the path has none left.
  bool MoveToNextDestination();
  // Advances along the path by dt: the hand's next position, or `defaultPos`
  // once the path is done.
  platform::Vector3 GetPosition(float dt, const platform::Vector3& defaultPos);

  void Fields(platform::FieldVisitor& v) override;
  void Awake() override;
  void Update() override;

 private:
  platform::Transform* Hand() const;
  void SetAlpha(float alpha);
  void BeginFade(float fromScale, float fromAlpha, float toScale, float toAlpha, STATE then);
  void StepFade(float dt);
  void PathDone();
};
