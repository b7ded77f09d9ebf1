// Timelines: cues act once when their time is reached, in frames of any
// length; the sequence reports playing for its whole duration.
#include <gtest/gtest.h>

#include <vector>

#include "platform/anim/Timeline.h"
#include "platform/core/GameObject.h"
#include "platform/render/VirtualCamera.h"
#include "support/TestEngine.h"

namespace {

using platform::GameObject;
using platform::Timeline;

struct Rig {
  Timeline* timeline = nullptr;
  platform::VirtualCamera* shot = nullptr;
  GameObject* shown = nullptr;
  GameObject* hidden = nullptr;
};

Rig MakeRig(bool playOnAwake) {
  Rig r;
  r.shot = GameObject::Create("Shot")->AddComponent<platform::VirtualCamera>();
  r.shot->priority = 5;
  r.shown = GameObject::Create("Shown");
  r.shown->SetActive(false);
  r.hidden = GameObject::Create("Hidden");
  r.timeline = GameObject::Create("Sequence")->AddComponent<Timeline>();
  r.timeline->duration = 1.0f;
  r.timeline->playOnAwake = playOnAwake;
  Timeline::ShotCue shot;
  shot.time = 0.5f;
  shot.camera = r.shot;
  shot.priority = 40;
  r.timeline->shots.push_back(shot);
  Timeline::ActiveCue show, hide;
  show.time = 0;
  show.target = r.shown;
  show.active = true;
  hide.time = 0.7f;
  hide.target = r.hidden;
  hide.active = false;
  r.timeline->activations = {show, hide};
  return r;
}

TEST(Timeline, CuesActWhenTheirTimeIsReached) {
  struct Case {
    const char* name;
    float dt;
  };
  for (const Case& k : std::vector<Case>{{"short frames", 0.02f}, {"one long frame past every cue", 0.9f}}) {
    SCOPED_TRACE(k.name);
    // A fresh engine for each case, so the objects changed by one run cannot affect the next.
    testing_support::TestEngine engine;
    Rig r = MakeRig(false);
    engine.Step(1, k.dt);
    EXPECT_FALSE(r.timeline->isPlaying());
    EXPECT_FALSE(r.shown->activeSelf()) << "nothing acts before Play";
    r.timeline->Play();
    EXPECT_TRUE(r.timeline->isPlaying());
    EXPECT_TRUE(r.shown->activeSelf()) << "a cue at 0 acts at once";
    EXPECT_EQ(r.shot->priority, 5);
    float t = 0;
    // Stops short of the duration: frames of 0.02 run up to about 0.98 s, while a single frame of
    // 0.9 leaves no room for another and must trigger both later cues by itself.
    while (t + k.dt < 0.99f) {
      engine.Step(1, k.dt);
      t += k.dt;
      // The expected state follows from the summed time, so each frame checks both that a cue is
      // not early and that it is not late.
      EXPECT_EQ(r.shot->priority, t >= 0.5f ? 40 : 5) << "at " << t;
      EXPECT_EQ(r.hidden->activeSelf(), t < 0.7f) << "at " << t;
    }
    EXPECT_TRUE(r.timeline->isPlaying()) << "still playing before its duration";
    engine.Step(1, 0.1f);
    EXPECT_FALSE(r.timeline->isPlaying());
  }
}

TEST(Timeline, PlaysOnAwakeAndStopsWhereItIs) {
  testing_support::TestEngine engine;
  Rig r = MakeRig(true);
  engine.Step(1, 0.02f);
  EXPECT_TRUE(r.timeline->isPlaying());
  EXPECT_TRUE(r.shown->activeSelf());
  // At most 0.22 s have passed by now, well before the shot cue at 0.5.
  engine.Step(10, 0.02f);
  r.timeline->Stop();
  // A further second would carry a running timeline past all its cues and its end.
  engine.Step(50, 0.02f);
  EXPECT_FALSE(r.timeline->isPlaying());
  EXPECT_EQ(r.shot->priority, 5) << "a cue not reached before the stop never acts";
}

}  // namespace
