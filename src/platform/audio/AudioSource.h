#pragma once
// A sound player on an object: one clip (Play, looping or not) plus any number
// of one-shots (PlayOneShot), routed to a mixer group.
//
// - isPlaying is true while the clip or a one-shot plays; false when paused,
//   stopped, or once a clip that does not loop has run to its end.
// - Play restarts the clip from the beginning (also from a pause); UnPause
//   resumes where Pause left it, and time() stays put in between.
// - Playing on awake happens every time the source is enabled; disabling it
//   stops it. A disabled source does not play (reported once).
// - pitch is kept for content but not applied: sounds play at their own rate.
#include <set>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Component.h"

namespace platform {

class AudioSource : public Behaviour {
 public:
  // ---- serialised
  Ref<AudioClip> clip;
  bool loop = false;
  float volume = 1.0f;  // 0 to 1
  float pitch = 1.0f;
  bool playOnAwake = true;
  bool mute = false;

  // The mixer group the source plays through; none: straight to the output.
  // In files: "<mixer resource path>/<group name>" ("Audio/Main/SFX").
  AudioMixerGroup* outputAudioMixerGroup() const;
  void SetOutputAudioMixerGroup(AudioMixerGroup* group);

  void Play();
  void PlayOneShot(AudioClip* oneShot, float volumeScale = 1.0f);
  void Stop();
  void Pause();
  void UnPause();
  bool isPlaying() const;
  // True between Pause and UnPause (or Play/Stop) of a sound that was playing.
  bool isPaused() const { return paused_; }
  // Seconds into the clip (within one round of a loop); 0 when not playing.
  float time() const;
  void SetTime(float seconds);
  // What the clip plays at now: volume (0 when muted) x mixer groups x listener volume.
  float outputGain() const;

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Warn(const std::string& message) const;

  std::string groupPath_;
  mutable Ref<AudioMixerGroup> group_;
  mutable bool groupResolved_ = false;
  uint32_t voice_ = 0;
  bool paused_ = false;
  mutable std::set<std::string> warned_;
};

}  // namespace platform
