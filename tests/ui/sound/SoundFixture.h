#pragma once
// A headless engine (null audio output) with the game's sound system built
// from its scene template, optionally over stored audio settings.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "foundation/OfflineData.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "support/TestEngine.h"
#include "ui/sound/SoundSystem.h"

namespace sound_tests {

using LumaFox::ExSoundIDs;
using LumaFox::SoundIDs;
using LumaFox::SoundSystem;
using LumaFox::SoundType;
using platform::AudioSource;

class SoundFixture : public ::testing::Test {
 protected:
  // Builds the sound system from its template and runs its start; `stored`
  // replaces the stored settings first, nothing leaves the store as it is.
  SoundSystem* MakeSound(const std::optional<std::string>& stored = std::nullopt) {
    if (stored) LumaFox::OfflineData::SetString(SoundSystem::SETTING_KEY, *stored);
    auto* prefab = platform::Resources::Load<platform::Prefab>("Audio/SoundSystem");
    if (!prefab) {
      ADD_FAILURE() << "no template Audio/SoundSystem";
      return nullptr;
    }
    platform::GameObject* go = platform::Instantiate(prefab);
    t.Step();
    sound = go->GetComponent<SoundSystem>();
    return sound;
  }

  // Destroys the sound system so that the next one made takes over.
  void Discard() {
    if (sound) platform::Destroy(sound->gameObject());
    sound = nullptr;
    t.Step();
  }

  // A mixer parameter in decibels (NaN when the mixer lacks it).
  float Db(const char* parameter) const {
    float db = NAN;
    if (!sound || !sound->Mixer || !sound->Mixer->GetFloat(parameter, db)) return NAN;
    return db;
  }

  platform::AudioClip* Clip(int id) const { return sound->clips.at(static_cast<size_t>(id)).get(); }
  platform::AudioClip* Clip(ExSoundIDs id) const { return Clip(static_cast<int>(id)); }

  // The sound system's sources that are playing the clip of `id` right now.
  std::vector<AudioSource*> PlayingWith(ExSoundIDs id) const {
    std::vector<AudioSource*> out;
    for (AudioSource* s : sound->gameObject()->GetComponentsInChildren<AudioSource>())
      if (s->isPlaying() && s->clip.get() == Clip(id)) out.push_back(s);
    return out;
  }

  // What the application pause wrote to the store.
  std::string Persisted() {
    t->SetPaused(true);
    t->SetPaused(false);
    return LumaFox::OfflineData::GetString(SoundSystem::SETTING_KEY, "<none>");
  }

  testing_support::TestEngine t;
  SoundSystem* sound = nullptr;
};

}  // namespace sound_tests
