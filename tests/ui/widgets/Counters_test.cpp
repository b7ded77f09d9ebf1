// The two counters: "value/max" texts, the pop on a change, showing and
// hiding, and the target counter's self-hiding display.
#include <gtest/gtest.h>

#include "WidgetFixture.h"
#include "platform/core/Log.h"
#include "platform/ui/Text.h"
#include "ui/widgets/ProgressText.h"
#include "ui/widgets/TargetUpdater.h"

namespace {

using namespace platform;
using namespace widgets_test;
using LumaFox::ProgressText;
using LumaFox::TargetUpdater;

// ---------------------------------------------------------------- ProgressText

class ProgressTextTest : public WidgetTest {
 protected:
  // A failed assertion in here also keeps the test body from running, so the tests can use
  // progress, its text and its animator without checking them again. The closing step puts one
  // frame behind the widget first.
  void SetUp() override {
    GameObject* go = FromTemplate("ProgressText");
    ASSERT_NE(go, nullptr);
    progress = go->GetComponent<ProgressText>();
    ASSERT_NE(progress, nullptr);
    ASSERT_TRUE(progress->text);
    ASSERT_TRUE(progress->animator);
    t.Step();
  }
  ProgressText* progress = nullptr;
};

TEST_F(ProgressTextTest, ShowsTheValueCappedAtTheMaximum) {
  struct Case {
    int value, maxValue;
    const char* shown;
  };
  // Only the upper end is capped: 7 of 5 reads "5/5", but -1 of 3 stays "-1/3". The row 5 of 5
  // sits right on the limit.
  const Case cases[] = {{7, 5, "5/5"}, {3, 5, "3/5"}, {5, 5, "5/5"}, {0, 20, "0/20"}, {-1, 3, "-1/3"}};
  for (const Case& c : cases) {
    progress->SetText(c.value, c.maxValue);
    // Read with no frame in between: SetText writes the text during the call itself.
    EXPECT_EQ(progress->text->text(), c.shown) << c.value << " of " << c.maxValue;
  }
}

TEST_F(ProgressTextTest, EveryChangePopsTheCounter) {
  EXPECT_EQ(StateOf(progress->animator.get()), "Idle");
  progress->SetText(1, 3);
  // Unlike the text, the animator's state is read only after a step, because the animator changes
  // state while a frame runs.
  t.Step();
  EXPECT_EQ(StateOf(progress->animator.get()), "Pop");
  // Half a second is enough for the pop to play out and fall back to "Idle". The second change
  // then has to pop again, so the effect is not used up by the first.
  Run(0.5f);
  EXPECT_EQ(StateOf(progress->animator.get()), "Idle");
  progress->SetText(2, 3);
  t.Step();
  EXPECT_EQ(StateOf(progress->animator.get()), "Pop");
}

TEST_F(ProgressTextTest, HideAfterShowLeavesTheObjectInactive) {
  progress->Hide();
  EXPECT_FALSE(progress->gameObject()->activeSelf());
  progress->Show();
  EXPECT_TRUE(progress->gameObject()->activeSelf());
  // Show and Hide fall within the same frame and the last call must win. The step that follows
  // checks that nothing left over from Show switches the object back on.
  progress->Hide();
  t.Step();
  EXPECT_FALSE(progress->gameObject()->activeSelf());
}

// Built by hand with an engine of its own instead of the fixture, since the template brings an
// animator along.
TEST(ProgressTextBare, WorksWithoutAnAnimator) {
  testing_support::TestEngine t;
  GameObject* go = GameObject::Create("Counter", "RectTransform");
  auto* text = go->AddComponent<Text>();
  auto* progress = go->AddComponent<ProgressText>();
  // Only the text is wired and the animator reference stays empty. SetText has to skip the pop in
  // that case and still write the text, without logging an error.
  progress->text = text;
  LogCapture log;
  progress->SetText(2, 4);
  t.Step();
  EXPECT_EQ(text->text(), "2/4");
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

// ---------------------------------------------------------------- TargetUpdater

class TargetUpdaterTest : public WidgetTest {
 protected:
  // Same pattern as the progress fixture: fatal checks on every reference the helpers below
  // dereference, then one frame before the test body.
  void SetUp() override {
    GameObject* go = FromTemplate("TargetUpdater");
    ASSERT_NE(go, nullptr);
    updater = go->GetComponent<TargetUpdater>();
    ASSERT_NE(updater, nullptr);
    ASSERT_TRUE(updater->content);
    ASSERT_TRUE(updater->animator);
    t.Step();
  }
  // Within this fixture and its tests the name Text means this helper and hides the platform's
  // Text type.
  std::string Text() const { return updater->content->text(); }
  std::string State() const { return StateOf(updater->animator.get()); }
  TargetUpdater* updater = nullptr;
};

TEST_F(TargetUpdaterTest, SetTargetShowsTheCounterAndHidesItTwoSecondsLater) {
  EXPECT_EQ(State(), "Hidden");
  updater->SetTarget(3);
  EXPECT_EQ(Text(), "0/3");
  t.Step();
  EXPECT_EQ(State(), "Shown");
  // Together with the step above this stays a little short of two seconds after SetTarget, so the
  // counter must still be up.
  Run(1.7f);
  EXPECT_EQ(State(), "Shown");
  EXPECT_TRUE(updater->IsDisplaying());
  Run(0.5f);
  EXPECT_FALSE(updater->IsDisplaying());
  // About 2.2 seconds in, the hide has been asked for but its animation may still be playing, so
  // the test only rules out "Shown". "Hidden" is expected after another half second.
  EXPECT_NE(State(), "Shown");
  Run(0.5f);
  EXPECT_EQ(State(), "Hidden");
}

TEST_F(TargetUpdaterTest, TwoSetTargetsApartKeepTheCounterUpUntilTwoSecondsAfterTheSecond) {
  updater->SetTarget(3);
  Run(1.5f);
  updater->SetTarget(5);
  EXPECT_EQ(Text(), "0/5");
  // Past two seconds after the first call, still up.
  Run(1.8f);
  // 1.5 + 1.8 = 3.3 seconds after the first call, but only 1.8 after the second. A countdown left
  // running from the first call would have hidden the counter by now.
  EXPECT_TRUE(updater->IsDisplaying());
  EXPECT_EQ(State(), "Shown");
  Run(0.4f);
  EXPECT_FALSE(updater->IsDisplaying());
  EXPECT_NE(State(), "Shown");
}

TEST_F(TargetUpdaterTest, NextTargetPastTheMaximumCountsOnButKeepsTheText) {
  updater->SetTarget(2);
  updater->NextTarget();
  updater->NextTarget();
  EXPECT_EQ(Text(), "2/2");
  updater->NextTarget();
  // The count and the text part ways here: currentTarget goes on to 3, while the text stays at the
  // capped "2/2".
  EXPECT_EQ(updater->currentTarget, 3);
  EXPECT_EQ(Text(), "2/2");
}

TEST_F(TargetUpdaterTest, NextTargetRestartsTheHideCountdown) {
  updater->SetTarget(4);
  Run(1.5f);
  updater->NextTarget();
  EXPECT_EQ(Text(), "1/4");
  Run(1.8f);
  // 3.3 seconds after SetTarget but 1.8 after NextTarget, so only a restarted countdown keeps the
  // counter up.
  EXPECT_EQ(State(), "Shown");
  Run(0.4f);
  EXPECT_NE(State(), "Shown");
  // Hidden again: the next change shows it anew.
  Run(0.5f);
  updater->NextTarget();
  t.Step();
  EXPECT_EQ(State(), "Shown");
  // The count lives on while the counter is hidden: it goes from 1 to 2 rather than starting over.
  EXPECT_EQ(Text(), "2/4");
}

TEST_F(TargetUpdaterTest, ResetWhileShownHidesWithoutRefreshingTheText) {
  updater->SetTarget(4);
  updater->NextTarget();
  t.Step();
  updater->Reset();
  EXPECT_EQ(updater->currentTarget, 0);
  // The count is already 0 but the text still reads "1/4", so the counter leaves the screen with
  // its old value. The new value is not written until a later call refreshes the text.
  EXPECT_EQ(Text(), "1/4");
  EXPECT_FALSE(updater->IsDisplaying());
  t.Step();
  EXPECT_EQ(State(), "Hiding");
}

TEST_F(TargetUpdaterTest, ResetWhileHiddenRefreshesTheText) {
  updater->SetTarget(4);
  updater->NextTarget();
  // Three seconds cover both the two-second countdown and the hide animation, so Reset meets a
  // counter that is fully hidden.
  Run(3.0f);
  ASSERT_FALSE(updater->IsDisplaying());
  updater->Reset();
  EXPECT_EQ(Text(), "0/4");
  t.Step();
  // With nothing on display, Reset must not ask for another hide; the animator stays where it is.
  EXPECT_EQ(State(), "Hidden");
}

TEST_F(TargetUpdaterTest, SetTargetRightAfterResetDropsThePendingHide) {
  updater->SetTarget(4);
  t.Step();
  updater->Reset();     // asks for "hide"
  updater->SetTarget(6);  // takes it back and shows again
  t.Step();
  EXPECT_EQ(State(), "Shown");
  EXPECT_TRUE(updater->IsDisplaying());
  // One second is long enough for a leftover hide request to show and still well inside the new
  // two-second countdown.
  Run(1.0f);
  EXPECT_EQ(State(), "Shown");
}

TEST_F(TargetUpdaterTest, DisablingStopsTheDisplay) {
  updater->SetTarget(4);
  t.Step();
  updater->SetEnabled(false);
  EXPECT_FALSE(updater->IsDisplaying());
  // Longer than the whole countdown, so a display that was still running would have hidden the
  // counter by the end.
  Run(3.0f);
  // Stopped, not finished: no hide was asked for.
  EXPECT_EQ(State(), "Shown");
  updater->SetEnabled(true);
  // A display cut short must not block the next one: NextTarget starts a new countdown, which is
  // over within the 2.5 seconds below.
  updater->NextTarget();
  EXPECT_TRUE(updater->IsDisplaying());
  Run(2.5f);
  EXPECT_NE(State(), "Shown");
}

}  // namespace
