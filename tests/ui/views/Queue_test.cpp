// The request queue: a request runs at once while the manager is ready;
// otherwise it waits, and the queue hands out one request per frame while no
// push or pop is running, oldest first, each seeing the stacks as they are
// when it runs.
#include <gmock/gmock.h>

#include "ViewFixture.h"

namespace view_tests {
namespace {

using ::testing::ElementsAre;

class Queue : public ViewFixture {
 protected:
  // What ran, with the frame it ran in.
  std::vector<std::string> log;
  void Note(const std::string& what) { log.push_back(what + "@" + std::to_string(platform::Time::frameCount())); }
  UIManager::ViewCallback Shown(const std::string& what) {
    return [this, what](UIView*) { Note(what); };
  }
  JournalView* FindView(const std::string& tag) {
    for (auto* v : platform::FindObjectsOfType<JournalView>(true))
      if (v->Tag() == tag) return v;
    return nullptr;
  }
};

TEST_F(Queue, SecondPushWaitsForAnAnimatedFirstAndRunsInTheFrameAfterItEnds) {
  const int f = platform::Time::frameCount();
  manager->PushView(MakeTemplate("First", {.manual = true}), UILayer::FOREGROUND, Shown("first"));
  manager->PushView(MakeTemplate("Second"), UILayer::FOREGROUND, Shown("second"));
  EXPECT_FALSE(manager->IsReady());
  EXPECT_EQ(FindView("Second"), nullptr) << "queued, not built";
  t.Step(4);
  EXPECT_TRUE(log.empty()) << "nothing runs while the first view animates";

  FindView("First")->OnEndPlayingAnimShow();
  t.Step(2);
  // The first push finishes in the routines of frame f+5; the queue runs in frame f+6.
  EXPECT_THAT(log, ElementsAre("first@" + std::to_string(f + 5), "second@" + std::to_string(f + 6)));
  EXPECT_EQ(manager->GetTopMenuName(UILayer::FOREGROUND), "Second(Clone)");
}

TEST_F(Queue, PushesOfViewsWithoutAnimationAllRunAtOnce) {
  manager->PushView(MakeTemplate("First"), UILayer::FOREGROUND, Shown("first"));
  manager->PushView(MakeTemplate("Second"), UILayer::FOREGROUND, Shown("second"));
  const std::string now = std::to_string(platform::Time::frameCount());
  EXPECT_THAT(log, ElementsAre("first@" + now, "second@" + now));
  EXPECT_TRUE(manager->IsReady());
}

TEST_F(Queue, QueuedRequestsRunOnePerFrameInOrder) {
  PushNow(MakeTemplate("Base"));
  // A pop makes the manager busy until the end of this frame; everything after it waits.
  manager->PopView(UILayer::FOREGROUND, [this] { Note("pop"); });
  manager->PushView(MakeTemplate("A"), UILayer::FOREGROUND, Shown("pushA"));
  manager->GetTopView(UILayer::FOREGROUND, [this](UIView* v) { Note(std::string("top:") + (v ? "A" : "none")); });
  manager->PushView(MakeTemplate("B"), UILayer::OVERLAY, Shown("pushB"));
  manager->GetTopView(UILayer::OVERLAY, [this](UIView* v) { Note(std::string("top:") + (v ? "B" : "none")); });
  const int f = platform::Time::frameCount();
  t.Step(6);
  auto at = [f](const char* what, int frame) { return std::string(what) + "@" + std::to_string(f + frame); };
  // The pop ends at the end of the current step's frame; then one request per frame,
  // even those that finish at once.
  EXPECT_THAT(log, ElementsAre(at("pop", 1), at("pushA", 2), at("top:A", 3), at("pushB", 4), at("top:B", 5)));
  EXPECT_TRUE(manager->IsReady());
}

TEST_F(Queue, NothingQueuedRunsWhileATransitionIsInProgress) {
  PushNow(MakeTemplate("Level"));
  manager->PushView(MakeTemplate("Busy", {.manual = true}), UILayer::OVERLAY);
  manager->PopView(UILayer::FOREGROUND, [this] { Note("pop"); });
  manager->GetTopView(UILayer::FOREGROUND, [this](UIView*) { Note("top"); });
  t.Step(20);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(manager->GetTopMenuName(UILayer::FOREGROUND), "Level(Clone)");
  FindView("Busy")->OnEndPlayingAnimShow();
  t.Step(4);
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(Queue, QueuedPopRemovesWhateverIsOnTopWhenItRuns) {
  manager->PushView(MakeTemplate("Slow", {.manual = true}), UILayer::FOREGROUND);
  manager->PushView(MakeTemplate("Later"), UILayer::FOREGROUND);
  manager->PopView(UILayer::FOREGROUND);
  FindView("Slow")->OnEndPlayingAnimShow();
  t.Step(5);
  // Asked for while only "Slow" was coming, the pop took "Later", on top by then.
  EXPECT_EQ(manager->GetTopMenuName(UILayer::FOREGROUND), "Slow(Clone)");
  EXPECT_EQ(manager->GetViews(UILayer::FOREGROUND).size(), 1u);
}

TEST_F(Queue, WaitForReadyEndsOnTheFirstStepAtWhichTheManagerIsReady) {
  manager->PushView(MakeTemplate("Slow", {.manual = true}), UILayer::FOREGROUND);
  manager->PushView(MakeTemplate("Next"), UILayer::FOREGROUND);
  bool ready = false;
  struct Waiter {
    static platform::Routine Run(UIManager* m, bool* done) {
      co_await m->WaitForReady();
      *done = true;
    }
  };
  manager->StartCoroutine(Waiter::Run(manager, &ready));
  t.Step(3);
  EXPECT_FALSE(ready);
  FindView("Slow")->OnEndPlayingAnimShow();
  t.Step();
  EXPECT_FALSE(ready) << "the second push is still queued";
  t.Step();
  EXPECT_TRUE(ready) << "the queue ran the second push in this frame's updates";
  EXPECT_TRUE(manager->IsReady());

  bool readyAtOnce = false;
  manager->StartCoroutine(Waiter::Run(manager, &readyAtOnce));
  EXPECT_TRUE(readyAtOnce) << "no wait when already ready";
}

}  // namespace
}  // namespace view_tests
