#pragma once
// One analytics event. The same field list gives the JSON of a batch upload
// and the spool file "tracking.bin", which holds the queue as a list of these.
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "foundation/records/RecordFields.h"

namespace LumaFox::SDK {

struct TrackingEvent {
  std::string eId;        // a new random UUID per event
  std::string eventName;  // "loading_start", ...
  std::string value;      // any text; none reads and writes as empty
  int64_t timeInMs = 0;   // when the event was queued, ms since 1970 UTC
  std::string id;         // the session id
  std::string cfgId;      // the configuration in use
  std::string appVersion; // build version, "-", build number
  std::string level;      // a level label, or empty

  static constexpr const char* kRecordType = "TrackingEvent";
  static constexpr auto Fields() {
    using R = TrackingEvent;
    using Records::MakeField;
    return std::make_tuple(MakeField("eId", &R::eId), MakeField("eventName", &R::eventName),
                           MakeField("value", &R::value), MakeField("timeInMs", &R::timeInMs), MakeField("id", &R::id),
                           MakeField("cfgId", &R::cfgId), MakeField("appVersion", &R::appVersion),
                           MakeField("level", &R::level));
  }
  bool operator==(const TrackingEvent&) const = default;

  // Compact JSON in field order.
  std::string ToJson() const;
};

// What the spool file holds: the queue, oldest first.
using TrackingEvents = std::vector<TrackingEvent>;

}  // namespace LumaFox::SDK
