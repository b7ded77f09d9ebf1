// The JSON form of records and the array helpers.
#include <gtest/gtest.h>

#include "foundation/JsonHelper.h"
#include "online/backend/GameConfig.h"
#include "online/backend/TrackingEvent.h"

using namespace LumaFox;

TEST(JsonHelper, ArraysReadThroughTheWrapper) {
  EXPECT_TRUE(JsonHelper::getJsonArray<int32_t>("[]").empty());
  EXPECT_EQ(JsonHelper::getJsonArray<int32_t>("[3, 1, 2]"), (std::vector<int32_t>{3, 1, 2}));
  // The two UTF-8 bytes of an accented letter must come through unchanged.
  EXPECT_EQ(JsonHelper::getJsonArray<std::string>("[\"a\",\"\xC3\xA9\"]"), (std::vector<std::string>{"a", "\xC3\xA9"}));
  auto params = JsonHelper::getJsonArray<GameParam>("[{\"levelCash\":5},{\"multiplier\":2,\"unknown\":true}]");
  ASSERT_EQ(params.size(), 2u);
  // Keys absent from the text stay at zero and unknown keys are skipped, so older and newer data
  // can both be read.
  EXPECT_EQ(params[0], (GameParam{5, 0, 0, 0}));
  EXPECT_EQ(params[1], (GameParam{0, 0, 2, 0}));
  // Text that is cut off and an element of the wrong type raise the same exception, so a caller
  // needs one handler for both.
  EXPECT_THROW(JsonHelper::getJsonArray<int32_t>("[1,"), Records::RecordJsonError);
  EXPECT_THROW(JsonHelper::getJsonArray<int32_t>("[\"x\"]"), Records::RecordJsonError);
}

TEST(JsonHelper, GetStringJoinsTheElementsJson) {
  EXPECT_EQ(JsonHelper::getString(std::vector<GameParam>{}), "[]");
  // The second element is left at its defaults, and its zeros are still written out instead of
  // being dropped.
  EXPECT_EQ(JsonHelper::getString(std::vector<GameParam>{{1, 2, 3, 4}, {}}),
            "[{\"levelCash\":1,\"shopVideoCash\":2,\"multiplier\":3,\"giftProgressLevelInc\":4},"
            "{\"levelCash\":0,\"shopVideoCash\":0,\"multiplier\":0,\"giftProgressLevelInc\":0}]");
  // Two default events must survive writing and reading back, so every default has to be a value
  // the reader accepts.
  const std::vector<SDK::TrackingEvent> events(2);
  EXPECT_EQ(JsonHelper::getJsonArray<SDK::TrackingEvent>(JsonHelper::getString(events)), events);
}

TEST(RecordJson, KeysFollowTheDeclarationOrder) {
  GameConfig c;
  c.levelsData = std::vector<std::string>{"PullThePin_1"};
  const platform::Json j = Records::ToJson(c);
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  // A JSON object that sorted its keys would start with adsFrequencyDef, so this also holds
  // platform::Json to insertion order.
  EXPECT_EQ(keys, (std::vector<std::string>{"cfgId", "pushNotificationMinLevel", "debugCode", "reviewLevel",
                                            "showCrossPromote", "levelsData", "adsFrequencyDef", "gameParams",
                                            "discordLink", "audioAdsTimer", "attMinLevel", "checkiOS145",
                                            "showEasterEgg"}));
  // An unset record keeps its key with a null value, while gameParams is written in full with
  // zeros.
  EXPECT_EQ(j["adsFrequencyDef"], nullptr);
  EXPECT_EQ(j["gameParams"].dump(), "{\"levelCash\":0,\"shopVideoCash\":0,\"multiplier\":0,\"giftProgressLevelInc\":0}");
}

TEST(RecordJson, FloatsAreWrittenAsTheirShortestText) {
  GameConfig c;
  // Widened to double, 0.1f would print as 0.10000000149011612; the writer must choose the
  // shortest text that still gives the same float. A whole number keeps its ".0".
  const std::pair<float, const char*> cases[] = {{30.0f, "30.0"}, {0.1f, "0.1"}, {12.75f, "12.75"}, {1e-3f, "0.001"}};
  for (auto [value, text] : cases) {
    c.audioAdsTimer = value;
    EXPECT_EQ(Records::ToJson(c)["audioAdsTimer"].dump(), text);
    // Exact comparison is right here, because the short text must read back to the very same
    // float.
    EXPECT_EQ(GameConfig::FromJson(c.ToJson()).audioAdsTimer, value);
  }
}

TEST(RecordJson, ValuesOfTheWrongKindNameTheirField) {
  // Values are not converted: a quoted 5 is no integer and 1 is not true. 5000000000 is refused
  // because it exceeds 2147483647. Nested fields are named by their path, list elements by an
  // index from zero, and the outermost value, having no name, is called "value".
  const std::pair<const char*, const char*> cases[] = {
      {"{\"cfgId\":5}", "cfgId: expected a string"},
      {"{\"reviewLevel\":\"5\"}", "reviewLevel: expected an integer"},
      {"{\"reviewLevel\":5000000000}", "reviewLevel: expected a smaller integer"},
      {"{\"showEasterEgg\":1}", "showEasterEgg: expected true or false"},
      {"{\"gameParams\":{\"levelCash\":1.5}}", "gameParams.levelCash: expected an integer"},
      {"{\"levelsData\":[\"a\",2]}", "levelsData[1]: expected a string"},
      {"{\"adsFrequencyDef\":[]}", "adsFrequencyDef: expected an object"},
      {"[1]", "value: expected an object"},
      {"{", "not valid JSON"},
  };
  for (auto [text, message] : cases) {
    try {
      GameConfig::FromJson(text);
      // Reached only if the text was accepted. ADD_FAILURE does not return, so the remaining cases
      // still run.
      ADD_FAILURE() << text;
    } catch (const Records::RecordJsonError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << text << ": " << e.what();
    }
  }
}
