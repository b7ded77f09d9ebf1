/*
 * Plays one clip at a time on its object, advancing it in the animation phase. Play picks the
 * clip, resets the clock and binds the tracks; OnEnable joins the animation system, which drives
 * OnAnimationPhase. Each phase moves the time, samples and writes the pose, and only then fires
 * the events that were crossed, so handlers see the new pose.
 */
#include "platform/anim/Animation.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"

namespace platform {

namespace {
const auto kRegisterAnimation =
    Register<Animation>("Animation")
        .MethodFn("Play",
                  [](Animation& a, const MethodArg& arg) {
                    std::string n = MethodArgAdapter<std::string>::From(arg);
                    if (n.empty())
                      a.Play();
                    else
                      a.Play(n);
                  })
        .Method("Stop", &Animation::Stop);
}  // namespace

void Animation::Fields(FieldVisitor& v) {
  Behaviour::Fields(v);
  v("clip", clip)("clips", clips)("playAutomatically", playAutomatically);
}

AnimationClip* Animation::GetClip(const std::string& clipName) const {
  if (AnimationClip* c = clip.get(); c && c->name == clipName) return c;
  for (const auto& ref : clips)
    if (AnimationClip* c = ref.get(); c && c->name == clipName) return c;
  return nullptr;
}

bool Animation::Play() {
  AnimationClip* c = clip.get();
  if (!c) {
    // Without a default clip the first non-null entry of the list is played. The assignment inside
    // the condition is intended.
    for (const auto& ref : clips)
      if ((c = ref.get())) break;
  }
  if (!c) return false;
  return Play(c->name);
}

bool Animation::Play(const std::string& clipName) {
  AnimationClip* c = GetClip(clipName);
  if (!c) {
    // insert reports whether the name is new, so a missing clip is logged once per name and
    // component.
    if (warned_.insert(clipName).second)
      Log::Warning("Animation on \"" + (gameObject() ? gameObject()->name : name) + "\": no clip \"" + clipName + "\"",
                   this);
    return false;
  }
  // Repeating Play on the running clip does not restart it. Once a clamped clip has ended,
  // playing_ is false and the same call starts it from 0.
  if (playing_ && current_.get() == c) return true;
  current_ = c;
  time_ = 0.0;
  started_ = false;
  playing_ = true;
  if (gameObject()) binder_.BindClip(*gameObject(), *c);
  return true;
}

void Animation::Stop() {
  playing_ = false;
  Rewind();
}

void Animation::Rewind() {
  time_ = 0.0;
  started_ = false;
}

bool Animation::IsPlaying(const std::string& clipName) const {
  const AnimationClip* c = current_.get();
  return playing_ && c && c->name == clipName;
}

void Animation::OnEnable() {
  if (auto* sys = AnimationSystem::Current()) sys->Add(this);
  if (playAutomatically) Play();
}

void Animation::OnDisable() {
  if (auto* sys = AnimationSystem::Current()) sys->Remove(this);
  // Stopping here also rewinds, so a component that is enabled again does not resume midway.
  Stop();
}

void Animation::OnDestroy() {
  if (auto* sys = AnimationSystem::Current()) sys->Remove(this);
}

void Animation::OnAnimationPhase(float deltaTime, float) {
  AnimationClip* c = current_.get();
  if (!playing_ || !c || !gameObject()) {
    // A clip that has gone away ends playback, while a missing game object alone leaves the flag
    // as it was.
    playing_ = playing_ && c;
    return;
  }
  const double from = time_;
  // A negative delta counts as 0, so time never runs backwards.
  const double to = from + std::max(0.0f, deltaTime);
  crossed_.clear();
  CollectCrossedEvents(*c, from, to, !started_, crossed_);
  time_ = to;
  started_ = true;
  pose_.Resize(binder_.size());
  binder_.Sample(*c, ClipLocalTime(c, time_), pose_);
  binder_.Write(pose_);
  // A clamped clip stops once its end is shown.
  if (!c->isLooping() && time_ >= c->length()) playing_ = false;

  // Handlers can run arbitrary code, including destroying this component or starting another clip.
  // Both references are checked before each event, and the remaining events are dropped once
  // either no longer holds.
  Ref<Animation> self(this);
  Ref<AnimationClip> played(c);
  for (const CrossedEvent& e : crossed_) {
    if (!self || !isActiveAndEnabled() || current_.get() != played.get()) break;
    const AnimationClip* ec = e.clip.get();
    // The index was collected earlier, and a handler may have changed the clip since.
    if (!ec || e.index >= ec->events().size()) continue;
    FireAnimationEvent(*gameObject(), *ec, ec->events()[e.index], eventWarned_);
  }
}

}  // namespace platform
