// The real game pointed at the networked services by its deployment file
// alone, against a loopback server laid out as the public protocols are
// (each service on its own host): it signs in, restarts and renews its kept
// session at the token host, saves its record, and a link of that account
// from another device meets the conflict and switches to it. Every wait is
// bounded by the wall clock. With LUMAFOX_NETWORK_RUN_LOG set, the runs' logs
// and the server's counts are written there.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <regex>

#include "AccountsFixture.h"
#include "support/GameProcess.h"
#include "platform/cloud/CloudSettings.h"
#include "platform/cloud/JsonTree.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "support/LoopbackCloud.h"

namespace accounts_test {
namespace {

using testing_support::LoopbackCloud;

platform::Json Deployment(const LoopbackCloud& server) {
  return {{"cloudBackend", "network"},
          {"cloudAccountsAddress", server.AccountsAddress()},
          {"cloudTokenAddress", server.TokenAddress()},
          {"cloudDatabaseAddress", server.DatabaseAddress()},
          {"cloudRemoteConfigAddress", server.RemoteConfigAddress()},
          {"cloudApiKey", LoopbackCloud::kKey},
          {"cloudProjectId", LoopbackCloud::kProject},
          {"cloudAppId", LoopbackCloud::kAppId},
          {"simulatedGoogleAccount", "player@example.com"}};
}

class NetworkDeployment : public AccountsFixture {
 protected:
  void TearDown() override {
    AccountsFixture::TearDown();
    cloud::SetDefaultCloudApp(nullptr);
    cloud::CloudSettings::SetCurrent(cloud::CloudSettings{});
  }
  template <class F>
  bool WaitWall(F done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < until) t.Step();
    return done();
  }
  platform::Json Record(const std::string& uid) { return cloud::ReadAt(server.Tree(), "users/" + uid); }
  LoopbackCloud server;
};

TEST_F(NetworkDeployment, TheGameSignsInRestartsRenewsSavesAndALinkMeetsTheConflict) {
  const auto root = std::filesystem::temp_directory_path() / ("lumafox-network-run-" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  std::string report;

  using testing_support::GameProcess;
  // Runs the game in `dir` until `done` holds, then ends it; returns its log.
  auto run = [&](const std::filesystem::path& dir, const platform::Json& deployment, const std::function<bool(const std::string&)>& done) {
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "deployment.json") << deployment.dump();
    GameProcess game({"--headless", "--autoplay", "--level", "TestWin_1", "--data-dir", dir.string()}, dir / "output");
    const bool reached = game.WaitUntil([&] { return done(game.Output()); });
    EXPECT_TRUE(reached) << game.Output();
    EXPECT_EQ(game.Stop(), 0) << game.Output();
    return game.Output();
  };
  std::string uid;
  auto firstUser = [&](const std::string& output) {
    std::smatch m;
    if (std::regex_search(output, m, std::regex("Signed in at start: GOOGLE, user ([A-Za-z0-9]+)"))) uid = m[1];
    return uid;
  };

  // First run: signed in at start, the record bound and uploaded, the level played to its end.
  platform::Json deployment = Deployment(server);
  deployment["signInAtStart"] = "GOOGLE";
  const std::string first = run(root / "dev1", deployment, [&](const std::string& output) {
    return !firstUser(output).empty() && Record(uid).is_object() && output.find("NextLevel Triggered") != std::string::npos;
  });
  report += "==== run 1: first start, sign-in at start\n" + first;
  ASSERT_FALSE(uid.empty()) << first;
  const int firstVersion = Record(uid).value("v", 0);
  EXPECT_GE(firstVersion, 1);
  EXPECT_EQ(server.Count("token"), 0) << "a fresh sign-in needs no renewal";

  // Second run: the kept session, renewed at the token host; the level end saves.
  deployment.erase("signInAtStart");
  const std::string second = run(root / "dev1", deployment, [&](const std::string& output) {
    return server.Count("token") >= 1 && Record(uid).value("v", 0) > firstVersion &&
           output.find("NextLevel Triggered") != std::string::npos;
  });
  report += "==== run 2: restart with the kept session\n" + second;
  EXPECT_NE(second.find("Account start-up: state GOOGLE, user " + uid), std::string::npos) << second;
  EXPECT_EQ(second.find("Signed in at start"), std::string::npos) << "no second sign-in";
  EXPECT_EQ(second.find("Permission denied"), std::string::npos) << second;
  EXPECT_GE(server.Count("token"), 1) << "renewed at the token host";
  EXPECT_GT(Record(uid).value("v", 0), firstVersion) << Record(uid).dump();

  // Another device plays anonymously, then links the same phone-platform account.
  std::vector<std::string> lines;
  const int sink = platform::Log::AddSink([&](const platform::LogEntry& e) { lines.push_back(e.message); });
  std::filesystem::create_directories(platform::Application::persistentDataPath());
  std::ofstream(platform::Application::persistentDataPath() / cloud::CloudSettings::kFileName) << Deployment(server).dump();
  cloud::CloudSettings::SetCurrent(cloud::CloudSettings::Load());
  cloud::SetDefaultCloudApp(nullptr);
  cloud::SignInProviders::Reset();  // the simulated providers of the settings
  auto* go = platform::GameObject::Create("AccountManager");
  manager = go->AddComponent<AccountManager>();
  bool started = false;
  manager->StartCoroutine(RunThen(
      manager->Init(std::make_unique<AccountManagerAndroidImpl>(), std::make_unique<FirebaseUserDatabase<UserData>>()),
      &started));
  ASSERT_TRUE(WaitWall([&] { return started; }));
  ASSERT_TRUE(manager->HasFirebase());
  auto anon = std::make_shared<Outcome>();
  manager->Login(
      SignInState::ANONYMOUS, false, [anon] { ++anon->success; }, [anon] { ++anon->failure; }, [anon] { ++anon->merge; });
  ASSERT_TRUE(WaitWall([&] { return anon->total() > 0; }));
  ASSERT_EQ(anon->success, 1);
  ASSERT_NE(manager->GetUserId(), uid);
  auto linked = std::make_shared<Outcome>();
  manager->Link(
      SignInState::GOOGLE, false, [linked] { ++linked->success; }, [linked] { ++linked->failure; },
      [linked] { ++linked->merge; });
  ASSERT_TRUE(WaitWall([&] { return linked->total() > 0; }));
  EXPECT_EQ(linked->merge, 1) << linked->success << " " << linked->failure;
  EXPECT_EQ(manager->GetUserId(), uid) << "switched to the account the credential is on";
  EXPECT_EQ(manager->GetSignInState(), SignInState::GOOGLE);
  ASSERT_NE(manager->GetRemoteUserData<UserData>(), nullptr);
  manager->SetMergeResult(false);
  t.Step(3);
  platform::Log::RemoveSink(sink);
  report += "==== device 2: anonymous, then a link of the same account\n";
  for (const std::string& l : lines) report += l + "\n";
  EXPECT_EQ(server.Misrouted(), 0) << "every request went to its own host";

  report += "==== server\nsignUp " + std::to_string(server.Count("signUp")) + ", signInWithIdp " +
            std::to_string(server.Count("signInWithIdp")) + ", token " + std::to_string(server.Count("token")) +
            ", GET " + std::to_string(server.Count("GET")) + ", PUT " + std::to_string(server.Count("PUT")) +
            ", stream " + std::to_string(server.Count("stream")) + ", fetch " + std::to_string(server.Count("fetch")) +
            ", stale " + std::to_string(server.Count("stale")) + ", misrouted " + std::to_string(server.Misrouted()) +
            "\nfetch path " + server.LastFetchPath() + ", appId " + server.LastFetchBody().value("appId", "") +
            "\nrecord users/" + uid + " " + Record(uid).dump() + "\n";
  if (const char* out = std::getenv("LUMAFOX_NETWORK_RUN_LOG"); out && *out) std::ofstream(out) << report;
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace accounts_test
