#pragma once
// The audio mixer: a tree of groups (master, music, effects, ambience, ...)
// whose volumes, in decibels, multiply the volume of every source routed to
// them. Volumes are reached by exposed parameter names:
//
//   mixer->SetFloat("MusicVolume", -80.0f);   // silence the music group
//
// Decibels: gain = 10^(dB / 20); -80 dB and below is silence (gain 0). Values
// are kept within [-80, +20] dB (+20 dB is gain 10). A source's output gain may
// thus exceed 1; the device plays no source louder than full scale.
//
// A mixer is a ".mixer.json" resource (Resources::Load<AudioMixer>("Audio/Main")):
//   { "groups": [ { "name": "Master", "volume": 0, "exposed": "MasterVolume" },
//                 { "name": "Music", "parent": "Master", "volume": 0, "exposed": "MusicVolume" },
//                 { "name": "SFX", "parent": "Master", "exposed": "SFXVolume" } ] }
// The first group is the master; a group without "parent" hangs under it.
// Sources name a group as "<mixer resource path>/<group name>" ("Audio/Main/SFX").
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/Object.h"

namespace platform {

class AudioMixer;

class AudioMixerGroup : public Object {
 public:
  AudioMixer* audioMixer() const { return mixer_; }
  AudioMixerGroup* parent() const { return parent_; }
  float volumeDecibels() const { return volumeDb_; }
  const std::string& exposedVolume() const { return exposed_; }
  // "Master/Music": the names from the master down.
  std::string path() const;
  // This group's gain times its parents' gains.
  float gain() const;

 private:
  friend class AudioMixer;
  AudioMixer* mixer_ = nullptr;
  AudioMixerGroup* parent_ = nullptr;
  float volumeDb_ = 0.0f;
  float defaultDb_ = 0.0f;
  std::string exposed_;
};

class AudioMixer : public Object {
 public:
  static constexpr float kMinDecibels = -80.0f;
  static constexpr float kMaxDecibels = 20.0f;
  static float DecibelsToGain(float decibels);
  static float GainToDecibels(float gain);

  AudioMixer();
  ~AudioMixer() override;

  // An exposed parameter by name; false when the mixer has none of that name.
  bool SetFloat(const std::string& exposedName, float decibels);
  bool GetFloat(const std::string& exposedName, float& decibels) const;
  // Back to the value the mixer was made with.
  bool ClearFloat(const std::string& exposedName);

  AudioMixerGroup* master() const { return groups_.empty() ? nullptr : groups_.front().get(); }
  AudioMixerGroup* FindGroup(const std::string& groupName) const;
  // Groups whose path ("Master/Music") contains `subPath`.
  std::vector<AudioMixerGroup*> FindMatchingGroups(const std::string& subPath) const;
  const std::deque<std::unique_ptr<AudioMixerGroup>>& groups() const { return groups_; }

  // Building in code; a group without a parent hangs under the master (the first group is the master).
  AudioMixerGroup* AddGroup(std::string groupName, AudioMixerGroup* parent = nullptr, std::string exposedVolume = "",
                            float volumeDecibels = 0.0f);
  // The four usual groups: "Master", "Music", "SFX" and "Ambience", exposed as
  // "MasterVolume", "MusicVolume", "SFXVolume" and "AmbienceVolume", all at 0 dB.
  static std::unique_ptr<AudioMixer> CreateStandard();
  // Builds a mixer from the parsed text of a ".mixer.json" file (problems logged with `where`).
  static std::unique_ptr<AudioMixer> FromJson(const Json& json, const std::string& where);

 private:
  AudioMixerGroup* FindExposed(const std::string& exposedName) const;
  std::deque<std::unique_ptr<AudioMixerGroup>> groups_;
};

}  // namespace platform
