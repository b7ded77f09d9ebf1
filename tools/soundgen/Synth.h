#pragma once
// A tiny synthesizer for placeholder sounds: tones with a pitch glide and
// noise through a gliding low-pass, each with an attack and a release,
// mixed into one mono track and written as 16-bit PCM WAV.
#include <cstdint>
#include <string>
#include <vector>

namespace soundgen {

constexpr int kSampleRate = 22050;

enum class Wave { Sine, Square, Triangle, Saw, Noise };
bool ParseWave(const std::string& name, Wave& out);

struct Layer {
  Wave wave = Wave::Sine;
  double start = 0.0;   // seconds
  double length = -1;   // seconds; below 0: to the end of the sound
  double f0 = 440.0;    // Hz at the start (noise: low-pass cut-off)
  double f1 = -1;       // Hz at the end; below 0: f0
  double gain = 0.5;
  double attack = 0.005;
  double release = 0.05;
  double vibratoHz = 0.0;      // pitch wobble rate
  double vibratoCents = 0.0;   // and depth
  uint32_t seed = 1;           // noise
};

class Track {
 public:
  explicit Track(double seconds);
  void Add(const Layer& layer);
  // Makes the end flow into the start over `seconds`, shortening the track by that much.
  void MakeLoop(double seconds);
  void Normalize(double peak);
  bool WriteWav(const std::string& file) const;
  double seconds() const { return static_cast<double>(s_.size()) / kSampleRate; }

 private:
  std::vector<double> s_;
};

}  // namespace soundgen
