/*
 * Maps a record's key to its runtime type name, assembly and value-type flag through a fixed
 * table, searched from the top.
 */
#include "foundation/records/RecordTypeNames.h"

#include <stdexcept>

namespace LumaFox::Records {

namespace {
constexpr RecordTypeName kTable[] = {
    {"GameConfig", "LumaFox.GameConfig", kGameAssembly, false},
    {"GameParam", "LumaFox.GameParam", kGameAssembly, true},
    {"AdsFrequencyDef", "LumaFox.SDK.AdsFrequencyDef", kGameAssembly, false},
    {"TrackingEvent", "LumaFox.SDK.TrackingEvent", kGameAssembly, false},
};
}  // namespace

const RecordTypeName& LookUpRecordType(std::string_view key) {
  for (const auto& entry : kTable)
    if (entry.key == key) return entry;
  // A logic_error rather than a RecordFileError, since a missing key is a programming mistake.
  throw std::logic_error("record type " + std::string(key) + " is missing from the record type table");
}

}  // namespace LumaFox::Records
