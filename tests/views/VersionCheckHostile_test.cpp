// The new-version check against a hostile backend: a redirect elsewhere, a
// redirected POST, a reply past its size limit.
#include <gtest/gtest.h>

#include "online/backend/GameInfo.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/net/FakeHttpTransport.h"
#include "support/TestEngine.h"
#include "views/NewVersionChecker.h"

namespace {

using Reply = platform::FakeHttpTransport::Reply;

// Each case builds its own transport, engine and checker, so neither requests nor state carry over
// into the next one.
TEST(VersionCheckHostile, RedirectsAndHugeRepliesLeaveTheCheckerIdle) {
  struct Case {
    const char* name;
    Reply reply;
    bool checked;
    const char* logged;  // part of a log line
  };
  // The first redirect leaves the origin. The second stays on the host, but following a 302 would
  // turn the POST into a GET and lose its body. The third reply is a single byte over the limit of
  // 4194304.
  const Case cases[] = {
      {"a redirect to another host", Reply::Status(302).WithHeader("Location", "http://evil.test/rc/build"), false,
       "Redirect refused: a redirect to another origin (http://evil.test:80)"},
      {"a redirected POST", Reply::Status(302).WithHeader("Location", "/elsewhere"), false,
       "would be resent as a GET without its body"},
      {"a reply past its size limit", Reply::Ok(std::string(platform::kDefaultMaxResponseBytes + 1, ' ')), false,
       "larger than 4194304 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto http = std::make_shared<platform::FakeHttpTransport>();
    http->On("http://backend.test/rc/build", c.reply);
    // Both redirect targets would answer with build 99, newer than the 12 set below, so a redirect
    // that was followed would show up as a new version.
    http->On("http://evil.test/rc/build", Reply::Ok(R"({"message":"99"})"));
    http->On("http://backend.test/elsewhere", Reply::Ok(R"({"message":"99"})"));
    platform::EngineOptions options;
    options.httpTransport = http;
    testing_support::TestEngine t(options);
    LumaFox::GameInfo* info = LumaFox::GameInfo::Load();
    ASSERT_NE(info, nullptr);
    info->SetBackendAddress("http://backend.test/");
    info->lumafoxToken = "secret-token";
    info->buildNumber = "12";
    auto* checker = platform::GameObject::Create("Checker")->AddComponent<NewVersionChecker>();
    // The expected errors are kept off the console, while the capture still collects them. It has
    // to exist before the check starts.
    platform::Log::SetStderrEnabled(false);
    platform::LogCapture cap;
    checker->StartCheckingNewVersion(*info);
    // Half a second of frames lets the reply arrive and be handled.
    t.Step(5, 0.1f);
    platform::Log::SetStderrEnabled(true);
    EXPECT_FALSE(checker->IsChecking());
    EXPECT_EQ(checker->isNewVersionChecked, c.checked);
    EXPECT_FALSE(checker->HasNewVersionOnStore());
    // One request means that only the original address was contacted.
    ASSERT_EQ(http->requests().size(), 1u) << "nothing is sent on after a refused redirect";
    EXPECT_TRUE(cap.Contains(c.logged));
  }
}

}  // namespace
