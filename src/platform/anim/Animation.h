#pragma once
// The simple clip player that some templates use instead of an animator:
// plays one clip by name on its object, with the clip's own wrap mode and
// events, and no state machine, layers or rest pose.
#include <set>
#include <string>
#include <vector>

#include "platform/anim/AnimationSystem.h"
#include "platform/anim/PoseBinder.h"
#include "platform/core/Component.h"

namespace platform {

class Animation : public Behaviour, public AnimatedComponent {
 public:
  // ---- serialised
  Ref<AnimationClip> clip;                // the default clip
  std::vector<Ref<AnimationClip>> clips;  // the clips Play(name) picks from (the default one counts too)
  bool playAutomatically = true;          // play the default clip whenever enabled

  // Plays the default clip. A clip that is already playing keeps its time.
  bool Play();
  // Plays a clip by name; false (reported once) when there is no such clip.
  bool Play(const std::string& clipName);
  // Stops and rewinds; the pose stays where it is.
  void Stop();
  void Rewind();
  bool isPlaying() const { return playing_; }
  bool IsPlaying(const std::string& clipName) const;
  AnimationClip* GetClip(const std::string& clipName) const;
  // Seconds into the clip that plays (or played last).
  float time() const { return static_cast<float>(time_); }

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnAnimationPhase(float deltaTime, float unscaledDeltaTime) override;

 private:
  Ref<AnimationClip> current_;
  double time_ = 0.0;
  bool playing_ = false;
  bool started_ = false;  // the first advance counts events at time 0
  PoseBinder binder_;
  Pose pose_;
  std::vector<CrossedEvent> crossed_;
  std::set<std::string> eventWarned_;
  std::set<std::string> warned_;
};

}  // namespace platform
