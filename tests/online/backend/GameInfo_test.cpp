// The build's settings asset: the shipped values, and the deployment settings
// (token, keys, backend address) from the data folder's file or the
// environment. Without an address the device counts as offline.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "online/backend/GameInfo.h"
#include "online/backend/LumaFoxSDK.h"
#include "platform/core/Log.h"
#include "support/TestEngine.h"

using LumaFox::GameInfo;

namespace {

// The tests place settings where GameInfo looks for them, in the deployment file or in environment
// variables, then load or apply them and check which source supplied each field. Whatever a test
// writes must be in place before the settings are read. The environment belongs to the whole
// process, unlike the fixture's engine, so this list names the variables that the fixture clears
// around each test.
const char* const kVariables[] = {GameInfo::ENV_BACKEND_ADDRESS, GameInfo::ENV_PROXY_ADDRESS, GameInfo::ENV_TOKEN,
                                  GameInfo::ENV_AD_MEDIATION_KEY, GameInfo::ENV_FACEBOOK_APP_ID};

class GameInfoTest : public ::testing::Test {
 protected:
  // A variable exported in the shell that runs the tests would win over the deployment file and
  // change the results.
  void SetUp() override {
    for (const char* v : kVariables) ::unsetenv(v);
  }
  // This runs after a failed assertion too, so values set by one test don't reach the next.
  void TearDown() override {
    for (const char* v : kVariables) ::unsetenv(v);
  }
  // An output stream doesn't create missing folders, so the data folder comes first. The temporary
  // stream closes at the end of its statement, which puts the text on disk before the settings are
  // read. A second call replaces the earlier text.
  void WriteDeploymentFile(const std::string& text) {
    std::filesystem::create_directories(t->dataDir());
    std::ofstream(t->dataDir() / GameInfo::DEPLOYMENT_FILE) << text;
  }
  testing_support::TestEngine t;
};

TEST_F(GameInfoTest, TheShippedAssetHasPathsAndBuildButNoSecretsAndNoBackend) {
  GameInfo* info = GameInfo::Load();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->trackingEventAPI, "tracking/events");
  EXPECT_EQ(info->buildVersion, "1.0.0");
  EXPECT_EQ(info->buildNumber, "1");
  EXPECT_EQ(info->BuildNumberValue(), 1);
  // Version and build number are joined with a hyphen: "1.0.0" and "1" give "1.0.0-1".
  EXPECT_EQ(info->AppVersion(), "1.0.0-1");
  EXPECT_EQ(info->BundleId(), "com.lumafox.game");
  EXPECT_EQ(info->lumafoxToken, "");
  EXPECT_EQ(info->adMediationKey, "");
  EXPECT_EQ(info->proxyAddress, "") << "no proxy unless the deployment names one";
  EXPECT_FALSE(info->HasBackend());
  EXPECT_FALSE(LumaFox::SDK::LumaFoxSDK::IsInternetConnected()) << "no address: the offline route";
}

TEST_F(GameInfoTest, TheDeploymentFileSuppliesTokenKeysAndAddress) {
  WriteDeploymentFile(R"({"backendAddress": "http://127.0.0.1:9/api", "lumafoxToken": "file-token",
                          "adMediationKey": "file-key", "facebookAppID": "fb-1",
                          "proxyAddress": "http://127.0.0.1:9/proxy/"})");
  GameInfo* info = GameInfo::Load();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->lumafoxToken, "file-token");
  EXPECT_EQ(info->adMediationKey, "file-key");
  EXPECT_EQ(info->facebookAppID, "fb-1");
  EXPECT_EQ(info->proxyAddress, "http://127.0.0.1:9/proxy") << "the proxy path begins with its own slash";
  EXPECT_EQ(info->BaseURL(), "http://127.0.0.1:9/api/") << "the final slash is added";
  EXPECT_EQ(info->apiURL, "aHR0cDovLzEyNy4wLjAuMTo5L2FwaS8=") << "kept as Base64, like the shipped field";
  // The path is appended to the base address as it is, so endpoint paths begin without a slash.
  EXPECT_EQ(info->Endpoint("player/auth/v2"), "http://127.0.0.1:9/api/player/auth/v2");
  EXPECT_TRUE(LumaFox::SDK::LumaFoxSDK::IsInternetConnected());
}

TEST_F(GameInfoTest, TheEnvironmentWinsOverTheFile) {
  // The token has two sources here and the mediation key only one, which shows that precedence is
  // decided for each setting and not for the file as a whole.
  WriteDeploymentFile(R"({"lumafoxToken": "file-token", "adMediationKey": "file-key"})");
  ::setenv(GameInfo::ENV_TOKEN, "env-token", 1);
  ::setenv(GameInfo::ENV_BACKEND_ADDRESS, "https://backend.example/", 1);
  ::setenv(GameInfo::ENV_PROXY_ADDRESS, "https://proxy.example", 1);
  GameInfo* info = GameInfo::Load();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->lumafoxToken, "env-token");
  EXPECT_EQ(info->proxyAddress, "https://proxy.example");
  EXPECT_EQ(info->adMediationKey, "file-key");
  EXPECT_EQ(info->BaseURL(), "https://backend.example/");
}

TEST_F(GameInfoTest, ABrokenFileIsReportedAndIgnored) {
  struct Case {
    const char* text;
    const char* line;
  };
  for (const Case& c : {Case{"{not json", "is not a JSON object"}, Case{R"({"lumafoxToken": 12})", "is not a text"}}) {
    SCOPED_TRACE(c.text);
    WriteDeploymentFile(c.text);
    // The object is built directly so that the log capture surrounds only the reading of the
    // deployment settings.
    GameInfo info;
    platform::LogCapture log;
    info.ApplyDeploymentSettings();
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, c.line));
    EXPECT_EQ(info.lumafoxToken, "");
  }
}

// The whole text has to be a number that fits 32 bits, otherwise the value is 0. "12a" therefore
// doesn't count as 12, and 99999999999 is above the maximum of 2147483647. A sign is accepted.
TEST_F(GameInfoTest, BuildNumberIsReadAsAnInteger) {
  GameInfo info;
  struct Case {
    const char* text;
    int32_t value;
  };
  for (const Case& c : {Case{"42", 42}, Case{"", 0}, Case{"12a", 0}, Case{"-3", -3}, Case{"99999999999", 0}}) {
    info.buildNumber = c.text;
    EXPECT_EQ(info.BuildNumberValue(), c.value) << c.text;
  }
}

}  // namespace
