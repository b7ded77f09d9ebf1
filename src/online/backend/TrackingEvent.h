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

// The body of one batch upload: the device facts once, then the events.
struct TrackingMessage {
  std::string bundleId;
  std::string country;
  std::string device;
  std::string platform;
  std::string lxUid;
  std::string osVersion;
  std::string lxSdkVersion;
  std::vector<TrackingEvent> subMessages;  // oldest first

  static constexpr auto Fields() {
    using R = TrackingMessage;
    using Records::MakeField;
    return std::make_tuple(MakeField("bundleId", &R::bundleId), MakeField("country", &R::country),
                           MakeField("device", &R::device), MakeField("platform", &R::platform),
                           MakeField("lxUid", &R::lxUid), MakeField("osVersion", &R::osVersion),
                           MakeField("lxSdkVersion", &R::lxSdkVersion), MakeField("subMessages", &R::subMessages));
  }
};

// One ad-revenue record, posted on its own to "tracking/impression". The ad
// manager fills the impression's values; the rest are the fixed defaults.
struct TrackingImpressionEvent {
  std::string adUnitId;
  std::string adUnitName;
  std::string adUnit;  // "banner", "interstitial", "rewarded" or empty
  std::string currency = "USD";
  double revenue = 0;
  std::string adNetwork;
  std::string placement;
  int32_t adgroupPriority = -1;
  std::string country;
  std::string precision;
  int32_t impressions = 1;
  std::string date;
  double timestamp = 0;  // ms since 1970 UTC
  std::string advertisingId;
  std::string advertisingIdType;
  std::string userId;
  std::string mediation = "max";
  std::string platform = "android";  // lower case in this record
  std::string bundleId;
  std::string eId;  // the creative id

  static constexpr auto Fields() {
    using R = TrackingImpressionEvent;
    using Records::MakeField;
    return std::make_tuple(
        MakeField("adUnitId", &R::adUnitId), MakeField("adUnitName", &R::adUnitName), MakeField("adUnit", &R::adUnit),
        MakeField("currency", &R::currency), MakeField("revenue", &R::revenue), MakeField("adNetwork", &R::adNetwork),
        MakeField("placement", &R::placement), MakeField("adgroupPriority", &R::adgroupPriority),
        MakeField("country", &R::country), MakeField("precision", &R::precision),
        MakeField("impressions", &R::impressions), MakeField("date", &R::date), MakeField("timestamp", &R::timestamp),
        MakeField("advertisingId", &R::advertisingId), MakeField("advertisingIdType", &R::advertisingIdType),
        MakeField("userId", &R::userId), MakeField("mediation", &R::mediation), MakeField("platform", &R::platform),
        MakeField("bundleId", &R::bundleId), MakeField("eId", &R::eId));
  }
};

}  // namespace LumaFox::SDK
