#pragma once
// Leaderboard records of the older score service, kept for the shape of its
// replies: nothing in the game creates or reads them today.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Singleton.h"

namespace LumaFox {

struct LeaderboardData {
  std::string id;
  std::string facebookId;
  std::string bundleId;
  std::string scoreType;
  std::string country;
  int32_t score = 0;
  std::string name = "GUEST";
  std::vector<std::string> friendIds;
  std::vector<std::string> scoreTypes;

  LeaderboardData() = default;
  LeaderboardData(std::string facebookId_, std::string bundleId_, int32_t score_, const std::string& scoreType_,
                  const std::string& name_, std::vector<std::string> friendIds_, std::string country_,
                  std::vector<std::string> scoreTypes_)
      : facebookId(std::move(facebookId_)),
        bundleId(std::move(bundleId_)),
        country(std::move(country_)),
        score(score_),
        friendIds(std::move(friendIds_)),
        scoreTypes(std::move(scoreTypes_)) {
    if (!scoreType_.empty()) scoreType = scoreType_;
    if (!name_.empty()) name = name_;
  }
};

struct LeaderboardDataList {
  std::vector<LeaderboardData> data;
  LeaderboardDataList() = default;
  explicit LeaderboardDataList(std::vector<LeaderboardData> list) : data(std::move(list)) {}
};

struct FriendsLeaderboardData {
  std::string scoreType;
  std::vector<LeaderboardData> scores;
};

struct FriendsLeaderboardDataList {
  std::vector<FriendsLeaderboardData> data;
};

// A persistent holder for leaderboard work; it has no behaviour of its own.
class LeaderboardHelper : public Utilities::SingletonPersistent<LeaderboardHelper> {};

}  // namespace LumaFox
