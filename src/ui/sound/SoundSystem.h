#pragma once
// Plays every sound of the game: one music player, a growing pool of effect
// sources and a growing pool of ambience sources, all routed through the
// audio mixer whose exposed volumes carry the player's settings. A sound is
// addressed by its id, the index of its clip in `clips`. The scene template
// "Audio/SoundSystem" wires the clips, the mixer and the source templates.
//
//   if (auto* s = SoundSystem::Instance()) s->PlaySFX(ExSoundIDs::UI_ACCEPT);
//
// Muting goes through the mixer only: playing never looks at the switches.
#include <cstdint>
#include <vector>

#include "foundation/Singleton.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Resources.h"
#include "ui/sound/AudioSetting.h"
#include "ui/sound/SoundIDs.h"
#include "ui/sound/SoundType.h"

namespace LumaFox {

class SoundSystem : public Utilities::SingletonMonoBehavior<SoundSystem> {
 public:
  // The mixer's exposed volume parameters.
  static constexpr const char* MASTER_VOLUME = "MasterVolume";
  static constexpr const char* MUSIC_VOLUME = "MusicVolume";
  static constexpr const char* SFX_VOLUME = "SFXVolume";
  static constexpr const char* AMB_VOLUME = "AmbienceVolume";
  // The mixer level that counts as silent, in decibels.
  static constexpr float MIN_MIXER_VALUE = -80.0f;
  // The key-value store key of the settings.
  static constexpr const char* SETTING_KEY = "AUDIO_SETTING";

  // ---- set on the template
  platform::Ref<platform::AudioMixer> Mixer;
  platform::Ref<platform::AudioSource> MusicPlayer;
  platform::Ref<platform::Prefab> SFXPlayerPreb;
  platform::Ref<platform::Prefab> AmbPlayerPreb;
  std::vector<platform::Ref<platform::AudioClip>> clips;

  // ---- playing; each returns the source that plays, or none
  platform::AudioSource* Play(SoundType type, int32_t id, bool loop);
  platform::AudioSource* Play(SoundType type, SoundIDs id, bool loop);
  platform::AudioSource* PlaySFX(ExSoundIDs id);
  platform::AudioSource* PlaySFX(SoundIDs id);
  platform::AudioSource* PlaySFX(int32_t id);
  // An effect drawn uniformly from `from` to `to`, both included.
  platform::AudioSource* PlayRandomSFX(ExSoundIDs from, ExSoundIDs to);
  platform::AudioSource* PlayRandomSFX(SoundIDs from, SoundIDs to);
  platform::AudioSource* PlayRandomSFX(int32_t from, int32_t to);
  platform::AudioSource* PlayBGM(ExSoundIDs id);
  platform::AudioSource* PlayBGM(SoundIDs id);
  platform::AudioSource* PlayBGM(int32_t id);
  platform::AudioSource* PlayAmbience(SoundIDs id, bool loop = true);
  platform::AudioSource* PlayAmbience(int32_t id, bool loop = true);
  platform::AudioSource* PlayAmbience(ExSoundIDs id);  // always loops

  // ---- the single running instance of each liquid sound
  void PlaySingleLavaSFX();
  void PlaySingleWaterSFX();
  void ForceStopLavaSFX();
  void ForceStopWaterSFX();
  // Each liquid spawner that wants the gas loop holds it once and releases it
  // once; the loop runs while anyone holds it.
  void PlaySingleGasAmb();
  void StopSingleGas();

  // ---- switches and levels (levels 0 to 1)
  bool IsMusicEnable() const { return setting.musicEnabled; }
  bool IsSFXEnable() const { return setting.sfxEnabled; }
  bool IsAmbEnable() const { return setting.ambEnabled; }
  void OnEnableMusic(bool enable);
  void OnEnableSFX(bool enable);
  void OnEnableAmb(bool enable);
  void OnSoundStatusChanged(SoundType type, bool enable);
  void OnMusicVolumeChange(float value, bool settingChange);
  void OnSFXVolumeChange(float value, bool settingChange);
  void OnAmbVolumeChange(float value, bool settingChange);
  void OnVolumeChanged(SoundType type, float volume);
  void OnVolumeChangeByPercent(SoundType type, float percent, bool forceSettingChange);
  void ReduceLoopTypeVolume();
  void ResumeLoopTypeVolume();
  void LowerBGMVolume();
  void ResumeBGMVolume();
  void OnMasterVolumeChange(float value);
  // Silences everything while another app plays audio.
  void CheckMasterVolume();

  // Hangs a source's object back under the sound system, keeping its local placement.
  void ReturnAudioSource(platform::Transform* source);

  // True once a sound system has been destroyed; it stays true.
  static bool IsDestroy() { return isDestroy; }

  void Fields(platform::FieldVisitor& v) override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

 private:
  enum class Group { Music, SFX, Ambience };
  void SetLevel(const char* parameter, float level);
  void EnableGroup(Group group, bool enable);
  void ChangeGroupVolume(Group group, float value, bool settingChange);
  void LoadSetting();
  platform::AudioSource* GetSFXSource();
  platform::AudioSource* GetAmbSource();
  platform::AudioSource* MakeSource(const platform::Ref<platform::Prefab>& preb, bool keepWorldPlacement,
                                    const char* issue);
  // A liquid sound is running when its source still plays that sound's clip.
  bool IsRunning(const platform::Ref<platform::AudioSource>& source, int32_t id) const;

  std::vector<platform::Ref<platform::AudioSource>> sfxPool;
  std::vector<platform::Ref<platform::AudioSource>> ambPool;
  AudioSetting setting;
  platform::Ref<platform::AudioSource> lavaSource;
  platform::Ref<platform::AudioSource> waterSource;
  platform::Ref<platform::AudioSource> gasSource;
  int32_t gasLinkedCount = 0;

  static inline bool isDestroy = false;
};

}  // namespace LumaFox
