#pragma once
// A sound: a WAV or OGG Vorbis file under resources/ (Resources::Load<AudioClip>("Sounds/click"),
// tried as ".wav" then ".ogg"), or samples made in code. Loading reads only the
// file's header for the length and format; the device backend decodes the file
// the first time the clip plays, and headless runs never decode at all.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace platform {

class AudioClip : public Object {
 public:
  float length() const { return frequency_ > 0 ? static_cast<float>(static_cast<double>(samples_) / frequency_) : 0.0f; }
  double lengthSeconds() const { return frequency_ > 0 ? static_cast<double>(samples_) / frequency_ : 0.0; }
  int samples() const { return samples_; }  // sample frames per channel
  int frequency() const { return frequency_; }
  int channels() const { return channels_; }

  // A clip of silence made in code (generated tones, tests); SetData fills it.
  static std::unique_ptr<AudioClip> Create(std::string clipName, int lengthSamples, int channels, int frequency);
  // Interleaved samples in [-1, 1] from frame `offsetSamples` on; false when the clip is a file's.
  bool SetData(const std::vector<float>& interleaved, int offsetSamples = 0);
  const std::vector<float>& data() const { return pcm_; }

  // The file behind a loaded clip (empty for clips made in code).
  const std::filesystem::path& sourceFile() const { return file_; }
  // Reads the header of a WAV or OGG Vorbis file; none (logged) when it is neither or is damaged.
  static std::unique_ptr<AudioClip> LoadFile(const std::filesystem::path& file);

 private:
  int samples_ = 0;
  int frequency_ = 0;
  int channels_ = 0;
  std::filesystem::path file_;
  std::vector<float> pcm_;
};

}  // namespace platform
