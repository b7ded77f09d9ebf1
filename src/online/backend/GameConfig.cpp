/*
 * Converts the configuration record to and from JSON text by way of its field list.
 */
#include "online/backend/GameConfig.h"

#include "foundation/records/RecordJson.h"

namespace LumaFox {

GameConfig GameConfig::FromJson(std::string_view json) { return Records::ParseJson<GameConfig>(json); }

std::string GameConfig::ToJson() const { return Records::ToJsonText(*this); }

}  // namespace LumaFox
