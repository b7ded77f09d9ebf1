/*
 * Writes one analytics event as JSON through its field list.
 */
#include "online/backend/TrackingEvent.h"

#include "foundation/records/RecordJson.h"

namespace LumaFox::SDK {

std::string TrackingEvent::ToJson() const { return Records::ToJsonText(*this); }

}  // namespace LumaFox::SDK
