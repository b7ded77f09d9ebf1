// The in-game view's HUD and controls: buttons that wait while the icon shows
// or a level loads, the level title's format, the progress bar and its ending
// phrase, the dialog's timed close, the home button's touch rule, and the
// debug-only controls.
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "views/AgeView.h"
#include "views/LoopFixture.h"

namespace loop_tests {
namespace {

using State = GameView::State;

// Drives the in-game view through LoopFixture and reads back what a player would see. Tests that
// press buttons or wait out timers use StartLongLevel, because a level that ended by itself would
// cut them short.
class GameViewHudTest : public LoopFixture {
 protected:
  // Runs a level that does not end by itself.
  void StartLongLevel() {
    Start({"Long_1", "Win_1"});
    ASSERT_TRUE(StepUntilState(State::RUN));
  }
  // A frame counts as 0.02 s here. The added 0.5 rounds to the nearest frame, so 5.1 s gives 255
  // frames even when the float division lands just below.
  void StepSeconds(float seconds) { t->Step(static_cast<int>(seconds / 0.02f + 0.5f)); }
  bool DialogShown() const { return view->dialogAnimator->GetBool("show"); }
  std::string DialogText() const { return view->dialogContent->text(); }

  // A touch (pointer 0) pressed and released at a screen point.
  void Touch(platform::Vector2 at) {
    // Down and up each get a frame of their own, so the press is handled before the release
    // arrives.
    platform::Input::InjectPointer({0, platform::PointerSample::Kind::Down, at});
    t->Step();
    platform::Input::InjectPointer({0, platform::PointerSample::Kind::Up, at});
    t->Step();
  }
  // The middle of a UI object on the screen.
  platform::Vector2 ScreenPointOf(platform::GameObject* go) const {
    // Corners 0 and 2 lie on a diagonal, so the mean of their screen points is the middle. The
    // object must have a RectTransform and sit under a canvas.
    std::array<platform::Vector3, 4> corners;
    static_cast<platform::RectTransform*>(go->transform())->GetWorldCorners(corners);
    platform::Canvas* canvas = go->GetComponentInParent<platform::Canvas>()->rootCanvas();
    platform::Vector3 a = canvas->WorldToScreen(corners[0]), b = canvas->WorldToScreen(corners[2]);
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
  }
};

TEST_F(GameViewHudTest, ButtonsWaitWhileALevelLoadsOrTheIconShows) {
  // The same three presses are made in two states, during the load and while the icon shows, and
  // judged together at the end: one begun level, no skip event, no trip to the shop.
  const std::function<void(GameView&)> presses[] = {
      [](GameView& v) { v.RefreshLevel(); }, [](GameView& v) { v.NextLevel(); },
      [](GameView& v) { v.OnHomeClicked(); }};
  Start({"Win_1", "Win_2", "Win_3"});
  ASSERT_TRUE(view->IsLoadingLevel());
  for (const auto& press : presses) press(*view);
  ASSERT_TRUE(StepUntilState(State::SHOW_ICON));
  for (const auto& press : presses) press(*view);
  ASSERT_TRUE(StepUntilState(State::RESULT));

  EXPECT_EQ(BegunLog(), (std::vector<Begun>{{"Win_1", false}})) << "no extra load";
  EXPECT_TRUE(Events("rewarded_video_place").empty()) << "no skip asked for";
  // A home press that took effect would have set GAME, as the next test shows.
  EXPECT_EQ(ShopView::location, ShopView::Location::RESULT) << "home was not taken";
  EXPECT_EQ(Events("completed_level_1"), std::vector<std::string>{"Win_1"});
}

TEST_F(GameViewHudTest, ButtonsActWhileTheLevelRuns) {
  StartLongLevel();
  // NextLevel asks for a rewarded video first. None plays here, so the request is logged and the
  // level stays in RUN.
  view->NextLevel();
  EXPECT_EQ(Events("rewarded_video_place"), std::vector<std::string>{"skip"});
  EXPECT_EQ(Events("RV_GAMEVIEW_SKIP").size(), 1u);
  EXPECT_EQ(view->state, State::RUN) << "no video, no win";

  view->RefreshLevel();
  // The log gains an entry with the restart; its flag is true after RefreshLevel and false for a
  // first start.
  ASSERT_TRUE(StepUntil([&] { return BegunLog().size() == 2; }));
  EXPECT_EQ(BegunLog().back(), (Begun{"Long_1", true}));

  // Home is ignored while a level loads, so the restarted level gets a few frames before the
  // press.
  t->Step(5);
  view->OnHomeClicked();
  EXPECT_EQ(ShopView::location, ShopView::Location::GAME);
  ASSERT_TRUE(StepUntil([&] { return TopShopView() != nullptr && manager->IsReady(); }));
  EXPECT_FALSE(view->gameObject()->activeInHierarchy()) << "the shop covers the level";
  // The scene stays loaded while the shop covers it: its root objects are only switched off, and
  // the same pointer is used again after the shop closes.
  platform::Scene* level = view->CurrentLevelScene();
  ASSERT_NE(level, nullptr);
  for (auto* root : level->GetRootGameObjects()) EXPECT_FALSE(root->activeSelf()) << "the level waits";

  TopShopView()->backButton->GetComponent<platform::Button>()->Press();
  ASSERT_TRUE(StepUntil([&] { return TopShopView() == nullptr && manager->IsReady(); }));
  EXPECT_TRUE(view->gameObject()->activeInHierarchy());
  for (auto* root : level->GetRootGameObjects()) EXPECT_TRUE(root->activeSelf()) << "and goes on";
  EXPECT_EQ(view->state, State::RUN);
  EXPECT_EQ(BegunLog().size(), 2u) << "the same level, not a new one";
}

TEST_F(GameViewHudTest, TheLevelTitleNeverFailsOnItsText) {
  StartLongLevel();
  struct Case {
    const char* text;  // the "UI_LEVEL" entry; null: no entry
    const char* title;
  };
  // Each {0} becomes the level number, here 1. A text with another placeholder or an unclosed
  // brace is shown as it is, and a missing entry falls back to "LEVEL 1".
  const Case cases[] = {
      {"Level {0}", "Level 1"},   {nullptr, "LEVEL 1"},      {"Niveau {1}", "Niveau {1}"},
      {"Stage {0", "Stage {0"},   {"{0} {0}!", "1 1!"},
  };
  // The table is static and does not belong to the view, so the entry is put back at the end. Each
  // edit is followed by UpdateLevelInfo, which builds the title anew.
  auto& contents = LumaFox::Localization::contents;
  const std::string kept = contents["UI_LEVEL"];
  for (const Case& c : cases) {
    if (c.text)
      contents["UI_LEVEL"] = c.text;
    else
      contents.erase("UI_LEVEL");
    view->UpdateLevelInfo();
    EXPECT_EQ(view->levelTitle->text(), c.title) << (c.text ? c.text : "(no entry)");
  }
  contents["UI_LEVEL"] = kept;
}

TEST_F(GameViewHudTest, TheStartDialogSaysTheLevelsOwnTextOrElseItsKinds) {
  auto& contents = LumaFox::Localization::contents;
  // Long_1 looks for "START_LONG_1" first and falls back to its kind's "LONG". Both entries go in
  // before the start because the text is chosen as the level begins; after the erase, the restart
  // makes it choose again.
  contents["LONG"] = "Hold to go long!";
  contents["START_LONG_1"] = "Swipe the rope to cut it!";
  StartLongLevel();
  EXPECT_EQ(DialogText(), "Swipe the rope to cut it!") << "the level's own text";
  contents.erase("START_LONG_1");
  view->RefreshLevel();
  ASSERT_TRUE(StepUntil([&] { return BegunLog().size() == 2; }));
  EXPECT_EQ(DialogText(), "Hold to go long!") << "without one, its kind's prompt";
  contents.erase("LONG");
}

TEST_F(GameViewHudTest, TheBarShowsOnlyOnceTheLevelsGameReportsProgress) {
  StartLongLevel();
  ASSERT_NE(view->progressFrame.get(), nullptr);
  EXPECT_FALSE(view->progressFrame->activeSelf()) << "no empty bar at the start";
  // Zero is a report too, but it must not bring up the bar; the first value above it does.
  view->FillBar(0.0f);
  EXPECT_FALSE(view->progressFrame->activeSelf());
  view->FillBar(0.25f);
  EXPECT_TRUE(view->progressFrame->activeSelf());
  view->RefreshLevel();
  ASSERT_TRUE(StepUntil([&] { return BegunLog().size() == 2; }));
  EXPECT_FALSE(view->progressFrame->activeSelf()) << "hidden again for the next level";
}

TEST_F(GameViewHudTest, TheEndingPhraseShowsOnceALevelWhenTheBarReachesHalf) {
  StartLongLevel();
  std::set<std::string> phrases;
  // The phrase may be any of the numbered ones, so the checks below ask only whether the text is
  // in this set.
  for (int i = 1; i <= GameView::MAX_PHRASE; ++i)
    phrases.insert(LumaFox::Localization::GetTextWithID("ENDING_PHRASE_" + std::to_string(i)));
  const std::string start = DialogText();
  EXPECT_EQ(start, LumaFox::Localization::GetTextWithID("LONG")) << "the start dialog's id is the kind's name";

  view->FillBar(0.49f);
  EXPECT_EQ(DialogText(), start);
  view->FillBar(0.5f);
  const std::string phrase = DialogText();
  EXPECT_TRUE(phrases.count(phrase)) << phrase;
  // The dialog is overwritten so that a second phrase would show as a change, whichever phrase it
  // was.
  view->TriggerDialog("something else");
  view->FillBar(0.9f);
  EXPECT_EQ(DialogText(), "something else") << "once per level";

  view->RefreshLevel();
  ASSERT_TRUE(StepUntil([&] { return BegunLog().size() == 2; }));
  // A jump straight to 0.6 counts as reaching half, and the restart has cleared the once-per-level
  // mark.
  view->FillBar(0.6f);
  EXPECT_TRUE(phrases.count(DialogText())) << "again in the next level";
}

TEST_F(GameViewHudTest, TheDialogClosesFiveSecondsAfterItsLastText) {
  StartLongLevel();
  EXPECT_TRUE(DialogShown()) << "the start-of-level dialog";
  StepSeconds(5.1f);
  EXPECT_FALSE(DialogShown());

  view->TriggerDialog("first");
  // The second text comes 4 s after the first. One frame and 4.8 s later it is 4.82 s old and
  // still shown, although 8.82 s have passed since the first; 0.3 s more makes 5.12 s, and it is
  // closed. Had the first count gone on, the bubble would have closed about a second after the
  // second text.
  StepSeconds(4.0f);
  view->TriggerDialog("second");
  EXPECT_EQ(DialogText(), "second");
  t->Step();
  EXPECT_TRUE(view->dialogAnimator->GetCurrentAnimatorStateInfo(0).IsName("Active")) << "a new text bounces the bubble";
  StepSeconds(4.8f);
  EXPECT_TRUE(DialogShown()) << "the close starts over with each text";
  StepSeconds(0.3f);
  EXPECT_FALSE(DialogShown());
}

// A new player meets the age gate over the first level: the start bubble
// waits under it and is read for its five seconds once the gate goes.
class GameViewUnderTheAgeGateTest : public GameViewHudTest {
 protected:
  // Set in the constructor, which runs before SetUp and the test body, so the loop starts with the
  // question unanswered.
  GameViewUnderTheAgeGateTest() { ageAnswered = false; }
};

TEST_F(GameViewUnderTheAgeGateTest, TheStartDialogIsReadForFiveSecondsOnceTheGateGoes) {
  StartLongLevel();
  auto top = [&] { return manager->GetViews(UILayer::FOREGROUND).back(); };
  ASSERT_TRUE(StepUntil([&] { return dynamic_cast<AgeView*>(top()) != nullptr; }));
  // Twelve seconds is more than twice the bubble's five, so a count running under the gate would
  // have closed it. Once the in-game view is on top again, the bubble is still there after 4.8 s
  // and gone after 5.1 s.
  StepSeconds(12.0f);
  EXPECT_TRUE(DialogShown()) << "the bubble waits while the gate covers the level";
  dynamic_cast<AgeView*>(top())->OnAgreePressed();
  ASSERT_TRUE(StepUntil([&] { return top() == view && manager->IsReady(); }));
  StepSeconds(4.8f);
  EXPECT_TRUE(DialogShown()) << "five seconds of reading once the level is seen";
  StepSeconds(0.3f);
  EXPECT_FALSE(DialogShown());
}

TEST_F(GameViewHudTest, TheHomeButtonGoesAtTheFirstTouchOnTheLevelItself) {
  StartLongLevel();
  ASSERT_TRUE(view->homeButtonObject->activeSelf());
  // The touch on the HUD has to come first: the touch on the level hides the button, and nothing
  // here brings it back.
  Touch(ScreenPointOf(view->SkipButton->gameObject()));
  EXPECT_TRUE(view->homeButtonObject->activeSelf()) << "a touch on the HUD keeps it";
  Touch({270, 200});
  EXPECT_FALSE(view->homeButtonObject->activeSelf());
}

TEST_F(GameViewHudTest, WinAndNextControlsAreReachableOnlyInDebugMode) {
  // Collects the method names bound to the buttons under the view. Inactive objects are left out,
  // so a control that is present but hidden counts as unreachable.
  auto boundMethods = [&] {
    std::set<std::string> methods;
    for (auto* button : view->GetComponentsInChildren<platform::Button>(false))
      for (const auto& binding : button->onClick.persistent.bindings) methods.insert(binding.method);
    return methods;
  };
  StartLongLevel();
  std::set<std::string> player = boundMethods();
  EXPECT_FALSE(player.count("CheckWinState"));
  EXPECT_FALSE(player.count("ForceNextLevel"));
  EXPECT_TRUE(player.count("RefreshLevel") && player.count("NextLevel")) << "the player's own controls";

  manager->PopView(UILayer::FOREGROUND);
  t->Step(3);
  // Debug mode goes on after the old view is popped and before the next is pushed, so the new one
  // opens with it.
  app->isDebugMode = true;
  PushAndBegin();
  std::set<std::string> debug = boundMethods();
  EXPECT_TRUE(debug.count("CheckWinState"));
  EXPECT_TRUE(debug.count("ForceNextLevel"));
  EXPECT_TRUE(view->SkipButton->GetBool("available")) << "debug mode always offers a skip";
}

}  // namespace
}  // namespace loop_tests

namespace loop_tests {
namespace {

// The result icon says in words what happened, in the current language.
class ResultCaptionTest : public GameViewHudTest, public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

// Each parameter pairs a level that ends by itself with the id of the text its icon should carry.
// The caption is read as soon as the icon's state is reached.
TEST_P(ResultCaptionTest, TheResultIconCarriesItsWords) {
  const auto [level, id] = GetParam();
  Start({level});
  ASSERT_TRUE(StepUntilState(GameView::State::SHOW_ICON));
  ASSERT_TRUE(view->resultIcon->caption);
  EXPECT_EQ(view->resultIcon->caption->text(), LumaFox::Localization::GetTextWithID(id));
  EXPECT_NE(view->resultIcon->caption->text(), id) << "the text tables carry the words";
}

INSTANTIATE_TEST_SUITE_P(Results, ResultCaptionTest,
                         ::testing::Values(std::make_pair("Win_1", "UI_LEVEL_COMPLETE"),
                                           std::make_pair("Lose_1", "UI_TRY_AGAIN")));

}  // namespace
}  // namespace loop_tests
