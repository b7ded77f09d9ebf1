/*
 * Builds mono sounds as a buffer of doubles at kSampleRate and writes them as 16-bit WAV. Add
 * mixes each layer into what is already there, MakeLoop folds the tail into the start, Normalize
 * scales to a peak, and WriteWav clamps and rounds. Normalize belongs after the layers and the
 * loop, since both change the peak.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace soundgen {

namespace {
constexpr double kPi = 3.14159265358979323846;

double Oscillate(Wave wave, double phase) {  // phase in [0, 1)
  switch (wave) {
    case Wave::Sine: return std::sin(2.0 * kPi * phase);
    case Wave::Square: return phase < 0.5 ? 1.0 : -1.0;
    // Rises from -1 at phase 0 to 1 at 0.5 and falls back, crossing 0 at 0.25 and 0.75.
    case Wave::Triangle: return phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
    case Wave::Saw: return 2.0 * phase - 1.0;
    // Noise needs state carried from sample to sample, so Add makes it itself.
    case Wave::Noise: return 0.0;
  }
  return 0.0;
}

void Put16(std::ofstream& out, uint16_t v) {
  out.put(static_cast<char>(v & 0xff));
  out.put(static_cast<char>(v >> 8));
}
void Put32(std::ofstream& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
}
}  // namespace

bool ParseWave(const std::string& name, Wave& out) {
  static const std::pair<const char*, Wave> kWaves[] = {
      {"sine", Wave::Sine}, {"square", Wave::Square}, {"triangle", Wave::Triangle},
      {"saw", Wave::Saw},   {"noise", Wave::Noise}};
  for (auto& [n, w] : kWaves)
    if (name == n) {
      out = w;
      return true;
    }
  return false;
}

Track::Track(double seconds) : s_(static_cast<size_t>(std::max(0.0, seconds) * kSampleRate), 0.0) {}

void Track::Add(const Layer& l) {
  const size_t first = static_cast<size_t>(std::max(0.0, l.start) * kSampleRate);
  if (first >= s_.size()) return;
  size_t count = s_.size() - first;
  // A negative length runs to the end of the track. A longer layer is cut there, and its glide and
  // release are fitted to the cut length.
  if (l.length >= 0) count = std::min(count, static_cast<size_t>(l.length * kSampleRate));
  const double total = static_cast<double>(count) / kSampleRate;
  const double f1 = l.f1 < 0 ? l.f0 : l.f1;
  double phase = 0.0, low = 0.0;
  uint32_t rng = l.seed ? l.seed : 1;
  for (size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    const double along = total > 0 ? t / total : 0.0;
    // Exponential glide: pitch moves evenly in octaves.
    double f = l.f0 * std::pow(f1 / l.f0, along);
    // 1200 cents make an octave, so a depth of 100 swings the pitch a semitone each way around the
    // glide.
    if (l.vibratoHz > 0) f *= std::pow(2.0, l.vibratoCents / 1200.0 * std::sin(2.0 * kPi * l.vibratoHz * t));
    double v;
    if (l.wave == Wave::Noise) {
      rng = rng * 1664525u + 1013904223u;
      const double white = static_cast<double>(rng >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
      // For noise, f is the cutoff of a one-pole low-pass filter rather than a pitch; low is the
      // filter's memory.
      const double a = 1.0 - std::exp(-2.0 * kPi * f / kSampleRate);
      low += a * (white - low);
      v = low;
    } else {
      v = Oscillate(l.wave, phase);
      // Phase is accumulated because f can change with each sample; computing it from t * f would
      // make the wave jump.
      phase += f / kSampleRate;
      phase -= std::floor(phase);
    }
    double env = 1.0;
    if (l.attack > 0 && t < l.attack) env = t / l.attack;
    const double left = total - t;
    // The smaller ramp wins where they overlap: in a 0.1 s layer with both at 0.08 s, t = 0.06
    // gives 0.75 and 0.5, so 0.5.
    if (l.release > 0 && left < l.release) env = std::min(env, std::max(0.0, left / l.release));
    s_[first + i] += v * env * l.gain;
  }
}

void Track::MakeLoop(double seconds) {
  // At most half the track, so the head and the tail being blended do not overlap.
  const size_t x = std::min(s_.size() / 2, static_cast<size_t>(seconds * kSampleRate));
  if (x == 0) return;
  const size_t keep = s_.size() - x;
  for (size_t i = 0; i < x; ++i) {
    const double w = static_cast<double>(i) / static_cast<double>(x);
    // With 10 samples and x = 4, keep is 6: sample 0 becomes old sample 6, which follows sample 5,
    // the new last one, so the seam is continuous.
    s_[i] = s_[i] * w + s_[keep + i] * (1.0 - w);
  }
  s_.resize(keep);
}

void Track::Normalize(double peak) {
  double m = 0.0;
  for (double v : s_) m = std::max(m, std::abs(v));
  // A silent or empty track has no peak to divide by and stays as it is.
  if (m <= 0.0) return;
  for (double& v : s_) v *= peak / m;
}

bool Track::WriteWav(const std::string& file) const {
  std::ofstream out(file, std::ios::binary);
  if (!out) return false;
  const uint32_t dataBytes = static_cast<uint32_t>(s_.size() * 2);
  out.write("RIFF", 4);
  Put32(out, 36 + dataBytes);
  out.write("WAVEfmt ", 8);
  Put32(out, 16);
  Put16(out, 1);  // integer PCM
  Put16(out, 1);  // mono
  Put32(out, kSampleRate);
  Put32(out, kSampleRate * 2);
  Put16(out, 2);
  Put16(out, 16);
  out.write("data", 4);
  Put32(out, dataBytes);
  for (double v : s_) {
    // Clamping first keeps the result within -32767 to 32767, so the cast to 16 bits cannot
    // overflow.
    const auto sample = static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
    Put16(out, static_cast<uint16_t>(sample));
  }
  return static_cast<bool>(out);
}

}  // namespace soundgen
