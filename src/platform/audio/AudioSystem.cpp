/*
 * Keeps a list of voices in step with an output backend. Start adds a voice and hands its clip to
 * the backend; OnPlatformEvents then advances the clocks and ends voices by clock or by the
 * backend's report, and OnEndOfFrame sends changed gains. Ending a voice only marks it, and Sweep
 * erases it after the loop, so no loop erases from the list it walks. An output id of 0 means the
 * backend plays nothing for that voice, which then ends by the clock.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"

namespace platform {

namespace {
const bool kRegisterSystem =
    (EngineSystems::Add("audio", [](Engine& e) { return std::make_unique<AudioSystem>(e); }), true);
}  // namespace

AudioSystem::AudioSystem(Engine& engine, Output output) : engine_(engine) {
  if (output == Output::Auto) output = engine.options().headless ? Output::Null : Output::Device;
  // The null output comes first, so there is a working backend even when the device fails to open.
  backend_ = MakeNullAudioBackend();
  if (output == Output::Device) UseDevice();
}

bool AudioSystem::UseDevice() {
  if (device_) return true;
  std::string error;
  std::unique_ptr<AudioBackend> device = OpenSdlAudioBackend(error);
  if (!device) {
    Log::Warning("No audio device (" + error + "); sounds play silently");
    return false;
  }
  // What the null output was playing carries on, on the device, where it is now.
  // A sound already at its end finishes by the clock, as it would have.
  for (auto& v : voices_) {
    // The old id belongs to the output being replaced and means nothing to the device.
    v.output = 0;
    v.clockEnds = true;
    // A voice at 2.0 s of a 2 s clip that does not loop gets no device sound; a looping one is
    // started.
    if (v.ended || !v.clip || (!v.loop && v.time >= v.clip->lengthSeconds())) continue;
    v.output = device->Start(*v.clip, v.loop, v.gain, v.time);
    v.clockEnds = !device->reportsEnds() || v.output == 0;
    if (v.output && v.paused) device->SetPaused(v.output, true);
  }
  // UpdateOutputPause sends only changes, so the new device must be told of a pause already in
  // force.
  if (outputPaused_) device->SetOutputPaused(true);
  backend_ = std::move(device);
  device_ = true;
  Log::Info(std::string("Audio: playing through ") + backend_->name());
  return true;
}

AudioSystem::~AudioSystem() = default;

AudioSystem* AudioSystem::Current() {
  Engine* e = Engine::Current();
  return e ? e->GetSystem<AudioSystem>() : nullptr;
}

const char* AudioSystem::outputName() const { return backend_->name(); }

size_t AudioSystem::decodedClipCount() const { return backend_->decodedClipCount(); }

size_t AudioSystem::decodedBytes() const { return backend_->decodedBytes(); }

// Ended voices are skipped, so an old id acts as if it were gone. The pointer holds only until
// voices_ next grows or is swept.
AudioSystem::Voice* AudioSystem::Find(uint32_t voice) {
  for (auto& v : voices_)
    if (v.id == voice && !v.ended) return &v;
  return nullptr;
}

const AudioSystem::Voice* AudioSystem::Find(uint32_t voice) const {
  for (auto& v : voices_)
    if (v.id == voice && !v.ended) return &v;
  return nullptr;
}

// Volume 0.8, scale 0.5, a group gain of 0.5 and listener volume 1 give 0.2. Scale and group gain
// have no upper limit here, so the result can pass 1.
float AudioSystem::GainOf(const AudioSource& source, float volumeScale) const {
  float g = source.mute ? 0.0f : std::clamp(source.volume, 0.0f, 1.0f);
  g *= std::max(0.0f, volumeScale);
  if (AudioMixerGroup* group = source.outputAudioMixerGroup()) g *= group->gain();
  return g * std::clamp(listenerVolume, 0.0f, 1.0f);
}

uint32_t AudioSystem::Start(AudioSource& source, AudioClip& clip, bool loop, float volumeScale, bool oneShot) {
  Voice v;
  v.id = nextVoice_++;
  // When the counter wraps round it skips 0, which sources use for "no voice".
  if (nextVoice_ == 0) nextVoice_ = 1;
  v.source = &source;
  v.clip = &clip;
  v.loop = loop;
  v.oneShot = oneShot;
  v.volumeScale = volumeScale;
  // Worked out before the backend starts, so the sound begins at its right level.
  v.gain = GainOf(source, volumeScale);
  v.output = backend_->Start(clip, loop, v.gain, 0.0);
  // A clip the device cannot play still runs for its length, so game logic
  // waiting on it behaves the same.
  v.clockEnds = !backend_->reportsEnds() || v.output == 0;
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

void AudioSystem::Stop(uint32_t voice) {
  if (Voice* v = Find(voice)) {
    if (v->output) backend_->Stop(v->output);
    v->ended = true;
  }
  Sweep();
}

void AudioSystem::StopAll(const AudioSource& source) {
  for (auto& v : voices_) {
    if (v.source != &source || v.ended) continue;
    if (v.output) backend_->Stop(v.output);
    v.ended = true;
  }
  Sweep();
}

void AudioSystem::SetPaused(const AudioSource& source, bool paused) {
  for (auto& v : voices_) {
    // Voices already in the wanted state are skipped, so the backend hears only of changes.
    if (v.source != &source || v.ended || v.paused == paused) continue;
    v.paused = paused;
    if (v.output) backend_->SetPaused(v.output, paused);
  }
}

bool AudioSystem::IsPlaying(const AudioSource& source) const {
  for (auto& v : voices_)
    if (v.source == &source && !v.ended && !v.paused) return true;
  return false;
}

bool AudioSystem::IsAlive(uint32_t voice) const { return Find(voice) != nullptr; }

double AudioSystem::TimeOf(uint32_t voice) const {
  const Voice* v = Find(voice);
  return v ? v->time : 0.0;
}

void AudioSystem::Seek(uint32_t voice, double seconds) {
  Voice* v = Find(voice);
  if (!v || !v->clip) return;
  const double length = v->clip->lengthSeconds();
  // The clamp comes before the wrap: seeking to 5 s in a 4 s loop gives 4, then 0, not 1.
  v->time = std::clamp(seconds, 0.0, std::max(0.0, length));
  if (v->loop && length > 0.0) v->time = std::fmod(v->time, length);
  if (!v->output) return;
  // The sound is moved by stopping it and starting it again at the new time, which gives it a new
  // output id.
  backend_->Stop(v->output);
  v->output = backend_->Start(*v->clip, v->loop, v->gain, v->time);
  v->clockEnds = !backend_->reportsEnds() || v->output == 0;
  // The restarted sound would otherwise run while its voice is paused.
  if (v->output && v->paused) backend_->SetPaused(v->output, true);
}

void AudioSystem::Sweep() {
  std::erase_if(voices_, [](const Voice& v) { return v.ended; });
}

void AudioSystem::UpdateOutputPause() {
  // Either cause holds the output, so lifting the listener's pause does not resume sound while the
  // application is paused.
  bool paused = appPaused_ || listenerPaused;
  if (paused == outputPaused_) return;
  outputPaused_ = paused;
  backend_->SetOutputPaused(paused);
}

void AudioSystem::OnPlatformEvents() {
  // Done before the clocks move, so a pause set since the last check stops this frame's advance
  // too.
  UpdateOutputPause();
  if (!outputPaused_) {
    const double dt = engine_.time().unscaledDeltaTime;
    for (auto& v : voices_) {
      if (v.ended) continue;
      if (!v.clip) {
        // A clip made in code went away while it played.
        if (v.output) backend_->Stop(v.output);
        v.ended = true;
        continue;
      }
      if (v.paused) continue;
      const double length = v.clip->lengthSeconds();
      v.time += dt;
      // A clip without length is kept away from fmod, which cannot divide by 0.
      if (length <= 0.0) {
        if (v.clockEnds) v.ended = true;
        v.time = 0.0;
      } else if (v.loop) {
        // Keeps the overshoot: 1.9 s plus 0.3 s in a 2 s loop gives 0.2 s.
        v.time = std::fmod(v.time, length);
      } else if (v.time >= length) {
        // The device says when it is done; until then the time holds at the end.
        if (v.clockEnds) v.ended = true;
        v.time = length;
      }
    }
  }
  // The list is reused between frames, so last frame's ids are cleared out first. Ends are
  // collected even while the output is paused.
  ended_.clear();
  backend_->CollectEnded(ended_);
  for (uint32_t out : ended_)
    for (auto& v : voices_)
      if (v.output == out && !v.ended) v.ended = true;
  Sweep();
  backend_->ReleaseGoneClips();
}

void AudioSystem::OnEndOfFrame() {
  UpdateOutputPause();
  for (auto& v : voices_) {
    if (v.ended || !v.source) continue;
    float g = GainOf(*v.source, v.volumeScale);
    // Compared with the gain last sent, so a steady level costs no backend call.
    if (g == v.gain) continue;
    v.gain = g;
    if (v.output) backend_->SetGain(v.output, g);
  }
}

void AudioSystem::OnPause(bool paused) {
  appPaused_ = paused;
  UpdateOutputPause();
}

// Voices hold a plain pointer to their source, which OnEndOfFrame follows, so they must go when
// the source does. A destroyed clip is dealt with in OnPlatformEvents instead, where its reference
// reads as null.
void AudioSystem::OnObjectDestroyed(Object* obj) {
  bool any = false;
  if (auto* source = dynamic_cast<AudioSource*>(obj)) {
    for (auto& v : voices_) {
      if (v.source != source || v.ended) continue;
      if (v.output) backend_->Stop(v.output);
      v.ended = any = true;
    }
  }
  if (any) Sweep();
}

}  // namespace platform
