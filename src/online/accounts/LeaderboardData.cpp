/*
 * Registers LeaderboardHelper under its name string when this unit's statics are initialised.
 */
#include "online/accounts/LeaderboardData.h"

#include "platform/core/Registry.h"

namespace LumaFox {
namespace {
const auto kRegisterLeaderboardHelper = platform::Register<LeaderboardHelper>("LumaFox.LeaderboardHelper");
}
}  // namespace LumaFox
