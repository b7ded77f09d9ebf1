#pragma once
// Tweens: a value driven from where it is to a target over a duration along an
// easing curve, advanced in the animation phase after the animators.
//
//   Tween::MoveLocal(panel->transform(), {0, 120, 0}, 0.5f, Ease::OutQuad)
//       .OnComplete([] { ... });
//
// A tween starts from the value its target has when it first advances (after
// its delay), so tweens queued one after another chain naturally. A tween
// whose target is destroyed stops silently. Time is scaled game time unless
// SetUnscaledTime() is called.
#include <cstdint>
#include <functional>

#include "platform/math/Math.h"
#include "platform/util/Easing.h"

namespace platform {

class Object;
class Component;
class Transform;

class TweenHandle {
 public:
  TweenHandle() = default;
  // True until the tween completes or is killed.
  bool IsActive() const;
  TweenHandle& SetEase(Ease ease);
  TweenHandle& SetDelay(float seconds);
  TweenHandle& SetUnscaledTime(bool unscaled = true);
  TweenHandle& OnComplete(std::function<void()> callback);
  // Stops the tween; with `complete` it first jumps to its end value and runs its completion.
  void Kill(bool complete = false);
  uint64_t id() const { return id_; }

 private:
  friend class TweenRunnerAccess;
  explicit TweenHandle(uint64_t id) : id_(id) {}
  uint64_t id_ = 0;
};

class Tween {
 public:
  // World position.
  static TweenHandle Move(Transform* target, const Vector3& to, float duration, Ease ease = Ease::Linear);
  static TweenHandle MoveLocal(Transform* target, const Vector3& to, float duration, Ease ease = Ease::Linear);
  static TweenHandle Scale(Transform* target, const Vector3& to, float duration, Ease ease = Ease::Linear);
  // Local Euler angles, each axis on its own (so 0 to 360 turns once round).
  static TweenHandle Rotate(Transform* target, const Vector3& eulerTo, float duration, Ease ease = Ease::Linear);
  // The component's animatable "alpha" (or the alpha of its "color"), see AnimatableProperties.
  static TweenHandle Fade(Component* target, float toAlpha, float duration, Ease ease = Ease::Linear);
  // Any float: `onUpdate` gets each value. With an owner, the tween stops when the owner is destroyed.
  static TweenHandle Value(float from, float to, float duration, std::function<void(float)> onUpdate,
                           Ease ease = Ease::Linear, Object* owner = nullptr);

  // Every tween of the object (or of a component of the game object); returns how many.
  static int Kill(Object* target, bool complete = false);
  static bool IsTweening(Object* target);
};

}  // namespace platform
