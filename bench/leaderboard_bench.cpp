// A friends' leaderboard read against the local cloud store: the player and
// 100 friends, at most four reads in flight, each read going to the store
// file. Reports the reads and frames one leaderboard takes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "online/accounts/AccountManager.h"
#include "platform/cloud/LocalCloud.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/storage/KeyValueStore.h"

namespace {

namespace cloud = platform::cloud;

// The local store's database with a count of the reads.
struct CountingDatabase final : cloud::DatabaseService {
  // The wrapped service is held by reference and not owned, so whoever builds this must keep it
  // alive for as long as the counter.
  explicit CountingDatabase(cloud::DatabaseService& inner) : inner(inner) {}
  cloud::DatabaseService& inner;
  int64_t reads = 0;
  int inFlight = 0, maxInFlight = 0;
  void SetPersistenceEnabled(bool e) override { inner.SetPersistenceEnabled(e); }
  // Counts the read before forwarding it, so a store that answers inside the call still finds the
  // counter raised. The wrapped callback captures this object, which therefore has to outlive
  // every pending read.
  void Get(const cloud::Query& q, cloud::ReadCallback done) override {
    ++reads;
    maxInFlight = std::max(maxInFlight, ++inFlight);
    inner.Get(q, [this, done](const cloud::TaskOutcome& o, const cloud::Snapshot& s) {
      // The slot is given back before the caller's callback runs, because that callback may start
      // the next read at once. In the other order, a caller keeping four in flight would show a
      // peak of five.
      --inFlight;
      if (done) done(o, s);
    });
  }
  void Set(const std::string& p, const platform::Json& v, cloud::DoneCallback d) override { inner.Set(p, v, d); }
  void SetRawJson(const std::string& p, const std::string& j, cloud::DoneCallback d) override {
    inner.SetRawJson(p, j, d);
  }
  void Remove(const std::string& p, cloud::DoneCallback d) override { inner.Remove(p, d); }
  int AddValueListener(const std::string& p, cloud::ListenerCallback l) override { return inner.AddValueListener(p, l); }
  int AddChildAddedListener(const std::string& p, cloud::ListenerCallback l) override {
    return inner.AddChildAddedListener(p, l);
  }
  void RemoveListener(int id) override { inner.RemoveListener(id); }
};

struct CountingApp final : cloud::CloudApp {
  // Keeping the shared pointer as a member keeps alive the database that db refers to. Since local
  // is declared before db, it is also destroyed after it.
  explicit CountingApp(std::shared_ptr<cloud::LocalCloudApp> local) : local(local), db(local->Database()) {}
  std::shared_ptr<cloud::LocalCloudApp> local;
  CountingDatabase db;
  void CheckDependencies(std::function<void(cloud::DependencyStatus)> done) override { local->CheckDependencies(done); }
  cloud::AuthService& Auth() override { return local->Auth(); }
  cloud::DatabaseService& Database() override { return db; }
  cloud::RemoteConfigService& RemoteConfig() override { return local->RemoteConfig(); }
};

// Sets the flag once the inner routine has finished, which lets a plain loop of engine steps wait
// for a coroutine. The flag must outlive the routine.
platform::Routine RunThen(platform::Routine r, bool* done) {
  co_await std::move(r);
  *done = true;
}

void BM_FriendScoresOf100Friends(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "lumafox-bench-leaderboard";
  // The benchmark library may call this function several times with growing iteration counts, so
  // each call clears what the last one left on disk.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  platform::EngineOptions options;
  options.inMemoryPreferences = true;
  options.dataDir = dir / "data";
  auto clock = std::make_shared<platform::ManualClock>();
  options.clock = clock;
  options.randomSeed = 1;
  platform::Engine engine(std::move(options));
  auto step = [&] {
    clock->Advance(0.02f);
    engine.Step(0.02f);
  };

  // 100 friends with entries in the shared store file.
  constexpr int kFriends = 100;
  std::vector<std::string> friends;
  platform::Json scores = platform::Json::object();
  for (int i = 0; i < kFriends; ++i) {
    friends.push_back("friend" + std::to_string(i));
    // 37 and 1000 share no factor, so the 100 scores all differ and are not in index order: friend
    // 27 gets 999, friend 28 gets 36.
    scores[friends.back()] = {{"s", (i * 37) % 1000}, {"n", "Friend " + std::to_string(i)}, {"t", i}};
  }
  {
    // The inner block drops this store handle before LocalCloudApp is given the same path.
    auto store = platform::KeyValueStore::OpenFile(dir / "cloud.db");
    store->SetString("db", platform::Json{{"user-scores", scores}}.dump());
  }
  auto local = std::make_shared<cloud::LocalCloudApp>(dir / "cloud.db", dir / "session.json");
  auto app = std::make_shared<CountingApp>(local);

  auto* manager = platform::GameObject::Create("AccountManager")->AddComponent<LumaFox::AccountManager>();
  manager->SetCloudApp(app);
  bool ready = false;
  manager->StartCoroutine(RunThen(manager->Init(), &ready));
  // The cap of 5000 steps is 100 seconds of game time; a start that never completes ends in the
  // error below instead of a hang.
  for (int i = 0; i < 5000 && !ready; ++i) step();
  bool signedIn = false;
  manager->Login(LumaFox::SignInState::ANONYMOUS, false, [&] { signedIn = true; }, nullptr, nullptr);
  for (int i = 0; i < 5000 && !signedIn; ++i) step();
  if (!ready || !signedIn) {
    state.SkipWithError("the account service did not start or sign in");
    return;
  }
  for (int i = 0; i < 20; ++i) step();  // the sign-in's own reads settle

  LumaFox::LeaderboardController* board = manager->GetLeaderboardController();
  const std::string me = manager->GetUserId();
  int64_t frames = 0, reads = 0, lists = 0;
  for (auto _ : state) {
    auto request = LumaFox::AccountRequest::Create();
    // The counter runs from the app's creation, so each list takes the difference and leaves out
    // start-up and sign-in reads.
    const int64_t readsBefore = app->db.reads;
    board->GetFriendScores(manager->leaderboardPath, me, friends, request, 0);
    while (!request->IsDone()) {
      step();
      ++frames;
    }
    reads += app->db.reads - readsBefore;
    ++lists;
    if (request->HasError()) state.SkipWithError("the friends' read failed");
  }
  // The floor of one avoids a division by zero when no list was completed.
  state.counters["reads_per_list"] = static_cast<double>(reads) / std::max<int64_t>(lists, 1);
  state.counters["frames_per_list"] = static_cast<double>(frames) / std::max<int64_t>(lists, 1);
  // This peak is never reset, so it covers start-up and sign-in as well as the lists.
  state.counters["max_in_flight"] = app->db.maxInFlight;
  platform::Destroy(manager->gameObject());
  // Destruction takes effect during a step, so one more runs while the engine and the cloud app
  // still exist.
  step();
}
BENCHMARK(BM_FriendScoresOf100Friends)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
