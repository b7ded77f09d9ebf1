// Popping a given view wherever it stands in its layer's stack, and show and
// hide animations that never send their end event: the manager finishes them
// after its time-out with an error naming the view, so the UI goes on.
#include <gmock/gmock.h>

#include <map>

#include "ViewFixture.h"
#include "platform/core/Log.h"

namespace view_tests {
namespace {

using ::testing::ElementsAreArray;

class ViewRequests : public ViewFixture {};

struct PopByViewCase {
  const char* name;
  std::vector<bool> fullscreen;  // the stack, bottom first: A, B, C
  char popped;                   // the view popped by PopView(view)
  bool byClose;                  // through the view's close hook
  std::vector<char> left;        // the stack afterwards, bottom first
  std::vector<bool> activeLeft;  // whether each view left is shown
};

TEST_F(ViewRequests, PopByViewPopsThatViewWhereverItStands) {
  const PopByViewCase cases[] = {
      {"the bottom under a dialog", {false, false, false}, 'A', false, {'B', 'C'}, {true, true}},
      {"the middle under a dialog", {false, false, false}, 'B', false, {'A', 'C'}, {true, true}},
      {"a full-screen middle under a dialog shows what it covered", {false, true, false}, 'B', false, {'A', 'C'},
       {true, true}},
      {"a full-screen middle under a full-screen top keeps the bottom hidden", {false, true, true}, 'B', false,
       {'A', 'C'}, {false, true}},
      {"the top", {false, false, true}, 'C', false, {'A', 'B'}, {true, true}},
      {"a lower view closing itself", {true, false, false}, 'A', true, {'B', 'C'}, {true, true}},
      {"the top closing itself", {false, true, false}, 'C', true, {'A', 'B'}, {false, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<char, JournalView*> views;
    for (size_t i = 0; i < c.fullscreen.size(); ++i) {
      char n = static_cast<char>('A' + i);
      views[n] = PushNow(MakeTemplate(std::string(c.name) + n, {.fullscreen = c.fullscreen[i]}));
      ASSERT_NE(views[n], nullptr);
    }
    JournalView* target = views[c.popped];
    platform::Ref<JournalView> gone = target;
    bool called = false;
    if (c.byClose)
      target->OnClose();
    else
      manager->PopView(target, [&] { called = true; });
    t.Step(2);
    EXPECT_FALSE(gone);
    if (!c.byClose) EXPECT_TRUE(called);
    std::vector<UIView*> expected;
    for (char n : c.left) expected.push_back(views[n]);
    EXPECT_THAT(manager->GetViews(UILayer::FOREGROUND), ElementsAreArray(expected));
    for (size_t i = 0; i < c.left.size(); ++i) EXPECT_EQ(views[c.left[i]]->IsActive(), c.activeLeft[i]) << c.left[i];
    EXPECT_TRUE(manager->IsReady());
    // Clear the layer for the next case.
    while (!manager->IsLayerEmpty(UILayer::FOREGROUND)) PopAndSettle();
  }
}

TEST_F(ViewRequests, PopByViewOfAViewNoLongerStackedDoesNothing) {
  JournalView* keep = PushNow(MakeTemplate("Keep"));
  JournalView* dialog = PushNow(MakeTemplate("Dialog", {.fullscreen = false}));
  manager->PopView(dialog);
  bool called = false;
  manager->PopView(dialog, [&] { called = true; });  // queued: the first pop is running
  t.Step(3);
  EXPECT_FALSE(called);
  EXPECT_THAT(manager->GetViews(UILayer::FOREGROUND), ElementsAreArray(std::vector<UIView*>{keep}));
  EXPECT_TRUE(manager->IsReady());
}

TEST_F(ViewRequests, AnAnimationThatNeverEndsIsFinishedByTheTimeOutWithAnErrorNamingTheView) {
  platform::LogCapture log;
  const int framesToTimeOut = static_cast<int>(UIManager::animationTimeout / 0.02f) + 2;

  // Show: the push completes and its callback runs after the time-out.
  std::string path = MakeTemplate("Stuck", {.manual = true});
  UIView* shown = nullptr;
  manager->PushView(path, UILayer::FOREGROUND, [&](UIView* v) { shown = v; });
  t.Step(framesToTimeOut / 2);
  EXPECT_EQ(shown, nullptr) << "still within the time-out";
  EXPECT_FALSE(log.Contains(platform::LogLevel::Error, "Stuck"));
  t.Step(framesToTimeOut);
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "show animation of the view \"UI/Views/Stuck\""));
  EXPECT_FALSE(shown->IsInAnimation());
  EXPECT_TRUE(manager->IsReady());

  // Hide: the pop completes, the view goes and the manager is ready again.
  platform::Ref<UIView> view = shown;
  bool popped = false;
  manager->PopView(UILayer::FOREGROUND, [&] { popped = true; });
  t.Step(framesToTimeOut / 2);
  EXPECT_FALSE(popped);
  t.Step(framesToTimeOut);
  EXPECT_TRUE(popped);
  EXPECT_FALSE(view);
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "hide animation of the view \"Stuck(Clone)\""));
  EXPECT_TRUE(manager->IsReady());
}

}  // namespace
}  // namespace view_tests
