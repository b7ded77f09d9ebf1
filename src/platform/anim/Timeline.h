#pragma once
// An authored sequence that plays once and can be polled: at set times into
// it, it starts clips on legacy `Animation` players, gives virtual cameras a
// priority (so the camera rig blends to or away from a shot) and shows or
// hides objects. Intros and outros of levels are made of these.
#include <string>
#include <vector>

#include "platform/anim/Animation.h"
#include "platform/core/Component.h"
#include "platform/render/VirtualCamera.h"

namespace platform {

class Timeline : public Behaviour {
 public:
  struct ClipCue : Serializable {
    float time = 0;
    Ref<Animation> animation;
    std::string clip;  // empty: the player's default clip
    void Fields(FieldVisitor& v) override;
  };
  struct ShotCue : Serializable {
    float time = 0;
    Ref<VirtualCamera> camera;
    int32_t priority = 10;
    void Fields(FieldVisitor& v) override;
  };
  struct ActiveCue : Serializable {
    float time = 0;
    Ref<GameObject> target;
    bool active = true;
    void Fields(FieldVisitor& v) override;
  };

  // ---- serialised
  float duration = 1;
  bool playOnAwake = false;
  std::vector<ClipCue> clips;
  std::vector<ShotCue> shots;
  std::vector<ActiveCue> activations;

  // Starts from the beginning; cues at time 0 act at once.
  void Play();
  // Stops where it is; cues not reached do not act.
  void Stop();
  bool isPlaying() const { return playing_; }
  float time() const { return time_; }

  void Fields(FieldVisitor& v) override;
  void Start() override;
  void Update() override;

 private:
  // Acts on every cue in (from, to]; time 0 counts when `from` is negative.
  void Cross(float from, float to);
  bool playing_ = false;
  bool started_ = false;
  float time_ = 0;
};

}  // namespace platform
