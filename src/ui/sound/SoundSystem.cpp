#include "ui/sound/SoundSystem.h"

#include <algorithm>
#include <exception>

#include "foundation/Logger.h"
#include "foundation/OfflineData.h"
#include "foundation/records/RecordJson.h"
#include "online/backend/LumaFoxSDK.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/util/Random.h"

namespace LumaFox {

using platform::AudioSource;

namespace {

const char* const kTag = "[SoundSystem]";

const auto kRegisterSoundSystem =
    platform::Register<SoundSystem>("LumaFox.SoundSystem")
        .Method("OnEnableMusic", &SoundSystem::OnEnableMusic)
        .Method("OnEnableSFX", &SoundSystem::OnEnableSFX)
        .Method("OnEnableAmb", &SoundSystem::OnEnableAmb)
        .Method("OnMasterVolumeChange", &SoundSystem::OnMasterVolumeChange)
        .Method("CheckMasterVolume", &SoundSystem::CheckMasterVolume)
        .Method("LowerBGMVolume", &SoundSystem::LowerBGMVolume)
        .Method("ResumeBGMVolume", &SoundSystem::ResumeBGMVolume)
        .Method("ReduceLoopTypeVolume", &SoundSystem::ReduceLoopTypeVolume)
        .Method("ResumeLoopTypeVolume", &SoundSystem::ResumeLoopTypeVolume)
        .MethodFn("PlaySFX", [](SoundSystem& s, const platform::MethodArg& a) {
          s.PlaySFX(platform::MethodArgAdapter<int32_t>::From(a));
        });

constexpr int32_t kLavaId = static_cast<int32_t>(ExSoundIDs::AMB_LAVA_LOOP);
constexpr int32_t kWaterId = static_cast<int32_t>(ExSoundIDs::SFX_WATER);
constexpr int32_t kGasId = static_cast<int32_t>(ExSoundIDs::SFX_GAS_1);

// The fraction of their stored levels that music and ambience drop to while
// something else wants the foreground, and the music level for a quiet spell.
constexpr float kLoopTypeReduction = 0.8f;
constexpr float kLoweredBGMLevel = 0.75f;

// A paused source still holds its sound: whoever paused it may resume it, so
// it must not be handed to another sound. The source does not tell whether it
// is paused, so: a source that is not playing but has a clip position is held
// by a pause; at position 0 we let it go on and hold it again at once, which an
// idle source ignores.
bool IsPaused(AudioSource& source) { return source.isPaused(); }

bool IsBusy(AudioSource& source) { return source.isPlaying() || IsPaused(source); }

}  // namespace

void SoundSystem::Fields(platform::FieldVisitor& v) {
  Utilities::SingletonMonoBehavior<SoundSystem>::Fields(v);
  v("Mixer", Mixer)("MusicPlayer", MusicPlayer)("SFXPlayerPreb", SFXPlayerPreb)("AmbPlayerPreb", AmbPlayerPreb)(
      "clips", clips);
}

// ---------------------------------------------------------------- lifecycle

void SoundSystem::Start() {
  if (!IsInstance()) return;  // a duplicate on its way out
  LoadSetting();
  CheckMasterVolume();
  OnEnableMusic(setting.musicEnabled);
  OnEnableSFX(setting.sfxEnabled);
  // The ambience level is left at the mixer's own value until the player or
  // the game first touches it.
}

void SoundSystem::LoadSetting() {
  if (OfflineData::ContainsKey(SETTING_KEY)) {
    try {
      setting = Records::ParseJson<AudioSetting>(OfflineData::GetString(SETTING_KEY));
    } catch (const std::exception& e) {
      Logger::Warning(std::string("Audio settings unreadable, using defaults: ") + e.what(), kTag);
      setting = AudioSetting{};
    }
  }
  // A level outside 0..1 would reach the mixer as a boost or below its floor.
  setting.sfxVolume = std::clamp(setting.sfxVolume, 0.0f, 1.0f);
  setting.musicVolume = std::clamp(setting.musicVolume, 0.0f, 1.0f);
  setting.ambVolume = std::clamp(setting.ambVolume, 0.0f, 1.0f);
}

void SoundSystem::Update() {
  // A liquid sound that has run out is forgotten, so the next request plays it again.
  if (lavaSource && !IsRunning(lavaSource, kLavaId)) lavaSource = nullptr;
  if (waterSource && !IsRunning(waterSource, kWaterId)) waterSource = nullptr;
}

void SoundSystem::OnApplicationPause(bool paused) {
  if (paused) {
    OfflineData::SetString(SETTING_KEY, Records::ToJsonText(setting));
  } else {
    CheckMasterVolume();
  }
}

void SoundSystem::OnDestroy() { isDestroy = true; }

// ---------------------------------------------------------------- playing

AudioSource* SoundSystem::Play(SoundType type, int32_t id, bool loop) {
  if (id < 0 || id >= static_cast<int32_t>(clips.size())) return nullptr;
  AudioSource* source = nullptr;
  switch (type) {
    case SoundType::MUSIC:
      source = MusicPlayer.get();
      break;
    case SoundType::SFX:
      source = GetSFXSource();
      break;
    case SoundType::AMBIENCE:
      source = GetAmbSource();
      break;
  }
  if (!source) return nullptr;
  source->loop = loop;
  source->clip = clips[static_cast<size_t>(id)];
  source->Play();
  return source;
}

AudioSource* SoundSystem::Play(SoundType type, SoundIDs id, bool loop) {
  return Play(type, static_cast<int32_t>(id), loop);
}

AudioSource* SoundSystem::PlaySFX(ExSoundIDs id) { return PlaySFX(static_cast<int32_t>(id)); }
AudioSource* SoundSystem::PlaySFX(SoundIDs id) { return PlaySFX(static_cast<int32_t>(id)); }
AudioSource* SoundSystem::PlaySFX(int32_t id) { return Play(SoundType::SFX, id, false); }

AudioSource* SoundSystem::PlayRandomSFX(ExSoundIDs from, ExSoundIDs to) {
  return PlayRandomSFX(static_cast<int32_t>(from), static_cast<int32_t>(to));
}
AudioSource* SoundSystem::PlayRandomSFX(SoundIDs from, SoundIDs to) {
  return PlayRandomSFX(static_cast<int32_t>(from), static_cast<int32_t>(to));
}
AudioSource* SoundSystem::PlayRandomSFX(int32_t from, int32_t to) {
  platform::Engine* engine = platform::Engine::Current();
  const int32_t id = engine ? engine->random().RangeInclusive(from, to) : from;
  return Play(SoundType::SFX, id, false);
}

AudioSource* SoundSystem::PlayBGM(ExSoundIDs id) { return PlayBGM(static_cast<int32_t>(id)); }
AudioSource* SoundSystem::PlayBGM(SoundIDs id) { return PlayBGM(static_cast<int32_t>(id)); }
AudioSource* SoundSystem::PlayBGM(int32_t id) { return Play(SoundType::MUSIC, id, true); }

AudioSource* SoundSystem::PlayAmbience(SoundIDs id, bool loop) {
  return Play(SoundType::AMBIENCE, static_cast<int32_t>(id), loop);
}
AudioSource* SoundSystem::PlayAmbience(int32_t id, bool loop) { return Play(SoundType::AMBIENCE, id, loop); }
AudioSource* SoundSystem::PlayAmbience(ExSoundIDs id) { return Play(SoundType::AMBIENCE, static_cast<int32_t>(id), true); }

// ---------------------------------------------------------------- source pools

AudioSource* SoundSystem::GetSFXSource() {
  for (auto& entry : sfxPool) {
    AudioSource* source = entry.get();
    if (!source || IsBusy(*source)) continue;
    source->transform()->SetParent(transform(), false);
    return source;
  }
  AudioSource* made = MakeSource(SFXPlayerPreb, false, "SFXPlayerPreb had issue");
  if (made) sfxPool.emplace_back(made);
  return made;
}

AudioSource* SoundSystem::GetAmbSource() {
  // Ambience sources live as long as the sound system; the liveness test only
  // guards against someone destroying one by hand.
  for (auto& entry : ambPool) {
    AudioSource* source = entry.get();
    if (!source || IsBusy(*source)) continue;
    source->transform()->SetParent(transform(), false);
    return source;
  }
  AudioSource* made = MakeSource(AmbPlayerPreb, true, "AmbPlayerPreb had issue");
  if (made) ambPool.emplace_back(made);
  return made;
}

AudioSource* SoundSystem::MakeSource(const platform::Ref<platform::Prefab>& preb, bool keepWorldPlacement,
                                     const char* issue) {
  platform::GameObject* go = preb ? platform::Instantiate(preb.get()) : nullptr;
  AudioSource* source = go ? go->GetComponent<AudioSource>() : nullptr;
  if (!source) {
    Logger::Error(issue, kTag);
    if (go) platform::Destroy(go);
    return nullptr;
  }
  source->transform()->SetParent(transform(), keepWorldPlacement);
  return source;
}

// ---------------------------------------------------------------- liquid sounds

bool SoundSystem::IsRunning(const platform::Ref<AudioSource>& source, int32_t id) const {
  // A source whose sound ended may already play another sound; it is not ours then.
  AudioSource* s = source.get();
  if (!s || !s->isPlaying()) return false;
  if (id < 0 || id >= static_cast<int32_t>(clips.size())) return false;
  return s->clip.get() == clips[static_cast<size_t>(id)].get();
}

void SoundSystem::PlaySingleLavaSFX() {
  if (!IsRunning(lavaSource, kLavaId)) lavaSource = Play(SoundType::SFX, kLavaId, false);
}

void SoundSystem::PlaySingleWaterSFX() {
  if (!IsRunning(waterSource, kWaterId)) waterSource = Play(SoundType::SFX, kWaterId, false);
}

void SoundSystem::ForceStopLavaSFX() {
  if (IsRunning(lavaSource, kLavaId)) lavaSource->Stop();
  lavaSource = nullptr;
}

void SoundSystem::ForceStopWaterSFX() {
  if (IsRunning(waterSource, kWaterId)) waterSource->Stop();
  waterSource = nullptr;
}

void SoundSystem::PlaySingleGasAmb() {
  if (!gasSource) gasSource = Play(SoundType::AMBIENCE, kGasId, true);
  ++gasLinkedCount;
}

void SoundSystem::StopSingleGas() {
  --gasLinkedCount;
  if (gasLinkedCount > 0) return;
  gasLinkedCount = 0;
  if (gasSource && gasSource->isPlaying()) gasSource->Stop();
  gasSource = nullptr;
}

// ---------------------------------------------------------------- levels

namespace {
// What each group's switch, stored level and mixer parameter are; indexed by group.
struct GroupSlot {
  bool AudioSetting::*enabled;
  float AudioSetting::*volume;
  const char* parameter;
};
constexpr GroupSlot kGroupSlots[] = {
    {&AudioSetting::musicEnabled, &AudioSetting::musicVolume, SoundSystem::MUSIC_VOLUME},
    {&AudioSetting::sfxEnabled, &AudioSetting::sfxVolume, SoundSystem::SFX_VOLUME},
    {&AudioSetting::ambEnabled, &AudioSetting::ambVolume, SoundSystem::AMB_VOLUME},
};
}  // namespace

void SoundSystem::SetLevel(const char* parameter, float level) {
  // Linear in decibels: level 1 is 0 dB, level 0 the silent floor.
  if (Mixer) Mixer->SetFloat(parameter, level * -MIN_MIXER_VALUE + MIN_MIXER_VALUE);
}

void SoundSystem::EnableGroup(Group group, bool enable) {
  const GroupSlot& slot = kGroupSlots[static_cast<int>(group)];
  setting.*slot.enabled = enable;
  SetLevel(slot.parameter, enable ? setting.*slot.volume : 0.0f);
}

void SoundSystem::ChangeGroupVolume(Group group, float value, bool settingChange) {
  const GroupSlot& slot = kGroupSlots[static_cast<int>(group)];
  if (settingChange) setting.*slot.volume = value;
  // A change while the group is off is remembered (when stored) but silent.
  if (setting.*slot.enabled) SetLevel(slot.parameter, value);
}

void SoundSystem::OnEnableMusic(bool enable) { EnableGroup(Group::Music, enable); }
void SoundSystem::OnEnableSFX(bool enable) { EnableGroup(Group::SFX, enable); }
void SoundSystem::OnEnableAmb(bool enable) { EnableGroup(Group::Ambience, enable); }

void SoundSystem::OnSoundStatusChanged(SoundType type, bool enable) {
  if (type == SoundType::MUSIC)
    OnEnableMusic(enable);
  else if (type == SoundType::AMBIENCE)
    OnEnableAmb(enable);
  else
    OnEnableSFX(enable);
}

void SoundSystem::OnMusicVolumeChange(float value, bool settingChange) {
  ChangeGroupVolume(Group::Music, value, settingChange);
}
void SoundSystem::OnSFXVolumeChange(float value, bool settingChange) {
  ChangeGroupVolume(Group::SFX, value, settingChange);
}
void SoundSystem::OnAmbVolumeChange(float value, bool settingChange) {
  ChangeGroupVolume(Group::Ambience, value, settingChange);
}

void SoundSystem::OnVolumeChanged(SoundType type, float volume) {
  if (type == SoundType::MUSIC)
    OnMusicVolumeChange(volume, true);
  else if (type == SoundType::AMBIENCE)
    OnAmbVolumeChange(volume, true);
  else
    OnSFXVolumeChange(volume, true);
}

void SoundSystem::OnVolumeChangeByPercent(SoundType type, float percent, bool forceSettingChange) {
  if (type == SoundType::MUSIC)
    OnMusicVolumeChange(setting.musicVolume * percent, forceSettingChange);
  else if (type == SoundType::AMBIENCE)
    OnAmbVolumeChange(setting.ambVolume * percent, forceSettingChange);
  else
    OnSFXVolumeChange(setting.sfxVolume * percent, forceSettingChange);
}

void SoundSystem::ReduceLoopTypeVolume() {
  OnAmbVolumeChange(setting.ambVolume * kLoopTypeReduction, false);
  OnMusicVolumeChange(setting.musicVolume * kLoopTypeReduction, false);
}

void SoundSystem::ResumeLoopTypeVolume() {
  OnAmbVolumeChange(setting.ambVolume, false);
  OnMusicVolumeChange(setting.musicVolume, false);
}

void SoundSystem::LowerBGMVolume() { OnMusicVolumeChange(kLoweredBGMLevel, false); }
void SoundSystem::ResumeBGMVolume() { OnMusicVolumeChange(1.0f, false); }

void SoundSystem::OnMasterVolumeChange(float value) { SetLevel(MASTER_VOLUME, value); }

void SoundSystem::CheckMasterVolume() {
  OnMasterVolumeChange(SDK::LumaFoxSDK::IsOtherAudioSourcesPlaying() ? 0.0f : 1.0f);
}

void SoundSystem::ReturnAudioSource(platform::Transform* source) {
  if (source) source->SetParent(transform(), false);
}

}  // namespace LumaFox
