#pragma once
// The player's audio settings: three levels from 0 to 1 and three switches,
// kept in the key-value store as one JSON object of these six members in
// this order.
#include <tuple>

#include "foundation/records/RecordFields.h"

namespace LumaFox {

struct AudioSetting {
  float sfxVolume = 1.0f;
  float musicVolume = 1.0f;
  float ambVolume = 1.0f;
  bool musicEnabled = true;
  bool sfxEnabled = true;
  bool ambEnabled = true;

  static constexpr auto Fields() {
    return std::make_tuple(Records::MakeField("sfxVolume", &AudioSetting::sfxVolume),
                           Records::MakeField("musicVolume", &AudioSetting::musicVolume),
                           Records::MakeField("ambVolume", &AudioSetting::ambVolume),
                           Records::MakeField("musicEnabled", &AudioSetting::musicEnabled),
                           Records::MakeField("sfxEnabled", &AudioSetting::sfxEnabled),
                           Records::MakeField("ambEnabled", &AudioSetting::ambEnabled));
  }
};

}  // namespace LumaFox
