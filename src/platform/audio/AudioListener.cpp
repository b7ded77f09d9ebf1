/*
 * The volume, the pause flag and the count of enabled listeners live in the current AudioSystem;
 * without one, reads give full volume and unpaused, and writes are dropped.
 */
#include "platform/audio/AudioListener.h"

#include <algorithm>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"

namespace platform {

namespace {
const auto kRegisterListener = Register<AudioListener>("AudioListener");
}  // namespace

float AudioListener::volume() {
  AudioSystem* sys = AudioSystem::Current();
  return sys ? sys->listenerVolume : 1.0f;
}

void AudioListener::SetVolume(float v) {
  if (AudioSystem* sys = AudioSystem::Current()) sys->listenerVolume = std::clamp(v, 0.0f, 1.0f);
}

bool AudioListener::pause() {
  AudioSystem* sys = AudioSystem::Current();
  return sys && sys->listenerPaused;
}

void AudioListener::SetPause(bool paused) {
  if (AudioSystem* sys = AudioSystem::Current()) sys->listenerPaused = paused;
}

void AudioListener::OnEnable() {
  AudioSystem* sys = AudioSystem::Current();
  if (!sys) return;
  // The count goes up before the test, so the first listener is silent and a second one warns with
  // "2".
  if (++sys->activeListeners > 1)
    Log::Warning("There are " + std::to_string(sys->activeListeners) + " active audio listeners; one is enough", this);
}

// Held at 0 because a listener enabled while there was no system was never counted.
void AudioListener::OnDisable() {
  if (AudioSystem* sys = AudioSystem::Current()) sys->activeListeners = std::max(0, sys->activeListeners - 1);
}

}  // namespace platform
