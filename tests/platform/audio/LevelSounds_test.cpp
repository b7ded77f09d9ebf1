// A level's sounds on the audio device, as the game meets them: the engine is
// made headless (the game opens its window afterwards), so its audio starts on
// the null output and is switched to the device; levels are scenes loaded and
// unloaded additively, their sounds on looping sources in the level's objects.
// On SDL's silent "dummy" driver.
#include <gtest/gtest.h>

#include <cstdlib>

#include "AudioTestSupport.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"

using namespace platform;
using audio_tests::ResourceFolder;
using audio_tests::WavBytes;

namespace {

// A level whose one object plays `clip` in a loop from the moment it is built.
std::string LevelPlaying(const std::string& clip) {
  return R"({"objects": [{"name": "Speaker", "components": [{"$type": "AudioSource", "clip": {"$asset": ")" + clip +
         R"("}, "loop": true, "playOnAwake": true, "volume": 0.1}]}]})";
}

class LevelSounds : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    folder.Write("Sounds/rock.wav", WavBytes({.rate = 8000, .frames = 8000}));
    folder.Write("Sounds/shared.wav", WavBytes({.rate = 8000, .frames = 4000}));
    folder.Write("Scenes/RockLevel.scene.json", LevelPlaying("Sounds/rock"));
    folder.Write("Scenes/SharedA.scene.json", LevelPlaying("Sounds/shared"));
    folder.Write("Scenes/SharedB.scene.json", LevelPlaying("Sounds/shared"));
    folder.Write("Scenes/Quiet.scene.json", R"({"objects": [{"name": "Root"}]})");
    t = std::make_unique<testing_support::TestEngine>(audio_tests::OptionsFor(folder));
    audio = AudioSystem::Current();
  }
  void TearDown() override {
    t.reset();
    ::unsetenv("SDL_AUDIODRIVER");
  }
  // As the game's window does once it is open.
  bool OpenDevice() { return audio && audio->UseDevice() && audio->usesDevice(); }
  Scene* Load(const std::string& name) {
    auto op = SceneManager::LoadSceneAsync(name, LoadSceneMode::Additive);
    t->Step();
    return op->isDone ? op->scene.get() : nullptr;
  }
  void Unload(Scene* scene) {
    auto op = SceneManager::UnloadSceneAsync(scene);
    t->Step(2);  // the release, then the frame that sees the clip gone
    ASSERT_TRUE(op->isDone);
  }
  static AudioSource* SpeakerOf(Scene* scene) {
    return scene->GetRootGameObjects().front()->GetComponent<AudioSource>();
  }
  ResourceFolder folder;
  std::unique_ptr<testing_support::TestEngine> t;
  AudioSystem* audio = nullptr;
};

}  // namespace

TEST_F(LevelSounds, AHeadlessEngineStartsSilentAndPlaysThroughTheDeviceOnceAsked) {
  ASSERT_NE(audio, nullptr);
  EXPECT_FALSE(audio->usesDevice());
  EXPECT_STREQ(audio->outputName(), "null");
  Scene* level = Load("RockLevel");
  ASSERT_NE(level, nullptr);
  AudioSource* speaker = SpeakerOf(level);
  t->Step(3);
  ASSERT_TRUE(speaker->isPlaying());
  EXPECT_EQ(audio->decodedClipCount(), 0u) << "the null output decodes nothing";

  LogCapture cap;
  if (!OpenDevice()) GTEST_SKIP() << "SDL has no dummy audio driver here";
  EXPECT_STREQ(audio->outputName(), "SDL_mixer");
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "Audio: playing through SDL_mixer"));
  // The loop that was playing goes on, on the device, from where it was.
  EXPECT_TRUE(speaker->isPlaying());
  EXPECT_GT(speaker->time(), 0.0f);
  EXPECT_EQ(audio->decodedClipCount(), 1u);
  EXPECT_GT(audio->decodedBytes(), 0u);
  t->Step(3);
  EXPECT_TRUE(speaker->isPlaying());
  EXPECT_TRUE(OpenDevice()) << "asking again keeps the device";
  EXPECT_EQ(audio->decodedClipCount(), 1u);
}

TEST_F(LevelSounds, ASoundOnlyALevelUsedIsLetGoWhenTheLevelIsGone) {
  if (!OpenDevice()) GTEST_SKIP() << "SDL has no dummy audio driver here";
  Scene* level = Load("RockLevel");
  ASSERT_NE(level, nullptr);
  Ref<AudioClip> rock = SpeakerOf(level)->clip;
  t->Step(3);
  ASSERT_TRUE(SpeakerOf(level)->isPlaying());
  ASSERT_EQ(audio->decodedClipCount(), 1u);
  const size_t bytes = audio->decodedBytes();
  EXPECT_GE(bytes, 8000u * 2u) << "at least one second of 16-bit samples";

  // The next level is loaded before the last one goes, as the level loop does.
  LogCapture cap;
  Scene* next = Load("Quiet");
  ASSERT_NE(next, nullptr);
  Unload(level);
  EXPECT_FALSE(rock) << "the clip went with its level";
  EXPECT_EQ(audio->decodedClipCount(), 0u);
  EXPECT_EQ(audio->decodedBytes(), 0u);
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "let go of the decoded samples of 1 clip(s) that are gone; 0 kept (0 bytes kept, " +
                                               std::to_string(bytes) + " let go)"));

  // The level played again decodes its sound afresh.
  Scene* again = Load("RockLevel");
  ASSERT_NE(again, nullptr);
  t->Step(2);
  EXPECT_TRUE(SpeakerOf(again)->isPlaying());
  EXPECT_EQ(audio->decodedClipCount(), 1u);
}

TEST_F(LevelSounds, ASoundTheNextLevelAlsoUsesKeepsPlayingWithoutADecodingOfItsOwn) {
  if (!OpenDevice()) GTEST_SKIP() << "SDL has no dummy audio driver here";
  Scene* first = Load("SharedA");
  ASSERT_NE(first, nullptr);
  t->Step(2);
  Scene* second = Load("SharedB");
  ASSERT_NE(second, nullptr);
  AudioSource* speaker = SpeakerOf(second);
  Ref<AudioClip> shared = speaker->clip;
  ASSERT_EQ(SpeakerOf(first)->clip.get(), shared.get()) << "one clip for both levels";
  t->Step(2);
  ASSERT_TRUE(speaker->isPlaying());
  const float before = speaker->time();
  EXPECT_EQ(audio->decodedClipCount(), 1u) << "one decoding for both levels";

  LogCapture cap;
  Unload(first);
  EXPECT_TRUE(shared) << "the level still there holds it";
  EXPECT_EQ(audio->decodedClipCount(), 1u);
  EXPECT_FALSE(cap.Contains("let go of the decoded samples"));
  EXPECT_TRUE(speaker->isPlaying());
  EXPECT_GT(speaker->time(), before) << "the loop went on, not started again";

  Unload(second);
  EXPECT_FALSE(shared);
  EXPECT_EQ(audio->decodedClipCount(), 0u);
  EXPECT_TRUE(cap.Contains(LogLevel::Info, "let go of the decoded samples of 1 clip(s) that are gone; 0 kept"));
}
