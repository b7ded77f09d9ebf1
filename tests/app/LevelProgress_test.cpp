// The walk through the level list: unplayed levels in list order, level
// numbers and indices, the end of the list, the one-time prompts and the
// debug branches.
#include <gtest/gtest.h>

#include <tuple>

#include "app/AppTestUtil.h"
#include "foundation/OfflineData.h"
#include "online/ads/MaxMediation.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

using app_test::Bytes;

namespace {

// Runs the application over short made-up level lists and checks which level is current, how it is
// numbered and what each win records. StartRun writes a progress file by hand, loads it, builds
// the list and begins the first level, in that order. From there NextLevel stands for a win.
// Restart puts a new application on the same files and preferences, which separates what is kept
// for good from what lives for one run. Debug mode, the ad banner and the filter on build scenes
// are tested on the same footing.
class LevelProgressTest : public app_test::AppTest {
 protected:
  // A run over "L1".."L<size>" with the given levels (by name) played before.
  void StartRun(int size, const std::vector<std::string>& played) {
    Bytes file;
    std::set<LevelHash> hashes;
    for (const auto& name : played) hashes.insert(LevelHash::Of(name));
    // The set drops repeated names, so the count is that of the distinct levels: for L2, L5 and L8
    // it is 3, and 48 bytes of hashes follow.
    file.U16(1).U16(static_cast<uint16_t>(hashes.size()));
    for (const LevelHash& h : hashes) file.Put(h.low, 8).Put(h.high, 8);
    file.I32(0).U16(0);
    WriteSaveFile(file.data);
    LoadCatalogueAndProgress();
    app->GenerateLevelList(Names("L", size));
    app->BeginLevel();
  }
  // The application as the next start finds it (same preferences and files).
  void Restart() {
    platform::Destroy(app->gameObject());
    t.Step();
    // The old pointer refers to the destroyed application. Fields a test set on it, such as
    // PushNotificationMinLevel, have to be set again on the new one.
    app = GameApplication::Instance();
  }
};

TEST_F(LevelProgressTest, WinsWalkTheUnplayedLevelsInListOrder) {
  struct Step {
    std::string name;
    // The number is the count of listed levels played so far plus one, held at the list's length;
    // the index is the entry's place in the list, from 1. With L2, L5 and L8 of ten played,
    // winning L1 brings up L3 with number 4 + 1 = 5 and index 3.
    int number, index;
    // The level won last in this run, or the first entry of the list before any win.
    std::string last;
    bool more;  // what NextLevel answers after this level
  };
  struct Case {
    const char* what;
    int size;
    std::vector<std::string> played;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"a fresh list counts from 1",
       4,
       {},
       {{"L1", 1, 1, "L1", true}, {"L2", 2, 2, "L1", true}, {"L3", 3, 3, "L2", true}, {"L4", 4, 4, "L3", false},
        {"L4", 4, 4, "L4", false}}},
      {"three of ten played: the run starts at number 4 and skips them",
       10,
       {"L2", "L5", "L8"},
       {{"L1", 4, 1, "L1", true},
        {"L3", 5, 3, "L1", true},
        {"L4", 6, 4, "L3", true},
        {"L6", 7, 6, "L4", true},
        {"L7", 8, 7, "L6", true},
        {"L9", 9, 9, "L7", true},
        {"L10", 10, 10, "L9", false},
        {"L10", 10, 10, "L10", false}}},
      {"everything played before: the last level again",
       3,
       {"L1", "L2", "L3"},
       {{"L3", 3, 3, "L1", false}, {"L3", 3, 3, "L1", false}}},
      {"a played level the list dropped counts nowhere",
       4,
       {"Gone", "L2"},
       {{"L1", 2, 1, "L1", true}, {"L3", 3, 3, "L1", true}, {"L4", 4, 4, "L3", false}, {"L4", 4, 4, "L4", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartRun(c.size, c.played);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      SCOPED_TRACE("step " + std::to_string(i));
      EXPECT_EQ(app->GetLevelName(), s.name);
      EXPECT_EQ(app->GetLevelNumber(), s.number);
      EXPECT_EQ(app->GetLevelIndex(), s.index);
      EXPECT_EQ(app->GetLastLevelName(), s.last);
      // Comes last because it moves the walk on, while the checks above describe the level before
      // the win.
      EXPECT_EQ(app->NextLevel(), s.more);
    }
    Restart();
  }
}

TEST_F(LevelProgressTest, EachWinRecordsThePlayedLevelInTheFile) {
  StartRun(4, {"Gone"});
  app->NextLevel();
  app->NextLevel();
  EXPECT_EQ(app->SavedLevelHashes(),
            (std::set<LevelHash>{LevelHash::Of("Gone"), LevelHash::Of("L1"), LevelHash::Of("L2")}));
  // The next start reads them back and goes on with L3.
  Restart();
  LoadCatalogueAndProgress();
  app->GenerateLevelList(Names("L", 4));
  app->BeginLevel();
  EXPECT_EQ(app->GetLevelName(), "L3");
  // Three hashes are stored, but "Gone" matches no entry, so only L1 and L2 count.
  EXPECT_EQ(app->Levels().NumPlayedLevels(), 2);
  EXPECT_TRUE(app->SavedLevelHashes().count(LevelHash::Of("Gone"))) << "kept although no entry matches";
}

TEST_F(LevelProgressTest, NextLevelPastTheEndChangesNothing) {
  StartRun(2, {"L1", "L2"});
  // StartRun left a file behind; with it removed, a save made by NextLevel would show as a new
  // file.
  ASSERT_TRUE(platform::RemoveFile(SaveFile()));
  EXPECT_FALSE(app->NextLevel());
  EXPECT_FALSE(platform::FileExists(SaveFile())) << "no save";
  EXPECT_EQ(app->GetLevelIndexPos(), 0);
  EXPECT_FALSE(app->HasShowRatingGame());
}

TEST_F(LevelProgressTest, RatingPromptOnceWhenTheFinishedCountReachesTheThreshold) {
  app->RatingMinLevel = 3;
  StartRun(10, {"L1"});
  app->NextLevel();  // finished: 1 before + 1
  EXPECT_FALSE(app->HasShowRatingGame());
  app->NextLevel();  // 3
  EXPECT_TRUE(app->HasShowRatingGame());
  // Kept in the offline data rather than in the application, so a restarted one knows it before
  // any progress is loaded.
  EXPECT_TRUE(LumaFox::OfflineData::GetBool(GameApplication::HAS_SHOW_RATE));
  // Never again on this install, also after a restart.
  Restart();
  EXPECT_TRUE(app->HasShowRatingGame());
}

TEST_F(LevelProgressTest, PushSetUpOncePerRunFromTheThresholdOn) {
  app->PushNotificationMinLevel = 2;
  StartRun(10, {});
  app->NextLevel();
  EXPECT_FALSE(app->HasRegisteredPN());
  app->NextLevel();
  EXPECT_TRUE(app->HasRegisteredPN());
  // A later run raises it again at its first finished level.
  Restart();
  app->PushNotificationMinLevel = 2;
  LoadCatalogueAndProgress();
  app->GenerateLevelList(Names("L", 10));
  app->BeginLevel();
  EXPECT_FALSE(app->HasRegisteredPN());
  // Two levels were finished before this run, so this win makes three. The threshold of 2 is a
  // lower bound, not an exact match.
  app->NextLevel();
  EXPECT_TRUE(app->HasRegisteredPN());
}

TEST_F(LevelProgressTest, BannerOnceTheAdMediationIsInitialised) {
  StartRun(5, {});
  app->NextLevel();
  EXPECT_FALSE(app->IsShowBanner()) << "no ad mediation";

  auto* ads = platform::GameObject::Create("Ads")->AddComponent<LumaFox::MaxMediation>();
  app->NextLevel();
  EXPECT_FALSE(app->IsShowBanner()) << "not initialised";
  // The wins look at the mediation again, so a late initialisation is picked up by the next one.
  ads->isInitialize = true;
  app->NextLevel();
  EXPECT_TRUE(app->IsShowBanner());
  EXPECT_TRUE(ads->shouldShowBanner);
  app->HideBanner();
  EXPECT_FALSE(app->IsShowBanner());
  EXPECT_FALSE(ads->shouldShowBanner);
}

TEST_F(LevelProgressTest, DebugModeStartsTheListOverAfterItsLastUnplayedLevel) {
  StartRun(3, {});
  app->isDebugMode = true;
  EXPECT_TRUE(app->NextLevel());
  EXPECT_TRUE(app->NextLevel());
  EXPECT_EQ(app->SavedLevelHashes().size(), 2u);
  EXPECT_EQ(app->GetLevelName(), "L3");
  EXPECT_TRUE(app->NextLevel()) << "the last one wipes the played set instead of recording it";
  EXPECT_TRUE(app->SavedLevelHashes().empty());
  EXPECT_EQ(app->GetLevelIndexPos(), 0);
  EXPECT_EQ(app->GetLevelName(), "L1");
  EXPECT_EQ(app->GetLevelNumber(), 1);
  // The 10 fixed bytes and four start items make 74; a recorded L3 would have made it 90.
  EXPECT_EQ(FileBytes().size(), 10u + 16u * 4) << "saved with no played levels";
}

TEST_F(LevelProgressTest, DebugTestLevel) {
  StartRun(5, {});
  app->testLevelName = "TestWin_3";
  EXPECT_EQ(app->GetLevelName(), "L1") << "only in debug mode";
  app->isDebugMode = true;
  EXPECT_EQ(app->GetLevelName(), "TestWin_3");
  EXPECT_EQ(app->GetLevelIndex(), -1);
  app->testLevelNumber = 42;
  EXPECT_EQ(app->GetLevelNumber(), 42);
  app->testLevelNumber = -1;
  // With -1 no number is fixed and any value in the range is right, so the bounds are checked over
  // repeated calls.
  for (int i = 0; i < 20; ++i) {
    const int n = app->GetLevelNumber();
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 4) << "from 1 to the list's length - 1";
  }
  EXPECT_TRUE(app->IsAtTestLevel());
  app->NextLevel();  // the test level was played: the flag is set
  EXPECT_TRUE(app->isAtTestLevel);
  app->NextLevel();  // and the next win leaves it
  EXPECT_FALSE(app->isAtTestLevel);
  EXPECT_EQ(app->testLevelName, "");
  EXPECT_EQ(app->testLevelNumber, -1);
}

TEST_F(LevelProgressTest, DebugTestLevelNumberWithAOneEntryListIsOne) {
  StartRun(1, {});
  app->isDebugMode = true;
  app->testLevelName = "TestWin_3";
  // The list's length - 1 is 0 here, below the lowest number allowed, which leaves 1 as the only
  // answer.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(app->GetLevelNumber(), 1);
}

TEST_F(LevelProgressTest, ScenesInTheBuildLeaveTheBootSceneOut) {
  const auto& build = platform::SceneManager::BuildSceneList();
  ASSERT_FALSE(build.empty());
  EXPECT_FALSE(app->HasScene(build.front()));
  // The level scenes of the build, in build order.
  std::vector<std::string> levels;
  // Entry 0 is the boot scene. The others keep their order, so the comparison below checks the
  // order as well as the names.
  for (size_t i = 1; i < build.size(); ++i)
    if (GameApplication::IsLevelSceneName(build[i])) levels.push_back(build[i]);
  EXPECT_EQ(app->ScenesInBuild(), levels);
  EXPECT_TRUE(app->HasScene("TestWin_2"));
  EXPECT_FALSE(app->HasScene("NoSuchLevel_1"));
}

}  // namespace
