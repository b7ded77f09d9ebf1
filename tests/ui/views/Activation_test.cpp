// Which views stay active when a view is pushed on a layer, and which come
// back when it is popped: a full-screen view hides the views below it down to
// and including the first full-screen one; popping it shows the same views
// again, top first. The views hear OnActivated and OnDeactivated in turn.
#include <gmock/gmock.h>

#include "ViewFixture.h"

namespace view_tests {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

struct ActivationCase {
  const char* name;
  std::vector<bool> below;        // full-screen flags of the stack, bottom first
  bool pushedFullscreen;
  std::vector<bool> activeAfter;  // the stack's views after the push, bottom first
};

void PrintTo(const ActivationCase& c, std::ostream* os) { *os << c.name; }

class Activation : public ViewFixture, public ::testing::WithParamInterface<ActivationCase> {};

TEST_P(Activation, PushHidesCoveredViewsAndPopShowsThemAgain) {
  const ActivationCase& c = GetParam();
  std::vector<JournalView*> stack;
  for (size_t i = 0; i < c.below.size(); ++i) {
    std::string name = std::string(1, static_cast<char>('A' + i));
    stack.push_back(PushNow(MakeTemplate(name, {.fullscreen = c.below[i]})));
  }
  // Each case starts with the whole stack shown, so the table reads as the
  // views that the push deactivates.
  for (JournalView* v : stack) v->SetActive(true);

  JournalView* pushed = PushNow(MakeTemplate("New", {.fullscreen = c.pushedFullscreen}));
  ASSERT_NE(pushed, nullptr);
  EXPECT_TRUE(pushed->IsActive());
  std::vector<bool> active;
  for (JournalView* v : stack) active.push_back(v->IsActive());
  EXPECT_THAT(active, ElementsAreArray(c.activeAfter));

  TakeJournal();
  PopAndSettle();
  for (JournalView* v : stack) EXPECT_TRUE(v->IsActive()) << v->Tag() << " is shown again";
  EXPECT_THAT(manager->GetViews(UILayer::FOREGROUND), ElementsAreArray(stack));

  // Shown again from the top down, after the hand-over of the hooks.
  std::vector<std::string> expected;
  if (!stack.empty()) expected.push_back(stack.back()->Tag() + ".OnActivated");
  expected.push_back("New.OnDeactivated");
  for (size_t i = stack.size(); i-- > 0;)
    if (!c.activeAfter[i]) expected.push_back(stack[i]->Tag() + ".OnEnable");
  expected.push_back("New.PlayHideAnimation");
  expected.push_back("New.OnUnloaded");
  EXPECT_THAT(TakeJournal(), ElementsAreArray(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Activation,
    ::testing::Values(
        ActivationCase{"EmptyLayer", {}, true, {}},
        ActivationCase{"FullOverFullAndWindow", {true, false}, true, {false, false}},
        ActivationCase{"FullOverTwoFull", {true, true}, true, {true, false}},
        ActivationCase{"FullOverWindows", {false, false}, true, {false, false}},
        ActivationCase{"FullStopsAtFirstFullFromTop", {false, true, false, false}, true, {true, false, false, false}},
        ActivationCase{"WindowOverFullAndWindow", {true, false}, false, {true, true}},
        ActivationCase{"WindowOverFull", {true}, false, {true}}),
    [](const ::testing::TestParamInfo<ActivationCase>& info) { return std::string(info.param.name); });

class ActivationHooks : public ViewFixture {};

TEST_F(ActivationHooks, NewTopIsActivatedBeforeThePreviousTopIsDeactivated) {
  PushNow(MakeTemplate("Level"));
  TakeJournal();
  PushNow(MakeTemplate("Shop", {.fullscreen = false}));
  EXPECT_THAT(TakeJournal(), ElementsAre("Shop.OnEnable", "Shop.OnLoaded", "Shop.PlayShowAnimation",
                                         "Shop.OnActivated", "Level.OnDeactivated"));
}

TEST_F(ActivationHooks, CoveredViewsStayHiddenUntilTheirCoverGoes) {
  JournalView* level = PushNow(MakeTemplate("Level"));
  PushNow(MakeTemplate("Shop"));
  JournalView* dialog = PushNow(MakeTemplate("Dialog", {.fullscreen = false}));
  EXPECT_FALSE(level->IsActive());
  PopAndSettle();  // the dialog: a window uncovers nothing
  EXPECT_FALSE(level->IsActive());
  PopAndSettle();  // the shop
  EXPECT_TRUE(level->IsActive());
  (void)dialog;
}

}  // namespace
}  // namespace view_tests
