#pragma once
// The leaderboard: one entry per user at <path>/<user id> = {"s": score,
// "n": name, "p": photo address, "t": time stamp}, with reads of one entry
// (cached for USER_SCORE_TIMEOUT seconds), of the entries above, below or at
// the top, and of the player's and the friends' entries. Every operation
// marks its request done exactly once.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "online/accounts/UserDatabase.h"
#include "platform/cloud/Cloud.h"
#include "platform/core/Routine.h"

namespace LumaFox {

class AccountManager;

class LeaderboardUserScore {
 public:
  std::string userId;                   // the key of the entry's node
  int32_t score = 0;                    // "s"
  std::optional<std::string> userName;  // "n"; none sorts before any name
  std::string photoUrl;                 // "p"
  int64_t timestamp = 0;                // "t"; the earlier wins a tie
  bool ignoreRank = false;

  // Leaderboard order: higher score, then the earlier time, then the name by
  // CompareNames. Negative when this entry ranks first; none ranks after.
  int CompareTo(const LeaderboardUserScore* other) const;
  // A fixed collation, the same on every device: letters compared without
  // case first, then the exact bytes.
  static int CompareNames(const std::optional<std::string>& a, const std::optional<std::string>& b);
  bool IsUser(const std::string& id) const { return userId == id; }
  void Copy(const LeaderboardUserScore& other);
  static std::string Serialize(const LeaderboardUserScore& entry);
  // None when the text is not an entry.
  static std::optional<LeaderboardUserScore> Deserialize(const std::string& json);
};
using LeaderboardScoreList = std::vector<LeaderboardUserScore>;

class LeaderboardController {
 public:
  static constexpr int64_t USER_SCORE_TIMEOUT = 300;
  struct UserScoreCacheData {
    int64_t requestTime = 0;
    std::optional<LeaderboardUserScore> data;
  };
  using Request = std::shared_ptr<AccountRequest>;

  explicit LeaderboardController(AccountManager* manager) : accountManager(manager) {}

  // Result: std::optional<LeaderboardUserScore> (none: the user has no entry).
  void GetUserScore(const std::string& path, const std::string& userId, const Request& request, bool useCache);
  void SetUserScore(const std::string& path, const std::string& userId, int32_t score, const std::string& userName,
                    const std::string& photoUrl, int64_t timestamp, const Request& request);
  void SetUserScore(const std::string& path, const std::string& userId, const LeaderboardUserScore& entry,
                    const Request& request);
  // Results: LeaderboardScoreList in leaderboard order.
  // The `total` highest entries at or above `score` (so not the ones just
  // above it when more than `total` are higher); callers rely on this.
  void GetUpperScores(const std::string& path, int total, int32_t score, const Request& request);
  // The `total` highest entries at or below `score`.
  void GetLowerScores(const std::string& path, int total, int32_t score, const Request& request);
  void GetTopScores(const std::string& path, int total, const Request& request);
  // The user's and the friends' entries, at most MAX_CONCURRENCY reads in
  // flight, cut to `limit` when it is above 0; runs on by itself.
  void GetFriendScores(const std::string& path, const std::string& userId,
                       std::optional<std::vector<std::string>> friendIds, const Request& request, int limit);
  static std::optional<LeaderboardUserScore> CreateLeaderboardUserScore(const std::string& userId,
                                                                       const std::string& json);
  static void Sort(LeaderboardScoreList& list);

  AccountManager* accountManager = nullptr;
  std::map<std::pair<std::string, std::string>, UserScoreCacheData> userScoreCache;

 private:
  void Query(const platform::cloud::Query& query, const Request& request);
  platform::Routine FriendScoresLoop(std::string path, std::vector<std::string> ids, Request request, int limit);
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace LumaFox
