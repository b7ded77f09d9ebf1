#pragma once
// Internal to the audio module: what the audio system asks of an output. The
// null backend plays nothing (the system ends its voices by the clock); the
// device backend plays through SDL2_mixer and reports voices that ended.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class AudioClip;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual const char* name() const = 0;
  // True when the backend tells which voices ended; false: the system ends
  // them once their clip's length has run out.
  virtual bool reportsEnds() const = 0;
  // Starts a clip `offset` seconds in; returns a voice id (> 0), or 0 when it cannot play.
  virtual uint32_t Start(const AudioClip& clip, bool loop, float gain, double offset) = 0;
  virtual void Stop(uint32_t voice) = 0;
  virtual void SetPaused(uint32_t voice, bool paused) = 0;
  virtual void SetGain(uint32_t voice, float gain) = 0;
  // The whole output (application paused, listener paused).
  virtual void SetOutputPaused(bool paused) = 0;
  // Voices that ended since the last call, in the order they ended.
  virtual void CollectEnded(std::vector<uint32_t>& out) = 0;
  // Lets go of what was decoded for clips that exist no more (released with
  // the level that loaded them, or made in code and destroyed). What a voice
  // still plays, or one whose end is not collected yet, stays until it ends.
  virtual void ReleaseGoneClips() {}
  // The clips it keeps decoded now.
  virtual size_t decodedClipCount() const { return 0; }
  // The bytes of decoded samples it keeps now.
  virtual size_t decodedBytes() const { return 0; }
};

std::unique_ptr<AudioBackend> MakeNullAudioBackend();
// Opens the default audio device; none (with `error` set) when there is none.
std::unique_ptr<AudioBackend> OpenSdlAudioBackend(std::string& error);

}  // namespace platform
