// Playing sounds: ids, the music player and the two source pools, routing to
// the mixer groups, and the single-instance liquid sounds.
#include <functional>
#include <set>

#include "SoundFixture.h"
#include "platform/core/Log.h"

namespace sound_tests {
namespace {

using platform::AudioMixerGroup;

std::string GroupOf(const AudioSource* s) {
  AudioMixerGroup* g = s ? s->outputAudioMixerGroup() : nullptr;
  return g ? g->name : "<none>";
}

class SoundPlayback : public SoundFixture {
 protected:
  // A failed assertion in SetUp keeps the test body from running, so the tests below can use the
  // sound pointer without checking it.
  void SetUp() override { ASSERT_NE(MakeSound(), nullptr); }
};

TEST_F(SoundPlayback, IdsOutsideTheClipListPlayNothing) {
  // The literal count fixes the valid ids at 0 to 34. The loops below try both edges, -1 and 35,
  // and a value far outside, for each sound type.
  ASSERT_EQ(sound->clips.size(), 35u);
  for (SoundType type : {SoundType::MUSIC, SoundType::SFX, SoundType::AMBIENCE}) {
    for (int id : {-1, 35, 1000}) {
      EXPECT_EQ(sound->Play(type, id, false), nullptr) << "type " << static_cast<int>(type) << " id " << id;
    }
  }
  EXPECT_EQ(sound->PlaySFX(ExSoundIDs::EMPTY), nullptr);
  EXPECT_EQ(sound->PlayBGM(SoundIDs::EMPTY), nullptr);
}

TEST_F(SoundPlayback, EachCallPlaysItsClipOnTheRightKindOfSource) {
  struct Case {
    const char* call;
    // Kept as a function so that the sound starts when its row is reached, not while the table is
    // being built.
    std::function<AudioSource*()> play;
    int clipId;
    bool loops;
    const char* group;
  };
  // Unless told otherwise, effects play once while music and ambience loop. The rows with an
  // explicit flag show that it overrides this for effects and ambience.
  const Case cases[] = {
      {"PlaySFX(ExSoundIDs)", [&] { return sound->PlaySFX(ExSoundIDs::UI_BACK); }, 12, false, "SFX"},
      {"PlaySFX(SoundIDs)", [&] { return sound->PlaySFX(SoundIDs::SFX_SONIC_BRAND); }, 0, false, "SFX"},
      {"PlaySFX(int)", [&] { return sound->PlaySFX(26); }, 26, false, "SFX"},
      {"Play(SFX, looping)", [&] { return sound->Play(SoundType::SFX, 24, true); }, 24, true, "SFX"},
      {"PlayBGM(ExSoundIDs)", [&] { return sound->PlayBGM(ExSoundIDs::BGM); }, 1, true, "Music"},
      {"PlayBGM(int)", [&] { return sound->PlayBGM(15); }, 15, true, "Music"},
      {"PlayAmbience(ExSoundIDs)", [&] { return sound->PlayAmbience(ExSoundIDs::AMB_LASER); }, 31, true, "Ambience"},
      {"PlayAmbience(int)", [&] { return sound->PlayAmbience(30); }, 30, true, "Ambience"},
      {"PlayAmbience(int, once)", [&] { return sound->PlayAmbience(30, false); }, 30, false, "Ambience"},
      {"PlayAmbience(SoundIDs, once)", [&] { return sound->PlayAmbience(SoundIDs::SFX_SONIC_BRAND, false); }, 0, false,
       "Ambience"},
  };
  // Sounds from earlier rows may still be running, so each row looks just at the source its own
  // call returned.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    AudioSource* s = c.play();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->clip.get(), Clip(c.clipId));
    EXPECT_EQ(s->loop, c.loops);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(GroupOf(s), c.group);
    EXPECT_EQ(s->transform()->parent(), sound->transform()) << "every source hangs under the sound system";
  }
  EXPECT_EQ(sound->PlayBGM(ExSoundIDs::BGM), sound->MusicPlayer.get()) << "music has its one player";
}

TEST_F(SoundPlayback, SwitchesAndLevelsReachOnlyTheirOwnGroup) {
  AudioSource* music = sound->PlayBGM(ExSoundIDs::BGM);
  AudioSource* sfx = sound->PlaySFX(ExSoundIDs::SFX_CHEER);
  AudioSource* amb = sound->PlayAmbience(ExSoundIDs::AMB_DRAWING);
  ASSERT_TRUE(music && sfx && amb);
  // With the levels at 0 dB the gain is 1, the starting point for the checks that follow.
  EXPECT_FLOAT_EQ(music->outputGain(), 1.0f);

  sound->OnEnableMusic(false);
  EXPECT_FLOAT_EQ(music->outputGain(), 0.0f);
  EXPECT_FLOAT_EQ(sfx->outputGain(), 1.0f);
  EXPECT_FLOAT_EQ(amb->outputGain(), 1.0f);
  EXPECT_TRUE(music->isPlaying()) << "muting goes through the mixer; the music keeps running";

  // Half the level maps to -40 dB, and 10^(-40 / 20) gives the gain of 0.01 expected below.
  sound->OnSFXVolumeChange(0.5f, true);  // -40 dB
  EXPECT_NEAR(sfx->outputGain(), 0.01f, 1e-5);
  EXPECT_FLOAT_EQ(amb->outputGain(), 1.0f);

  sound->OnEnableAmb(false);
  EXPECT_FLOAT_EQ(amb->outputGain(), 0.0f);
  EXPECT_NEAR(sfx->outputGain(), 0.01f, 1e-5);

  // Effects were still at 0.01 from their own level. Silencing the master brings them to 0, since
  // the levels multiply along the group chain.
  sound->OnMasterVolumeChange(0.0f);
  EXPECT_FLOAT_EQ(sfx->outputGain(), 0.0f) << "the master level is above every group";
}

TEST_F(SoundPlayback, PlaysNothingNewWhenASwitchIsOffButStillPlays) {
  // The switch works on the mixer level alone: a source is still taken and runs, but its output
  // gain is 0.
  sound->OnEnableSFX(false);
  AudioSource* s = sound->PlaySFX(ExSoundIDs::UI_ACCEPT);
  ASSERT_NE(s, nullptr) << "playing never looks at the switches";
  EXPECT_TRUE(s->isPlaying());
  EXPECT_FLOAT_EQ(s->outputGain(), 0.0f);
}

TEST_F(SoundPlayback, RandomEffectDrawsEveryIdOfTheRangeAndNoOther) {
  std::set<int> drawn;
  // Both ends of the range can be drawn. With even odds, the chance of missing one given id of
  // three in 60 draws is (2/3)^60, about 3 in 100 billion, so the test does not fail by luck.
  for (int i = 0; i < 60; ++i) {
    AudioSource* s = sound->PlayRandomSFX(2, 4);
    ASSERT_NE(s, nullptr);
    // Compares with the clips of all 35 ids and not just 2 to 4, so that a draw outside the range
    // would show up in the set.
    for (int id = 0; id < 35; ++id)
      if (s->clip.get() == Clip(id)) drawn.insert(id);
    t.Step(20);  // let it end, so the pool stays small
  }
  EXPECT_EQ(drawn, (std::set<int>{2, 3, 4}));

  // Equal bounds are a valid range of one id.
  AudioSource* s = sound->PlayRandomSFX(ExSoundIDs::UI_ACCEPT, ExSoundIDs::UI_ACCEPT);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->clip.get(), Clip(ExSoundIDs::UI_ACCEPT));
}

// ---------------------------------------------------------------- pools

TEST_F(SoundPlayback, EffectsAtOnceTakeTwoSourcesAndAFinishedOneIsReusedFirst) {
  struct Case {
    const char* pool;
    std::function<AudioSource*(ExSoundIDs)> play;
  };
  // Ambience is played here with looping off; a looping source would not finish and could never
  // become free again.
  const Case cases[] = {
      {"effects", [&](ExSoundIDs id) { return sound->PlaySFX(id); }},
      {"ambience", [&](ExSoundIDs id) { return sound->Play(SoundType::AMBIENCE, static_cast<int>(id), false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pool);
    AudioSource* a = c.play(ExSoundIDs::UI_ACCEPT);
    // The first source is still busy within the same frame, so the second sound needs another one.
    AudioSource* b = c.play(ExSoundIDs::UI_BACK);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    t.Step(20);  // both are 0.15 s or shorter
    EXPECT_FALSE(a->isPlaying());
    EXPECT_FALSE(b->isPlaying());
    EXPECT_EQ(c.play(ExSoundIDs::UI_RESET), a) << "the pool is walked in the order its sources were made";
    EXPECT_EQ(c.play(ExSoundIDs::UI_RESET), b);
    // Both sources were just taken again, so this request finds none free and a new source has to
    // be made.
    AudioSource* third = c.play(ExSoundIDs::UI_RESET);
    EXPECT_TRUE(third != a && third != b) << "a pool with every source busy grows";
    // Lets the three sounds end before the other pool is tried.
    t.Step(20);
  }
}

TEST_F(SoundPlayback, APausedSourceIsBusyUntilItIsStopped) {
  struct Case {
    const char* when;
    SoundType type;
    int framesBeforePause;
  };
  // Zero frames pauses the source before the engine has advanced at all, three frames pauses it in
  // the middle of its sound. Both must look busy, although a paused source reports that it is not
  // playing.
  const Case cases[] = {
      {"effect paused at once", SoundType::SFX, 0},
      {"effect paused while playing", SoundType::SFX, 3},
      {"ambience paused at once", SoundType::AMBIENCE, 0},
      {"ambience paused while playing", SoundType::AMBIENCE, 3},
  };
  const int cheer = static_cast<int>(ExSoundIDs::SFX_CHEER);  // 1.2 s
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    AudioSource* held = sound->Play(c.type, cheer, false);
    ASSERT_NE(held, nullptr);
    t.Step(c.framesBeforePause);
    held->Pause();
    // Remembered to show later that the search for a free source has not touched the playback
    // position.
    const float pausedAt = held->time();

    AudioSource* other = sound->Play(c.type, static_cast<int>(ExSoundIDs::UI_ACCEPT), false);
    EXPECT_NE(other, held);
    // After this the other source has finished, while the held one would have ended as well had it
    // not been paused. The next request must therefore choose the finished one.
    t.Step(100);  // far past the paused clip's length
    AudioSource* later = sound->Play(c.type, static_cast<int>(ExSoundIDs::UI_ACCEPT), false);
    EXPECT_NE(later, held);
    EXPECT_EQ(later, other) << "the finished source is the free one";
    EXPECT_EQ(held->clip.get(), Clip(cheer)) << "the paused source keeps its sound";
    EXPECT_FALSE(held->isPlaying());
    EXPECT_FLOAT_EQ(held->time(), pausedAt) << "looking for a free source does not move a paused one";

    held->UnPause();
    EXPECT_TRUE(held->isPlaying()) << "the holder can resume it";
    held->Stop();
    // By now both sources are free. The held one is expected because it comes earlier in the order
    // in which the pool is walked.
    t.Step(20);
    EXPECT_EQ(sound->Play(c.type, cheer, false), held) << "once stopped, it is free again";
    // Stopped at once so that the next row of the same type starts with a free pool.
    held->Stop();
  }
}

TEST_F(SoundPlayback, EffectSourcesKeepTheirLocalPlacementAndAmbienceSourcesTheirWorldPlacement) {
  // Moved before any effect or ambience source exists, because the placement is settled when a
  // source is made and hung under the system.
  sound->transform()->SetPosition(platform::Vector3(10, 0, 0));
  AudioSource* sfx = sound->PlaySFX(ExSoundIDs::UI_ACCEPT);
  AudioSource* amb = sound->PlayAmbience(ExSoundIDs::AMB_LASER);
  ASSERT_TRUE(sfx && amb);
  // The effect source keeps its local position of 0 under a parent at 10, which puts it at 10 in
  // the world.
  EXPECT_NEAR(sfx->transform()->position().x, 10.0f, 1e-5);
  EXPECT_NEAR(amb->transform()->position().x, 0.0f, 1e-5);
  // The ambience source stays at 0 in the world, so its local position becomes 0 - 10 = -10.
  EXPECT_NEAR(amb->transform()->localPosition().x, -10.0f, 1e-5);
}

TEST_F(SoundPlayback, ADestroyedEffectSourceIsSkipped) {
  AudioSource* a = sound->PlaySFX(ExSoundIDs::UI_ACCEPT);
  ASSERT_NE(a, nullptr);
  // Stopping alone would make this source the next one to be reused. Destroying it and stepping
  // removes the object, so the pool has to pass over it and still deliver a playing source.
  a->Stop();
  platform::Destroy(a->gameObject());
  t.Step();
  AudioSource* b = sound->PlaySFX(ExSoundIDs::UI_ACCEPT);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->isPlaying());
}

TEST_F(SoundPlayback, ASourceTemplateWithoutAnAudioSourceLogsAndPlaysNothing) {
  auto plain = std::make_unique<platform::Prefab>();
  // The template holds a name and no components, so a copy of it can be made but has no
  // AudioSource.
  plain->tree = std::make_shared<const platform::Json>(platform::Json::parse(R"({"name": "Plain"})"));
  // Handed over to the resource store under a test path and then loaded like any other resource.
  t->resources().Put("Tests/Plain", typeid(platform::Prefab), std::move(plain));
  auto* plainPrefab = platform::Resources::Load<platform::Prefab>("Tests/Plain");
  ASSERT_NE(plainPrefab, nullptr);

  struct Case {
    SoundType type;
    // Points at the field of the sound system, so that the loop can put the broken template in its
    // place.
    platform::Ref<platform::Prefab>* preb;
    const char* line;
  };
  const Case cases[] = {
      {SoundType::SFX, &sound->SFXPlayerPreb, "[SoundSystem]SFXPlayerPreb had issue"},
      {SoundType::AMBIENCE, &sound->AmbPlayerPreb, "[SoundSystem]AmbPlayerPreb had issue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    *c.preb = plainPrefab;
    // A fresh capture in each round, so a message from the effects round cannot satisfy the
    // ambience round.
    platform::LogCapture cap;
    // Nothing has been played yet, so the pool has no source to reuse and must make one from the
    // broken template.
    EXPECT_EQ(sound->Play(c.type, 11, false), nullptr);
    EXPECT_TRUE(cap.Contains(platform::LogLevel::Error, c.line));
    // The rejected copy is gone only after a step.
    t.Step();
    EXPECT_EQ(platform::GameObject::Find("Plain"), nullptr) << "the broken copy does not linger";
  }
}

// ---------------------------------------------------------------- liquids

struct Liquid {
  const char* name;
  ExSoundIDs id;
  // Plain function pointers are enough: the lambdas in the table capture nothing and get the sound
  // system as an argument.
  void (*play)(SoundSystem&);
  void (*stop)(SoundSystem&);
};
const Liquid kLiquids[] = {
    {"lava", ExSoundIDs::AMB_LAVA_LOOP, [](SoundSystem& s) { s.PlaySingleLavaSFX(); },
     [](SoundSystem& s) { s.ForceStopLavaSFX(); }},
    {"water", ExSoundIDs::SFX_WATER, [](SoundSystem& s) { s.PlaySingleWaterSFX(); },
     [](SoundSystem& s) { s.ForceStopWaterSFX(); }},
};

TEST_F(SoundPlayback, ALiquidSoundRunsOnceAtATimeAndAgainAfterItEnds) {
  for (const Liquid& l : kLiquids) {
    SCOPED_TRACE(l.name);
    l.play(*sound);
    auto playing = PlayingWith(l.id);
    ASSERT_EQ(playing.size(), 1u);
    AudioSource* first = playing[0];
    EXPECT_FALSE(first->loop) << "played once, as an effect";
    EXPECT_EQ(GroupOf(first), "SFX");
    // Moves the playback position away from the start, so that a restart by the second request
    // would be visible in the time.
    t.Step(10);
    const float at = first->time();
    l.play(*sound);
    EXPECT_EQ(PlayingWith(l.id).size(), 1u) << "a request while it plays plays nothing new";
    EXPECT_FLOAT_EQ(first->time(), at) << "and does not restart it";

    t.Step(100);  // longer than both clips
    EXPECT_TRUE(PlayingWith(l.id).empty());
    l.play(*sound);
    EXPECT_EQ(PlayingWith(l.id).size(), 1u) << "once it ended, the next request plays it again";

    // A forced stop takes effect at once, with no step before the source counts as silent or
    // before the next request plays again.
    l.stop(*sound);
    EXPECT_TRUE(PlayingWith(l.id).empty());
    l.play(*sound);
    EXPECT_EQ(PlayingWith(l.id).size(), 1u) << "after a forced stop, too";
    l.stop(*sound);
    t.Step();
  }
}

// Liquid sounds borrow sources from the shared effects pool, so a remembered source may be stopped
// or reused behind the system's back. It counts as the running liquid only while it is playing and
// still has the liquid's clip. The three parts below are a forced stop on a reused source, a new
// request after a stop, and a new request on a reused source.
TEST_F(SoundPlayback, ALiquidSoundWhoseSourceWentToAnotherSoundCountsAsNone) {
  for (const Liquid& l : kLiquids) {
    SCOPED_TRACE(l.name);
    l.play(*sound);
    AudioSource* liquid = PlayingWith(l.id).at(0);
    liquid->Stop();  // ended within this frame, before the sound system looked
    // No step lies between the stop and this request, so the sound system still remembers the
    // source as the liquid's when it goes to the cheer.
    AudioSource* other = sound->PlaySFX(ExSoundIDs::SFX_CHEER);
    ASSERT_EQ(other, liquid) << "the free source went to another sound";

    l.stop(*sound);
    EXPECT_TRUE(other->isPlaying()) << "a forced stop leaves the other sound alone";
    EXPECT_EQ(other->clip.get(), Clip(ExSoundIDs::SFX_CHEER));

    // The cheer is still running on its source, so the liquid has to start on a different one.
    l.play(*sound);
    liquid = PlayingWith(l.id).at(0);
    liquid->Stop();
    l.play(*sound);
    EXPECT_EQ(PlayingWith(l.id).size(), 1u) << "a stopped liquid source is no running sound";

    liquid = PlayingWith(l.id).at(0);
    liquid->Stop();
    AudioSource* taken = sound->PlaySFX(ExSoundIDs::SFX_CHEER);
    ASSERT_EQ(taken, liquid);
    // The remembered source is playing, but with the cheer's clip. Checking isPlaying alone would
    // take it for the liquid and start nothing.
    l.play(*sound);
    EXPECT_EQ(PlayingWith(l.id).size(), 1u) << "a liquid source that plays another clip is no running sound";
    EXPECT_EQ(taken->clip.get(), Clip(ExSoundIDs::SFX_CHEER));
    l.stop(*sound);
    // Lets both cheers end, so that the next liquid starts with free sources.
    t.Step(100);
  }
}

TEST_F(SoundPlayback, TheGasLoopRunsWhileAnySpawnerHoldsIt) {
  auto gasPlaying = [&] { return PlayingWith(ExSoundIDs::SFX_GAS_1).size(); };
  // Each call adds one hold, and only the first starts the loop: after two calls the count is 2
  // with one source playing.
  sound->PlaySingleGasAmb();
  sound->PlaySingleGasAmb();
  ASSERT_EQ(gasPlaying(), 1u) << "two holders share one loop";
  AudioSource* gas = PlayingWith(ExSoundIDs::SFX_GAS_1)[0];
  EXPECT_TRUE(gas->loop);
  EXPECT_EQ(GroupOf(gas), "Ambience");

  // Brings the count from 2 to 1, which must leave the loop running.
  sound->StopSingleGas();
  t.Step(100);  // longer than the clip: it loops
  EXPECT_EQ(gasPlaying(), 1u) << "one holder left";
  sound->StopSingleGas();
  EXPECT_EQ(gasPlaying(), 0u) << "the last release stops it";
  sound->StopSingleGas();  // one release too many: the count stays at 0

  // The count goes from 0 to 1 and the loop starts anew. Had the extra release taken it to -1,
  // this hold would have brought it only to 0 and the holds would no longer match the releases.
  sound->PlaySingleGasAmb();
  EXPECT_EQ(gasPlaying(), 1u);
  sound->StopSingleGas();
  EXPECT_EQ(gasPlaying(), 0u) << "a single hold is released by a single release";
}

}  // namespace
}  // namespace sound_tests
