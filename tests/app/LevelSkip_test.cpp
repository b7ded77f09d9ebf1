// Which scenes of the build are levels, and a level that cannot be played
// being left out of the run: never recorded, the next unplayed level taking
// its place and number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppTestUtil.h"
#include "platform/core/Scene.h"

namespace {

// Checks the rule that tells level scenes from other scenes by name, and then what skipping a
// level does to a run. The name rule is tried on bare strings first and then on the real build
// list, where demo, bench and test scenes must be filtered out. For skipping, StartRun prepares a
// progress file and a list, and the tests mix SkipLevel with NextLevel to show that a win is
// recorded while a skip only moves the walk on.
TEST(LevelSceneName, OnlyAKindAnUnderscoreAndANumberNameALevel) {
  struct Case {
    const char* name;
    bool level;
  };
  // The number must run to the end of the name, so "PullThePin_1a" fails; "_1" lacks the kind,
  // "PullThePin_" lacks the number, and a space in the kind rules out "Pull The Pin_1".
  for (const Case& c : {Case{"PullThePin_1", true}, Case{"PullThePin_15", true}, Case{"TestWin_3", true},
                        Case{"Win_1", true}, Case{"Boot", false}, Case{"RenderDemo", false},
                        Case{"LiquidsBench", false}, Case{"TestAds", false}, Case{"UIDemo", false},
                        Case{"ModelsRow", false}, Case{"PullThePin_", false}, Case{"_1", false},
                        Case{"PullThePin_1a", false}, Case{"Pull The Pin_1", false}, Case{"", false}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GameApplication::IsLevelSceneName(c.name), c.level);
  }
}

class LevelSkipTest : public app_test::AppTest {
 protected:
  void StartRun(const std::vector<std::string>& list, const std::vector<std::string>& played = {}) {
    app_test::Bytes file;
    std::set<LevelHash> hashes;
    for (const auto& name : played) hashes.insert(LevelHash::Of(name));
    file.U16(1).U16(static_cast<uint16_t>(hashes.size()));
    for (const LevelHash& h : hashes) file.Put(h.low, 8).Put(h.high, 8);
    file.I32(0).U16(0);
    WriteSaveFile(file.data);
    LoadCatalogueAndProgress();
    app->GenerateLevelList(list);
    app->BeginLevel();
  }
};

TEST_F(LevelSkipTest, TheDemoBenchAndTestScenesOfTheBuildAreNotLevels) {
  for (const char* scene : {"RenderDemo", "LiquidsBench", "LiquidsDemo", "ModelsRow", "TestAds", "TestUIViews",
                            "UIDemo", "Boot"}) {
    SCOPED_TRACE(scene);
    // Without this a scene missing from the build would also make HasScene false, and the filter
    // would go untested.
    ASSERT_TRUE(platform::SceneManager::HasScene(scene)) << "a scene of the build";
    EXPECT_FALSE(app->HasScene(scene));
  }
  EXPECT_TRUE(app->HasScene("PullThePin_1"));
  EXPECT_TRUE(app->HasScene("TestWin_1"));
  for (const std::string& scene : app->ScenesInBuild()) EXPECT_TRUE(GameApplication::IsLevelSceneName(scene)) << scene;
}

TEST_F(LevelSkipTest, ASkippedLevelIsNotRecordedAndTheNextTakesItsPlaceAndNumber) {
  struct Step {
    enum { WIN, SKIP } action;
    std::string nameAfter;
    int numberAfter;
    int indexAfter;
  };
  // B_1 is played, so A_1 gets number 1 + 1 = 2. Skipping it leaves the played count alone and C_1
  // takes number 2; winning C_1 gives D_1 number 3.
  StartRun({"A_1", "B_1", "C_1", "D_1"}, {"B_1"});
  ASSERT_EQ(app->GetLevelName(), "A_1");
  ASSERT_EQ(app->GetLevelNumber(), 2) << "one level was played before";
  // Once no unplayed level is left, the last entry stands, with the list's length as its number.
  for (const Step& s : {Step{Step::SKIP, "C_1", 2, 3}, Step{Step::WIN, "D_1", 3, 4}, Step{Step::SKIP, "D_1", 4, 4}}) {
    SCOPED_TRACE(s.nameAfter);
    // The answer tells whether a level was skipped, not whether another follows: it is true even
    // for D_1, the last unplayed one.
    if (s.action == Step::SKIP)
      EXPECT_TRUE(app->SkipLevel());
    else
      app->NextLevel();
    EXPECT_EQ(app->GetLevelName(), s.nameAfter);
    EXPECT_EQ(app->GetLevelNumber(), s.numberAfter);
    EXPECT_EQ(app->GetLevelIndex(), s.indexAfter);
  }
  // Only the won level was recorded, beside the one played before.
  EXPECT_EQ(app->SavedLevelHashes(), (std::set<LevelHash>{LevelHash::Of("B_1"), LevelHash::Of("C_1")}));
  EXPECT_FALSE(app->SkipLevel()) << "no unplayed level is current any more";
  EXPECT_EQ(app->Levels().FinishedLevelCount(), 2) << "a skipped level does not count as finished";
}

TEST_F(LevelSkipTest, InDebugModeASkippedTestLevelGivesWayToTheList) {
  StartRun({"A_1", "B_1"});
  app->isDebugMode = true;
  app->testLevelName = "TestWin_3";
  ASSERT_EQ(app->GetLevelName(), "TestWin_3");
  // A single skip drops the test level, whereas a win needs a second NextLevel to leave it. A_1
  // itself is not skipped.
  EXPECT_TRUE(app->SkipLevel());
  EXPECT_EQ(app->GetLevelName(), "A_1");
  EXPECT_TRUE(app->SavedLevelHashes().empty());
}

}  // namespace
