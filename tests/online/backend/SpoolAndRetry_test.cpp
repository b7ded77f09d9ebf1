// The analytics spool and the upload's answers to a backend that refuses or
// fails: events reach "tracking.bin" at the end of their frame, a batch being
// uploaded stays in it until the backend took it (also across a pause or a
// quit), a refused batch (4xx) is dropped with an error line, and a failing
// backend is asked again ever more slowly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BackendFixture.h"
#include "foundation/Utils.h"
#include "online/backend/TrackingManager.h"
#include "platform/core/Log.h"

using LumaFox::SDK::DeviceInfo;
using LumaFox::SDK::TrackingEvents;
using LumaFox::SDK::TrackingManager;
using Reply = testing_support::FakeBackend::Reply;
using Request = testing_support::FakeBackend::Request;

namespace {

using List = std::vector<std::string>;

class SpoolAndRetryTest : public backend_test::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    DeviceInfo::Instance()->Init();
    tracking = TrackingManager::Instance();
    tracking->Initialize(gameInfo);
  }

  std::filesystem::path Spool() { return t->dataDir() / TrackingManager::TRACKING_SAVE; }
  // The event names in "tracking.bin", oldest first; none without a file.
  std::optional<List> Spooled() {
    if (!std::filesystem::exists(Spool())) return std::nullopt;
    List names;
    if (auto events = LumaFox::Utils::LoadFileFullPath<TrackingEvents>(Spool()))
      for (const auto& e : *events) names.push_back(e.eventName);
    return names;
  }
  std::vector<Request> Batches() const { return backend.RequestsTo(gameInfo->trackingEventAPI); }
  static List Names(const Request& r) {
    List out;
    const platform::Json body = r.JsonBody();
    for (const auto& e : body["subMessages"]) out.push_back(e["eventName"].get<std::string>());
    return out;
  }
  void SendEvents(int count, const std::string& prefix = "e") {
    for (int i = 0; i < count; ++i) tracking->SendEvent(prefix + std::to_string(i));
  }
  void KnowUser() { tracking->SetLXUID(DeviceInfo::Instance()->LXUID()); }

  TrackingManager* tracking = nullptr;
};

TEST_F(SpoolAndRetryTest, EventsReachTheSpoolAtTheEndOfTheirFrameWithoutAPause) {
  SendEvents(3);
  EXPECT_FALSE(Spooled()) << "written once per frame, not per event";
  t.Step(1, 0.0f);
  EXPECT_EQ(Spooled(), (List{"e0", "e1", "e2"}));
  tracking->SendEvent("later");
  t.Step(1, 0.0f);
  EXPECT_EQ(Spooled(), (List{"e0", "e1", "e2", "later"}));
}

TEST_F(SpoolAndRetryTest, TheBatchInFlightStaysInTheSpoolUntilTheBackendTookIt) {
  backend.On(gameInfo->trackingEventAPI, Reply::Hang(), 1);
  KnowUser();
  SendEvents(5);
  ASSERT_TRUE(backend.WaitForRequests(t, 1));
  tracking->SendEvent("behind");
  t.Step(2, 0.0f);
  EXPECT_EQ(tracking->SendingBatch().size(), 5u);
  EXPECT_EQ(Spooled(), (List{"e0", "e1", "e2", "e3", "e4", "behind"}));

  t->SetPaused(true);  // the player leaves while the upload hangs
  EXPECT_EQ(Spooled(), (List{"e0", "e1", "e2", "e3", "e4", "behind"}));
  t->SetPaused(false);

  backend.ReleaseHung();  // answered 200: the backend has it now
  Settle();
  t.Step(1, 0.0f);
  EXPECT_EQ(Spooled(), (List{"behind"}));
}

TEST_F(SpoolAndRetryTest, QuittingDuringTheUploadKeepsTheBatchOnDisk) {
  backend.On(gameInfo->trackingEventAPI, Reply::Hang(), 1);
  KnowUser();
  SendEvents(5);
  ASSERT_TRUE(backend.WaitForRequests(t, 1));
  t->Shutdown();
  EXPECT_EQ(Spooled(), (List{"e0", "e1", "e2", "e3", "e4"}));
  backend.ReleaseHung();
}

TEST_F(SpoolAndRetryTest, ARefusedBatchIsDroppedWithAnErrorAndAFailedOneGoesBack) {
  struct Case {
    int status;
    bool dropped;
  };
  const Case cases[] = {{400, true}, {401, true}, {404, true}, {413, true}, {422, true},
                        {408, false}, {429, false}, {500, false}, {503, false}};
  KnowUser();
  Settle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    backend.ClearRequests();
    backend.On(gameInfo->trackingEventAPI, Reply::Status(c.status, "no"), 1);
    platform::LogCapture log;
    SendEvents(5, "s" + std::to_string(c.status) + "-");
    ASSERT_TRUE(backend.WaitForRequests(t, 1));
    Settle();
    t.Step(1, 0.0f);
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, std::to_string(c.status) + " - Send event Error: "));
    if (c.dropped) {
      EXPECT_TRUE(tracking->GetQueue().empty());
      EXPECT_FALSE(Spooled()) << "nothing is left to send";
      Advance(12);
      Settle();
      EXPECT_EQ(Batches().size(), 1u) << "a refused batch is never sent again";
    } else {
      EXPECT_EQ(tracking->GetQueue().size(), 5u);
      EXPECT_EQ(Spooled()->size(), 5u);
      Advance(1.25);
      ASSERT_TRUE(backend.WaitForRequests(t, 2));
      Settle();
      EXPECT_EQ(Names(Batches()[1]), Names(Batches()[0])) << "the same batch again";
      EXPECT_TRUE(tracking->GetQueue().empty());
    }
    Advance(2);  // the loop ends before the next case
    Settle();
  }
}

TEST_F(SpoolAndRetryTest, ADeadBackendIsAskedAgainEverMoreSlowly) {
  backend.On(gameInfo->trackingEventAPI, Reply::Status(500, "down"));
  platform::LogCapture log;
  KnowUser();
  SendEvents(5);
  ASSERT_TRUE(backend.WaitForRequests(t, 1));
  Settle();

  // Quarter-second frames for 40 seconds; the time of each new request.
  const float start = static_cast<float>(t->time().unscaledTime);
  std::vector<float> at = {0.0f};
  for (int frame = 0; frame < 160; ++frame) {
    t.Step(1, 0.25f);
    Settle();
    if (Batches().size() > at.size()) at.push_back(static_cast<float>(t->time().unscaledTime) - start);
  }
  ASSERT_EQ(at.size(), 6u) << "at 0, 1, 3, 7, 15 and 31 seconds";
  const float gaps[] = {1, 2, 4, 8, 16};
  for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(at[i + 1] - at[i], gaps[i], 0.3f) << "gap " << i;
  size_t errorLines = 0;
  for (const auto& e : log.entries())
    if (e.level == platform::LogLevel::Error && e.message.find("Send event Error") != std::string::npos) ++errorLines;
  EXPECT_EQ(errorLines, at.size()) << "one line per try, not one per second";
  EXPECT_FLOAT_EQ(tracking->RetryInterval(), 32.0f);

  // Back again: the next try goes through and the pace is one second again.
  backend.On(gameInfo->trackingEventAPI, Reply::Ok());
  Advance(32);
  Settle();
  EXPECT_TRUE(tracking->GetQueue().empty());
  EXPECT_FLOAT_EQ(tracking->RetryInterval(), TrackingManager::BATCH_INTERVAL);
}

TEST_F(SpoolAndRetryTest, AnUnreadableSpoolIsKeptAsideAndNamed) {
  t.Step(1, 0.0f);
  // A fresh manager reads the spool on first use: write a broken one first.
  std::ofstream(Spool(), std::ios::binary) << "not a record file";
  TrackingManager* fresh = nullptr;
  {
    platform::LogCapture log;
    // The queue is read lazily; the instance of this engine has not read it yet.
    fresh = TrackingManager::Instance();
    EXPECT_TRUE(fresh->GetQueue().empty());
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, Spool().string() + " cannot be read"));
  }
  bool keptAside = false;
  for (const auto& e : std::filesystem::directory_iterator(Spool().parent_path()))
    keptAside = keptAside || e.path().filename().string().rfind("tracking.bin.unreadable-", 0) == 0;
  EXPECT_TRUE(keptAside);
}

}  // namespace
