/*
 * Checks how mixer volumes in decibels become the gain of a source. Conversion and range limits
 * are tested on the mixer alone; then a mixer loaded from JSON is joined to an AudioSource, whose
 * outputGain() multiplies its own volume, the gains of its group and the parents above, and the
 * listener volume. The last test also reads and writes the group reference as a text field.
 */
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneIO.h"

using namespace platform;

TEST(AudioMixer, DecibelsToGain) {
  struct Row {
    float db;
    float gain;
  };
  // The gain is 10^(dB / 20), so -20 dB gives 0.1. At -80 dB the formula would give 0.0001, but
  // from there down the gain is exactly 0, while -79.9 still follows the curve.
  const Row rows[] = {
      {0.0f, 1.0f},        {-6.0206f, 0.5f}, {-20.0f, 0.1f},   {-40.0f, 0.01f},
      {-79.9f, 1.0116e-4f}, {-80.0f, 0.0f},  {-120.0f, 0.0f},  {6.0206f, 2.0f},
      {20.0f, 10.0f},      {35.0f, 10.0f},   // above +20 dB the gain stays at 10
  };
  // The tolerance scales with the gain; the small fixed part covers the rows of 0 and is still far
  // too tight to let 0.0001 pass as silence.
  for (const Row& r : rows) EXPECT_NEAR(AudioMixer::DecibelsToGain(r.db), r.gain, r.gain * 1e-4f + 1e-7f) << r.db << " dB";
  // Zero has no finite logarithm, so the way back ends at the -80 dB floor.
  EXPECT_FLOAT_EQ(AudioMixer::GainToDecibels(0.0f), -80.0f);
  EXPECT_NEAR(AudioMixer::GainToDecibels(0.5f), -6.0206f, 1e-3);
}

TEST(AudioMixer, ExposedParametersAreKeptWithinRange) {
  testing_support::TestEngine t;
  auto mixer = AudioMixer::CreateStandard();
  // Starts away from the expected 0, so the check shows that GetFloat really wrote to it.
  float db = 1.0f;
  EXPECT_TRUE(mixer->GetFloat("MusicVolume", db));
  EXPECT_FLOAT_EQ(db, 0.0f);
  // Pairs of value set and value kept: anything outside -80 to 20 dB is pulled to the nearer
  // limit, and the call still reports success.
  const std::pair<float, float> sets[] = {{-16.0f, -16.0f}, {-80.0f, -80.0f}, {-200.0f, -80.0f}, {50.0f, 20.0f}};
  for (auto [in, kept] : sets) {
    EXPECT_TRUE(mixer->SetFloat("SFXVolume", in));
    ASSERT_TRUE(mixer->GetFloat("SFXVolume", db));
    EXPECT_FLOAT_EQ(db, kept) << in;
  }
  // Clearing drops the value set last, 20 dB, and the parameter reads its original 0 again.
  EXPECT_TRUE(mixer->ClearFloat("SFXVolume"));
  mixer->GetFloat("SFXVolume", db);
  EXPECT_FLOAT_EQ(db, 0.0f);
  EXPECT_FALSE(mixer->SetFloat("NoSuchVolume", 0.0f));
  EXPECT_FALSE(mixer->GetFloat("NoSuchVolume", db));
  // Part of a path is enough to match.
  ASSERT_EQ(mixer->FindMatchingGroups("Master/Mu").size(), 1u);
  EXPECT_EQ(mixer->FindMatchingGroups("Master/Mu")[0]->path(), "Master/Music");
}

TEST(AudioMixer, GroupGainsMultiplyTheSourceVolume) {
  audio_tests::ResourceFolder folder;
  folder.Write("Audio/Main.mixer.json", R"({ "groups": [
      { "name": "Master", "exposed": "MasterVolume" },
      { "name": "Music", "parent": "Master", "volume": -6.0206, "exposed": "MusicVolume" },
      { "name": "SFX", "exposed": "SFXVolume" } ] })");
  testing_support::TestEngine t(audio_tests::OptionsFor(folder));
  auto* mixer = Resources::Load<AudioMixer>("Audio/Main");
  ASSERT_NE(mixer, nullptr);
  ASSERT_EQ(mixer->groups().size(), 3u);
  // SFX names no parent in the file and is placed under the master group.
  EXPECT_EQ(mixer->FindGroup("SFX")->parent(), mixer->master());

  GameObject* go = GameObject::Create("Speaker");
  auto* source = go->AddComponent<AudioSource>();
  source->volume = 0.8f;
  EXPECT_FLOAT_EQ(source->outputGain(), 0.8f);  // no group: straight out

  // As a template would say it.
  Json fields = {{"outputAudioMixerGroup", "Audio/Main/Music"}};
  ReadContext ctx;
  ReadFields(*source, fields, ctx, "test");
  ASSERT_EQ(source->outputAudioMixerGroup(), mixer->FindGroup("Music"));
  // 0.8 from the source times 0.5 for -6.0206 dB on Music. Master at the same level halves it to
  // 0.2, and the listener's 0.5 then makes it 0.1.
  EXPECT_NEAR(source->outputGain(), 0.4f, 1e-4);
  mixer->SetFloat("MasterVolume", -6.0206f);
  EXPECT_NEAR(source->outputGain(), 0.2f, 1e-4);
  source->mute = true;
  EXPECT_FLOAT_EQ(source->outputGain(), 0.0f);
  source->mute = false;
  AudioListener::SetVolume(0.5f);
  EXPECT_NEAR(source->outputGain(), 0.1f, 1e-4);
  // At the floor the product is exactly 0, whatever the other factors are.
  mixer->SetFloat("MusicVolume", -80.0f);
  EXPECT_FLOAT_EQ(source->outputGain(), 0.0f);

  source->SetOutputAudioMixerGroup(mixer->FindGroup("SFX"));
  Json written = WriteFields(*source, WriteContext{});
  // The saved form is the mixer's resource path plus the group name, the form read above, and not
  // the group's own path under Master.
  EXPECT_EQ(written["outputAudioMixerGroup"], "Audio/Main/SFX");

  LogCapture cap;
  // An unknown group clears the reference; the SFX group set before does not stay.
  ReadFields(*source, Json{{"outputAudioMixerGroup", "Audio/Main/Nope"}}, ctx, "test");
  EXPECT_EQ(source->outputAudioMixerGroup(), nullptr);
  EXPECT_TRUE(cap.Contains("no mixer group \"Audio/Main/Nope\""));
}
