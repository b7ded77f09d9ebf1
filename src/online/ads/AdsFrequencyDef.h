#pragma once
// Ad timings in seconds (`NumOfRetry` is a count), as the game configuration
// carries them under these JSON keys and hands them to the ad mediation.
#include <cstdint>
#include <tuple>

#include "foundation/records/RecordFields.h"

namespace LumaFox::SDK {

struct AdsFrequencyDef {
  int32_t DelayLoadBanner = 5;  // the banner shows only this long after the SDK is set up
  int32_t DelayLoadRV = 5;      // delay of the second rewarded-video request after set-up
  int32_t DelayLoadInt = 30;    // carried in the configuration; nothing reads it
  int32_t Interstitial = 90;    // interstitial cool-down, counted from the last close
  int32_t RetryTime = 10;       // wait before reloading after a failed load
  int32_t WaitingTime = 10;     // wait after a run of failed loads
  int32_t NumOfRetry = 3;       // failed loads that end a run

  static constexpr const char* kRecordType = "AdsFrequencyDef";
  static constexpr auto Fields() {
    using R = AdsFrequencyDef;
    using Records::MakeField;
    return std::make_tuple(MakeField("DelayLoadBanner", &R::DelayLoadBanner), MakeField("DelayLoadRV", &R::DelayLoadRV),
                           MakeField("DelayLoadInt", &R::DelayLoadInt), MakeField("Interstitial", &R::Interstitial),
                           MakeField("RetryTime", &R::RetryTime), MakeField("WaitingTime", &R::WaitingTime),
                           MakeField("NumOfRetry", &R::NumOfRetry));
  }
  bool operator==(const AdsFrequencyDef&) const = default;
};

}  // namespace LumaFox::SDK
