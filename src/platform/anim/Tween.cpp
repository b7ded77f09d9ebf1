/*
 * Runs tweens in three layers. The Tween functions build a Spec whose closures read and write the
 * target, the runner keeps it in a list and advances it each pass, and a TweenHandle refers to it
 * by id alone. Handles look the runner up on every call, so they do nothing once the tween has
 * ended or no animation system exists. Entries are only marked done while code may be walking the
 * list; Advance removes them at its end.
 */
#include "platform/anim/Tween.h"

#include <algorithm>
#include <exception>

#include "platform/anim/AnimatableProperties.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/TweenRunner.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"

namespace platform {

// ---------------------------------------------------------------- runner

uint64_t TweenRunner::Start(Spec spec) {
  Running r;
  // Ids start at 1 and are not reused, so the 0 of an inactive handle matches no tween.
  r.id = nextId_++;
  // Has to be read before the spec is moved away. It tells a tween that never had an owner from
  // one whose owner is gone, which Advance stops.
  r.hadOwner = spec.owner.WasAssigned();
  r.spec = std::move(spec);
  const uint64_t id = r.id;
  tweens_.push_back(std::move(r));
  return id;
}

TweenRunner::Running* TweenRunner::Find(uint64_t id) {
  return const_cast<Running*>(static_cast<const TweenRunner*>(this)->Find(id));
}

const TweenRunner::Running* TweenRunner::Find(uint64_t id) const {
  // Done entries count as missing even before they are swept, so a late call on a handle has no
  // effect.
  for (auto& r : tweens_)
    if (r.id == id && !r.done) return &r;
  return nullptr;
}

bool TweenRunner::IsActive(uint64_t id) const { return Find(id) != nullptr; }

void TweenRunner::SetEase(uint64_t id, Ease ease) {
  if (Running* r = Find(id)) r->spec.ease = ease;
}

void TweenRunner::SetDelay(uint64_t id, float seconds) {
  // Once the start values are captured a delay has no meaning, so it is ignored; negative delays
  // count as none.
  if (Running* r = Find(id); r && !r->started) r->delay = std::max(0.0f, seconds);
}

void TweenRunner::SetUnscaled(uint64_t id, bool unscaled) {
  if (Running* r = Find(id)) r->unscaled = unscaled;
}

void TweenRunner::SetOnComplete(uint64_t id, std::function<void()> callback) {
  if (Running* r = Find(id)) r->onComplete = std::move(callback);
}

void TweenRunner::Finish(uint64_t id) {
  // The callback may start or kill tweens, which can move the list: take it out first.
  std::function<void()> callback;
  if (Running* r = Find(id)) {
    // Marked done before the callback runs, so inside it the tween is already inactive and killing
    // it again does nothing.
    r->done = true;
    callback = std::move(r->onComplete);
  }
  if (!callback) return;
  try {
    callback();
  } catch (const std::exception& e) {
    Log::Error(std::string("A tween's completion failed: ") + e.what());
  }
}

void TweenRunner::Kill(uint64_t id, bool complete) {
  Running* r = Find(id);
  if (!r) return;
  if (!complete) {
    r->done = true;
    return;
  }
  bool alive = true;
  // A tween still waiting for its first advance has not read its target yet. The capture also
  // shows whether the target still exists.
  if (!r->started) alive = r->spec.capture(r->from.data());
  if (alive) alive = r->spec.apply(r->spec.to.data());
  if (alive)
    Finish(id);
  else if ((r = Find(id)))
    r->done = true;
}

// A game object also matches tweens owned by its components. The reverse does not hold: a
// component matches only its own.
bool TweenRunner::Belongs(const Running& r, const Object* target) {
  const Object* owner = r.spec.owner.get();
  if (!owner || !target) return false;
  if (owner == target) return true;
  auto* c = dynamic_cast<const Component*>(owner);
  return c && c->gameObject() == target;
}

int TweenRunner::KillFor(const Object* target, bool complete) {
  // Ids are gathered first because completions run by Kill may add tweens to the list. A tween
  // ended by an earlier completion is skipped by Kill but still counted in the result.
  std::vector<uint64_t> ids;
  for (auto& r : tweens_)
    if (!r.done && Belongs(r, target)) ids.push_back(r.id);
  for (uint64_t id : ids) Kill(id, complete);
  return static_cast<int>(ids.size());
}

bool TweenRunner::HasFor(const Object* target) const {
  for (auto& r : tweens_)
    if (!r.done && Belongs(r, target)) return true;
  return false;
}

size_t TweenRunner::count() const {
  return static_cast<size_t>(std::count_if(tweens_.begin(), tweens_.end(), [](auto& r) { return !r.done; }));
}

void TweenRunner::Advance(float dt, float unscaledDt) {
  // Tweens started by a callback in this pass begin next frame.
  const size_t n = tweens_.size();
  for (size_t i = 0; i < n; ++i) {
    // The pointer stays valid through the callbacks below: they can only append, which leaves
    // elements of a deque in place, and removal waits until after the loop.
    Running* r = &tweens_[i];
    if (r->done) continue;
    if (r->hadOwner && !r->spec.owner) {
      r->done = true;
      continue;
    }
    float step = r->unscaled ? unscaledDt : dt;
    if (r->delay > 0.0f) {
      r->delay -= step;
      if (r->delay > 0.0f) continue;
      // The part of the frame past the delay counts as play time: a delay of 0.25 and a step of
      // 0.5 leave 0.25 to play.
      step = -r->delay;
      r->delay = 0.0f;
    }
    if (!r->started) {
      r->started = true;
      // Start values are read here rather than in Start, so the tween picks up whatever happened
      // to the target during its delay.
      if (!r->spec.capture(r->from.data())) {
        r->done = true;
        continue;
      }
    }
    r->elapsed += step;
    // A duration of zero or less goes straight to the end on the first advance. Capping at 1 keeps
    // a long frame from running past the target.
    float t = r->spec.duration > 0.0f ? std::min(1.0f, r->elapsed / r->spec.duration) : 1.0f;
    float e = Evaluate(r->spec.ease, t);
    float v[4];
    // From 10 to 20 with an eased factor of 0.25 gives 12.5.
    for (int k = 0; k < r->spec.dims; ++k) v[k] = r->from[k] + (r->spec.to[k] - r->from[k]) * e;
    const uint64_t id = r->id;
    if (!r->spec.apply(v)) {
      r->done = true;
      continue;
    }
    // The update may have killed the tween.
    if (t >= 1.0f && !r->done) Finish(id);
  }
  // Sweeping only now keeps the indices below `n` steady during the pass.
  std::erase_if(tweens_, [](const Running& r) { return r.done; });
}

// ---------------------------------------------------------------- handle

namespace {
TweenRunner* Runner() {
  AnimationSystem* sys = AnimationSystem::Current();
  return sys ? &sys->tweens() : nullptr;
}

TweenHandle Inactive() { return TweenHandle(); }

using Get3 = Vector3 (*)(const Transform&);
using Set3 = void (*)(Transform&, const Vector3&);

}  // namespace

bool TweenHandle::IsActive() const {
  TweenRunner* r = Runner();
  return r && id_ && r->IsActive(id_);
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
  if (TweenRunner* r = Runner()) r->SetEase(id_, ease);
  return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
  if (TweenRunner* r = Runner()) r->SetDelay(id_, seconds);
  return *this;
}

TweenHandle& TweenHandle::SetUnscaledTime(bool unscaled) {
  if (TweenRunner* r = Runner()) r->SetUnscaled(id_, unscaled);
  return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
  if (TweenRunner* r = Runner()) r->SetOnComplete(id_, std::move(callback));
  return *this;
}

void TweenHandle::Kill(bool complete) {
  if (TweenRunner* r = Runner()) r->Kill(id_, complete);
}

// ---------------------------------------------------------------- tweens

class TweenRunnerAccess {
 public:
  static TweenHandle Make(uint64_t id) { return TweenHandle(id); }
};

namespace {

TweenHandle StartOn(TweenRunner::Spec spec) {
  TweenRunner* r = Runner();
  if (!r) {
    Log::Warning("A tween was started without an animation system; it does not run");
    return Inactive();
  }
  return TweenRunnerAccess::Make(r->Start(std::move(spec)));
}

// Shared by the four transform tweens, which differ only in the getter and setter they pass. The
// closures hold a Ref and check it on each call, so a destroyed transform makes them return false
// and the runner drops the tween.
TweenHandle TransformTween(Transform* target, const Vector3& to, float duration, Ease ease, Get3 get, Set3 set) {
  if (!target) return Inactive();
  TweenRunner::Spec spec;
  spec.owner = target;
  spec.dims = 3;
  spec.to = {to.x, to.y, to.z, 0.0f};
  spec.duration = duration;
  spec.ease = ease;
  Ref<Transform> ref(target);
  spec.capture = [ref, get](float* from) {
    Transform* t = ref.get();
    if (!t) return false;
    Vector3 v = get(*t);
    from[0] = v.x, from[1] = v.y, from[2] = v.z;
    return true;
  };
  spec.apply = [ref, set](const float* v) {
    Transform* t = ref.get();
    if (!t) return false;
    set(*t, {v[0], v[1], v[2]});
    return true;
  };
  return StartOn(std::move(spec));
}

}  // namespace

TweenHandle Tween::Move(Transform* target, const Vector3& to, float duration, Ease ease) {
  return TransformTween(
      target, to, duration, ease, [](const Transform& t) { return t.position(); },
      [](Transform& t, const Vector3& v) { t.SetPosition(v); });
}

TweenHandle Tween::MoveLocal(Transform* target, const Vector3& to, float duration, Ease ease) {
  return TransformTween(
      target, to, duration, ease, [](const Transform& t) { return t.localPosition(); },
      [](Transform& t, const Vector3& v) { t.SetLocalPosition(v); });
}

TweenHandle Tween::Scale(Transform* target, const Vector3& to, float duration, Ease ease) {
  return TransformTween(
      target, to, duration, ease, [](const Transform& t) { return t.localScale(); },
      [](Transform& t, const Vector3& v) { t.SetLocalScale(v); });
}

TweenHandle Tween::Rotate(Transform* target, const Vector3& eulerTo, float duration, Ease ease) {
  return TransformTween(
      target, eulerTo, duration, ease, [](const Transform& t) { return t.localEulerAngles(); },
      [](Transform& t, const Vector3& v) { t.SetLocalEulerAngles(v); });
}

TweenHandle Tween::Fade(Component* target, float toAlpha, float duration, Ease ease) {
  if (!target) return Inactive();
  auto resolved = AnimatableProperties::ResolveOn(*target, "alpha");
  // Also tried when "alpha" exists but has no getter, since a fade needs its start value.
  if (!resolved || !resolved->property->get) resolved = AnimatableProperties::ResolveOn(*target, "color.a");
  if (!resolved || !resolved->property->get) {
    Log::Warning("Tween.Fade: \"" + target->TypeName() + "\" has no readable alpha", target);
    return Inactive();
  }
  const AnimatableProperty* prop = resolved->property;
  // A negative channel means the whole property was resolved; its first value is then the alpha.
  const int channel = resolved->channel >= 0 ? resolved->channel : 0;
  TweenRunner::Spec spec;
  spec.owner = target;
  spec.dims = 1;
  spec.to = {toAlpha, 0, 0, 0};
  spec.duration = duration;
  spec.ease = ease;
  Ref<Component> ref(target);
  spec.capture = [ref, prop, channel](float* from) {
    Component* c = ref.get();
    if (!c) return false;
    float v[4] = {0, 0, 0, 0};
    prop->get(*c, v);
    from[0] = v[channel];
    return true;
  };
  spec.apply = [ref, prop, channel](const float* a) {
    Component* c = ref.get();
    if (!c) return false;
    float v[4] = {0, 0, 0, 0};
    // The setter takes the whole property, so the current values are read first; for a color this
    // keeps red, green and blue as they are now, even if other code changes them during the fade.
    prop->get(*c, v);
    v[channel] = a[0];
    prop->set(*c, v);
    return true;
  };
  return StartOn(std::move(spec));
}

TweenHandle Tween::Value(float from, float to, float duration, std::function<void(float)> onUpdate, Ease ease,
                         Object* owner) {
  TweenRunner::Spec spec;
  spec.owner = owner;
  spec.dims = 1;
  spec.to = {to, 0, 0, 0};
  spec.duration = duration;
  spec.ease = ease;
  spec.capture = [from](float* f) {
    f[0] = from;
    return true;
  };
  // Copies of the closure share one callable, and with it any state it keeps.
  auto fn = std::make_shared<std::function<void(float)>>(std::move(onUpdate));
  spec.apply = [fn](const float* v) {
    // An empty callback is allowed: the tween then acts as a timer that still runs its completion.
    if (*fn) (*fn)(v[0]);
    return true;
  };
  return StartOn(std::move(spec));
}

int Tween::Kill(Object* target, bool complete) {
  TweenRunner* r = Runner();
  return r ? r->KillFor(target, complete) : 0;
}

bool Tween::IsTweening(Object* target) {
  TweenRunner* r = Runner();
  return r && r->HasFor(target);
}

}  // namespace platform
