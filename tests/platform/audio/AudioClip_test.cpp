/*
 * Builds small WAV and Ogg files in memory, writes them to a temporary folder and checks what
 * AudioClip reads from their headers. The first test compares sample count, rate, channels and
 * length for several encodings, the second feeds files that must be refused with a log message,
 * and the last loads clips by resource name through an engine. The Ogg bytes come from the two
 * helpers here, the WAV bytes from WavBytes.
 */
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"

using namespace platform;
using audio_tests::WavBytes;
using audio_tests::WavSpec;

namespace {

// The pages of an Ogg Vorbis stream, as far as a header reader looks: the
// identification page, a page of audio, and the last page with the sample count.
std::string OggPage(uint8_t type, int64_t granule, uint32_t serial, uint32_t seq, const std::string& payload) {
  std::string p = "OggS";
  p += '\0';
  p += static_cast<char>(type);
  // The granule position is written as eight bytes, lowest first.
  for (int i = 0; i < 8; ++i) p += static_cast<char>((static_cast<uint64_t>(granule) >> (8 * i)) & 0xff);
  audio_tests::Put32(p, serial);
  audio_tests::Put32(p, seq);
  audio_tests::Put32(p, 0);  // checksum: not read for the header
  // Ogg stores a packet's length as a run of 255s closed by a smaller value: 300 bytes become 255,
  // 45, and exactly 255 bytes become 255, 0.
  size_t left = payload.size();
  std::string lacing;
  while (left >= 255) {
    lacing += static_cast<char>(255);
    left -= 255;
  }
  lacing += static_cast<char>(left);
  // The number of lacing values has to fit in one byte, so a payload may be at most 65024 bytes.
  p += static_cast<char>(lacing.size());
  return p + lacing + payload;
}

std::string OggVorbis(int channels, uint32_t rate, int64_t samples) {
  std::string id;
  id += '\x01';
  id += "vorbis";
  audio_tests::Put32(id, 0);
  id += static_cast<char>(channels);
  audio_tests::Put32(id, rate);
  id += std::string(15, '\0');
  // Pages are told apart by serial number. The one with serial 8 belongs to another stream, and
  // its 999999 must not count; the length is the granule of the closing page (type 4) of serial 7.
  // The 300-byte page needs two lacing values, so a reader must add them up to find the next page.
  return OggPage(2, 0, 7, 0, id) + OggPage(0, samples / 2, 7, 1, std::string(300, 'x')) +
         OggPage(0, 999999, 8, 0, "another stream") + OggPage(4, samples, 7, 2, std::string(40, 'y'));
}

}  // namespace

TEST(AudioClip, HeadersGiveLengthSamplesFrequencyAndChannels) {
  struct Row {
    const char* name;
    std::string bytes;
    int samples, frequency, channels;
  };
  // Samples are counted per channel: 44100 stereo frames are expected as 44100, not 88200.
  const Row rows[] = {
      {"pcm8", WavBytes({.format = 1, .channels = 1, .rate = 8000, .bits = 8, .frames = 4000}), 4000, 8000, 1},
      {"pcm16stereo", WavBytes({.format = 1, .channels = 2, .rate = 44100, .bits = 16, .frames = 44100}), 44100, 44100, 2},
      {"pcm24", WavBytes({.format = 1, .channels = 1, .rate = 22050, .bits = 24, .frames = 11025}), 11025, 22050, 1},
      {"float32", WavBytes({.format = 3, .channels = 2, .rate = 48000, .bits = 32, .frames = 12000}), 12000, 48000, 2},
      {"extensible", WavBytes({.format = 1, .channels = 2, .rate = 16000, .bits = 16, .frames = 1600, .extensible = true}),
       1600, 16000, 2},
      {"paddedChunk", WavBytes({.frames = 800, .oddChunkFirst = true}), 800, 8000, 1},
      {"oggVorbis", OggVorbis(2, 44100, 88200), 88200, 44100, 2},
  };
  audio_tests::ResourceFolder folder;
  for (const Row& r : rows) {
    std::string file = std::string("c_") + r.name + (std::string(r.name) == "oggVorbis" ? ".ogg" : ".wav");
    folder.Write(file, r.bytes);
    auto clip = AudioClip::LoadFile(folder.dir() / file);
    ASSERT_NE(clip, nullptr) << r.name;
    EXPECT_EQ(clip->samples(), r.samples) << r.name;
    EXPECT_EQ(clip->frequency(), r.frequency) << r.name;
    EXPECT_EQ(clip->channels(), r.channels) << r.name;
    // For the Ogg row this is 88200 / 44100 = 2 s.
    EXPECT_FLOAT_EQ(clip->length(), static_cast<float>(r.samples) / r.frequency) << r.name;
  }
}

TEST(AudioClip, DamagedOrForeignFilesYieldNoneAndAreReported) {
  std::string wav = WavBytes({});
  std::string adpcm = wav;
  // The tag's offset is 12 bytes of RIFF header plus 8 bytes of "fmt " chunk header.
  adpcm[20] = 2;  // format tag 2: compressed
  // The cut at 36 keeps the 12-byte header and the whole 24-byte "fmt " chunk, so the format is
  // readable but no data chunk follows. The Opus row is a well-formed Ogg page holding a different
  // codec.
  const std::pair<const char*, std::string> rows[] = {
      {"text.wav", "just some text"},
      {"adpcm.wav", adpcm},
      {"nodata.wav", wav.substr(0, 36)},
      {"opus.ogg", OggPage(2, 0, 1, 0, "OpusHead" + std::string(11, '\0'))},
  };
  audio_tests::ResourceFolder folder;
  for (auto& [file, bytes] : rows) {
    folder.Write(file, bytes);
    // A new capture for each file, so a message about an earlier one cannot satisfy the check.
    LogCapture cap;
    EXPECT_EQ(AudioClip::LoadFile(folder.dir() / file), nullptr) << file;
    EXPECT_TRUE(cap.Contains(file)) << file;
  }
}

TEST(AudioClip, ResourcesFindWavThenOgg) {
  audio_tests::ResourceFolder folder;
  folder.Write("Sounds/a.wav", WavBytes({.frames = 400}));
  folder.Write("Sounds/b.ogg", OggVorbis(1, 22050, 2205));
  // The files are written before the engine that reads the folder is built.
  testing_support::TestEngine t(audio_tests::OptionsFor(folder));
  AudioClip* a = Resources::Load<AudioClip>("Sounds/a");
  AudioClip* b = Resources::Load<AudioClip>("Sounds/b");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->name, "a");
  // 400 frames at the default 8000 Hz; the Ogg clip below has 2205 at 22050 Hz.
  EXPECT_FLOAT_EQ(a->length(), 0.05f);
  EXPECT_FLOAT_EQ(b->length(), 0.1f);
}
