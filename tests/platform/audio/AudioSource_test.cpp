/*
 * Tests sources on the null output, where sound is only time being counted, so starts and ends can
 * be checked to the frame. The fixture writes two clips and starts a headless engine on them;
 * NewSource then gives a source holding the one-second clip. Tests call Play, PlayOneShot, Pause
 * or Stop, advance frames of 0.02 s with t.Step, and read isPlaying(), time() and the system's
 * voice count. Ends are checked a frame on either side, such as 0.98 and 1.02 s, so rounding in
 * the summed time does not matter.
 */
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"

using namespace platform;
using audio_tests::ResourceFolder;
using audio_tests::WavBytes;
using audio_tests::WavSpec;

// A headless engine whose resources hold "Sounds/one" (1 s) and "Sounds/half" (0.5 s).
class NullAudio : public ::testing::Test {
 protected:
  NullAudio() : t(Prepare(folder)) {}
  static EngineOptions Prepare(const ResourceFolder& f) {
    f.Write("Sounds/one.wav", WavBytes({.rate = 8000, .frames = 8000}));
    f.Write("Sounds/half.wav", WavBytes({.rate = 8000, .frames = 4000}));
    return audio_tests::OptionsFor(f);
  }
  // The object stays inactive until clip and playOnAwake are set, since enabling the source is
  // what reads them.
  AudioSource* NewSource(bool playOnAwake = false) {
    GameObject* go = GameObject::Create("Speaker");
    go->SetActive(false);
    AudioSource* s = go->AddComponent<AudioSource>();
    s->clip = Resources::Load<AudioClip>("Sounds/one");
    s->playOnAwake = playOnAwake;
    go->SetActive(true);
    return s;
  }
  // Must be declared before t: members are built in this order, and Prepare writes the clips into
  // the folder before the engine starts.
  ResourceFolder folder;
  testing_support::TestEngine t;
};

TEST_F(NullAudio, HeadlessEnginesUseTheNullOutput) {
  ASSERT_NE(AudioSystem::Current(), nullptr);
  EXPECT_STREQ(AudioSystem::Current()->outputName(), "null");
  EXPECT_FALSE(AudioSystem::Current()->usesDevice());
}

TEST_F(NullAudio, ASourcePlaysForExactlyItsClipsLength) {
  AudioSource* s = NewSource();
  ASSERT_NE(s->clip.get(), nullptr);
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  t.Step(49);  // 0.98 s
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.98f, 1e-4);
  t.Step(2);  // 1.02 s
  EXPECT_FALSE(s->isPlaying());
  // A source that ran out is back at 0, not left at the clip's end.
  EXPECT_FLOAT_EQ(s->time(), 0.0f);
}

TEST_F(NullAudio, ThePlayingTimeIsTheUnscaledFrameTime) {
  AudioSource* s = NewSource();
  s->Play();
  Time::SetTimeScale(0.0f);
  // 1.02 s of real frame time. With the scale at 0 a source that followed scaled time would never
  // end.
  t.Step(51);
  Time::SetTimeScale(1.0f);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(NullAudio, PauseFreezesTheSourceAndUnPauseGoesOn) {
  AudioSource* s = NewSource();
  s->Play();
  t.Step(25);  // 0.5 s
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  // Two seconds, twice the clip's length, and the position must not move.
  t.Step(100);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.5f, 1e-4);
  s->UnPause();
  EXPECT_TRUE(s->isPlaying());
  t.Step(24);  // 0.98 s of sound
  EXPECT_TRUE(s->isPlaying());
  t.Step(2);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(NullAudio, ALoopingSourceKeepsPlaying) {
  AudioSource* s = NewSource();
  s->loop = true;
  s->Play();
  t.Step(260);  // 5.2 s
  EXPECT_TRUE(s->isPlaying());
  // Five whole laps are taken off 5.2 s; the wider tolerance allows for the error of 260 added
  // steps.
  EXPECT_NEAR(s->time(), 0.2f, 1e-3);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(NullAudio, PlayRestartsAndStopEnds) {
  AudioSource* s = NewSource();
  s->Play();
  t.Step(40);
  s->Play();
  EXPECT_FLOAT_EQ(s->time(), 0.0f);
  // Without the restart the total would be 1.6 s and the clip long over.
  t.Step(40);  // 0.8 s into the restarted clip
  EXPECT_TRUE(s->isPlaying());
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  s->UnPause();  // nothing to resume
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(NullAudio, OneShotsPlayBesideTheClip) {
  AudioSource* s = NewSource();
  // isPlaying() also covers one-shots, though Play was never called. The half-second clip is
  // checked at 0.48 and 0.52 s.
  s->PlayOneShot(Resources::Load<AudioClip>("Sounds/half"), 0.5f);
  EXPECT_TRUE(s->isPlaying());
  t.Step(24);
  EXPECT_TRUE(s->isPlaying());
  t.Step(2);
  EXPECT_FALSE(s->isPlaying());
  s->Play();
  s->PlayOneShot(Resources::Load<AudioClip>("Sounds/half"));
  s->Stop();  // stops both
  EXPECT_FALSE(s->isPlaying());
  // The voices are gone at once, without a step in between.
  EXPECT_EQ(AudioSystem::Current()->voiceCount(), 0u);
}

TEST_F(NullAudio, PlayOnAwakeStartsWheneverEnabledAndDisablingStops) {
  AudioSource* s = NewSource(true);
  EXPECT_TRUE(s->isPlaying());
  s->gameObject()->SetActive(false);
  EXPECT_FALSE(s->isPlaying());
  s->gameObject()->SetActive(true);
  EXPECT_TRUE(s->isPlaying());
  // Disabling the component alone has the same effect as switching off its object.
  s->SetEnabled(false);
  EXPECT_FALSE(s->isPlaying());
  LogCapture cap;
  // Playing a disabled source is refused with a log message.
  s->Play();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(cap.Contains("disabled"));
}

TEST_F(NullAudio, SeekingMovesTheTimeAndTheEnd) {
  AudioSource* s = NewSource();
  s->Play();
  // Leaves 0.1 s: four steps reach 0.98 s, two more pass the end.
  s->SetTime(0.9f);
  t.Step(4);
  EXPECT_TRUE(s->isPlaying());
  t.Step(2);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(NullAudio, ADestroyedSourceLeavesNoVoice) {
  AudioSource* s = NewSource();
  // Looping, so the voice could not have ended by itself before the count is taken.
  s->loop = true;
  s->Play();
  s->PlayOneShot(Resources::Load<AudioClip>("Sounds/half"));
  Destroy(s->gameObject());
  t.Step(1);
  EXPECT_EQ(AudioSystem::Current()->voiceCount(), 0u);
}

TEST_F(NullAudio, ListenerPauseHoldsEverySound) {
  GameObject::Create("Ears")->AddComponent<AudioListener>();
  AudioSource* s = NewSource();
  s->Play();
  t.Step(25);
  AudioListener::SetPause(true);
  // Longer than the whole clip, so the source would have finished if the pause did not hold it.
  t.Step(100);
  AudioListener::SetPause(false);
  EXPECT_NEAR(s->time(), 0.5f, 1e-4);
  LogCapture cap;
  // The second listener is reported as soon as it is added, before any step.
  GameObject::Create("MoreEars")->AddComponent<AudioListener>();
  EXPECT_TRUE(cap.Contains("2 active audio listeners"));
}

TEST_F(NullAudio, ClipsMadeInCodePlayForTheirLength) {
  auto made = AudioClip::Create("beep", 2205, 1, 22050);  // 0.1 s
  EXPECT_FLOAT_EQ(made->length(), 0.1f);
  AudioSource* s = NewSource();
  // The source only refers to the clip; made still owns it.
  s->clip = made.get();
  s->Play();
  t.Step(4);
  EXPECT_TRUE(s->isPlaying());
  t.Step(2);
  EXPECT_FALSE(s->isPlaying());
  s->Play();
  // Frees the clip under a running voice. The next step must end that voice, although only one
  // frame of the 0.1 s has been played.
  made.reset();  // the clip goes while it plays
  t.Step(1);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(AudioSystem::Current()->voiceCount(), 0u);
}
