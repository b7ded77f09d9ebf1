// The authored sound content: the mixer, the sound system's scene template
// and its clip list, one generated clip per sound id named after the id.
#include "SoundFixture.h"
#include "platform/core/SceneLoader.h"

namespace sound_tests {
namespace {

using LumaFox::kSoundIdNames;
using LumaFox::SoundIdName;

using SoundContent = SoundFixture;

TEST_F(SoundContent, TheClipOfEveryIdIsTheGeneratedFileNamedAfterIt) {
  ASSERT_NE(MakeSound(), nullptr);
  // A sound id is used directly as an index into the clip list, so the list and the name table
  // must have the same length and order. A clip inserted in the middle would shift the sounds
  // after it.
  ASSERT_EQ(sound->clips.size(), kSoundIdNames.size());
  for (size_t id = 0; id < kSoundIdNames.size(); ++id) {
    SCOPED_TRACE(std::string(kSoundIdNames[id]));
    platform::AudioClip* clip = sound->clips[id].get();
    ASSERT_NE(clip, nullptr) << "the generated file is missing";
    // The resource path carries no extension; the file behind it does, which is checked separately
    // on the next line.
    EXPECT_EQ(clip->resourcePath(), "Audio/Sounds/" + std::string(kSoundIdNames[id]));
    EXPECT_EQ(clip->sourceFile().extension(), ".wav");
    EXPECT_GT(clip->length(), 0.05f);
    EXPECT_LT(clip->length(), 12.0f) << "placeholder sounds stay short";
    EXPECT_EQ(clip->channels(), 1);
  }
}

TEST_F(SoundContent, IdsAndNamesAgree) {
  struct Case {
    int id;
    const char* name;
  };
  // EMPTY has a name although it plays nothing. The last two rows lie outside the list, 35 being
  // one past the final id 34, and give an empty name instead of reading beyond the table.
  const Case cases[] = {
      {static_cast<int>(SoundIDs::EMPTY), "EMPTY"},
      {static_cast<int>(SoundIDs::SFX_SONIC_BRAND), "SFX_SONIC_BRAND"},
      {static_cast<int>(ExSoundIDs::BGM), "BGM"},
      {static_cast<int>(ExSoundIDs::UI_ACCEPT), "UI_ACCEPT"},
      {static_cast<int>(ExSoundIDs::UI_BACK), "UI_BACK"},
      {static_cast<int>(ExSoundIDs::SFX_ELECTRIC_EXPLOSION), "SFX_ELECTRIC_EXPLOSION"},
      {static_cast<int>(ExSoundIDs::AMB_LAVA_LOOP), "AMB_LAVA_LOOP"},
      {static_cast<int>(ExSoundIDs::SFX_WATER), "SFX_WATER"},
      {static_cast<int>(ExSoundIDs::SFX_GAS_1), "SFX_GAS_1"},
      {static_cast<int>(ExSoundIDs::SFX_PICKUP), "SFX_PICKUP"},
      {35, ""},
      {-2, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SoundIdName(c.id), c.name) << "id " << c.id;
}

TEST_F(SoundContent, TheMixerExposesTheFourLevelsOverOneMaster) {
  // The mixer is loaded by itself, with no sound system built, so its levels are checked as
  // authored and no settings have been applied to them.
  auto* mixer = platform::Resources::Load<platform::AudioMixer>("Audio/Main");
  ASSERT_NE(mixer, nullptr);
  ASSERT_NE(mixer->master(), nullptr);
  EXPECT_EQ(mixer->master()->exposedVolume(), SoundSystem::MASTER_VOLUME);
  struct Case {
    const char* group;
    const char* parameter;
  };
  // Each group hangs directly under the master, so the master level scales music, effects and
  // ambience alike, while each group has a parameter of its own.
  for (const Case& c : {Case{"Music", SoundSystem::MUSIC_VOLUME}, Case{"SFX", SoundSystem::SFX_VOLUME},
                        Case{"Ambience", SoundSystem::AMB_VOLUME}}) {
    SCOPED_TRACE(c.group);
    platform::AudioMixerGroup* g = mixer->FindGroup(c.group);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->parent(), mixer->master());
    EXPECT_EQ(g->exposedVolume(), c.parameter);
    // Starting from NaN makes the comparison fail if GetFloat leaves the value untouched. The
    // expected 0 dB is full level, a gain of 1.
    float db = NAN;
    EXPECT_TRUE(mixer->GetFloat(c.parameter, db));
    EXPECT_FLOAT_EQ(db, 0.0f);
  }
}

TEST_F(SoundContent, AScenePlaysThroughTheIncludedTemplate) {
  const auto tree = platform::Json::parse(R"({"objects": [{"template": "Audio/SoundSystem", "id": 1}]})");
  // The system comes from a template reference in scene content instead of MakeSound. The
  // fixture's own pointer therefore stays null, and the test has to go through Instance().
  ASSERT_NE(t->scenes().LoadFromJson(tree, "Sounds", ""), nullptr);
  t.Step();
  SoundSystem* s = SoundSystem::Instance();
  ASSERT_NE(s, nullptr);
  // The music player is a reference inside the template, so this shows that it is still resolved
  // when the template is included in a scene.
  ASSERT_TRUE(s->MusicPlayer);
  AudioSource* music = s->PlayBGM(ExSoundIDs::BGM);
  EXPECT_EQ(music, s->MusicPlayer.get());
  EXPECT_TRUE(music->isPlaying());
  t.Step(50);
  EXPECT_TRUE(music->isPlaying()) << "the music loops";
}

}  // namespace
}  // namespace sound_tests
