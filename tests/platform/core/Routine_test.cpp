// Routines: synchronous first step, every awaitable, nesting, and when they stop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "support/TestEngine.h"

using namespace platform;

namespace {

// Runs coroutines on a bare component inside a fresh TestEngine and checks the strings they
// record, in order. A routine gets its log and flags by reference, so a test reads what it did
// both right after StartCoroutine and after later calls to Step. Many entries carry
// Time::frameCount(), which is 0 until the first Step, so the text itself tells in which frame a
// routine resumed. The later tests end routines in different ways and use destructors and
// reference counts to see that their frames are freed.
class Host : public MonoBehaviour {};

struct Steps {
  std::vector<std::string> log;
  void operator()(std::string s) { log.push_back(std::move(s)); }
};

// With n = 2, started before any Step, this logs "start" at once, then "frame1" and "frame2".
// "end" follows in the same step as the last frame, because nothing suspends after the loop. With
// n = 0 it would never suspend.
Routine WaitFrames(Steps& s, int n) {
  s("start");
  for (int i = 0; i < n; ++i) {
    co_await NextFrame{};
    s("frame" + std::to_string(Time::frameCount()));
  }
  s("end");
}

TEST(Routine, RunsSynchronouslyUpToItsFirstSuspension) {
  testing_support::TestEngine t;
  auto* host = GameObject::Create("h")->AddComponent<Host>();
  Steps s;
  RoutineHandle h = host->StartCoroutine(WaitFrames(s, 2));
  EXPECT_EQ(s.log, (std::vector<std::string>{"start"}));
  EXPECT_TRUE(h.IsRunning());
  t.Step(2);
  EXPECT_EQ(s.log, (std::vector<std::string>{"start", "frame1", "frame2", "end"}));
  EXPECT_FALSE(h.IsRunning());
}

Routine Immediate(Steps& s) {
  s("only");
  // The co_return is what makes this function a coroutine; there is no other co_ keyword in it.
  co_return;
}

TEST(Routine, MayFinishInsideStartCoroutine) {
  testing_support::TestEngine t;
  auto* host = GameObject::Create("h")->AddComponent<Host>();
  Steps s;
  RoutineHandle h = host->StartCoroutine(Immediate(s));
  EXPECT_EQ(s.log.size(), 1u);
  EXPECT_FALSE(h.IsRunning());
}

// One routine serves all the waits, so the final log line is the same for each kind. The lambdas
// read the caller's flag through the reference, so a change made between steps is seen, while op
// is held by value and shared with the test.
Routine Awaits(Steps& s, int kind, bool& flag, std::shared_ptr<AsyncOperation> op) {
  switch (kind) {
    case 0: co_await Seconds{0.1f}; break;
    case 1: co_await SecondsRealtime{0.1f}; break;
    case 2: co_await Until{[&] { return flag; }}; break;
    case 3: co_await While{[&] { return !flag; }}; break;
    case 4: co_await op; break;
    case 5: co_await EndOfFrame{}; break;
  }
  s("done@" + std::to_string(Time::frameCount()));
}

TEST(Routine, EveryAwaitableResumesWhenItsWaitIsOver) {
  struct Case {
    const char* name;
    int kind;
    float timeScale;
    // The loop below counts frames from 1, so 0 means the flag is never set and op is never
    // completed.
    int flagAtFrame;     // flag / op completed at the start of this frame
    std::string expect;  // frame the routine resumes in
  };
  // 0.02 s frames. Seconds follow scaled time, SecondsRealtime ignores the scale.
  const Case cases[] = {
      {"seconds", 0, 1.0f, 0, "done@5"},
      {"seconds, half speed", 0, 0.5f, 0, "done@10"},
      {"realtime at time scale 0", 1, 0.0f, 0, "done@5"},
      {"until", 2, 1.0f, 3, "done@3"},
      {"while", 3, 1.0f, 4, "done@4"},
      {"async operation", 4, 1.0f, 2, "done@2"},
      {"end of frame (same frame)", 5, 1.0f, 0, "done@0"},
  };
  for (const auto& c : cases) {
    testing_support::TestEngine t;
    auto* host = GameObject::Create("h")->AddComponent<Host>();
    Steps s;
    bool flag = false;
    auto op = std::make_shared<AsyncOperation>();
    Time::SetTimeScale(c.timeScale);
    host->StartCoroutine(Awaits(s, c.kind, flag, op));
    if (c.kind == 5) {
      // Started outside a frame: resumes at the end of the next frame run.
      t.Step(1);
      EXPECT_EQ(s.log, (std::vector<std::string>{"done@1"})) << c.name;
      continue;
    }
    // The limit of 12 leaves room for the slowest case, which resumes at frame 10, and ends the
    // loop for a routine that never resumes; its log then stays empty and the check fails.
    for (int frame = 1; frame <= 12 && s.log.empty(); ++frame) {
      if (frame == c.flagAtFrame) {
        // Set before Step, so the frame about to run already sees it: a flag set for frame 3 gives
        // "done@3", not "done@4".
        flag = true;
        op->Complete();
      }
      t.Step(1, 0.02f);
    }
    EXPECT_EQ(s.log, (std::vector<std::string>{c.expect})) << c.name;
  }
}

TEST(Routine, UntilAlreadyTrueDoesNotSuspend) {
  testing_support::TestEngine t;
  auto* host = GameObject::Create("h")->AddComponent<Host>();
  Steps s;
  bool flag = true;
  // The null operation is never touched, since kind 2 awaits only the flag.
  host->StartCoroutine(Awaits(s, 2, flag, nullptr));
  EXPECT_EQ(s.log, (std::vector<std::string>{"done@0"}));
}

Routine Child(Steps& s, int frames) {
  s("child start");
  for (int i = 0; i < frames; ++i) co_await NextFrame{};
  s("child end");
}

// The first child suspends for two frames and holds the parent back with it. The second has no
// frames to wait, so it finishes inside the co_await and the parent goes on to its end in the same
// step, frame 2.
Routine Parent(Steps& s) {
  s("parent start");
  co_await Child(s, 2);
  s("parent after child@" + std::to_string(Time::frameCount()));
  co_await Child(s, 0);
  s("parent end");
}

TEST(Routine, NestedRoutineStartsAtOnceAndParentResumesWhenItEnds) {
  testing_support::TestEngine t;
  auto* host = GameObject::Create("h")->AddComponent<Host>();
  Steps s;
  host->StartCoroutine(Parent(s));
  EXPECT_EQ(s.log, (std::vector<std::string>{"parent start", "child start"}));
  t.Step(2);
  EXPECT_EQ(s.log, (std::vector<std::string>{"parent start", "child start", "child end", "parent after child@2",
                                             "child start", "child end", "parent end"}));
}

// Placed as a local in a coroutine, its destructor runs when the coroutine's frame is destroyed,
// which turns the freeing of that frame into a flag a test can read.
struct Alive {
  bool* flag;
  ~Alive() { *flag = false; }
};

// The loop has no exit, so the guard can only be destroyed from outside, when the suspended frame
// itself is.
Routine Forever(Steps& s, bool& alive) {
  Alive guard{&alive};
  alive = true;
  for (;;) {
    co_await NextFrame{};
    s("tick");
  }
}

TEST(Routine, StopsRules) {
  enum Action { DestroyHost, DeactivateObject, DisableComponent, StopHandle, StopAll, DestroyParentObject };
  struct Case {
    const char* name;
    Action action;
    bool keepsRunning;
  };
  const Case cases[] = {
      {"host destroyed", DestroyHost, false},
      {"object deactivated", DeactivateObject, false},
      {"component disabled", DisableComponent, true},
      {"StopCoroutine", StopHandle, false},
      {"StopAllCoroutines", StopAll, false},
      {"parent object destroyed", DestroyParentObject, false},
  };
  for (const auto& c : cases) {
    testing_support::TestEngine t;
    GameObject* parent = GameObject::Create("parent");
    GameObject* go = GameObject::Create("h");
    go->transform()->SetParent(parent->transform());
    auto* host = go->AddComponent<Host>();
    Steps s;
    bool alive = false;
    RoutineHandle h = host->StartCoroutine(Forever(s, alive));
    // One frame first, so that the action meets a routine suspended in its loop with exactly one
    // tick logged.
    t.Step(1);
    ASSERT_EQ(s.log.size(), 1u) << c.name;
    switch (c.action) {
      case DestroyHost: Destroy(host); break;
      case DeactivateObject: go->SetActive(false); break;
      case DisableComponent: host->SetEnabled(false); break;
      case StopHandle: host->StopCoroutine(h); break;
      case StopAll: host->StopAllCoroutines(); break;
      case DestroyParentObject: Destroy(parent); break;
    }
    t.Step(2);
    // One tick came before the action and two frames ran after it: 1 + 2 = 3 if the routine
    // survived, 1 if it stopped.
    EXPECT_EQ(s.log.size(), c.keepsRunning ? 3u : 1u) << c.name;
    EXPECT_EQ(alive, c.keepsRunning) << c.name << ": the routine's frame is freed when it stops";
    // Reactivating does not bring a stopped routine back.
    if (c.action == DeactivateObject) {
      go->SetActive(true);
      t.Step(1);
      EXPECT_EQ(s.log.size(), 1u);
    }
  }
}

// The deactivation happens while the routine is still executing within StartCoroutine, so its
// frame has to stay valid until it suspends; only then can it be dropped, before "never".
Routine StopsItself(Host* host, Steps& s) {
  s("a");
  host->gameObject()->SetActive(false);
  s("b");  // runs on until the next suspension
  co_await NextFrame{};
  s("never");
}

TEST(Routine, RoutineThatDeactivatesItsOwnHostEndsAtItsNextSuspension) {
  testing_support::TestEngine t;
  auto* host = GameObject::Create("h")->AddComponent<Host>();
  Steps s;
  host->StartCoroutine(StopsItself(host, s));
  t.Step(2);
  EXPECT_EQ(s.log, (std::vector<std::string>{"a", "b"}));
}

TEST(Routine, CannotStartOnInactiveObject) {
  testing_support::TestEngine t;
  GameObject* go = GameObject::Create("h");
  auto* host = go->AddComponent<Host>();
  go->SetActive(false);
  Steps s;
  LogCapture cap;
  RoutineHandle h = host->StartCoroutine(WaitFrames(s, 1));
  EXPECT_FALSE(h.IsRunning());
  // Not even the synchronous first step may run: the call is refused before "start" is logged.
  EXPECT_TRUE(s.log.empty());
  EXPECT_EQ(cap.Count(LogLevel::Error), 1u);
}

}  // namespace

namespace {

// The source comes as a plain pointer so that the parameter adds no count of its own; only the
// local copy and the closures do.
Routine WaitsOnSharedState(std::shared_ptr<AsyncOperation>* source, int& done) {
  // Conditions that own what they look at (a shared_ptr) are freed exactly once.
  std::shared_ptr<AsyncOperation> op = *source;
  // A condition whose closure owns something is made before the co_await (see Routine.h).
  Until finished([op] { return op->isDone; });
  co_await finished;
  While pending([op] { return !op->isDone; });
  co_await pending;
  done = 1;
}

TEST(Routine, ConditionsOwningSharedStateAreFreedOnce) {
  testing_support::TestEngine t;
  auto* host = GameObject::Create("h")->AddComponent<Host>();
  auto op = std::make_shared<AsyncOperation>();
  int done = 0;
  host->StartCoroutine(WaitsOnSharedState(&op, done));
  t.Step(2);
  // Three owners: the test's op, the routine's local and the closure in finished. The second
  // condition does not exist yet, as the routine is still waiting on the first.
  EXPECT_EQ(op.use_count(), 3) << "the routine's local and its waiting condition hold one each";
  op->Complete();
  t.Step(2);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(op.use_count(), 1) << "a finished routine keeps nothing";
}

}  // namespace
