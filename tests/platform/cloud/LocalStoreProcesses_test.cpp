// The local cloud file shared by processes: two devices saving at once lose nothing,
// a process killed mid-write leaves a consistent file, and a lock held by another
// process fails the request without touching a byte. Children are forked; they talk
// to the test through pipes, so nothing here waits on the clock.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/cloud/JsonTree.h"
#include "platform/cloud/LocalCloud.h"
#include "platform/storage/KeyValueStore.h"
#include "support/TestEngine.h"

namespace {

using namespace platform::cloud;
using platform::Json;

// Drains the dispatcher until the predicate holds, at most 1000 times. The bound is a count of
// drains, not a time, and a condition that already holds drains nothing.
template <class F>
bool Pump(F pred) {
  for (int i = 0; i < 1000 && !pred(); ++i) CloudDispatcher::Instance().Drain();
  return pred();
}

// Returns the user id, or an empty string both for a refused sign-in and for one that never
// answered, so callers test only for empty.
std::string SignIn(LocalCloudApp& app, const std::string& account) {
  std::optional<std::string> uid;
  app.Auth().SignInWithCredential(Credential{kProviderGoogle, account, {}, {}},
                                  [&](const TaskOutcome& o, const User* u) { uid = o.done() && u ? u->userId : ""; });
  Pump([&] { return uid.has_value(); });
  return uid.value_or("");
}

// A callback that never comes turns into a fault, so a caller checking done() cannot take silence
// for a saved value.
TaskOutcome Write(LocalCloudApp& app, const std::string& path, const Json& value) {
  std::optional<TaskOutcome> out;
  app.Database().Set(path, value, [&](const TaskOutcome& o) { out = o; });
  Pump([&] { return out.has_value(); });
  return out.value_or(TaskOutcome::Fault("no answer"));
}

std::pair<TaskOutcome, Json> Read(LocalCloudApp& app, const std::string& path) {
  std::optional<std::pair<TaskOutcome, Json>> out;
  app.Database().Get(Query::At(path), [&](const TaskOutcome& o, const Snapshot& s) { out.emplace(o, s.value); });
  Pump([&] { return out.has_value(); });
  return out.value_or(std::make_pair(TaskOutcome::Fault("no answer"), Json()));
}

// Opened in binary so the comparison is byte for byte. A file that cannot be opened reads as an
// empty string.
std::string FileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool AnyMovedAside(const std::filesystem::path& dir) {
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (e.path().filename().string().find(".corrupt") != std::string::npos) return true;
  return false;
}

// Runs `body` in a forked child; its result is the exit code.
template <class F>
pid_t Fork(F body) {
  const pid_t pid = fork();
  if (pid == 0) {
    // The child starts with a copy of the parent's dispatcher. Clearing it keeps callbacks queued
    // in the parent from running a second time here.
    CloudDispatcher::Instance().Clear();
    int code = 1;
    try {
      code = body();
    } catch (...) {
      code = 3;
    }
    // _exit ends the child at once, without static destructors, exit handlers or a flush of copied
    // output buffers. Returning instead would let the child run the rest of the parent's test.
    _exit(code);
  }
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  // A normal exit gives its own code and a death by signal gives 128 plus the signal number, so
  // SIGKILL (9) reads as 137 and cannot be mistaken for the small codes the bodies return.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

struct LocalStoreProcessesTest : ::testing::Test {
  void SetUp() override { CloudDispatcher::Instance().Clear(); }
  void TearDown() override { CloudDispatcher::Instance().Clear(); }
  std::filesystem::path CloudFile() const { return t.dir() / "shared" / "cloud.db"; }
  // Devices share the one cloud file but keep a session file each, under their own name. The same
  // name used again finds the session left by the earlier app.
  std::unique_ptr<LocalCloudApp> Device(const std::string& name) const {
    return std::make_unique<LocalCloudApp>(CloudFile(), t.dir() / name / "cloud_session.json");
  }
  testing_support::TestEngine t;
};

constexpr int kRounds = 100;

TEST_F(LocalStoreProcessesTest, TwoProcessesSavingAtOnceLoseNoWrite) {
  // Each process signs in with its own account and saves its record and score every
  // round; both also sign in to one shared account and add their own children to its
  // friend list, one node that both keep changing.
  auto device = [this](const std::string& name, const std::string& account) {
    // The name and account are captured by value because this closure outlives the call that made
    // it: Fork runs it after the outer lambda has returned.
    return [this, name, account] {
      auto app = Device(name);
      const std::string shared = SignIn(*app, "shared@example.com");
      // The own account signs in last, so it is the current user when the rounds begin writing to
      // its records.
      const std::string own = SignIn(*app, account);
      // Each failing step has an exit code of its own, 10 to 13, which is how the parent learns
      // where a child stopped.
      if (own.empty() || shared.empty()) return 10;
      for (int i = 1; i <= kRounds; ++i) {
        if (const TaskOutcome o = Write(*app, "users/" + own, Json{{"g", i}, {"v", i}}); !o.done()) {
          std::fprintf(stderr, "%s round %d: %s\n", name.c_str(), i, o.error.c_str());
          return 11;
        }
        if (!Write(*app, "user-scores/" + own, Json{{"s", i}, {"n", name}}).done()) return 12;
        if (i % 10 == 0) {
          SignIn(*app, "shared@example.com");
          // The key joins device name and round, such as a10 or b100, so the two processes never
          // write the same child and a missing key can only be a lost write.
          if (!Write(*app, "user-friends/" + shared + "/" + name + std::to_string(i), Json{{"s", 4}}).done()) return 13;
          SignIn(*app, account);
        }
      }
      return 0;
    };
  };
  // Both children are started before either is waited for; waiting in between would run them one
  // after the other and test no contention.
  const pid_t a = Fork(device("a", "alice@example.com"));
  const pid_t b = Fork(device("b", "bob@example.com"));
  EXPECT_EQ(Wait(a), 0);
  EXPECT_EQ(Wait(b), 0);

  EXPECT_FALSE(AnyMovedAside(t.dir())) << "no file was taken for damaged";
  auto check = Device("check");
  const std::string shared = SignIn(*check, "shared@example.com");
  auto [friendsRead, friends] = Read(*check, "user-friends/" + shared);
  ASSERT_TRUE(friendsRead.done()) << friendsRead.error;
  for (const char* name : {"a", "b"})
    for (int i = 10; i <= kRounds; i += 10)
      EXPECT_TRUE(friends.contains(name + std::to_string(i))) << name << i << " was lost";
  for (const std::string account : {"alice@example.com", "bob@example.com"}) {
    const std::string uid = SignIn(*check, account);
    auto [o, record] = Read(*check, "users/" + uid);
    ASSERT_TRUE(o.done()) << o.error;
    EXPECT_EQ(record, (Json{{"g", kRounds}, {"v", kRounds}})) << account;
    auto [so, score] = Read(*check, "user-scores/" + uid);
    EXPECT_EQ(score.value("s", 0), kRounds) << account;
  }
}

TEST_F(LocalStoreProcessesTest, AProcessKilledMidWriteLeavesAConsistentFile) {
  int acks[2];
  ASSERT_EQ(pipe(acks), 0);
  const pid_t child = Fork([&] {
    close(acks[0]);
    auto app = Device("a");
    const std::string uid = SignIn(*app, "alice@example.com");
    Json big = Json::object();
    for (int k = 0; k < 200; ++k) big["item" + std::to_string(k)] = std::string(100, 'x');
    // The loop has no end of its own: the child leaves it by a failed write or by being killed.
    for (int i = 1;; ++i) {
      big["v"] = i;
      if (!Write(*app, "users/" + uid, big).done()) return 11;
      // The round number is sent only after the write reported success, so a number the parent
      // reads stands for a finished save.
      if (write(acks[1], &i, sizeof i) != sizeof i) return 12;
    }
  });
  // The parent drops its copy of the write end. With it open, a child that died early would never
  // produce an end of file and the read below would block forever.
  close(acks[1]);
  int acknowledged = 0;
  // Each read overwrites the last number. The loop stops at round 40, or on end of file, which the
  // assertion after the kill then reports.
  while (acknowledged < 40 && read(acks[0], &acknowledged, sizeof acknowledged) == sizeof acknowledged) {
  }
  kill(child, SIGKILL);
  EXPECT_EQ(Wait(child), 128 + SIGKILL);
  close(acks[0]);
  ASSERT_GE(acknowledged, 40);

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(CloudFile().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* check = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
  // The statement is finalized before the close, because SQLite refuses to close a connection that
  // still has one.
  sqlite3_finalize(check);
  sqlite3_close(db);

  auto app = Device("b");
  const std::string uid = SignIn(*app, "alice@example.com");
  auto [o, record] = Read(*app, "users/" + uid);
  ASSERT_TRUE(o.done()) << o.error;
  // The child may have saved further rounds before the signal arrived, so the value can exceed the
  // last number read but not fall below it.
  EXPECT_GE(record.value("v", 0), acknowledged) << "every acknowledged write is in the file";
  // 200 items and the round number make 201 members; fewer would mean a record saved in part.
  EXPECT_EQ(record.size(), 201u);
  EXPECT_FALSE(AnyMovedAside(t.dir()));
}

// A child holding the file's exclusive lock until the test writes to `release`.
struct LockHolder {
  pid_t pid = -1;
  int release = -1;
  // Returns only after the child has reported that it holds the lock. On failure pid is -1, which
  // callers must check before going on.
  explicit LockHolder(const std::filesystem::path& file) {
    int held[2], rel[2];
    if (pipe(held) != 0 || pipe(rel) != 0) return;
    pid = Fork([&] {
      sqlite3* db = nullptr;
      if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return 20;
      if (sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) return 21;
      char c = 1;
      if (write(held[1], &c, 1) != 1) return 22;
      // The child has its own copy of the pipe's write end, so closing the parent's end is not
      // enough: it takes a byte to let the lock go.
      if (read(rel[0], &c, 1) != 1) return 23;
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(db);
      return 0;
    });
    // Without this close, a child that failed to get the lock would leave the read below waiting
    // instead of seeing the end of the pipe.
    close(held[1]);
    close(rel[0]);
    char c = 0;
    if (read(held[0], &c, 1) != 1) pid = -1;
    close(held[0]);
    release = rel[1];
  }
  // To be called once, after a successful construction. A result of 0 also confirms that the child
  // held the lock until this byte.
  int Release() {
    char c = 1;
    (void)!write(release, &c, 1);
    close(release);
    return Wait(pid);
  }
};

TEST_F(LocalStoreProcessesTest, ALockHeldLongerThanTheBoundFailsTheRequestAndKeepsEveryByte) {
  std::string uid;
  {
    auto app = Device("a");
    uid = SignIn(*app, "alice@example.com");
    ASSERT_TRUE(Write(*app, "users/" + uid, Json{{"g", 5}, {"v", 1}}).done());
  }
  const std::string before = FileBytes(CloudFile());
  LockHolder lock(CloudFile());
  ASSERT_GT(lock.pid, 0);

  // The lock wait is cut to 50 ms. The session file is the one device a left, so the app starts
  // signed in although the database is locked.
  LocalCloudApp app(CloudFile(), t.dir() / "a" / "cloud_session.json", {}, std::chrono::milliseconds(50));
  ASSERT_TRUE(app.Auth().CurrentUser().has_value()) << "a session that cannot be checked now stands";
  EXPECT_FALSE(Write(app, "users/" + uid, Json{{"g", 9}, {"v", 2}}).done()) << "a failed write is never a success";
  auto [readOutcome, value] = Read(app, "users/" + uid);
  EXPECT_EQ(readOutcome.status, TaskStatus::Faulted) << "a failed read is never an absent record";

  EXPECT_EQ(lock.Release(), 0);
  EXPECT_EQ(FileBytes(CloudFile()), before);
  EXPECT_FALSE(AnyMovedAside(t.dir()));
  // The same app, not a new one, reads the record once the lock is gone: the failures before did
  // not leave it unusable.
  auto [o, record] = Read(app, "users/" + uid);
  EXPECT_TRUE(o.done());
  EXPECT_EQ(record, (Json{{"g", 5}, {"v", 1}}));
}

TEST_F(LocalStoreProcessesTest, PreferencesHeldByAnotherProcessAreNeitherMovedNorReplaced) {
  const auto file = t.dir() / "prefs" / "preferences.sqlite";
  {
    auto store = platform::KeyValueStore::OpenFile(file);
    store->SetString("LXUID", "first-install-id");
  }
  const std::string before = FileBytes(file);
  {
    LockHolder lock(file);
    ASSERT_GT(lock.pid, 0);
    auto store = platform::KeyValueStore::OpenFile(file, std::chrono::milliseconds(50));
    EXPECT_FALSE(store->IsPersistent());
    store->SetString("LXUID", "made-while-locked");
    // The store is destroyed while the lock is still held, so anything it does on closing also
    // meets the locked file.
    store.reset();
    EXPECT_EQ(lock.Release(), 0);
  }
  EXPECT_EQ(FileBytes(file), before);
  EXPECT_FALSE(AnyMovedAside(t.dir()));
  auto store = platform::KeyValueStore::OpenFile(file);
  EXPECT_TRUE(store->IsPersistent());
  EXPECT_EQ(store->GetString("LXUID"), "first-install-id");
}

}  // namespace
