// The configuration and analytics records in both of their forms.
#include <gtest/gtest.h>

#include "foundation/Utils.h"
#include "online/backend/GameConfig.h"
#include "online/backend/TrackingEvent.h"
#include "support/TestEngine.h"

using namespace LumaFox;

// The records are turned into text or a file and read back, and the result is compared as a whole,
// so a field lost on either road shows up as an inequality. GameConfig is read from JSON over its
// defaults, while the event's JSON is checked character by character. The tests that save files
// create an engine first; the JSON tests run without one.
TEST(GameConfigRecord, ADocumentWithoutKeysKeepsTheDefaults) {
  // An explicit null counts the same as a missing key, and unknown keys are skipped.
  for (const char* doc : {"{}", "{\"unknownKey\": 1}", "{\"levelsData\": null, \"adsFrequencyDef\": null}"}) {
    const GameConfig c = GameConfig::FromJson(doc);
    EXPECT_EQ(c, GameConfig{}) << doc;
    EXPECT_EQ(c.cfgId, "localConfig");
    EXPECT_EQ(c.pushNotificationMinLevel, 15);
    EXPECT_EQ(c.reviewLevel, 5);
    EXPECT_EQ(c.audioAdsTimer, 30.0f);
    EXPECT_EQ(c.attMinLevel, 5);
    EXPECT_EQ(c.discordLink, GameConfig::DEFAULT_DISCORD_LINK);
    EXPECT_FALSE(c.levelsData.has_value());
    EXPECT_FALSE(c.adsFrequencyDef.has_value());
    EXPECT_EQ(c.gameParams, GameParam{});
  }
}

TEST(GameConfigRecord, ABackendDocumentReads) {
  const GameConfig c = GameConfig::FromJson(R"({
    "cfgId": "remote-7", "reviewLevel": 8, "showCrossPromote": true,
    "levelsData": ["PullThePin_1", "Maze_2"],
    "adsFrequencyDef": {"Interstitial": 60, "NumOfRetry": 0},
    "gameParams": {"levelCash": 25, "multiplier": 4},
    "audioAdsTimer": 0, "showEasterEgg": true})");
  EXPECT_EQ(c.cfgId, "remote-7");
  EXPECT_EQ(c.reviewLevel, 8);
  EXPECT_EQ(c.pushNotificationMinLevel, 15);
  EXPECT_TRUE(c.showCrossPromote);
  EXPECT_EQ(c.levelsData, (std::vector<std::string>{"PullThePin_1", "Maze_2"}));
  ASSERT_TRUE(c.adsFrequencyDef);
  EXPECT_EQ(c.adsFrequencyDef->Interstitial, 60);
  // Zero is a real value and must not be mistaken for a missing key: NumOfRetry is given as 0 and
  // stays 0, while the absent RetryTime becomes 10.
  EXPECT_EQ(c.adsFrequencyDef->NumOfRetry, 0);
  EXPECT_EQ(c.adsFrequencyDef->RetryTime, 10) << "missing keys of a nested record keep its defaults";
  // Keys that are left out of the nested record read as 0, here the second and fourth fields.
  EXPECT_EQ(c.gameParams, (GameParam{25, 0, 4, 0}));
  // The document's whole number 0 replaces the default of 30.
  EXPECT_EQ(c.audioAdsTimer, 0.0f);
  EXPECT_TRUE(c.showEasterEgg);
  EXPECT_EQ(GameConfig::FromJson(c.ToJson()), c);
}

TEST(TrackingEventRecord, JsonKeysKeepTheFieldOrder) {
  SDK::TrackingEvent e;
  e.eventName = "open";
  e.timeInMs = -1;
  // Empty fields are written as empty strings and not left out, and the number stands without
  // quotes.
  EXPECT_EQ(e.ToJson(),
            "{\"eId\":\"\",\"eventName\":\"open\",\"value\":\"\",\"timeInMs\":-1,\"id\":\"\",\"cfgId\":\"\","
            "\"appVersion\":\"\",\"level\":\"\"}");
}

TEST(TrackingEventRecord, TheSpoolHoldsTheQueueOldestFirst) {
  testing_support::TestEngine t;
  SDK::TrackingEvents queue;
  for (int i = 0; i < 12; ++i) {
    SDK::TrackingEvent e;
    e.eId = "id-" + std::to_string(i);
    e.eventName = "level_attempts_" + std::to_string(i);
    e.timeInMs = 1767225600000LL + i * 1000;
    // Every other event has an empty level, so empty and filled strings alternate in the file and
    // a slip in reading one would upset those behind it.
    e.level = i % 2 ? "PullThePin_" + std::to_string(i) : "";
    queue.push_back(e);
  }
  ASSERT_TRUE(Utils::SaveFile(queue, "tracking.bin"));
  EXPECT_EQ(Utils::LoadFile<SDK::TrackingEvents>("tracking.bin"), queue);
  // Saving an empty queue over the twelve events must replace them, and reading it must give an
  // empty queue again.
  ASSERT_TRUE(Utils::SaveFile(SDK::TrackingEvents{}, "tracking.bin"));
  EXPECT_EQ(Utils::LoadFile<SDK::TrackingEvents>("tracking.bin"), SDK::TrackingEvents{});
}

TEST(GameConfigRecord, TheCacheFileRoundTrips) {
  testing_support::TestEngine t;
  // The list and the nested record are present but empty, the case a file format could most easily
  // confuse with missing ones.
  GameConfig c = GameConfig::FromJson(R"({"cfgId":"c","levelsData":[],"adsFrequencyDef":{},"checkiOS145":true})");
  ASSERT_TRUE(Utils::SaveFile(c, "save.bin"));
  EXPECT_EQ(Utils::LoadFile<GameConfig>("save.bin"), c);
}
