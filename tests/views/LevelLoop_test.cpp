// The road of one level through the in-game view: load, begin, end, icon,
// record, reward screen, next level; a lost level comes back as a retry; a
// name the build lacks plays the fallback level; the first load waits for
// the level list; the level being replaced is the scene that goes.
#include <gtest/gtest.h>

#include "platform/core/Application.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/physics3d/Physics.h"
#include "views/LoopFixture.h"

namespace loop_tests {
namespace {

using State = GameView::State;
using LumaFox::UIFeedbackType;

// Adds nothing to LoopFixture; it only gives these tests a suite name of their own.
class LevelLoopTest : public LoopFixture {};

TEST_F(LevelLoopTest, AWonLevelIsRecordedAndTheNextFollowsTheRewardScreen) {
  // The start is spelled out here instead of going through Start, so the checks below see the view
  // right after the load is asked for and before a further step can finish it.
  Configure({"Win_1", "Win_2"});
  t->Step();
  PushAndBegin();
  EXPECT_EQ(platform::Application::targetFrameRate(), 60);
  EXPECT_FALSE(platform::Physics2D::autoSimulation()) << "physics waits while the level loads";
  EXPECT_FALSE(platform::Physics::autoSimulation());

  ASSERT_TRUE(StepUntilState(State::RUN));
  EXPECT_TRUE(platform::Physics2D::autoSimulation());
  EXPECT_TRUE(platform::Physics::autoSimulation());
  EXPECT_EQ(view->levelName, "Win_1");
  EXPECT_EQ(view->levelTitle->text(), "Level 1");
  EXPECT_EQ(BegunLog(), (std::vector<Begun>{{"Win_1", false}}));
  // The number in an event's name is the level's one-based place in the list, and its value is the
  // level played. For this first level the event is already there when RUN is reached.
  EXPECT_EQ(Events("level_attempts_1"), std::vector<std::string>{"Win_1"});
  EXPECT_NE(app->GetCurrentGame(), nullptr);

  ASSERT_TRUE(StepUntilState(State::SHOW_ICON));
  // The result is known as soon as the icon shows, but the event and the saved progress come only
  // with RESULT, so the two states are checked apart.
  EXPECT_EQ(view->gameResult, GameView::GameResult::WIN);
  EXPECT_TRUE(view->resultIcon->gameObject()->activeSelf());
  {
    const ResultIcon& icon = *view->resultIcon;
    // Stops the test unless there are two icons, because the next check reads entries 0 and 1.
    // Either one passes, and comparing sprite pointers shows it comes from the win list itself.
    ASSERT_EQ(icon.iconCount, 2);
    EXPECT_TRUE(icon.icon->sprite() == icon.winIcons[0].get() || icon.icon->sprite() == icon.winIcons[1].get())
        << "a picture of the win list";
  }
  ASSERT_FALSE(LumaFox::HapticFeedback::LastCues().empty());
  EXPECT_EQ(LumaFox::HapticFeedback::LastCues().back(), UIFeedbackType::Success);
  EXPECT_TRUE(Events("completed_level_1").empty()) << "nothing is recorded while the icon plays";

  ASSERT_TRUE(StepUntilState(State::RESULT));
  EXPECT_FALSE(view->resultIcon->gameObject()->activeSelf());
  EXPECT_EQ(Events("completed_level_1"), std::vector<std::string>{"Win_1"});
  // Comparing the whole set, not just looking for Win_1, also shows that no other level was
  // counted.
  EXPECT_EQ(ReadProgress().playedLevels, (std::set<LevelHash>{LevelHash::Of("Win_1")}));
  EXPECT_EQ(view->loadingLevelName, "Win_2") << "the next level is pending behind the reward screen";

  ASSERT_TRUE(StepUntil([&] { return TopShopView() != nullptr && manager->IsReady(); }));
  EXPECT_EQ(ShopView::location, ShopView::Location::RESULT);
  t->Step(60);
  EXPECT_FALSE(Loaded("Win_2")) << "the reward screen waits for the player";

  TapContinue();
  ASSERT_TRUE(StepUntil([&] { return view->levelName == "Win_2" && view->state == State::RUN; }));
  // After a reward screen the attempt is logged later than RUN, so it needs a wait of its own;
  // checking at once, as for the first level, would fail.
  ASSERT_TRUE(StepUntil([&] { return !Events("level_attempts_2").empty(); })) << "after the fade-in";
  EXPECT_EQ(TopShopView(), nullptr);
  EXPECT_EQ(view->levelTitle->text(), "Level 2");
  EXPECT_EQ(BegunLog(), (std::vector<Begun>{{"Win_1", false}, {"Win_2", false}}));
  EXPECT_EQ(Events("level_attempts_2"), std::vector<std::string>{"Win_2"});
  EXPECT_FALSE(Loaded("Win_1"));
  EXPECT_TRUE(Loaded("Win_2"));
  EXPECT_TRUE(view->gameObject()->activeInHierarchy());
}

TEST_F(LevelLoopTest, ALostLevelIsPlayedAgainAsARetry) {
  Start({"Lose_1", "Win_1"});
  ASSERT_TRUE(StepUntilState(State::RUN));
  ASSERT_TRUE(StepUntilState(State::SHOW_ICON));
  EXPECT_EQ(view->gameResult, GameView::GameResult::LOSE);
  EXPECT_EQ(LumaFox::HapticFeedback::LastCues().back(), UIFeedbackType::Error);

  // RUN was already seen once, so the retry is recognised by a second entry in the begun log. Its
  // flag is true, while the title and the event number stay at 1 because the place in the list has
  // not moved.
  ASSERT_TRUE(StepUntil([&] { return BegunLog().size() == 2; }));
  EXPECT_EQ(BegunLog(), (std::vector<Begun>{{"Lose_1", false}, {"Lose_1", true}}));
  EXPECT_EQ(view->state, State::RUN);
  EXPECT_EQ(view->levelTitle->text(), "Level 1");
  EXPECT_EQ(Events("level_attempts_1"), (std::vector<std::string>{"Lose_1", "Lose_1"}));
  EXPECT_TRUE(Events("completed_level_1").empty());
  EXPECT_TRUE(ReadProgress().playedLevels.empty());
  EXPECT_TRUE(Loaded("Lose_1"));
  // Loaded would also hold with two copies of the scene; the count shows that the first copy went.
  EXPECT_EQ(platform::SceneManager::sceneCount(), 2) << "the boot scene and one copy of the level";
}

TEST_F(LevelLoopTest, ANewerBuildIsOfferedWhenANewLevelBeginsButNotOnARetry) {
  // Set before the start, so the finding is already waiting when the first level begins.
  checker->hasNewBuildVersion = true;
  Start({"Lose_1"});
  ASSERT_TRUE(StepUntilState(State::RUN));
  ASSERT_TRUE(StepUntil([&] { return manager->IsReady(); }));
  EXPECT_EQ(manager->GetTopMenuName(UILayer::FOREGROUND), "UpdateView(Clone)");
  EXPECT_FALSE(checker->hasNewBuildVersion) << "offered once per finding";
  // The offer is closed and the flag raised again, so the checks after the retry can't be met by
  // what the first offer left behind.
  manager->PopView(UILayer::FOREGROUND);

  checker->hasNewBuildVersion = true;
  ASSERT_TRUE(StepUntil([&] { return BegunLog().size() == 2; }));
  // A few more steps give a late offer time to appear before its absence is checked.
  t->Step(5);
  EXPECT_TRUE(checker->hasNewBuildVersion) << "a retry does not look again";
  EXPECT_NE(manager->GetTopMenuName(UILayer::FOREGROUND), "UpdateView(Clone)");
}

TEST_F(LevelLoopTest, ANameTheBuildLacksPlaysTheFallbackLevelAndCreditsTheListedName) {
  Start({"Missing_7", "Win_1"});
  ASSERT_TRUE(StepUntilState(State::RUN));
  EXPECT_EQ(view->levelName, "PullThePin_1");
  EXPECT_EQ(BegunLog(), (std::vector<Begun>{{"PullThePin_1", false}}));
  EXPECT_EQ(Events("level_attempts_1"), std::vector<std::string>{"PullThePin_1"});
  ASSERT_TRUE(StepUntilState(State::RESULT));
  // Two names are in play: attempts carry the level really played, PullThePin_1, while the win
  // goes to the list's own entry, Missing_7. Saved under the fallback's name, the win would leave
  // Missing_7 unplayed.
  EXPECT_EQ(Events("completed_level_1"), std::vector<std::string>{"Missing_7"});
  EXPECT_EQ(ReadProgress().playedLevels, (std::set<LevelHash>{LevelHash::Of("Missing_7")}));
}

TEST_F(LevelLoopTest, TheFirstLoadWaitsForTheLevelListSoTheWinIsCreditedToThePlayedLevel) {
  // The reverse of the usual order: the view begins before any list is configured, and must keep
  // loading without choosing a level.
  PushAndBegin();
  t->Step(30);
  EXPECT_TRUE(view->IsLoadingLevel());
  EXPECT_TRUE(view->levelName.empty());
  EXPECT_FALSE(Loaded("PullThePin_1")) << "no fallback load for the empty name of a list not yet built";
  EXPECT_EQ(platform::SceneManager::sceneCount(), 1);

  Configure({"Win_2", "Win_1"});
  ASSERT_TRUE(StepUntilState(State::RUN));
  EXPECT_EQ(view->levelName, "Win_2");
  ASSERT_TRUE(StepUntilState(State::RESULT));
  EXPECT_EQ(ReadProgress().playedLevels, (std::set<LevelHash>{LevelHash::Of("Win_2")}));
}

TEST_F(LevelLoopTest, TheSceneOfTheReplacedLevelIsTheOneUnloaded) {
  // A scene that is not a level sits second in the load order.
  platform::SceneManager::LoadScene("Extra", platform::LoadSceneMode::Additive);
  Start({"Win_1", "Win_2"});
  ASSERT_TRUE(StepUntilState(State::RESULT));
  ASSERT_TRUE(StepUntil([&] { return TopShopView() != nullptr && manager->IsReady(); }));
  TapContinue();
  ASSERT_TRUE(StepUntil([&] { return view->levelName == "Win_2" && view->state == State::RUN; }));
  // With the boot scene at index 0, Extra at 1 and Win_1 at 2, unloading whatever sits at index 1
  // would drop Extra and keep Win_1. The checks here tell that apart from unloading the replaced
  // level.
  EXPECT_TRUE(Loaded("Extra"));
  EXPECT_FALSE(Loaded("Win_1"));
  EXPECT_TRUE(Loaded("Win_2"));
}

}  // namespace
}  // namespace loop_tests
