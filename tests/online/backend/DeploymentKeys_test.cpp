// The attribution and audio-ad keys are deployment settings like the token:
// from the data folder's settings file or the environment, never from the
// source tree; the shipped scenes carry none of them; and a child process of
// the game (the link opener) never sees the game's variables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "online/backend/GameInfo.h"
#include "online/push/LumafoxTenjin.h"
#include "platform/core/Application.h"
#include "platform/core/Json.h"
#include "support/TestEngine.h"
#include "lumafox_paths.h"

using LumaFox::GameInfo;

namespace {

// The variables are removed before each test so that a value set on the developer's machine cannot
// override the file, and again afterwards because the environment belongs to the process and would
// carry over into later tests.
class DeploymentKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : GameInfo::DEPLOYMENT_VARIABLES) ::unsetenv(v);
  }
  void TearDown() override {
    for (const char* v : GameInfo::DEPLOYMENT_VARIABLES) ::unsetenv(v);
  }
  testing_support::TestEngine t;
};

TEST_F(DeploymentKeysTest, TheKeysComeFromTheFileAndTheEnvironmentWins) {
  struct Case {
    const char* key;
    const char* variable;
    // A pointer to member lets one loop check three different fields of GameInfo.
    std::string GameInfo::*field;
  };
  const Case cases[] = {
      {"attributionAPIKey", GameInfo::ENV_ATTRIBUTION_KEY, &GameInfo::attributionAPIKey},
      {"audioAdAppKey", GameInfo::ENV_AUDIO_AD_APP_KEY, &GameInfo::audioAdAppKey},
      {"audioAdStoreId", GameInfo::ENV_AUDIO_AD_STORE_ID, &GameInfo::audioAdStoreId},
  };
  platform::Json file = platform::Json::object();
  // Each value contains its own key, for example "file-audioAdAppKey", so two settings that were
  // swapped would not pass.
  for (const Case& c : cases) file[c.key] = std::string("file-") + c.key;
  // Opening a file for writing does not create its folder, so the folder has to be there first.
  std::filesystem::create_directories(t->dataDir());
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before it is read below.
  std::ofstream(t->dataDir() / GameInfo::DEPLOYMENT_FILE) << file.dump();

  GameInfo fromFile;
  fromFile.ApplyDeploymentSettings();
  for (const Case& c : cases) EXPECT_EQ(fromFile.*(c.field), std::string("file-") + c.key) << c.key;

  // The file stays in place, so both sources hold a value now and the result shows which one wins.
  for (const Case& c : cases) ::setenv(c.variable, (std::string("env-") + c.key).c_str(), 1);
  // A new object, so nothing left over from the first reading can take part in the comparison.
  GameInfo fromEnvironment;
  fromEnvironment.ApplyDeploymentSettings();
  for (const Case& c : cases) EXPECT_EQ(fromEnvironment.*(c.field), std::string("env-") + c.key) << c.variable;
}

TEST_F(DeploymentKeysTest, TheAttributionServiceIsGivenTheDeployedKey) {
  // Keeps every key it is given and does nothing else, so no real service is contacted.
  struct Recording final : LumaFox::AttributionService {
    std::vector<std::string> keys;
    void GetInstance(const std::string& apiKey) override { keys.push_back(apiKey); }
    void Connect() override {}
    void SubscribeAdImpressions() override {}
  };
  auto sdk = std::make_shared<Recording>();
  // The recorder must be in place before Init, which hands over the key.
  LumaFox::LumafoxTenjin::SetService(sdk);
  ::setenv(GameInfo::ENV_ATTRIBUTION_KEY, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 1);
  ::setenv(GameInfo::ENV_BACKEND_ADDRESS, "http://127.0.0.1:9/", 1);  // online
  LumaFox::LumafoxTenjin::Instance()->Init();
  // The loop below would pass on an empty list, so at least one call is required first.
  ASSERT_FALSE(sdk->keys.empty());
  for (const std::string& key : sdk->keys) EXPECT_EQ(key, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
  // The service is set through a static call and would outlast this test; null takes the recorder
  // out again.
  LumaFox::LumafoxTenjin::SetService(nullptr);
}

TEST_F(DeploymentKeysTest, NoShippedSceneCarriesAKey) {
  const std::filesystem::path scenes = std::filesystem::path(LUMAFOX_SOURCE_DIR) / "resources" / "Scenes";
  // Without this, a wrong source path would end in an exception from the directory iterator
  // instead of a clear failure.
  ASSERT_TRUE(std::filesystem::is_directory(scenes));
  for (const auto& entry : std::filesystem::directory_iterator(scenes)) {
    std::ifstream in(entry.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The search is for field names, not values, so a scene fails even if it holds one of these
    // fields with nothing in it.
    for (const char* field : {"YOUR_APP_KEY", "IOS_APPSTORE_ID", "attributionAPIKey", "lumafoxToken",
                              "adMediationKey"})
      EXPECT_EQ(text.find(field), std::string::npos) << entry.path().filename() << " holds " << field;
  }
}

// Variables whose names begin with "LUMAFOX_" are dropped and the others keep their order. Two
// entries mark the edges: "XLUMAFOX_TOKEN" has the prefix but not at the start, and "LUMAFOX"
// lacks the underscore, so both stay.
TEST(ChildEnvironment, TheGamesVariablesStayBehind) {
  std::vector<std::string> given = {"PATH=/usr/bin",
                                    "LUMAFOX_TOKEN=secret",
                                    "HOME=/home/player",
                                    "LUMAFOX_ATTRIBUTION_KEY=KEY",
                                    "LUMAFOX_AUDIO_AD_APP_KEY=app",
                                    "LUMAFOX_BACKEND_ADDRESS=https://b/",
                                    "DISPLAY=:0",
                                    "XLUMAFOX_TOKEN=not ours",
                                    "LUMAFOX=not a game variable"};
  std::vector<char*> envp;
  // The pointers lead into the strings of the list above, which must not change or go away before
  // the call.
  for (auto& e : given) envp.push_back(e.data());
  // An environment block has no length; the null pointer marks its end.
  envp.push_back(nullptr);
  EXPECT_EQ(platform::Application::ChildEnvironment(envp.data()),
            (std::vector<std::string>{"PATH=/usr/bin", "HOME=/home/player", "DISPLAY=:0", "XLUMAFOX_TOKEN=not ours",
                                      "LUMAFOX=not a game variable"}));
  EXPECT_TRUE(platform::Application::ChildEnvironment(nullptr).empty());
}

}  // namespace
