// The new-version check against the loopback backend: what is asked, which
// replies end the checks for the process, and which leave the checker idle
// so that the next start asks again.
#include <gtest/gtest.h>

#include "online/backend/GameInfo.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/net/FakeHttpTransport.h"
#include "support/FakeBackend.h"
#include "support/TestEngine.h"
#include "views/NewVersionChecker.h"

namespace {

using testing_support::FakeBackend;

// Runs the version checker against a loopback backend whose reply each test scripts before
// starting a check. Check() carries one request from start to finish, after which the tests read
// the checker's flags and the backend's record of requests. A reply that can be compared with the
// game's own build number ends the checks, while a failed or unreadable one lets a later start
// send another request. The timeout test stands apart, with a fake transport and its own engine,
// so that time advances only by its steps.
class VersionCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gameInfo = LumaFox::GameInfo::Load();
    ASSERT_NE(gameInfo, nullptr);
    gameInfo->SetBackendAddress(backend.BaseUrl());
    gameInfo->lumafoxToken = "test-token";
    gameInfo->buildNumber = "12";
    checker = platform::GameObject::Create("Checker")->AddComponent<NewVersionChecker>();
  }
  // One check to its end.
  void Check() {
    // The checker must be idle on entry, as a check is expected to be running right after the
    // start. The step after Settle gives the checker a frame to take in the reply before its idle
    // state is tested.
    checker->StartCheckingNewVersion(*gameInfo);
    EXPECT_TRUE(checker->IsChecking());
    ASSERT_TRUE(FakeBackend::Settle(t));
    t.Step();
    EXPECT_FALSE(checker->IsChecking());
  }

  // Members are destroyed in reverse order of declaration, so this must stay declared above the
  // engine.
  FakeBackend backend;  // outlives the engine
  testing_support::TestEngine t;
  LumaFox::GameInfo* gameInfo = nullptr;
  NewVersionChecker* checker = nullptr;
};

TEST_F(VersionCheckTest, PostsTheBundleAndPlatformWithTheToken) {
  backend.On("rc/build", FakeBackend::Reply::Ok(R"({"message":"12"})"));
  Check();
  auto requests = backend.RequestsTo("rc/build");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].Header("Lumafox-Token"), "test-token");
  // The body is compared as text, so key order and spacing count as well as the values.
  EXPECT_EQ(requests[0].body,
            R"({"bundleId":")" + platform::Application::identifier() + R"(","platform":"android"})");
}

struct ReplyCase {
  const char* name;
  FakeBackend::Reply reply;
  const char* ownBuild;
  bool checked;  // the checks are over for the process
  bool newer;
};

class VersionReplies : public VersionCheckTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(VersionReplies, OnlyAReadableAnswerEndsTheChecks) {
  const ReplyCase& c = GetParam();
  // Replaces the "12" from SetUp, and must happen before Check(), which passes gameInfo to the
  // checker.
  gameInfo->buildNumber = c.ownBuild;
  backend.On("rc/build", c.reply);
  Check();
  EXPECT_EQ(checker->isNewVersionChecked, c.checked);
  EXPECT_EQ(checker->HasNewVersionOnStore(), c.newer);

  // Check() is not reused here because it insists that a check begins, which is not expected once
  // a readable answer has ended them. The request count tells the cases apart: "11" leaves it at
  // 1, "13a" brings it to 2.
  checker->StartCheckingNewVersion(*gameInfo);
  ASSERT_TRUE(FakeBackend::Settle(t));
  t.Step();
  EXPECT_EQ(backend.CountTo("rc/build"), c.checked ? 1u : 2u) << "an idle checker asks again";
}

// Only a higher number counts as newer: against build 12, 13 does, while 12 and 11 end the checks
// without a finding. "13a" must be refused whole, not read as 13, and a build of "dev" leaves
// nothing to compare with.
INSTANTIATE_TEST_SUITE_P(
    Cases, VersionReplies,
    ::testing::Values(ReplyCase{"SameBuild", FakeBackend::Reply::Ok(R"({"message":"12"})"), "12", true, false},
                      ReplyCase{"NewerBuild", FakeBackend::Reply::Ok(R"({"message":"13"})"), "12", true, true},
                      ReplyCase{"OlderBuild", FakeBackend::Reply::Ok(R"({"message":"11"})"), "12", true, false},
                      ReplyCase{"NotANumber", FakeBackend::Reply::Ok(R"({"message":"13a"})"), "12", false, false},
                      ReplyCase{"EmptyMessage", FakeBackend::Reply::Ok(R"({"message":""})"), "12", false, false},
                      ReplyCase{"NotJson", FakeBackend::Reply::Ok("<html>"), "12", false, false},
                      ReplyCase{"OwnBuildNotANumber", FakeBackend::Reply::Ok(R"({"message":"13"})"), "dev", false,
                                false},
                      ReplyCase{"ServerError", FakeBackend::Reply::Status(500, "{}"), "12", false, false},
                      ReplyCase{"NoContent", FakeBackend::Reply::Status(204), "12", false, false},
                      ReplyCase{"BrokenConnection", FakeBackend::Reply::Drop(), "12", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VersionCheckTest, ANetworkErrorIsLoggedAndTheFindingLastsUntilReset) {
  gameInfo->SetBackendAddress(backend.RefusedBaseUrl());
  platform::LogCapture log;
  Check();
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "Error: "));
  EXPECT_FALSE(checker->isNewVersionChecked);

  // The same checker is started again, so this also shows that a refused connection does not block
  // a later check.
  gameInfo->SetBackendAddress(backend.BaseUrl());
  backend.On("rc/build", FakeBackend::Reply::Ok(R"({"message":"20"})"));
  Check();
  EXPECT_TRUE(checker->HasNewVersionOnStore());
  // Asked twice on purpose: reading the finding must not use it up, only ResetChecker() clears it.
  EXPECT_TRUE(checker->HasNewVersionOnStore());
  checker->ResetChecker();
  EXPECT_FALSE(checker->HasNewVersionOnStore());
}

TEST(VersionCheckRequest, TimesOutAfterFiveSeconds) {
  auto http = std::make_shared<platform::FakeHttpTransport>();
  // No reply ever comes, so the timeout alone can end the check.
  http->SetFallback(platform::FakeHttpTransport::Reply::Hang());
  platform::EngineOptions options;
  options.httpTransport = http;
  testing_support::TestEngine t(options);
  LumaFox::GameInfo* info = LumaFox::GameInfo::Load();
  ASSERT_NE(info, nullptr);
  info->SetBackendAddress("http://backend.test/");
  auto* checker = platform::GameObject::Create("Checker")->AddComponent<NewVersionChecker>();
  checker->StartCheckingNewVersion(*info);
  t.Step(1, 0.5f);
  ASSERT_EQ(http->requests().size(), 1u);
  EXPECT_EQ(http->requests()[0].url, "http://backend.test/rc/build");
  EXPECT_DOUBLE_EQ(http->requests()[0].timeoutSeconds, 5.0);
  // With the first half-second step this makes 4.5 seconds, still inside the limit of 5. The four
  // steps after it bring the total to 6.5, past the limit even if the request began a frame late.
  t.Step(8, 0.5f);
  EXPECT_TRUE(checker->IsChecking());
  t.Step(4, 0.5f);
  EXPECT_FALSE(checker->IsChecking());
  EXPECT_FALSE(checker->isNewVersionChecked);
}

}  // namespace
