// The device backend: SDL2_mixer channels, one voice per channel. SDL_mixer
// calls the channel-finished hook on its audio thread (or inside a halt on
// ours); the hook only queues the channel with the channel's generation, and
// the main thread collects the queue once per frame. A generation that no
// longer matches belongs to a voice that was stopped or replaced, and is dropped.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"

namespace platform {

namespace {

constexpr int kFirstChannels = 32;
constexpr int kMaxChannels = 256;

class SdlAudioBackend;
// The one open device (SDL_mixer has a single output). Guarded by gHookMutex.
std::mutex gHookMutex;
SdlAudioBackend* gOpen = nullptr;

class SdlAudioBackend final : public AudioBackend {
 public:
  SdlAudioBackend() : gens_(new std::atomic<uint32_t>[kMaxChannels]) {
    for (int i = 0; i < kMaxChannels; ++i) gens_[i] = 0;
  }

  ~SdlAudioBackend() override {
    if (!opened_) return;  // nothing of the device is ours
    Mix_ChannelFinished(nullptr);
    {
      std::lock_guard<std::mutex> lock(gHookMutex);
      gOpen = nullptr;
    }
    Mix_HaltChannel(-1);
    for (auto& ch : channels_) delete ch.partial;
    for (auto& [clip, entry] : chunks_)
      if (entry.chunk) Mix_FreeChunk(entry.chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool Open(std::string& error) {
    {
      std::lock_guard<std::mutex> lock(gHookMutex);
      if (gOpen) {
        error = "the audio device is already open";
        return false;
      }
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error = SDL_GetError();
      return false;
    }
    Mix_Init(MIX_INIT_OGG);  // WAV needs no decoder library; a missing OGG one shows when an OGG clip plays
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
      error = Mix_GetError();
      Mix_Quit();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    Mix_QuerySpec(&freq_, &format_, &outChannels_);
    channels_.resize(static_cast<size_t>(Mix_AllocateChannels(kFirstChannels)));
    {
      std::lock_guard<std::mutex> lock(gHookMutex);
      gOpen = this;
    }
    Mix_ChannelFinished(&SdlAudioBackend::OnChannelFinished);
    opened_ = true;
    return true;
  }

  const char* name() const override { return "SDL_mixer"; }
  bool reportsEnds() const override { return true; }

  uint32_t Start(const AudioClip& clip, bool loop, float gain, double offset) override {
    Entry* entry = ChunkFor(clip);
    if (!entry) return 0;
    int c = FreeChannel();
    if (c < 0) {
      if (!warnedFull_) Log::Warning("All audio channels are busy; a sound was dropped");
      warnedFull_ = true;
      return 0;
    }
    Channel& ch = channels_[c];
    ch = Channel{};
    ch.voice = nextVoice_++;
    if (nextVoice_ == 0) nextVoice_ = 1;
    ch.loop = loop;
    ch.full = entry->chunk;
    Mix_Chunk* play = entry->chunk;
    // SDL_mixer cannot seek a channel: a later start plays a view into the chunk.
    const int frame = FrameBytes();
    Uint32 skip = static_cast<Uint32>(std::max(0.0, std::floor(offset * freq_))) * static_cast<Uint32>(frame);
    if (skip > 0 && skip < entry->chunk->alen) {
      ch.partial = new Mix_Chunk{0, entry->chunk->abuf + skip, entry->chunk->alen - skip, MIX_MAX_VOLUME};
      play = ch.partial;
    }
    gens_[c].fetch_add(1);
    Mix_Volume(c, Volume(gain));
    if (Mix_PlayChannel(c, play, loop && !ch.partial ? -1 : 0) < 0) {
      Log::Warning(std::string("A sound could not start: ") + Mix_GetError());
      delete ch.partial;
      ch = Channel{};
      return 0;
    }
    voices_[ch.voice] = c;
    if (outputPaused_) Mix_Pause(c);
    return ch.voice;
  }

  void Stop(uint32_t voice) override {
    int c = ChannelOf(voice);
    if (c < 0) return;
    Release(c);
    Mix_HaltChannel(c);  // queues a finish whose generation is now stale
    ClearPartial(c);
  }

  void SetPaused(uint32_t voice, bool paused) override {
    int c = ChannelOf(voice);
    if (c < 0) return;
    channels_[c].paused = paused;
    if (paused)
      Mix_Pause(c);
    else if (!outputPaused_)
      Mix_Resume(c);
  }

  void SetGain(uint32_t voice, float gain) override {
    if (int c = ChannelOf(voice); c >= 0) Mix_Volume(c, Volume(gain));
  }

  void SetOutputPaused(bool paused) override {
    if (paused == outputPaused_) return;
    outputPaused_ = paused;
    for (size_t c = 0; c < channels_.size(); ++c) {
      if (!channels_[c].voice) continue;
      if (paused)
        Mix_Pause(static_cast<int>(c));
      else if (!channels_[c].paused)
        Mix_Resume(static_cast<int>(c));
    }
  }

  void CollectEnded(std::vector<uint32_t>& out) override {
    std::vector<std::pair<int, uint32_t>> finished;
    {
      std::lock_guard<std::mutex> lock(finishedMutex_);
      finished.swap(finished_);
    }
    for (auto [c, gen] : finished) {
      if (c < 0 || c >= static_cast<int>(channels_.size())) continue;
      Channel& ch = channels_[c];
      if (!ch.voice || gens_[c].load() != gen) continue;
      if (ch.partial && ch.loop) {
        // The view from the start offset ran out: the loop goes on over the whole clip.
        ClearPartial(c);
        gens_[c].fetch_add(1);
        if (Mix_PlayChannel(c, ch.full, -1) >= 0) {
          if (ch.paused || outputPaused_) Mix_Pause(c);
          continue;
        }
      }
      out.push_back(ch.voice);
      Release(c);
      ClearPartial(c);
    }
  }

  void ReleaseGoneClips() override {
    size_t freed = 0, freedBytes = 0;
    for (auto it = chunks_.begin(); it != chunks_.end();) {
      Entry& e = it->second;
      if (!e.clip.IsNone() || Plays(e.chunk)) {
        ++it;
        continue;
      }
      if (e.chunk) {
        freedBytes += e.chunk->alen;
        Mix_FreeChunk(e.chunk);  // the samples of a clip made in code go with the entry
      }
      it = chunks_.erase(it);
      ++freed;
    }
    if (freed > 0)
      Log::Info("Audio: let go of the decoded samples of " + std::to_string(freed) + " clip(s) that are gone; " +
                std::to_string(chunks_.size()) + " kept (" + std::to_string(decodedBytes()) + " bytes kept, " +
                std::to_string(freedBytes) + " let go)");
  }

  size_t decodedClipCount() const override { return chunks_.size(); }
  size_t decodedBytes() const override {
    size_t bytes = 0;
    for (const auto& [id, e] : chunks_)
      if (e.chunk) bytes += e.chunk->alen;
    return bytes;
  }

 private:
  struct Channel {
    uint32_t voice = 0;
    bool loop = false;
    bool paused = false;
    Mix_Chunk* full = nullptr;     // the clip's decoded chunk (kept while the channel plays it)
    Mix_Chunk* partial = nullptr;  // our own view into a chunk; never given to Mix_FreeChunk
  };
  struct Entry {
    RefBase clip;  // the clip it was decoded from; none once the clip is gone
    Mix_Chunk* chunk = nullptr;
    std::vector<Uint8> buffer;  // samples of a clip made in code (the chunk points into it)
  };

  static void OnChannelFinished(int channel) {
    std::lock_guard<std::mutex> lock(gHookMutex);
    if (!gOpen || channel < 0 || channel >= kMaxChannels) return;
    std::lock_guard<std::mutex> inner(gOpen->finishedMutex_);
    gOpen->finished_.emplace_back(channel, gOpen->gens_[channel].load());
  }

  int FrameBytes() const { return std::max(1, (SDL_AUDIO_BITSIZE(format_) / 8) * outChannels_); }

  static int Volume(float gain) {
    return static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME));
  }

  int ChannelOf(uint32_t voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? -1 : it->second;
  }

  // True while a channel holds a voice that plays `chunk` (or a view into it),
  // its end not yet collected. A channel lets go of its chunk only when its
  // voice is stopped or its end collected, both after SDL_mixer has done with it.
  bool Plays(const Mix_Chunk* chunk) const {
    if (!chunk) return false;
    for (const Channel& ch : channels_)
      if (ch.voice && ch.full == chunk) return true;
    return false;
  }

  void Release(int c) {
    voices_.erase(channels_[c].voice);
    channels_[c].voice = 0;
    channels_[c].full = nullptr;
  }

  void ClearPartial(int c) {
    delete channels_[c].partial;
    channels_[c].partial = nullptr;
  }

  int FreeChannel() {
    for (size_t c = 0; c < channels_.size(); ++c)
      if (!channels_[c].voice && !Mix_Playing(static_cast<int>(c))) return static_cast<int>(c);
    if (static_cast<int>(channels_.size()) >= kMaxChannels) return -1;
    size_t before = channels_.size();
    int now = Mix_AllocateChannels(static_cast<int>(std::min<size_t>(before * 2, kMaxChannels)));
    channels_.resize(static_cast<size_t>(std::max(now, static_cast<int>(before))));
    return channels_.size() > before ? static_cast<int>(before) : -1;
  }

  Entry* ChunkFor(const AudioClip& clip) {
    // By instance id, not address: a clip made in code may go and another take its place.
    if (auto it = chunks_.find(clip.GetInstanceID()); it != chunks_.end())
      return it->second.chunk ? &it->second : nullptr;
    Entry& e = chunks_[clip.GetInstanceID()];
    e.clip = RefBase(&clip);
    if (!clip.sourceFile().empty()) {
      e.chunk = Mix_LoadWAV(clip.sourceFile().string().c_str());
      if (!e.chunk) Log::Error(clip.sourceFile().string() + ": cannot be decoded: " + Mix_GetError());
      return e.chunk ? &e : nullptr;
    }
    // Samples made in code: float frames converted to the device's format.
    const auto& pcm = clip.data();
    if (pcm.empty()) return nullptr;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, static_cast<Uint8>(clip.channels()), clip.frequency(), format_,
                          static_cast<Uint8>(outChannels_), freq_) < 0) {
      Log::Error("Clip \"" + clip.name + "\" cannot be converted for the device: " + SDL_GetError());
      return nullptr;
    }
    cvt.len = static_cast<int>(pcm.size() * sizeof(float));
    e.buffer.assign(static_cast<size_t>(cvt.len) * static_cast<size_t>(std::max(1, cvt.len_mult)), 0);
    std::memcpy(e.buffer.data(), pcm.data(), static_cast<size_t>(cvt.len));
    cvt.buf = e.buffer.data();
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
      Log::Error("Clip \"" + clip.name + "\" cannot be converted for the device: " + SDL_GetError());
      e.buffer.clear();
      return nullptr;
    }
    Uint32 len = static_cast<Uint32>(cvt.needed ? cvt.len_cvt : cvt.len);
    e.chunk = Mix_QuickLoad_RAW(e.buffer.data(), len);
    return e.chunk ? &e : nullptr;
  }

  int freq_ = MIX_DEFAULT_FREQUENCY;
  Uint16 format_ = MIX_DEFAULT_FORMAT;
  int outChannels_ = 2;
  std::vector<Channel> channels_;
  std::unique_ptr<std::atomic<uint32_t>[]> gens_;
  std::unordered_map<uint32_t, int> voices_;
  std::unordered_map<int32_t, Entry> chunks_;  // node-based: entries stay put
  std::mutex finishedMutex_;
  std::vector<std::pair<int, uint32_t>> finished_;
  uint32_t nextVoice_ = 1;
  bool outputPaused_ = false;
  bool warnedFull_ = false;
  bool opened_ = false;
};

}  // namespace

std::unique_ptr<AudioBackend> OpenSdlAudioBackend(std::string& error) {
  auto backend = std::make_unique<SdlAudioBackend>();
  if (!backend->Open(error)) return nullptr;
  return backend;
}

}  // namespace platform
