/*
 * Passes a source's calls on to the current AudioSystem, which holds the voices. The source
 * remembers just the id of its clip's voice, with 0 for none; one-shots are reached through the
 * calls that act on the whole source. The mixer group is looked up from its path when first needed
 * and then cached.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Resources.h"

namespace platform {

namespace {
const auto kRegisterSource = Register<AudioSource>("AudioSource")
                                 .Method("Play", &AudioSource::Play)
                                 .Method("Stop", &AudioSource::Stop)
                                 .Method("Pause", &AudioSource::Pause)
                                 .Method("UnPause", &AudioSource::UnPause);
}  // namespace

void AudioSource::Fields(FieldVisitor& v) {
  Behaviour::Fields(v);
  v("clip", clip)("loop", loop)("volume", volume)("pitch", pitch)("playOnAwake", playOnAwake)("mute", mute)(
      "outputAudioMixerGroup", groupPath_);
  // Makes the next use look the group up again, in case the visit changed the path.
  groupResolved_ = false;
}

void AudioSource::Warn(const std::string& message) const {
  // insert reports true only for a new text, so each distinct message is logged once per source.
  if (warned_.insert(message).second)
    Log::Warning("AudioSource on \"" + (gameObject() ? gameObject()->name : name) + "\": " + message, this);
}

AudioMixerGroup* AudioSource::outputAudioMixerGroup() const {
  if (!groupResolved_) {
    // Set before the search so that a failed lookup is not repeated at each gain calculation.
    groupResolved_ = true;
    // With an empty path group_ is left alone, which keeps a group set in code whose mixer has no
    // resource path.
    if (!groupPath_.empty()) {
      AudioMixerGroup* found = nullptr;
      // Splits at the last slash: "Audio/Main/SFX" gives the mixer "Audio/Main" and the group
      // "SFX".
      auto slash = groupPath_.find_last_of('/');
      if (slash != std::string::npos) {
        if (auto* mixer = Resources::Load<AudioMixer>(groupPath_.substr(0, slash)))
          found = mixer->FindGroup(groupPath_.substr(slash + 1));
      }
      if (!found) Warn("no mixer group \"" + groupPath_ + "\" (a mixer's resource path, \"/\", a group name)");
      group_ = found;
    }
  }
  return group_.get();
}

void AudioSource::SetOutputAudioMixerGroup(AudioMixerGroup* group) {
  group_ = group;
  groupResolved_ = true;
  groupPath_.clear();
  if (group && group->audioMixer() && !group->audioMixer()->resourcePath().empty())
    groupPath_ = group->audioMixer()->resourcePath() + "/" + group->name;
}

void AudioSource::Play() {
  AudioSystem* sys = AudioSystem::Current();
  if (!sys) return;
  if (!isActiveAndEnabled()) {
    Warn("the source is disabled and cannot play");
    return;
  }
  // Ends only the clip's own voice; one-shots keep sounding. An id of 0 or of a finished voice
  // matches nothing.
  sys->Stop(voice_);
  voice_ = 0;
  paused_ = false;
  sys->SetPaused(*this, false);  // one-shots held by a pause go on too
  if (AudioClip* c = clip.get()) voice_ = sys->Start(*this, *c, loop, 1.0f, false);
}

void AudioSource::PlayOneShot(AudioClip* oneShot, float volumeScale) {
  AudioSystem* sys = AudioSystem::Current();
  if (!sys || !oneShot) return;
  if (!isActiveAndEnabled()) {
    Warn("the source is disabled and cannot play");
    return;
  }
  // The id is not kept, so one-shots can overlap. One started while the source is paused is not
  // held by that earlier pause.
  sys->Start(*this, *oneShot, false, volumeScale, true);
}

// Ends the one-shots as well as the clip.
void AudioSource::Stop() {
  if (AudioSystem* sys = AudioSystem::Current()) sys->StopAll(*this);
  voice_ = 0;
  paused_ = false;
}

void AudioSource::Pause() {
  // Only a sound that is playing can be held; a silent source stays free.
  if (!isPlaying()) return;
  // isPlaying also counts one-shots, so a source with only a one-shot sounding can be paused.
  paused_ = true;
  if (AudioSystem* sys = AudioSystem::Current()) sys->SetPaused(*this, true);
}

void AudioSource::UnPause() {
  if (!paused_) return;
  paused_ = false;
  if (AudioSystem* sys = AudioSystem::Current()) sys->SetPaused(*this, false);
}

bool AudioSource::isPlaying() const {
  AudioSystem* sys = AudioSystem::Current();
  return sys && sys->IsPlaying(*this);
}

float AudioSource::time() const {
  AudioSystem* sys = AudioSystem::Current();
  return sys ? static_cast<float>(sys->TimeOf(voice_)) : 0.0f;
}

// Moves only the clip's voice, and does nothing once that has ended.
void AudioSource::SetTime(float seconds) {
  if (AudioSystem* sys = AudioSystem::Current()) sys->Seek(voice_, seconds);
}

float AudioSource::outputGain() const {
  AudioSystem* sys = AudioSystem::Current();
  return sys ? sys->GainOf(*this) : 0.0f;
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

// Stopping drops the voices, so enabling the source again starts the clip afresh instead of
// resuming it.
void AudioSource::OnDisable() { Stop(); }

}  // namespace platform
