/*
 * Mixes tones and filtered noise into one float buffer, then scales it and stores it as a WAV
 * file. Tone and Noise add to what is already there, so layers may overlap and their sum may pass
 * 1. Normalize therefore belongs after the last layer and before WriteWav, which clips whatever
 * still exceeds the range.
 */
#include "Sound.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace assetgen {

namespace {
constexpr float kTwoPi = 6.28318530718f;

// The lower ramp wins: in a 0.2 s note with release 0.05, t = 0.19 gives 0.01 / 0.05 = 0.2.
float Envelope(float t, float length, float attack, float release) {
  float a = attack > 0 ? std::min(1.0f, t / attack) : 1.0f;
  float r = release > 0 ? std::min(1.0f, (length - t) / release) : 1.0f;
  return std::max(0.0f, std::min(a, r));
}

void Put16(std::ofstream& out, uint16_t v) { out.put(static_cast<char>(v & 0xff)).put(static_cast<char>(v >> 8)); }
void Put32(std::ofstream& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v & 0xffff));
  Put16(out, static_cast<uint16_t>(v >> 16));
}
}  // namespace

void Track::Tone(float start, float length, float f0, float f1, const std::string& wave, float gain, float attack,
                 float release) {
  size_t first = static_cast<size_t>(start * kSampleRate);
  size_t n = static_cast<size_t>(length * kSampleRate);
  double phase = 0;
  for (size_t i = 0; i < n && first + i < s_.size(); ++i) {
    float t = static_cast<float>(i) / kSampleRate;
    float f = f0 + (f1 - f0) * (t / length);
    // Phase is accumulated because f changes during a glide; f * t would give the wrong pitch.
    phase += f / kSampleRate;
    float p = static_cast<float>(phase - std::floor(phase));
    float v;
    if (wave == "square") v = p < 0.5f ? 0.6f : -0.6f;
    else if (wave == "triangle") v = 4.0f * std::fabs(p - 0.5f) - 1.0f;
    else if (wave == "saw") v = 2.0f * p - 1.0f;
    else v = std::sin(kTwoPi * p);
    s_[first + i] += v * gain * Envelope(t, length, attack, release);
  }
}

void Track::Noise(float start, float length, float c0, float c1, float gain, float attack, float release,
                  uint32_t seed) {
  size_t first = static_cast<size_t>(start * kSampleRate);
  size_t n = static_cast<size_t>(length * kSampleRate);
  // Xorshift never leaves a zero state, so seed 0 becomes 1.
  uint32_t state = seed ? seed : 1;
  float y = 0;
  for (size_t i = 0; i < n && first + i < s_.size(); ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    float white = static_cast<float>(state & 0xffff) / 32767.5f - 1.0f;
    float t = static_cast<float>(i) / kSampleRate;
    float cut = c0 + (c1 - c0) * (t / length);
    // The cut-off glides, so the filter step is recomputed per sample; at 1000 Hz k is about 0.13.
    float k = 1.0f - std::exp(-kTwoPi * cut / kSampleRate);
    y += k * (white - y);
    s_[first + i] += y * gain * Envelope(t, length, attack, release);
  }
}

void Track::Normalize(float peak) {
  float m = 0;
  for (float v : s_) m = std::max(m, std::fabs(v));
  // A silent or empty track has no peak to divide by.
  if (m <= 0) return;
  for (float& v : s_) v *= peak / m;
}

bool Track::WriteWav(const std::string& file) const {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  uint32_t dataBytes = static_cast<uint32_t>(s_.size() * 2);
  out.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 36 of header remain, plus the samples.
  Put32(out, 36 + dataBytes);
  out.write("WAVEfmt ", 8);
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, kSampleRate);
  Put32(out, kSampleRate * 2);
  Put16(out, 2);
  Put16(out, 16);
  out.write("data", 4);
  Put32(out, dataBytes);
  for (float v : s_) {
    float c = std::max(-1.0f, std::min(1.0f, v));
    Put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
  }
  return static_cast<bool>(out);
}

}  // namespace assetgen
