#pragma once
// Shared pieces of the audio tests: WAV bytes written by the test itself, a
// resources folder of the test's own, and an engine that reads from it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "support/TestEngine.h"

namespace audio_tests {

inline void Put16(std::string& s, uint16_t v) {
  s += static_cast<char>(v & 0xff);
  s += static_cast<char>(v >> 8);
}
inline void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
}

struct WavSpec {
  uint16_t format = 1;  // 1 integer PCM, 3 float
  uint16_t channels = 1;
  uint32_t rate = 8000;
  uint16_t bits = 16;
  uint32_t frames = 8000;
  bool extensible = false;   // WAVE_FORMAT_EXTENSIBLE header
  bool oddChunkFirst = false;  // a "LIST" chunk of odd size (padded) before "data"
};

// A WAV file's bytes: a quiet sine, so the device backend has something to play.
inline std::string WavBytes(const WavSpec& w) {
  const uint16_t block = static_cast<uint16_t>(w.channels * (w.bits / 8));
  std::string data;
  data.reserve(static_cast<size_t>(w.frames) * block);
  for (uint32_t f = 0; f < w.frames; ++f) {
    double v = 0.1 * std::sin(2.0 * 3.14159265358979 * 440.0 * f / w.rate);
    for (int c = 0; c < w.channels; ++c) {
      if (w.format == 3 && w.bits == 32) {
        float x = static_cast<float>(v);
        uint32_t u;
        std::memcpy(&u, &x, 4);
        Put32(data, u);
      } else if (w.bits == 8) {
        data += static_cast<char>(static_cast<uint8_t>(128 + v * 127));
      } else {
        int32_t s = static_cast<int32_t>(v * ((1 << (w.bits - 1)) - 1));
        for (int b = 0; b < w.bits / 8; ++b) data += static_cast<char>((s >> (8 * b)) & 0xff);
      }
    }
  }
  std::string fmt;
  Put16(fmt, w.extensible ? 0xFFFE : w.format);
  Put16(fmt, w.channels);
  Put32(fmt, w.rate);
  Put32(fmt, w.rate * block);
  Put16(fmt, block);
  Put16(fmt, w.bits);
  if (w.extensible) {
    Put16(fmt, 22);
    Put16(fmt, w.bits);
    Put32(fmt, w.channels == 2 ? 3 : 4);
    Put16(fmt, w.format);  // the sub-format GUID starts with the plain tag
    fmt += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
  }
  std::string body = "WAVE";
  body += "fmt ";
  Put32(body, static_cast<uint32_t>(fmt.size()));
  body += fmt;
  if (w.oddChunkFirst) {
    body += "LIST";
    Put32(body, 3);
    body += std::string("abc\0", 4);  // three bytes and the pad byte
  }
  body += "data";
  Put32(body, static_cast<uint32_t>(data.size()));
  body += data;
  std::string out = "RIFF";
  Put32(out, static_cast<uint32_t>(body.size()));
  return out + body;
}

// A folder of resources that the test writes; removed afterwards.
class ResourceFolder {
 public:
  ResourceFolder() {
    static std::atomic<int> counter{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("lumafox-audio-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~ResourceFolder() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  void Write(const std::string& relative, const std::string& bytes) const {
    std::filesystem::path p = dir_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

inline platform::EngineOptions OptionsFor(const ResourceFolder& folder) {
  platform::EngineOptions o;
  o.resourcesDir = folder.dir();
  return o;
}

}  // namespace audio_tests
