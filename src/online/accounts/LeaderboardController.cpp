/*
 * Reads and writes score entries in the hosted database and answers through request objects that
 * the caller polls. Unless the cache can answer, a read checks its preconditions, starts a
 * database query and returns; the callback later turns the JSON into entries, sets the result and
 * marks the request done. The list reads share one query path that also sorts, while the friends'
 * read is a coroutine that starts one single-entry read per user and gathers the answers. Code
 * that runs later and touches the controller first checks a weak reference to alive_, since the
 * controller may be gone by then.
 */
#include "online/accounts/LeaderboardController.h"

#include <algorithm>
#include <cctype>

#include "online/accounts/AccountManager.h"
#include "platform/core/Log.h"

namespace LumaFox {

using platform::Log;
using platform::cloud::Snapshot;
using platform::cloud::TaskOutcome;
using platform::cloud::TaskStatus;
using Code = AccountRequest::ErrorCode;

namespace {

// Logs a failed request and marks it failed; true when it is done.
bool Completed(const TaskOutcome& o, AccountRequest& request) {
  if (o.status == TaskStatus::Cancelled) {
    Log::Error("Database query was canceled.");
  } else if (o.status == TaskStatus::Faulted) {
    Log::Error("Database error :" + o.error);
  } else {
    return true;
  }
  // Only failure is settled here. On true the request is still open, and the caller must set its
  // result and mark it done.
  request.SetDone(Code::FAILURE);
  return false;
}

}  // namespace

// ---------------------------------------------------------------- entries

int LeaderboardUserScore::CompareNames(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  // A missing name sorts first, and two missing names are equal.
  if (!a || !b) return a ? 1 : (b ? -1 : 0);
  const size_t n = std::min(a->size(), b->size());
  for (size_t i = 0; i < n; ++i) {
    // The cast matters because tolower is undefined for negative char values, which bytes above
    // 127 can be.
    const int x = std::tolower(static_cast<unsigned char>((*a)[i]));
    const int y = std::tolower(static_cast<unsigned char>((*b)[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  // One name is a prefix of the other here, so the shorter goes first: "Bob" before "bobby".
  if (a->size() != b->size()) return a->size() < b->size() ? -1 : 1;
  // Only names that differ in nothing but case get this far with a difference: "Anna" precedes
  // "anna" because 'A' is the smaller byte. Without this step they would tie.
  const int exact = a->compare(*b);
  return exact < 0 ? -1 : (exact > 0 ? 1 : 0);
}

int LeaderboardUserScore::CompareTo(const LeaderboardUserScore* other) const {
  if (!other) return -1;
  // Compared rather than subtracted, as the difference of two 32-bit scores can overflow. 500
  // against 300 gives -1, so the higher score comes first.
  if (score != other->score) return score > other->score ? -1 : 1;
  if (timestamp != other->timestamp) return timestamp < other->timestamp ? -1 : 1;
  return CompareNames(userName, other->userName);
}

void LeaderboardUserScore::Copy(const LeaderboardUserScore& o) {
  userId = o.userId;
  score = o.score;
  userName = o.userName;
  photoUrl = o.photoUrl;
  timestamp = o.timestamp;
}

// Leaves out userId, which is the key of the node and is put back by CreateLeaderboardUserScore. A
// missing name is written as null, which Deserialize reads as missing again.
std::string LeaderboardUserScore::Serialize(const LeaderboardUserScore& e) {
  platform::Json out = platform::Json::object();
  out["s"] = e.score;
  out["n"] = e.userName ? platform::Json(*e.userName) : platform::Json();
  out["p"] = e.photoUrl;
  out["t"] = e.timestamp;
  return out.dump();
}

std::optional<LeaderboardUserScore> LeaderboardUserScore::Deserialize(const std::string& json) {
  // With exceptions turned off, malformed text gives a discarded value, which fails the object
  // test below instead of throwing.
  const platform::Json doc = platform::Json::parse(json, nullptr, false);
  if (!doc.is_object()) return std::nullopt;
  LeaderboardUserScore e;
  // For each of the four keys, absent or null keeps the field's default, while a value of the
  // wrong type rejects the whole entry.
  if (auto it = doc.find("s"); it != doc.end() && !it->is_null()) {
    if (!it->is_number_integer() || it->get<int64_t>() < INT32_MIN || it->get<int64_t>() > INT32_MAX)
      return std::nullopt;
    e.score = it->get<int32_t>();
  }
  if (auto it = doc.find("t"); it != doc.end() && !it->is_null()) {
    if (!it->is_number_integer()) return std::nullopt;
    e.timestamp = it->get<int64_t>();
  }
  if (auto it = doc.find("n"); it != doc.end() && !it->is_null()) {
    if (!it->is_string()) return std::nullopt;
    e.userName = it->get<std::string>();
  }
  if (auto it = doc.find("p"); it != doc.end() && !it->is_null()) {
    if (!it->is_string()) return std::nullopt;
    e.photoUrl = it->get<std::string>();
  }
  return e;
}

std::optional<LeaderboardUserScore> LeaderboardController::CreateLeaderboardUserScore(const std::string& userId,
                                                                                     const std::string& json) {
  // Empty text counts as no entry and is not logged; only text that is there but cannot be read is
  // reported.
  if (json.empty()) return std::nullopt;
  auto e = LeaderboardUserScore::Deserialize(json);
  if (!e) {
    Log::Error("The leaderboard entry of \"" + userId + "\" does not read; it counts as none");
    return std::nullopt;
  }
  e->userId = userId;
  return e;
}

// Entries equal in score, time and name keep their incoming order, because the sort is stable and
// CompareTo ignores the user id.
void LeaderboardController::Sort(LeaderboardScoreList& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const LeaderboardUserScore& a, const LeaderboardUserScore& b) { return a.CompareTo(&b) < 0; });
}

// ---------------------------------------------------------------- reads and writes

void LeaderboardController::GetUserScore(const std::string& path, const std::string& userId, const Request& request,
                                         bool useCache) {
  if (!request) return;
  const int64_t now = AccountManager::GetCurrentTime();
  // The path is part of the key, so one user's entries on two boards are cached apart.
  const auto key = std::make_pair(path, userId);
  if (useCache) {
    auto it = userScoreCache.find(key);
    // An age of exactly USER_SCORE_TIMEOUT is already too old: a read made at 1000 serves until
    // 1299, and at 1300 the database is asked again. A cached "no entry" is served like any other
    // answer.
    if (it != userScoreCache.end() && now - it->second.requestTime < USER_SCORE_TIMEOUT) {
      request->SetResult(it->second.data);
      request->SetDone(Code::SUCCESS);
      return;
    }
  }
  platform::cloud::DatabaseService* db = accountManager ? accountManager->GetFirebaseDatabase() : nullptr;
  if (request->IsCanceled() || !db) {
    request->SetDone(Code::FAILURE);
    return;
  }
  // The id is joined on as the last segment of the path, so it is checked before the path is
  // built.
  if (!IsValidDatabaseKey(userId)) {
    Log::Error("The user id \"" + userId + "\" cannot name a leaderboard entry");
    request->SetDone(Code::FAILURE);
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  db->Get(platform::cloud::Query::At(path + "/" + userId),
          [this, alive, key, now, request](const TaskOutcome& o, const Snapshot& snap) {
            if (!Completed(o, *request)) return;
            auto entry = CreateLeaderboardUserScore(key.second, snap.RawJson());
            // Stored with the time the read was asked for, not the time it ended, so a slow read
            // shortens the entry's life in the cache. Only this step needs the controller; the
            // request is completed even when it is gone.
            if (!alive.expired()) userScoreCache[key] = UserScoreCacheData{now, entry};
            request->SetResult(entry);
            request->SetDone(Code::SUCCESS);
          });
}

void LeaderboardController::SetUserScore(const std::string& path, const std::string& userId, int32_t score,
                                         const std::string& userName, const std::string& photoUrl, int64_t timestamp,
                                         const Request& request) {
  LeaderboardUserScore e;
  e.userId = userId;
  e.score = score;
  e.userName = userName;
  e.photoUrl = photoUrl;
  e.timestamp = timestamp;
  SetUserScore(path, userId, e, request);
}

// The request may be null here, unlike in the reads: the write still goes out, and its failure is
// then only logged.
void LeaderboardController::SetUserScore(const std::string& path, const std::string& userId,
                                         const LeaderboardUserScore& entry, const Request& request) {
  platform::cloud::DatabaseService* db = accountManager ? accountManager->GetFirebaseDatabase() : nullptr;
  if (!db || !IsValidDatabaseKey(userId)) {
    if (db) Log::Error("The user id \"" + userId + "\" cannot name a leaderboard entry");
    if (request) request->SetDone(Code::FAILURE);
    return;
  }
  db->SetRawJson(path + "/" + userId, LeaderboardUserScore::Serialize(entry), [request](const TaskOutcome& o) {
    if (!request) {
      if (!o.done()) Log::Error(o.status == TaskStatus::Cancelled ? "Database query was canceled."
                                                                  : "Database error :" + o.error);
      return;
    }
    if (Completed(o, *request)) request->SetDone(Code::SUCCESS);
  });
}

void LeaderboardController::Query(const platform::cloud::Query& query, const Request& request) {
  if (!request) return;
  platform::cloud::DatabaseService* db = accountManager ? accountManager->GetFirebaseDatabase() : nullptr;
  if (!db || request->IsCanceled()) {
    request->SetDone(Code::FAILURE);
    return;
  }
  // Captures no controller, as the helpers called inside are static, so this callback needs no
  // alive_ check.
  db->Get(query, [request](const TaskOutcome& o, const Snapshot& snap) {
    if (!Completed(o, *request)) return;
    LeaderboardScoreList list;
    // A child that cannot be read is left out, and the rest of the list still succeeds.
    for (const Snapshot& child : snap.children)
      if (auto e = CreateLeaderboardUserScore(child.key, child.RawJson())) list.push_back(std::move(*e));
    Sort(list);
    request->SetResult(std::move(list));
    request->SetDone(Code::SUCCESS);
  });
}

// With entries 100, 200, 300 and 400, score 200 and total 2, the result is 400 and 300: the range
// starts at 200, and the limit keeps its upper end.
void LeaderboardController::GetUpperScores(const std::string& path, int total, int32_t score, const Request& request) {
  // The type needs its full name, because plain Query means the member function here.
  platform::cloud::Query q = platform::cloud::Query::At(path);
  q.orderByChild = "s";
  q.startAt = platform::Json(score);
  q.limitToLast = total;
  Query(q, request);
}

// With entries 100, 200, 300 and 400, score 300 and total 2, the result is 300 and 200.
void LeaderboardController::GetLowerScores(const std::string& path, int total, int32_t score, const Request& request) {
  platform::cloud::Query q = platform::cloud::Query::At(path);
  q.orderByChild = "s";
  q.endAt = platform::Json(score);
  q.limitToLast = total;
  Query(q, request);
}

void LeaderboardController::GetTopScores(const std::string& path, int total, const Request& request) {
  platform::cloud::Query q = platform::cloud::Query::At(path);
  q.orderByChild = "s";
  q.limitToLast = total;
  Query(q, request);
}

// ---------------------------------------------------------------- friends

void LeaderboardController::GetFriendScores(const std::string& path, const std::string& userId,
                                            std::optional<std::vector<std::string>> friendIds,
                                            const Request& request, int limit) {
  if (!request) return;
  // The user's own id goes first, so the list has at least one id even without friends.
  std::vector<std::string> ids{userId};
  if (friendIds) ids.insert(ids.end(), friendIds->begin(), friendIds->end());
  if (!accountManager) {
    request->SetDone(Code::FAILURE);
    return;
  }
  accountManager->StartCoroutine(FriendScoresLoop(path, std::move(ids), request, limit));
}

// Takes its arguments by value, because they must live in the coroutine's frame across frames,
// after the caller's own variables are gone.
platform::Routine LeaderboardController::FriendScoresLoop(std::string path, std::vector<std::string> ids,
                                                          Request request, int limit) {
  std::weak_ptr<bool> alive = alive_;
  size_t started = 0, finished = 0;
  std::vector<Request> pending;
  LeaderboardScoreList result;
  // Tested again after each wait, before GetUserScore uses the controller, which may have been
  // destroyed in the meantime.
  while (finished < ids.size() && !request->IsCanceled() && !alive.expired()) {
    // Starts at most one read per pass; started - finished is the number in flight. With three ids
    // whose reads end at once, three passes run with two frames waited between them.
    if (started < ids.size() && started - finished < static_cast<size_t>(AccountManager::MAX_CONCURRENCY)) {
      Request child = AccountRequest::CreateChild(request);
      // Skips the cached answer, though the fresh one is still stored in the cache. The child may
      // already be done on return, and is then collected in this same pass.
      GetUserScore(path, ids[started++], child, false);
      pending.push_back(child);
    }
    std::vector<Request> still;
    for (const Request& child : pending) {
      if (!child->IsDone()) {
        still.push_back(child);
        continue;
      }
      // Counted before the error test, so that a failed read also moves the loop towards its end.
      // That user is merely missing from the result.
      ++finished;
      if (child->HasError()) continue;
      if (auto entry = child->GetLeaderboardUserScore()) result.push_back(std::move(*entry));
    }
    pending = std::move(still);
    if (finished < ids.size()) co_await platform::NextFrame{};
  }
  if (request->IsCanceled() || alive.expired()) {
    request->SetDone(Code::FAILURE);
    co_return;
  }
  Sort(result);
  // Cut after sorting, so the best entries stay; the user's own entry can fall off too.
  if (limit > 0 && result.size() > static_cast<size_t>(limit)) result.resize(limit);
  request->SetResult(std::move(result));
  request->SetDone(Code::SUCCESS);
}

}  // namespace LumaFox
