#pragma once
// Internal to the animation module: the running tweens of one engine.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>

#include "platform/core/Object.h"
#include "platform/util/Easing.h"

namespace platform {

class TweenRunner {
 public:
  struct Spec {
    Ref<Object> owner;  // none: lives until done or killed
    int dims = 1;
    std::array<float, 4> to{};
    float duration = 0.0f;
    Ease ease = Ease::Linear;
    std::function<bool(float* from)> capture;   // reads the start values; false: the target is gone
    std::function<bool(const float* v)> apply;  // false: the target is gone
  };

  uint64_t Start(Spec spec);
  void Advance(float dt, float unscaledDt);

  bool IsActive(uint64_t id) const;
  void SetEase(uint64_t id, Ease ease);
  void SetDelay(uint64_t id, float seconds);
  void SetUnscaled(uint64_t id, bool unscaled);
  void SetOnComplete(uint64_t id, std::function<void()> callback);
  void Kill(uint64_t id, bool complete);
  int KillFor(const Object* target, bool complete);
  bool HasFor(const Object* target) const;
  size_t count() const;

 private:
  struct Running {
    uint64_t id = 0;
    Spec spec;
    bool hadOwner = false;
    std::array<float, 4> from{};
    bool started = false;
    bool done = false;
    bool unscaled = false;
    float delay = 0.0f;
    float elapsed = 0.0f;
    std::function<void()> onComplete;
  };
  Running* Find(uint64_t id);
  const Running* Find(uint64_t id) const;
  static bool Belongs(const Running& r, const Object* target);
  void Finish(uint64_t id);

  // A deque: callbacks may start tweens while others run, and appending must
  // not move the running ones. Finished ones are swept after each pass.
  std::deque<Running> tweens_;
  uint64_t nextId_ = 1;
};

}  // namespace platform
