#include <gtest/gtest.h>

#include <cstdlib>

#include "AudioTestSupport.h"
#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"

using namespace platform;
using audio_tests::ResourceFolder;
using audio_tests::WavBytes;

// The SDL_mixer output, on SDL's silent "dummy" driver (or a driver that does
// not exist). Only looping sounds are left running, so nothing here depends on
// how fast the device consumes samples.
class DeviceAudio : public ::testing::Test {
 protected:
  void Open(const char* driver) {
    ::setenv("SDL_AUDIODRIVER", driver, 1);
    folder.Write("Sounds/tone.wav", WavBytes({.rate = 8000, .frames = 8000}));
    EngineOptions o = audio_tests::OptionsFor(folder);
    o.createDefaultSystems = false;
    t = std::make_unique<testing_support::TestEngine>(o);
    t->engine().AddSystem(std::make_unique<AudioSystem>(t->engine(), AudioSystem::Output::Device));
    audio = AudioSystem::Current();
  }
  void TearDown() override {
    t.reset();
    ::unsetenv("SDL_AUDIODRIVER");
  }
  AudioSource* NewSource(AudioClip* clip) {
    GameObject* go = GameObject::Create("Speaker");
    AudioSource* s = go->AddComponent<AudioSource>();
    s->playOnAwake = false;
    s->clip = clip;
    return s;
  }
  ResourceFolder folder;
  std::unique_ptr<testing_support::TestEngine> t;
  AudioSystem* audio = nullptr;
};

TEST_F(DeviceAudio, WithoutADeviceSoundsPlaySilentlyAfterOneLogLine) {
  LogCapture cap;
  Open("no-such-driver");
  ASSERT_NE(audio, nullptr);
  EXPECT_FALSE(audio->usesDevice());
  EXPECT_STREQ(audio->outputName(), "null");
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "No audio device"));
  AudioSource* s = NewSource(Resources::Load<AudioClip>("Sounds/tone"));
  s->Play();
  t->Step(49);
  EXPECT_TRUE(s->isPlaying());
  t->Step(2);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(DeviceAudio, TheDeviceReportsPlayingPausedAndStopped) {
  Open("dummy");
  if (!audio->usesDevice()) GTEST_SKIP() << "SDL has no dummy audio driver here";
  EXPECT_STREQ(audio->outputName(), "SDL_mixer");
  AudioSource* s = NewSource(Resources::Load<AudioClip>("Sounds/tone"));
  s->loop = true;
  s->Play();
  t->Step(3);
  EXPECT_TRUE(s->isPlaying());
  s->Pause();
  t->Step(3);
  EXPECT_FALSE(s->isPlaying());
  s->UnPause();
  EXPECT_TRUE(s->isPlaying());
  s->SetTime(0.5f);  // a start inside the clip, looping on over the whole clip later
  t->Step(2);
  EXPECT_TRUE(s->isPlaying());
  s->Stop();
  t->Step(2);  // the channel's finish arrives now and belongs to no voice
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(audio->voiceCount(), 0u);

  // Samples made in code, and many sources at once.
  auto made = AudioClip::Create("hum", 4410, 1, 44100);
  std::vector<float> samples(4410);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.05f * static_cast<float>((i % 100) < 50 ? 1 : -1);
  made->SetData(samples);
  std::vector<AudioSource*> many;
  for (int i = 0; i < 40; ++i) {
    many.push_back(NewSource(i % 2 ? made.get() : Resources::Load<AudioClip>("Sounds/tone")));
    many.back()->loop = true;
    many.back()->volume = 0.1f;
    many.back()->Play();
  }
  t->Step(2);
  for (AudioSource* m : many) EXPECT_TRUE(m->isPlaying());
  for (AudioSource* m : many) m->Stop();
  t->Step(1);
  EXPECT_EQ(audio->voiceCount(), 0u);
}

TEST_F(DeviceAudio, AClipTheDeviceCannotDecodeStillRunsForItsLength) {
  Open("dummy");
  if (!audio->usesDevice()) GTEST_SKIP() << "SDL has no dummy audio driver here";
  // A header that says 0.1 s of Vorbis, with no real audio behind it.
  std::string id = std::string("\x01vorbis", 7) + std::string(4, '\0') + '\x01';
  audio_tests::Put32(id, 8000);
  id += std::string(15, '\0');
  auto page = [](uint8_t type, int64_t granule, const std::string& payload) {
    std::string p = "OggS";
    p += '\0';
    p += static_cast<char>(type);
    for (int i = 0; i < 8; ++i) p += static_cast<char>((static_cast<uint64_t>(granule) >> (8 * i)) & 0xff);
    audio_tests::Put32(p, 1);
    audio_tests::Put32(p, 0);
    audio_tests::Put32(p, 0);
    p += '\x01';
    p += static_cast<char>(payload.size());
    return p + payload;
  };
  folder.Write("Sounds/fake.ogg", page(2, 0, id) + page(4, 800, "x"));
  AudioClip* clip = Resources::Load<AudioClip>("Sounds/fake");
  ASSERT_NE(clip, nullptr);
  LogCapture cap;
  AudioSource* s = NewSource(clip);
  s->Play();
  EXPECT_TRUE(cap.Contains("cannot be decoded"));
  t->Step(4);
  EXPECT_TRUE(s->isPlaying());
  t->Step(2);
  EXPECT_FALSE(s->isPlaying());
}

// The device's decoded samples go once their clip is gone, but never from
// under a voice that still plays them (from the start or from a point inside).
TEST(DeviceAudioBackend, ADecodedClipGoesWithItsClipOnceNoVoicePlaysIt) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  audio_tests::ResourceFolder folder;
  folder.Write("Sounds/tone.wav", WavBytes({.rate = 8000, .frames = 8000}));
  EngineOptions o = audio_tests::OptionsFor(folder);
  o.createDefaultSystems = false;
  testing_support::TestEngine t(o);
  std::string error;
  std::unique_ptr<AudioBackend> device = OpenSdlAudioBackend(error);
  if (!device) {
    ::unsetenv("SDL_AUDIODRIVER");
    GTEST_SKIP() << "SDL has no dummy audio driver here: " << error;
  }
  struct Case {
    const char* what;
    bool fromFile;
    double offset;
  };
  for (const Case& c : {Case{"file", true, 0.0}, Case{"file, started inside", true, 0.5},
                        Case{"made in code", false, 0.0}, Case{"made in code, started inside", false, 0.5}}) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<AudioClip> clip;
    if (c.fromFile) {
      clip = AudioClip::LoadFile(folder.dir() / "Sounds/tone.wav");
    } else {
      clip = AudioClip::Create("hum", 8000, 1, 8000);
      clip->SetData(std::vector<float>(8000, 0.05f));
    }
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(device->decodedClipCount(), 0u);
    const uint32_t first = device->Start(*clip, true, 0.1f, c.offset);
    const uint32_t second = device->Start(*clip, true, 0.1f, 0.0);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_EQ(device->decodedClipCount(), 1u);  // one decoding for both voices
    device->ReleaseGoneClips();
    EXPECT_EQ(device->decodedClipCount(), 1u);  // the clip lives
    clip.reset();
    device->ReleaseGoneClips();
    EXPECT_EQ(device->decodedClipCount(), 1u);  // gone, but two voices play it
    device->Stop(first);
    device->ReleaseGoneClips();
    EXPECT_EQ(device->decodedClipCount(), 1u);  // one still does
    device->Stop(second);
    device->ReleaseGoneClips();
    EXPECT_EQ(device->decodedClipCount(), 0u);
    std::vector<uint32_t> ended;
    device->CollectEnded(ended);  // the halts' finishes belong to no voice now
    EXPECT_TRUE(ended.empty());
  }
  device.reset();
  ::unsetenv("SDL_AUDIODRIVER");
}

// A sound that a level loaded is let go with the level's other resources, and
// loading it again decodes it afresh.
TEST_F(DeviceAudio, AReleasedClipIsNoLongerKeptDecoded) {
  Open("dummy");
  if (!audio->usesDevice()) GTEST_SKIP() << "SDL has no dummy audio driver here";
  Ref<AudioClip> clip = Resources::Load<AudioClip>("Sounds/tone");
  AudioSource* s = NewSource(clip.get());
  s->loop = true;
  s->Play();
  t->Step(2);
  EXPECT_EQ(audio->decodedClipCount(), 1u);
  s->Stop();
  s->clip = nullptr;
  t->Step(2);
  EXPECT_EQ(audio->decodedClipCount(), 1u);  // still cached: it may play again
  LogCapture cap;
  (*t)->resources().Put("Sounds/tone", typeid(AudioClip), nullptr);  // what an unloaded level's release does
  t->Step(2);
  EXPECT_FALSE(clip);
  EXPECT_EQ(audio->decodedClipCount(), 0u);
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "let go of the decoded samples of 1 clip(s) that are gone; 0 kept"));
  s->clip = Resources::Load<AudioClip>("Sounds/tone");
  s->Play();
  t->Step(2);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(audio->decodedClipCount(), 1u);
}
