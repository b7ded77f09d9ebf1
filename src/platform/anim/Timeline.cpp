/*
 * Runs a clock and acts on the cues each step passes. Play rewinds it and Update advances it; both
 * hand the span they covered to Cross, the one place where cues act. Spans join without overlap,
 * so a cue acts at most once per run, however long a frame is.
 */
#include "platform/anim/Timeline.h"

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"

namespace platform {

static auto kTimelineType = Register<Timeline>("Timeline").Method("Play", &Timeline::Play).Method("Stop", &Timeline::Stop);

void Timeline::ClipCue::Fields(FieldVisitor& v) { v("time", time)("animation", animation)("clip", clip); }
void Timeline::ShotCue::Fields(FieldVisitor& v) { v("time", time)("camera", camera)("priority", priority); }
void Timeline::ActiveCue::Fields(FieldVisitor& v) { v("time", time)("target", target)("active", active); }

void Timeline::Fields(FieldVisitor& v) {
  Behaviour::Fields(v);
  v("duration", duration)("playOnAwake", playOnAwake)("clips", clips)("shots", shots)("activations", activations);
}

void Timeline::Start() {
  // A Play called before Start is not rewound by the automatic one.
  if (playOnAwake && !started_) Play();
}

void Timeline::Play() {
  started_ = true;
  playing_ = true;
  time_ = 0;
  Cross(-1, 0);
  if (duration <= 0) playing_ = false;
}

void Timeline::Stop() { playing_ = false; }

void Timeline::Update() {
  if (!playing_) return;
  const float from = time_;
  time_ += Time::deltaTime();
  // Crossing comes before the end check, so cues in the final step still act.
  Cross(from, time_);
  if (time_ >= duration) playing_ = false;
}

void Timeline::Cross(float from, float to) {
  // For a step from 1.0 to 1.5, a cue at 1.0 belongs to the step before, one at 1.5 to this one.
  auto due = [from, to](float t) { return t > from && t <= to; };
  for (ClipCue& c : clips) {
    if (!due(c.time)) continue;
    if (Animation* a = c.animation.get()) {
      if (c.clip.empty())
        a->Play();
      else
        a->Play(c.clip);
    }
  }
  for (ShotCue& s : shots)
    if (due(s.time))
      if (VirtualCamera* cam = s.camera.get()) cam->priority = s.priority;
  for (ActiveCue& a : activations)
    if (due(a.time))
      if (GameObject* go = a.target.get()) go->SetActive(a.active);
}

}  // namespace platform
