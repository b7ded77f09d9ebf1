// The level loop never sticks: a level that cannot be played (a scene that
// does not load, a template it names that is missing, no game in it) is left
// out without being counted as won and the next level plays; a reward screen
// that cannot be opened does not leave the screen dark; the debug win and
// next controls do nothing while a level loads or its result icon shows.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "views/LoopFixture.h"
#include "lumafox_paths.h"

namespace loop_tests {
namespace {

using State = GameView::State;

// A level of the test kind with one more object that names a missing template.
platform::Json LevelWithMissingTemplate() {
  platform::Json level = Level(10);
  level["objects"].push_back({{"template", "Prefabs/Tests/NoSuchPin"}, {"name", "Pin"}});
  return level;
}

// The build's first pin level with its pin template missing: without its pin
// the hero walks to the girl and the level would end as won on its own.
platform::Json PinLevelWithoutItsPin() {
  std::ifstream in(std::filesystem::path(LUMAFOX_BUILD_RESOURCES) / "Scenes" / "PullThePin_1.scene.json");
  std::stringstream text;
  text << in.rdbuf();
  std::string scene = text.str();
  const std::string pin = "\"Prefabs/PullThePin/Core/Pin\"";
  const size_t at = scene.find(pin);
  EXPECT_NE(at, std::string::npos) << "the first pin level names its pin template";
  if (at != std::string::npos) scene.replace(at, pin.size(), "\"Prefabs/PullThePin/Core/MissingPin\"");
  return platform::Json::parse(scene);
}

class LevelLoopFaultsTest : public LoopFixture {
 protected:
  LevelLoopFaultsTest() {
    scenes["MissingTemplate_1"] = LevelWithMissingTemplate();
    scenes["NoGame_1"] = {{"objects", {{{"name", "Scenery"}}}}};
    scenes["UnknownGame_1"] = {{"objects", {{{"name", "Game"}, {"components", {{{"$type", "Tests.NoSuchGame"}}}}}}}};
    scenes["NotJson_1"] = Level(10);  // its text is spoiled once the engine stands
    scenes["PinlessPull_1"] = PinLevelWithoutItsPin();
  }

  void SetUp() override {
    platform::Log::SetStderrEnabled(false);
    LoopFixture::SetUp();
    Spoil("NotJson_1");
  }
  void TearDown() override {
    LoopFixture::TearDown();
    platform::Log::SetStderrEnabled(true);
  }

  // Rewrites a scene file of the test's build with text that is not JSON.
  static void Spoil(const std::string& scene) {
    std::ofstream(platform::Application::streamingAssetsPath() / "Scenes" / (scene + ".scene.json"))
        << "{\"objects\": [ not json";
  }

  bool Played(const std::string& level) const { return ReadProgress().playedLevels.count(LevelHash::Of(level)) > 0; }

  platform::LogCapture log;
};

TEST_F(LevelLoopFaultsTest, ALevelThatCannotBePlayedIsLeftOutUncountedAndTheNextPlaysInItsPlace) {
  for (const std::string broken : {"MissingTemplate_1", "NoGame_1", "UnknownGame_1", "NotJson_1"}) {
    SCOPED_TRACE(broken);
    TearDown();
    SetUp();
    Start({broken, "Win_1"});
    ASSERT_TRUE(StepUntilState(State::RUN));
    EXPECT_EQ(view->levelName, "Win_1");
    EXPECT_EQ(BegunLog(), (std::vector<Begun>{{"Win_1", false}})) << "the broken level's game is never begun";
    EXPECT_FALSE(Loaded(broken)) << "the broken scene is unloaded again";
    EXPECT_EQ(platform::SceneManager::sceneCount(), 2);
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "The level " + broken + " cannot be played"));
    EXPECT_TRUE(view->BrokenLevels().count(broken));
    EXPECT_EQ(view->levelTitle->text(), "Level 1") << "the next level takes the broken one's number";
    EXPECT_EQ(Events("level_attempts_2"), std::vector<std::string>{"Win_1"});
    EXPECT_TRUE(Events("level_attempts_1").empty());

    ASSERT_TRUE(StepUntilState(State::RESULT));
    EXPECT_TRUE(Played("Win_1"));
    EXPECT_FALSE(Played(broken)) << "never counted as won";
    EXPECT_TRUE(Events("completed_level_1").empty());
  }
}

TEST_F(LevelLoopFaultsTest, APinLevelWhoseTemplateIsMissingIsNeverWonOrSaved) {
  Start({"PinlessPull_1", "Win_1"});
  ASSERT_TRUE(StepUntil([&] { return view->levelName == "Win_1" && view->state == State::RUN; }));
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "The level PinlessPull_1 cannot be played: its content is broken"));
  EXPECT_TRUE(log.Contains("MissingPin"));
  ASSERT_TRUE(StepUntilState(State::RESULT));
  EXPECT_EQ(ReadProgress().playedLevels, (std::set<LevelHash>{LevelHash::Of("Win_1")}));
  EXPECT_TRUE(Events("completed_level_1").empty());
  EXPECT_EQ(Events("completed_level_2"), std::vector<std::string>{"Win_1"});
}

TEST_F(LevelLoopFaultsTest, ABrokenLevelAfterTheRewardScreenIsSkippedAndTheScreenFadesBackIn) {
  Start({"Win_1", "MissingTemplate_1", "Win_2"});
  ASSERT_TRUE(StepUntilState(State::RESULT));
  ASSERT_TRUE(StepUntil([&] { return TopShopView() != nullptr && manager->IsReady(); }));
  TapContinue();
  ASSERT_TRUE(StepUntil([&] { return view->levelName == "Win_2" && view->state == State::RUN; }));
  ASSERT_TRUE(StepUntil([&] { return !Events("level_attempts_3").empty(); })) << "after the fade-in";
  EXPECT_FALSE(manager->NeedFadeIn()) << "the screen is not left dark";
  EXPECT_EQ(TopShopView(), nullptr);
  EXPECT_TRUE(view->gameObject()->activeInHierarchy());
  EXPECT_EQ(view->levelTitle->text(), "Level 2");
  EXPECT_FALSE(Loaded("MissingTemplate_1"));
  EXPECT_FALSE(Loaded("Win_1"));
  EXPECT_EQ(ReadProgress().playedLevels, (std::set<LevelHash>{LevelHash::Of("Win_1")}));
}

TEST_F(LevelLoopFaultsTest, ALostLevelThatNoLongerLoadsGivesWayToTheNextInsteadOfFreezingBehindTheIcon) {
  Start({"Lose_1", "Win_1"});
  ASSERT_TRUE(StepUntilState(State::RUN));
  Spoil("Lose_1");
  ASSERT_TRUE(StepUntilState(State::SHOW_ICON));
  ASSERT_TRUE(StepUntil([&] { return view->levelName == "Win_1" && view->state == State::RUN; }));
  EXPECT_FALSE(view->resultIcon->gameObject()->activeSelf()) << "the icon is gone";
  EXPECT_FALSE(Loaded("Lose_1")) << "the lost level is replaced";
  EXPECT_TRUE(view->homeButtonVisible);
  EXPECT_FALSE(Played("Lose_1"));
}

TEST_F(LevelLoopFaultsTest, ABrokenNameLeftInTheListIsNotTriedAgainInTheSameRun) {
  // The last listed level is played again once the list is done: a broken
  // one there gives way to the fallback level.
  Start({"Win_1", "NoGame_1"});
  ASSERT_TRUE(StepUntilState(State::RESULT));
  ASSERT_TRUE(StepUntil([&] { return TopShopView() != nullptr && manager->IsReady(); }));
  TapContinue();
  ASSERT_TRUE(StepUntil([&] { return view->levelName == "PullThePin_1" && view->state == State::RUN; }));
  EXPECT_TRUE(view->BrokenLevels().count("NoGame_1"));
  EXPECT_FALSE(Played("NoGame_1"));
}

TEST_F(LevelLoopFaultsTest, WithNothingPlayableLeftTheViewStaysUsable) {
  Spoil("PullThePin_1");
  Start({"NoGame_1"});
  ASSERT_TRUE(StepUntil([&] { return log.Contains(platform::LogLevel::Error, "No playable level is left"); }));
  t->Step(5);
  EXPECT_FALSE(view->IsLoadingLevel());
  EXPECT_EQ(view->state, State::PREPARE);
  EXPECT_TRUE(view->homeButtonVisible) << "the player can still reach the shop";
  EXPECT_TRUE(ReadProgress().playedLevels.empty());
}

// ---------------------------------------------------------------- the reward screen cannot be opened

class MissingRewardScreenTest : public LevelLoopFaultsTest {
 protected:
  void SetUp() override {
    LevelLoopFaultsTest::SetUp();
    // The test build's views, all but the shop view.
    const std::filesystem::path ui = platform::Application::streamingAssetsPath() / "UI";
    const std::filesystem::path real = std::filesystem::path(LUMAFOX_BUILD_RESOURCES) / "UI";
    std::filesystem::remove(ui);
    std::filesystem::create_directories(ui / "Views");
    for (const auto& entry : std::filesystem::directory_iterator(real))
      if (entry.path().filename() != "Views") std::filesystem::create_symlink(entry.path(), ui / entry.path().filename());
    for (const auto& entry : std::filesystem::directory_iterator(real / "Views"))
      if (entry.path().filename().string().rfind("ShopView", 0) != 0)
        std::filesystem::create_symlink(entry.path(), ui / "Views" / entry.path().filename());
  }
};

TEST_F(MissingRewardScreenTest, AfterAWinTheNextLevelLoadsWithoutItAndTheScreenFadesBackIn) {
  Start({"Win_1", "Win_2"});
  ASSERT_TRUE(StepUntilState(State::RESULT));
  ASSERT_TRUE(StepUntil([&] { return view->levelName == "Win_2" && view->state == State::RUN; }));
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "The shop view \"UI/Views/ShopView\" could not be opened"));
  ASSERT_TRUE(StepUntil([&] { return !Events("level_attempts_2").empty(); }));
  EXPECT_FALSE(manager->NeedFadeIn()) << "the screen is not left dark";
  EXPECT_TRUE(manager->IsReady());
  EXPECT_EQ(ReadProgress().playedLevels, (std::set<LevelHash>{LevelHash::Of("Win_1")}));
}

TEST_F(MissingRewardScreenTest, FromTheHomeButtonTheLevelGoesOnAndTheScreenFadesBackIn) {
  Start({"Long_1"});
  ASSERT_TRUE(StepUntilState(State::RUN));
  view->OnHomeClicked();
  ASSERT_TRUE(StepUntil([&] { return log.Contains(platform::LogLevel::Error, "could not be opened; the level goes on"); }));
  ASSERT_TRUE(StepUntil([&] { return manager->IsReady() && !manager->NeedFadeIn(); }));
  EXPECT_EQ(view->state, State::RUN);
  EXPECT_TRUE(view->gameObject()->activeInHierarchy());
}

// ---------------------------------------------------------------- debug controls

class DebugControlsTest : public LevelLoopFaultsTest {
 protected:
  // `press` does nothing while the first level loads or its lose icon shows,
  // and moves on (counting the level once) while the level runs.
  void IgnoredUnlessALevelRuns(const std::function<void(GameView&)>& press) {
    Start({"Lose_1", "Win_1"});
    ASSERT_NE(view, nullptr);
    press(*view);  // while the first level loads
    EXPECT_NE(view->state, State::RESULT);
    ASSERT_TRUE(StepUntilState(State::SHOW_ICON));
    press(*view);  // while the lose icon shows
    EXPECT_EQ(view->state, State::SHOW_ICON);
    ASSERT_TRUE(StepUntil([&] { return BegunLog().size() == 2; })) << "the lost level is retried";
    EXPECT_EQ(BegunLog().back(), (Begun{"Lose_1", true}));
    EXPECT_TRUE(Events("completed_level_1").empty());
    EXPECT_TRUE(ReadProgress().playedLevels.empty()) << "nothing was counted as won";

    ASSERT_EQ(view->state, State::RUN);
    press(*view);
    EXPECT_EQ(view->state, State::RESULT);
    EXPECT_TRUE(Played("Lose_1"));
    press(*view);  // while the next level is pending
    EXPECT_EQ(Events("completed_level_1").size(), 1u) << "counted once";
  }
};

TEST_F(DebugControlsTest, CheckWinStateIsIgnoredWhileALevelLoadsOrItsIconShows) {
  IgnoredUnlessALevelRuns([](GameView& v) { v.CheckWinState(); });
}

TEST_F(DebugControlsTest, ForceNextLevelIsIgnoredWhileALevelLoadsOrItsIconShows) {
  IgnoredUnlessALevelRuns([](GameView& v) { v.ForceNextLevel(); });
}

// ---------------------------------------------------------------- the reward screen leaves by itself

TEST_F(LevelLoopFaultsTest, CheckShowATTSetsTheRewardScreensForceSkipFlag) {
  Start({"Win_1", "Win_2"});
  ASSERT_TRUE(StepUntilState(State::RESULT));
  ASSERT_TRUE(StepUntil([&] { return TopShopView() != nullptr && manager->IsReady(); }));
  ShopView* shop = TopShopView();
  EXPECT_FALSE(shop->ForceSkip());
  app->CheckShowATT();  // looked up on the foreground layer
  EXPECT_TRUE(shop->ForceSkip());
  shop->SetForceSkip(false);
  app->CheckShowATT(shop);
  EXPECT_TRUE(shop->ForceSkip());
}

}  // namespace
}  // namespace loop_tests
