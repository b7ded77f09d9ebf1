// Pushing and popping views: the hooks in order, where the view goes, when the
// callbacks run, with and without show and hide animations (a manual one and
// the clips of a real animator), and the immediate queries.
#include <gmock/gmock.h>

#include "ViewFixture.h"
#include "platform/anim/Animator.h"

namespace view_tests {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Pushes and pops views through a real manager and checks the outcome by the callbacks, by the
// manager's stack and transition queries, and in places by the hook journal. A check made before
// t.Step shows what the call itself did; one made after it shows what the frames in between did. A
// push without an animation finishes inside the call, while a manual view stays in transition
// until the test ends its animation and steps a frame. A pop needs at least one frame in either
// case.
class PushPop : public ViewFixture {};

TEST_F(PushPop, ViewWithoutAnimationIsShownWithinTheCall) {
  std::string path = MakeTemplate("Plain");
  // PushNow catches the view in a local that its callback captures by reference, so it suits only
  // pushes that finish inside the call; a view that animates needs PushView with a variable that
  // lives as long as the test.
  JournalView* view = PushNow(path, UILayer::OVERLAY);
  ASSERT_NE(view, nullptr) << "the callback runs before PushView returns";
  EXPECT_EQ(view->GetLayer(), UILayer::OVERLAY);
  EXPECT_EQ(view->transform()->parent(), manager->LayerTransforms[2].get());
  EXPECT_EQ(manager->GetTopMenuName(UILayer::OVERLAY), "Plain(Clone)");
  EXPECT_THAT(manager->GetViews(UILayer::OVERLAY), ElementsAre(view));
  EXPECT_TRUE(manager->IsReady());
  EXPECT_THAT(TakeJournal(),
              ElementsAre("Plain.OnEnable", "Plain.OnLoaded", "Plain.PlayShowAnimation", "Plain.OnActivated"));
}

TEST_F(PushPop, ShowAnimationHoldsTheTransitionUntilItEnds) {
  std::string path = MakeTemplate("Slow", {.manual = true});
  UIView* shown = nullptr;
  manager->PushView(path, UILayer::FOREGROUND, [&](UIView* v) { shown = v; });
  EXPECT_EQ(shown, nullptr);
  EXPECT_TRUE(manager->IsInTransition());
  EXPECT_TRUE(manager->IsLayerEmpty(UILayer::FOREGROUND)) << "the view joins the stack once shown";
  t.Step(5);
  EXPECT_EQ(shown, nullptr);
  EXPECT_TRUE(manager->IsInTransition());

  // The callback has not run, so the view is looked up in the scene: the push has already built
  // it, although it is not on the stack yet.
  auto* view = platform::FindObjectOfType<JournalView>();
  ASSERT_NE(view, nullptr);
  view->OnEndPlayingAnimShow();
  // The manager picks up the end of the animation when a frame runs, hence the step before the
  // checks.
  t.Step();
  EXPECT_EQ(shown, view);
  EXPECT_FALSE(manager->IsInTransition());
  EXPECT_EQ(manager->GetTopMenuName(UILayer::FOREGROUND), "Slow(Clone)");
}

TEST_F(PushPop, PopPlaysTheHideAnimationThenDestroysTheViewAndCallsBack) {
  std::string path = MakeTemplate("Slow", {.manual = true});
  manager->PushView(path, UILayer::FOREGROUND);
  // A Ref turns false once its object is destroyed, which a raw pointer could not show.
  platform::Ref<JournalView> view = platform::FindObjectOfType<JournalView>();
  view->OnEndPlayingAnimShow();
  t.Step();
  // Drops the entries of the push, so that the last check sees those of the pop alone.
  TakeJournal();

  int calls = 0;
  bool goneAtCallback = false;
  manager->PopView(UILayer::FOREGROUND, [&] {
    ++calls;
    // Read inside the callback, because a check after the step could not tell whether the view
    // went before or after the call.
    goneAtCallback = !view;
  });
  EXPECT_TRUE(manager->IsInTransition());
  EXPECT_TRUE(manager->IsLayerEmpty(UILayer::FOREGROUND)) << "the view leaves the stack at once";
  t.Step(3);
  EXPECT_TRUE(view) << "alive while it hides";
  EXPECT_EQ(calls, 0);

  view->OnEndPlayingAnimHide();
  t.Step();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(goneAtCallback);
  EXPECT_FALSE(manager->IsInTransition());
  EXPECT_THAT(TakeJournal(), ElementsAre("Slow.OnDeactivated", "Slow.PlayHideAnimation", "Slow.OnUnloaded"));
}

TEST_F(PushPop, PopOfViewWithoutAnimationEndsWithItsFrame) {
  PushNow(MakeTemplate("Plain"));
  int calls = 0;
  manager->PopView(UILayer::FOREGROUND, [&] { ++calls; });
  EXPECT_EQ(calls, 0) << "the pop waits for the end of the frame";
  EXPECT_TRUE(manager->IsInTransition());
  t.Step();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(manager->IsReady());
  // The argument true takes in inactive objects, so a view that was merely switched off would be
  // found and fail the check.
  EXPECT_EQ(platform::FindObjectOfType<JournalView>(true), nullptr);
}

// The shipped test template "UI/Views/TestViews/Popup" shows and hides through
// its animator's "Show" and "Hide" clips, whose events end the animations.
TEST_F(PushPop, AnimatorClipsDriveShowAndHide) {
  UIView* shown = nullptr;
  int shownFrame = -1;
  manager->PushView("UI/Views/TestViews/Popup", UILayer::OVERLAY, [&](UIView* v) {
    shown = v;
    shownFrame = platform::Time::frameCount();
  });
  // No frame has run since the push, so this is still the frame it was made in.
  const int pushedFrame = platform::Time::frameCount();
  auto* view = platform::FindObjectOfType<UIView>();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->animator);
  EXPECT_TRUE(view->IsInAnimation());

  t.Step(5);  // 0.1 s of the 0.3 s show clip
  EXPECT_EQ(shown, nullptr);
  EXPECT_LT(view->transform()->localScale().x, 0.999f) << "the clip scales the view up";
  // 25 frames in all, or 0.5 s, well past the end of the clip.
  t.Step(20);
  ASSERT_EQ(shown, view);
  EXPECT_FALSE(view->IsInAnimation());
  EXPECT_NEAR(view->transform()->localScale().x, 1.0f, 1e-4f);
  // 0.3 s at 0.02 s a frame, plus the frame in which the manager sees the end.
  EXPECT_GE(shownFrame - pushedFrame, 15);
  EXPECT_LE(shownFrame - pushedFrame, 17);

  // The view is destroyed during the steps below, after which the raw pointer dangles; from then
  // on only the handle may be asked.
  platform::Ref<UIView> handle(view);
  bool popped = false;
  manager->PopView(view, [&] { popped = true; });
  t.Step(5);
  EXPECT_TRUE(handle) << "still hiding";
  EXPECT_TRUE(handle->IsInAnimation());
  // 15 frames after the pop, or 0.3 s, the hide clip must be over and the view destroyed.
  t.Step(10);
  EXPECT_TRUE(popped);
  EXPECT_FALSE(handle);
}

TEST_F(PushPop, PopOfAnEmptyLayerDoesNothing) {
  bool called = false;
  // With nothing to remove the callback is dropped, so a caller must not wait for it. GetTopView
  // differs: on an empty layer it calls back with null.
  manager->PopView(UILayer::BACKGROUND, [&] { called = true; });
  EXPECT_TRUE(manager->IsReady()) << "no transition starts";
  // These frames would bring out a callback that was only delayed.
  t.Step(3);
  EXPECT_FALSE(called);
}

TEST_F(PushPop, PopByViewPopsThatViewNotTheTopOfItsLayer) {
  JournalView* bottom = PushNow(MakeTemplate("Bottom", {.fullscreen = false}));
  JournalView* top = PushNow(MakeTemplate("Top", {.fullscreen = false}));
  // Pushed last and on another layer, to show that the pop goes by the view it is given and not by
  // the latest push.
  PushNow(MakeTemplate("Elsewhere"), UILayer::BACKGROUND);
  manager->PopView(bottom);
  t.Step();
  EXPECT_THAT(manager->GetViews(UILayer::FOREGROUND), ElementsAre(top));
  EXPECT_EQ(manager->GetTopMenuName(UILayer::BACKGROUND), "Elsewhere(Clone)");
}

TEST_F(PushPop, CloseHookPopsTheViewsLayer) {
  PushNow(MakeTemplate("Base"), UILayer::OVERLAY);
  // Both views sit on OVERLAY, not on the fixture's default FOREGROUND, so the check holds only if
  // OnClose finds the layer of its own view.
  JournalView* dialog = PushNow(MakeTemplate("Dialog", {.fullscreen = false}), UILayer::OVERLAY);
  dialog->OnClose();
  t.Step();
  EXPECT_EQ(manager->GetTopMenuName(UILayer::OVERLAY), "Base(Clone)");
}

TEST_F(PushPop, QueriesOnTheStacks) {
  EXPECT_EQ(manager->GetTopMenuName(UILayer::FOREGROUND), "");
  EXPECT_TRUE(manager->IsLayerEmpty(UILayer::FOREGROUND));
  EXPECT_EQ(manager->GetActiveView<JournalView>(UILayer::FOREGROUND), nullptr);

  JournalView* level = PushNow(MakeTemplate("Level"));
  PushNow(MakeTemplate("Shop"));
  // Both views match the type and the lower one is returned, so this is no way to get the top
  // view.
  EXPECT_EQ(manager->GetActiveView<JournalView>(UILayer::FOREGROUND), level) << "searched from the bottom";
  EXPECT_EQ(manager->GetActiveView<JournalView>(UILayer::OVERLAY), nullptr);
  EXPECT_EQ(manager->GetTopMenuName(UILayer::FOREGROUND), "Shop(Clone)");

  UIView* top = nullptr;
  int calls = 0;
  manager->GetTopView(UILayer::FOREGROUND, [&](UIView* v) {
    top = v;
    ++calls;
  });
  EXPECT_EQ(calls, 1) << "runs at once while the manager is ready";
  EXPECT_EQ(top->gameObject()->name, "Shop(Clone)");
  // top still points at Shop here, so the null seen below must have been written by this callback.
  manager->GetTopView(UILayer::BACKGROUND, [&](UIView* v) {
    top = v;
    ++calls;
  });
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(top, nullptr);
}

TEST_F(PushPop, LayersKeepSeparateStacks) {
  PushNow(MakeTemplate("Back"), UILayer::BACKGROUND);
  PushNow(MakeTemplate("Front"), UILayer::FOREGROUND);
  PushNow(MakeTemplate("Over"), UILayer::OVERLAY);
  for (UILayer layer : {UILayer::BACKGROUND, UILayer::FOREGROUND, UILayer::OVERLAY})
    EXPECT_EQ(manager->GetViews(layer).size(), 1u);
  // A full-screen view covers only its own layer.
  for (UIView* v : {manager->GetViews(UILayer::BACKGROUND)[0], manager->GetViews(UILayer::FOREGROUND)[0]})
    EXPECT_TRUE(v->IsActive());
  PopAndSettle(UILayer::FOREGROUND);
  EXPECT_THAT(manager->GetViews(UILayer::FOREGROUND), IsEmpty());
  EXPECT_EQ(manager->GetTopMenuName(UILayer::BACKGROUND), "Back(Clone)");
  EXPECT_EQ(manager->GetTopMenuName(UILayer::OVERLAY), "Over(Clone)");
}

}  // namespace
}  // namespace view_tests
