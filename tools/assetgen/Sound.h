#pragma once
// Short synthesized effects and music loops, written as 16-bit PCM WAV.
#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

constexpr int kSampleRate = 44100;

// Mono samples in [-1, 1].
class Track {
 public:
  explicit Track(float seconds) : s_(static_cast<size_t>(seconds * kSampleRate), 0.0f) {}
  std::vector<float>& samples() { return s_; }
  // A note: waveform "sine", "square", "triangle", "saw"; frequency glides from f0 to f1;
  // attack and release in seconds.
  void Tone(float start, float length, float f0, float f1, const std::string& wave, float gain, float attack,
            float release);
  // Noise through a one-pole low-pass whose cut-off glides from c0 to c1 (Hz).
  void Noise(float start, float length, float c0, float c1, float gain, float attack, float release, uint32_t seed);
  void Normalize(float peak);
  bool WriteWav(const std::string& file) const;

 private:
  std::vector<float> s_;
};

}  // namespace assetgen
