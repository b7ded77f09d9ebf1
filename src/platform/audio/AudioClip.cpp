// Audio clip files under resources/: "<path>.wav" or "<path>.ogg", loaded as
// Resources::Load<AudioClip>("<path>").
//
// WAV: RIFF/WAVE with a "fmt " chunk of integer PCM (8, 16, 24 or 32 bits),
// IEEE float (32 or 64 bits) or WAVE_FORMAT_EXTENSIBLE of either, and a "data"
// chunk. samples = data bytes / block size; frequency and channels from "fmt ".
// OGG: Ogg Vorbis; channels and rate from the identification header, samples
// from the granule position of the stream's last page.
// Anything else (compressed WAV, Opus, FLAC, MP3) is reported and yields none.
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Resources.h"

namespace platform {

namespace {

const auto kRegisterClip = Register<AudioClip>("AudioClip");

// Builds the value from little-endian bytes, whatever the host's order or alignment: 34 12 in hex
// reads as 0x1234.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  // Each byte is widened before its shift; as a plain int, a top byte of 128 or more would shift
  // into the sign bit.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t U64(const uint8_t* p) { return static_cast<uint64_t>(U32(p)) | (static_cast<uint64_t>(U32(p + 4)) << 32); }

// What both readers extract; `samples` counts per channel, so a stereo pair is one.
struct Format {
  int samples = 0, frequency = 0, channels = 0;
};

// Returns an empty string on success, else what is wrong.
std::string ReadWav(const std::vector<uint8_t>& b, Format& out) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return "not a RIFF/WAVE file";
  size_t pos = 12;
  bool haveFmt = false;
  uint16_t tag = 0, channels = 0, block = 0, bits = 0;
  uint32_t rate = 0;
  // Walks the chunks by their 8-byte headers, skipping unknown ones, until "data" settles the
  // result.
  while (pos + 8 <= b.size()) {
    const uint8_t* h = b.data() + pos;
    uint32_t size = U32(h + 4);
    size_t body = pos + 8;
    size_t avail = b.size() - body;
    if (std::memcmp(h, "fmt ", 4) == 0) {
      // Both the declared size and the bytes really present must cover the fields read below.
      if (size < 16 || avail < 16) return "short \"fmt \" chunk";
      const uint8_t* f = b.data() + body;
      tag = U16(f);
      channels = U16(f + 2);
      rate = U32(f + 4);
      block = U16(f + 12);
      bits = U16(f + 14);
      // The extensible tag only says that the real one sits 24 bytes into the chunk, hence the
      // larger minimum size.
      if (tag == 0xFFFE) {
        if (size < 40 || avail < 40) return "short extensible \"fmt \" chunk";
        tag = U16(f + 24);  // the sub-format's first two bytes are the plain tag
      }
      haveFmt = true;
    } else if (std::memcmp(h, "data", 4) == 0) {
      // The byte count means nothing without the block size from "fmt ".
      if (!haveFmt) return "\"data\" before \"fmt \"";
      bool pcm = tag == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
      bool flt = tag == 3 && (bits == 32 || bits == 64);
      if (!pcm && !flt) return "unsupported sample format " + std::to_string(tag) + "/" + std::to_string(bits) + " bits";
      if (channels == 0 || rate == 0 || block == 0) return "empty format";
      // Streams written without a final size say 0xFFFFFFFF; the file's end decides.
      size_t bytes = std::min<size_t>(size, avail);
      // A block holds one sample for every channel: 1000 bytes of 16-bit stereo, with blocks of 4,
      // are 250 samples.
      out.samples = static_cast<int>(bytes / block);
      out.frequency = static_cast<int>(rate);
      out.channels = channels;
      return {};
    }
    // Chunks start on even offsets, so one of 5 bytes is followed by a padding byte.
    pos = body + size + (size & 1u);
  }
  return haveFmt ? "no \"data\" chunk" : "no \"fmt \" chunk";
}

// Hops from page to page without decoding. The first page gives channels and rate, the later ones
// the length.
std::string ReadOgg(const std::vector<uint8_t>& b, Format& out) {
  size_t pos = 0;
  bool first = true;
  uint32_t serial = 0;
  int64_t lastGranule = -1;
  // 27 bytes is the fixed part of a page header; a shorter tail is ignored.
  while (pos + 27 <= b.size()) {
    const uint8_t* p = b.data() + pos;
    if (std::memcmp(p, "OggS", 4) != 0) return first ? "not an Ogg file" : "damaged Ogg page";
    int segments = p[26];
    if (pos + 27 + segments > b.size()) return "damaged Ogg page";
    size_t payload = 0;
    // The segment table holds one length byte per segment, and their sum is the size of the page's
    // body.
    for (int i = 0; i < segments; ++i) payload += p[27 + i];
    size_t body = pos + 27 + segments;
    if (body + payload > b.size()) return "truncated Ogg page";
    uint32_t pageSerial = U32(p + 14);
    int64_t granule = static_cast<int64_t>(U64(p + 6));
    if (first) {
      serial = pageSerial;
      const uint8_t* id = b.data() + body;
      // 16 bytes reach just past the sample rate, the last field read from this header.
      if (payload < 16 || id[0] != 1 || std::memcmp(id + 1, "vorbis", 6) != 0) return "not an Ogg Vorbis stream";
      out.channels = id[11];
      out.frequency = static_cast<int>(U32(id + 12));
      first = false;
    } else if (pageSerial == serial && granule >= 0) {
      // Pages of other streams are passed over, and so is a position of -1, which marks a page on
      // which no packet ends.
      lastGranule = granule;
    }
    pos = body + payload;
  }
  if (first) return "not an Ogg file";
  if (out.channels <= 0 || out.frequency <= 0) return "empty Vorbis format";
  // With no later position found the value is still -1, which becomes a length of 0.
  out.samples = static_cast<int>(std::max<int64_t>(0, lastGranule));
  return {};
}

// The variable exists so that its initializer runs at program start and adds the loader for both
// extensions.
const bool kRegisterLoader = [] {
  ResourceLoaders::Get().Add(typeid(AudioClip),
                             {{".wav", ".ogg"},
                              [](const std::filesystem::path& file, const std::string&) -> std::unique_ptr<Object> {
                                return AudioClip::LoadFile(file);
                              }});
  return true;
}();

}  // namespace

// Makes a silent clip to be filled by SetData. Channels and frequency are at least 1, so neither
// can be a zero divisor.
std::unique_ptr<AudioClip> AudioClip::Create(std::string clipName, int lengthSamples, int channels, int frequency) {
  auto clip = std::make_unique<AudioClip>();
  clip->name = std::move(clipName);
  clip->samples_ = std::max(0, lengthSamples);
  clip->channels_ = std::max(1, channels);
  clip->frequency_ = std::max(1, frequency);
  // Widened before multiplying, so a long clip with many channels does not overflow an int.
  clip->pcm_.assign(static_cast<size_t>(clip->samples_) * clip->channels_, 0.0f);
  return clip;
}

bool AudioClip::SetData(const std::vector<float>& interleaved, int offsetSamples) {
  // A clip from a file has no sample buffer here, so it takes no data.
  if (!file_.empty() || offsetSamples < 0) return false;
  // The offset counts samples per channel: 10 in a stereo clip starts at index 20. Values past the
  // end are dropped, and the call still returns true.
  size_t start = static_cast<size_t>(offsetSamples) * channels_;
  for (size_t i = 0; i < interleaved.size() && start + i < pcm_.size(); ++i)
    pcm_[start + i] = std::clamp(interleaved[i], -1.0f, 1.0f);
  return true;
}

std::unique_ptr<AudioClip> AudioClip::LoadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    Log::Error(file.string() + ": cannot be read");
    return nullptr;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Format f;
  std::string problem;
  // The content decides, not the extension, so an Ogg stream named ".wav" still loads.
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0)
    problem = ReadOgg(bytes, f);
  else
    problem = ReadWav(bytes, f);
  if (!problem.empty()) {
    Log::Error(file.string() + ": " + problem);
    return nullptr;
  }
  // Only the format is kept; the bytes read are dropped, and `file_` records where the sound lies.
  auto clip = std::make_unique<AudioClip>();
  clip->samples_ = f.samples;
  clip->frequency_ = f.frequency;
  clip->channels_ = f.channels;
  clip->file_ = file;
  clip->name = file.stem().string();
  return clip;
}

}  // namespace platform
