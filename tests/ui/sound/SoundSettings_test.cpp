// The player's audio settings: read at start (clamped), carried to the mixer
// in decibels, changed by the switches and levels, written on pause.
#include <functional>

#include "SoundFixture.h"

namespace sound_tests {
namespace {

using LumaFox::OfflineData;

// Checks the sound system from both ends: the mixer parameters, read with Db(), and the settings
// text, read with Persisted(). A test builds a system with MakeSound(), optionally from given
// JSON, calls it through the fixture's sound pointer and tears it down with Discard() before
// building another. Expected decibels follow one straight line, 80 * level - 80, so level 1 is 0
// dB, 0.5 is -40 and 0 is -80. A group that is switched off also reads -80, whatever level it
// remembers.
constexpr const char* kMusic = SoundSystem::MUSIC_VOLUME;
constexpr const char* kSfx = SoundSystem::SFX_VOLUME;
constexpr const char* kAmb = SoundSystem::AMB_VOLUME;
constexpr const char* kMaster = SoundSystem::MASTER_VOLUME;

using SoundSettings = SoundFixture;

// The ambience level is left out here because start does not send it to the mixer; only its switch
// is compared.
TEST_F(SoundSettings, StartCarriesTheStoredSettingsToTheMixer) {
  struct Case {
    const char* stored;  // nullptr: nothing stored
    // -80 can come from either cause: a stored level of 0.0 with the switch on, or a level of 0.5
    // with the switch off. The flags below tell the two apart.
    float musicDb, sfxDb;
    bool musicOn, sfxOn, ambOn;
  };
  // A stored 0.8 gives 80 * 0.8 - 80 = -16. One member of the wrong type discards the whole
  // record: with "loud" as the music level, the valid "musicEnabled":false beside it is lost too
  // and music starts switched on.
  const Case cases[] = {
      {nullptr, 0, 0, true, true, true},
      {R"({"musicVolume":0.5,"musicEnabled":false})", -80, 0, false, true, true},
      {R"({"musicVolume":0.75,"sfxVolume":0.8})", -20, -16, true, true, true},
      {R"({"sfxVolume":0.0,"sfxEnabled":true})", 0, -80, true, true, true},
      {R"({"sfxVolume":0.5,"sfxEnabled":false,"ambEnabled":false})", 0, -80, true, false, false},
      // Levels outside 0..1 are clamped when read.
      {R"({"musicVolume":1.5,"sfxVolume":-0.5})", 0, -80, true, true, true},
      {R"({"musicVolume":1e300,"sfxVolume":-1e300})", 0, -80, true, true, true},
      // Text that yields no settings record gives the defaults.
      {"not json", 0, 0, true, true, true},
      {"[1, 2]", 0, 0, true, true, true},
      {"null", 0, 0, true, true, true},
      {"", 0, 0, true, true, true},
      {R"({"musicVolume":"loud","musicEnabled":false})", 0, 0, true, true, true},
      // Members the record does not know are ignored.
      {R"({"musicVolume":0.5,"pitch":3})", -40, 0, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "<nothing stored>");
    // MakeSound without a text reads whatever is already in storage, so the key has to be removed
    // for this case to mean "nothing stored".
    if (!c.stored) OfflineData::ClearKey(SoundSystem::SETTING_KEY);
    ASSERT_NE(MakeSound(c.stored ? std::optional<std::string>(c.stored) : std::nullopt), nullptr);
    EXPECT_FLOAT_EQ(Db(kMusic), c.musicDb);
    EXPECT_FLOAT_EQ(Db(kSfx), c.sfxDb);
    EXPECT_FLOAT_EQ(Db(kMaster), 0.0f) << "no other app plays audio on the desktop";
    EXPECT_EQ(sound->IsMusicEnable(), c.musicOn);
    EXPECT_EQ(sound->IsSFXEnable(), c.sfxOn);
    EXPECT_EQ(sound->IsAmbEnable(), c.ambOn);
    Discard();
  }
}

TEST_F(SoundSettings, TheAmbienceLevelIsTheMixersOwnUntilFirstTouched) {
  ASSERT_NE(MakeSound(R"({"ambVolume":0.5,"ambEnabled":false})"), nullptr);
  EXPECT_FLOAT_EQ(Db(kAmb), 0.0f) << "start leaves the ambience alone";
  // 0.25 replaces the stored 0.5, so the -60 expected after switching on shows that the newer
  // level is the one remembered.
  sound->OnAmbVolumeChange(0.25f, true);
  EXPECT_FLOAT_EQ(Db(kAmb), 0.0f) << "a level change while ambience is off is silent";
  sound->OnEnableAmb(true);
  EXPECT_FLOAT_EQ(Db(kAmb), -60.0f) << "switching on applies the remembered level";
}

TEST_F(SoundSettings, ASwitchedOffGroupRemembersItsLevelSilently) {
  ASSERT_NE(MakeSound(R"({"musicVolume":0.5,"musicEnabled":false})"), nullptr);
  EXPECT_FLOAT_EQ(Db(kMusic), -80.0f);
  sound->OnEnableMusic(true);
  EXPECT_FLOAT_EQ(Db(kMusic), -40.0f);

  sound->OnEnableMusic(false);
  sound->OnMusicVolumeChange(0.3f, true);
  EXPECT_FLOAT_EQ(Db(kMusic), -80.0f);
  // The comma in the searched text makes the match exact: a value written as 0.30000001 would not
  // be found.
  EXPECT_NE(Persisted().find(R"("musicVolume":0.3,)"), std::string::npos) << "but stores it";
  sound->OnEnableMusic(true);
  // 0.3 has no exact binary form, so 80 * 0.3 - 80 = -56 is compared with a tolerance.
  EXPECT_NEAR(Db(kMusic), -56.0f, 1e-4);
}

// Every level operation from the same stored settings: the mixer parameter it
// moves, and what the next pause stores (whether the change was kept).
TEST_F(SoundSettings, LevelOperationsMoveTheirParameterAndStoreOnlyWhenAsked) {
  const std::string stored =
      R"({"sfxVolume":0.5,"musicVolume":0.5,"ambVolume":0.5,"musicEnabled":true,"sfxEnabled":true,"ambEnabled":true})";
  // Builds the expected text by swapping one value: with("musicVolume", "0.25") finds the quoted
  // key, then replaces everything up to the next comma or closing brace, which ends the last
  // member. The member must occur in the text, as a failed search is not checked. The literal has
  // to stay identical to the one in stored.
  auto with = [](const char* member, const char* value) {
    std::string s =
        R"({"sfxVolume":0.5,"musicVolume":0.5,"ambVolume":0.5,"musicEnabled":true,"sfxEnabled":true,"ambEnabled":true})";
    const std::string key = std::string("\"") + member + "\":";
    const size_t at = s.find(key) + key.size();
    s.replace(at, s.find_first_of(",}", at) - at, value);
    return s;
  };
  // Stands for a type that is none of the three named in the table; the rows using it expect the
  // same result as SFX.
  const SoundType other = static_cast<SoundType>(7);
  struct Case {
    const char* name;
    std::function<void(SoundSystem&)> op;
    const char* parameter;
    float db;
    // The whole text is compared, so a row also fails if its operation disturbs any other member.
    std::string persisted;
  };
  // The percent rows scale the current level: 0.5 * 0.5 = 0.25, hence -60. ReduceLoopTypeVolume
  // brings 0.5 down to 0.4, hence -48, for music and ambience alone.
  const Case cases[] = {
      {"OnVolumeChanged(MUSIC)", [](SoundSystem& s) { s.OnVolumeChanged(SoundType::MUSIC, 0.25f); }, kMusic, -60,
       with("musicVolume", "0.25")},
      {"OnVolumeChanged(SFX)", [](SoundSystem& s) { s.OnVolumeChanged(SoundType::SFX, 0.25f); }, kSfx, -60,
       with("sfxVolume", "0.25")},
      {"OnVolumeChanged(AMBIENCE)", [](SoundSystem& s) { s.OnVolumeChanged(SoundType::AMBIENCE, 0.25f); }, kAmb, -60,
       with("ambVolume", "0.25")},
      {"OnVolumeChanged(other)", [&](SoundSystem& s) { s.OnVolumeChanged(other, 0.25f); }, kSfx, -60,
       with("sfxVolume", "0.25")},
      {"OnMusicVolumeChange(not kept)", [](SoundSystem& s) { s.OnMusicVolumeChange(0.25f, false); }, kMusic, -60,
       stored},
      {"OnSoundStatusChanged(MUSIC)", [](SoundSystem& s) { s.OnSoundStatusChanged(SoundType::MUSIC, false); }, kMusic,
       -80, with("musicEnabled", "false")},
      {"OnSoundStatusChanged(AMBIENCE)", [](SoundSystem& s) { s.OnSoundStatusChanged(SoundType::AMBIENCE, false); },
       kAmb, -80, with("ambEnabled", "false")},
      {"OnSoundStatusChanged(SFX)", [](SoundSystem& s) { s.OnSoundStatusChanged(SoundType::SFX, false); }, kSfx, -80,
       with("sfxEnabled", "false")},
      {"OnSoundStatusChanged(other)", [&](SoundSystem& s) { s.OnSoundStatusChanged(other, false); }, kSfx, -80,
       with("sfxEnabled", "false")},
      {"OnVolumeChangeByPercent(MUSIC, not kept)",
       [](SoundSystem& s) { s.OnVolumeChangeByPercent(SoundType::MUSIC, 0.5f, false); }, kMusic, -60, stored},
      {"OnVolumeChangeByPercent(AMBIENCE, kept)",
       [](SoundSystem& s) { s.OnVolumeChangeByPercent(SoundType::AMBIENCE, 0.5f, true); }, kAmb, -60,
       with("ambVolume", "0.25")},
      {"OnVolumeChangeByPercent(other, kept)",
       [&](SoundSystem& s) { s.OnVolumeChangeByPercent(other, 0.5f, true); }, kSfx, -60, with("sfxVolume", "0.25")},
      {"ReduceLoopTypeVolume: music", [](SoundSystem& s) { s.ReduceLoopTypeVolume(); }, kMusic, -48, stored},
      {"ReduceLoopTypeVolume: ambience", [](SoundSystem& s) { s.ReduceLoopTypeVolume(); }, kAmb, -48, stored},
      {"ReduceLoopTypeVolume: effects untouched", [](SoundSystem& s) { s.ReduceLoopTypeVolume(); }, kSfx, -40, stored},
      {"ResumeLoopTypeVolume: music",
       [](SoundSystem& s) {
         s.ReduceLoopTypeVolume();
         s.ResumeLoopTypeVolume();
       },
       kMusic, -40, stored},
      {"ResumeLoopTypeVolume: ambience",
       [](SoundSystem& s) {
         s.ReduceLoopTypeVolume();
         s.ResumeLoopTypeVolume();
       },
       kAmb, -40, stored},
      {"LowerBGMVolume", [](SoundSystem& s) { s.LowerBGMVolume(); }, kMusic, -20, stored},
      {"ResumeBGMVolume: full level whatever is stored",
       [](SoundSystem& s) {
         // Lowering gives -20 and resuming gives 0, not the -40 of the stored 0.5, so the two
         // calls do not cancel out as the loop pair above does.
         s.LowerBGMVolume();
         s.ResumeBGMVolume();
       },
       kMusic, 0, stored},
      {"OnMasterVolumeChange", [](SoundSystem& s) { s.OnMasterVolumeChange(0.25f); }, kMaster, -60, stored},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Passing the text again overwrites what the previous case's pause wrote, so the rows do not
    // depend on their order.
    ASSERT_NE(MakeSound(stored), nullptr);
    c.op(*sound);
    // The mixer is read before Persisted(), since that involves a pause, and resuming from one
    // resets the master level.
    EXPECT_NEAR(Db(c.parameter), c.db, 1e-4);
    EXPECT_EQ(Persisted(), c.persisted);
    Discard();
  }
}

TEST_F(SoundSettings, ResumingTheApplicationRestoresTheMasterLevel) {
  ASSERT_NE(MakeSound(), nullptr);
  sound->OnMasterVolumeChange(0.0f);
  EXPECT_FLOAT_EQ(Db(kMaster), -80.0f);
  t->SetPaused(true);
  // Reading between the two calls pins the change on the resume: the pause itself leaves the level
  // alone.
  EXPECT_FLOAT_EQ(Db(kMaster), -80.0f);
  t->SetPaused(false);
  EXPECT_FLOAT_EQ(Db(kMaster), 0.0f) << "no other app plays audio on the desktop";
}

TEST_F(SoundSettings, SettingsWrittenOnPauseComeBackUnchanged) {
  ASSERT_NE(MakeSound(), nullptr);
  // Three different levels, each exact in binary, so swapped members would show and the text has
  // no rounding.
  sound->OnSFXVolumeChange(0.25f, true);
  sound->OnMusicVolumeChange(0.5f, true);
  sound->OnAmbVolumeChange(0.75f, true);
  sound->OnEnableMusic(false);
  sound->OnEnableAmb(false);
  // Has to come before the first Persisted(), which causes the settings to be written.
  EXPECT_FALSE(OfflineData::ContainsKey(SoundSystem::SETTING_KEY)) << "only a pause writes the settings";

  const std::string expected =
      R"({"sfxVolume":0.25,"musicVolume":0.5,"ambVolume":0.75,"musicEnabled":false,"sfxEnabled":true,"ambEnabled":false})";
  EXPECT_EQ(Persisted(), expected);

  Discard();
  // No text is given, so this second system starts from what the first one's pause stored.
  ASSERT_NE(MakeSound(), nullptr);
  EXPECT_FALSE(sound->IsMusicEnable());
  EXPECT_TRUE(sound->IsSFXEnable());
  EXPECT_FALSE(sound->IsAmbEnable());
  EXPECT_FLOAT_EQ(Db(kMusic), -80.0f);
  EXPECT_FLOAT_EQ(Db(kSfx), -60.0f);
  // Start does not pass the ambience level on, so switching it on is what reveals the restored
  // 0.75 as -20.
  sound->OnEnableAmb(true);
  EXPECT_FLOAT_EQ(Db(kAmb), -20.0f);
  // Puts the switch back, otherwise the text would differ from the expected one in ambEnabled.
  sound->OnEnableAmb(false);
  EXPECT_EQ(Persisted(), expected) << "every field comes back";
}

TEST_F(SoundSettings, ClampedLevelsAreWhatTheNextPauseStores) {
  // The switches are absent from this text and are stored as true, their defaults.
  ASSERT_NE(MakeSound(R"({"sfxVolume":-2,"musicVolume":3,"ambVolume":0.5})"), nullptr);
  EXPECT_EQ(Persisted(),
            R"({"sfxVolume":0.0,"musicVolume":1.0,"ambVolume":0.5,"musicEnabled":true,"sfxEnabled":true,"ambEnabled":true})");
}

TEST_F(SoundSettings, DestroyingTheSoundSystemIsRemembered) {
  ASSERT_NE(MakeSound(), nullptr);
  EXPECT_EQ(SoundSystem::Instance(), sound);
  Discard();
  // From here the fixture's system is gone, so only the static members are asked.
  EXPECT_EQ(SoundSystem::Instance(), nullptr);
  EXPECT_TRUE(SoundSystem::IsDestroy());
}

}  // namespace
}  // namespace sound_tests
