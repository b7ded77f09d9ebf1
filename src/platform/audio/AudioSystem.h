#pragma once
// The audio subsystem: owns the output (SDL2_mixer on a device, or the null
// output in headless runs, in tests, and when no device opens) and every voice
// that audio sources start.
//
// Time: voices advance by the frame's unscaled time at the start of the frame
// (phase 1). With the null output a voice ends in the first frame at which its
// clip's length has elapsed, whatever the wall clock says; with the device a
// voice ends when SDL_mixer says its channel finished (collected on the main
// thread at the start of the next frame). Volume changes (source volume, mute,
// mixer levels, listener volume) reach the output at the end of each frame.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace platform {

class AudioBackend;
class AudioClip;
class AudioSource;

class AudioSystem final : public EngineSystem {
 public:
  enum class Output { Auto, Null, Device };  // Auto: null when headless, else the device
  explicit AudioSystem(Engine& engine, Output output = Output::Auto);
  ~AudioSystem() override;

  const char* SystemName() const override { return "audio"; }
  void OnPlatformEvents() override;
  void OnEndOfFrame() override;
  void OnPause(bool paused) override;
  void OnObjectDestroyed(Object* obj) override;

  static AudioSystem* Current();
  // Plays through the audio device from now on. An engine made headless starts
  // on the null output; the game asks for the device once its window is open
  // (or a headless run that wants the device). Voices already playing go on
  // on the device from where they are. False, with one warning, when no device
  // opens (the null output stays); true at once when the device is in use.
  bool UseDevice();
  // "null" or "SDL_mixer".
  const char* outputName() const;
  bool usesDevice() const { return device_; }

  // ---- used by AudioSource and AudioListener
  uint32_t Start(AudioSource& source, AudioClip& clip, bool loop, float volumeScale, bool oneShot);
  void StopAll(const AudioSource& source);
  void Stop(uint32_t voice);
  void SetPaused(const AudioSource& source, bool paused);
  bool IsPlaying(const AudioSource& source) const;
  bool IsAlive(uint32_t voice) const;
  double TimeOf(uint32_t voice) const;
  void Seek(uint32_t voice, double seconds);
  // What a voice of the source plays at: volume (0 when muted) x scale x mixer groups x listener volume.
  float GainOf(const AudioSource& source, float volumeScale = 1.0f) const;
  size_t voiceCount() const { return voices_.size(); }
  // The clips the output keeps decoded now (the device decodes a clip when it
  // first plays and lets go once the clip is gone and no voice plays it).
  size_t decodedClipCount() const;
  // The bytes of decoded samples the output keeps now.
  size_t decodedBytes() const;

  float listenerVolume = 1.0f;
  bool listenerPaused = false;
  int activeListeners = 0;

 private:
  struct Voice {
    uint32_t id = 0;
    const AudioSource* source = nullptr;
    Ref<AudioClip> clip;
    bool loop = false;
    bool oneShot = false;
    bool paused = false;
    bool ended = false;
    bool clockEnds = true;  // the output does not report this voice's end
    float volumeScale = 1.0f;
    double time = 0.0;
    uint32_t output = 0;  // the output's voice id
    float gain = -1.0f;
  };
  Voice* Find(uint32_t voice);
  const Voice* Find(uint32_t voice) const;
  void Sweep();
  void UpdateOutputPause();

  Engine& engine_;
  std::unique_ptr<AudioBackend> backend_;
  bool device_ = false;
  bool appPaused_ = false;
  bool outputPaused_ = false;
  std::vector<Voice> voices_;
  std::vector<uint32_t> ended_;
  uint32_t nextVoice_ = 1;
};

}  // namespace platform
