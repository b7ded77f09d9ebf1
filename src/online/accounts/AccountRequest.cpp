// The typed reads of a request's result.
#include "online/accounts/FriendDatabases.h"
#include "online/accounts/LeaderboardController.h"
#include "online/accounts/UserDatabase.h"

namespace LumaFox {

// The pointer form of any_cast yields null on a type mismatch instead of throwing, so both stored
// forms can be tried in turn. An optional that was stored empty comes back empty, just like a
// result of another type.
std::optional<LeaderboardUserScore> AccountRequest::GetLeaderboardUserScore() const {
  if (const auto* entry = std::any_cast<std::optional<LeaderboardUserScore>>(&result)) return *entry;
  if (const auto* entry = std::any_cast<LeaderboardUserScore>(&result)) return *entry;
  return std::nullopt;
}

// Returns a copy of the list. A stored list without entries is still a value, so callers can tell
// it from a result of another type.
std::optional<std::vector<LeaderboardUserScore>> AccountRequest::GetLeaderboardUserScoreList() const {
  if (const auto* list = std::any_cast<LeaderboardScoreList>(&result)) return *list;
  return std::nullopt;
}

std::optional<std::vector<std::shared_ptr<UserFriendData>>> AccountRequest::GetUserFriendList() const {
  if (const auto* list = std::any_cast<FriendList>(&result)) return *list;
  return std::nullopt;
}

}  // namespace LumaFox
