// The frame's phase order is part of the engine's contract: game code relies
// on it (a level's game must have started before the routine that loaded its
// scene resumes). These tests pin it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "support/TestEngine.h"

using namespace platform;

namespace {

std::vector<std::string>* gTrace = nullptr;
// Does nothing while gTrace is null, so hooks that run outside a fixture's test record nothing.
void Trace(const std::string& s) {
  if (gTrace) gTrace->push_back(s);
}

// The number before each colon marks the phase, and hooks of one phase share it. The order is
// proved by the expected lists, not by the numbers, as nothing sorts the trace.
class TracingSystem : public EngineSystem {
 public:
  const char* SystemName() const override { return "tracing"; }
  void OnPlatformEvents() override { Trace("1:events"); }
  void OnFixedStep(float) override { Trace("4:physics"); }
  void OnAfterFixedStep() override { Trace("4:contacts"); }
  void OnAnimate(float) override { Trace("7:animate"); }
  void OnRender() override { Trace("9:render"); }
  void OnEndOfFrame() override { Trace("10:end"); }
};

class Tracer : public MonoBehaviour {
 public:
  void Awake() override { Trace("awake"); }
  void OnEnable() override { Trace("enable"); }
  void Start() override {
    Trace("3:start");
    // StartCoroutine runs Loop up to its first wait, so "routine:first" lands right after
    // "3:start", inside the Start phase.
    StartCoroutine(Loop());
    StartCoroutine(EndOfFrames());
  }
  void FixedUpdate() override { Trace("4:fixed"); }
  void Update() override { Trace("5:update"); }
  void LateUpdate() override { Trace("8:late"); }
  void OnDisable() override { Trace("disable"); }
  void OnDestroy() override { Trace("destroy"); }

  // Started during Start, it first resumes in the following frame, so "6:routine" is absent from
  // the first frame's trace.
  Routine Loop() {
    Trace("routine:first");
    for (;;) {
      co_await NextFrame{};
      Trace("6:routine");
    }
  }
  // Unlike Loop, it resumes in the same frame it was started in, so "10:eof-routine" is already in
  // the first trace.
  Routine EndOfFrames() {
    for (;;) {
      co_await EndOfFrame{};
      Trace("10:eof-routine");
    }
  }
};

auto reg = Register<Tracer>("Tests.Tracer");

class FrameOrderTest : public ::testing::Test {
 protected:
  void SetUp() override { gTrace = &trace; }
  // The trace belongs to the fixture and dies with it, so the global pointer is cleared first.
  void TearDown() override { gTrace = nullptr; }
  std::vector<std::string> trace;
};

TEST_F(FrameOrderTest, PhasesRunInContractOrder) {
  testing_support::TestEngine t;
  t->AddSystem(std::make_unique<TracingSystem>());
  GameObject* go = GameObject::Create("tracer");
  go->AddComponent<Tracer>();
  // Creation runs Awake and OnEnable inside AddComponent.
  EXPECT_EQ(trace, (std::vector<std::string>{"awake", "enable"}));
  trace.clear();

  // The step equals the fixed step of 0.02 s, so exactly one round of fixed hooks appears in each
  // frame.
  t.Step(1, 0.02f);
  const std::vector<std::string> first = {"1:events", "3:start",    "routine:first", "4:fixed",       "4:physics",
                                          "4:contacts", "5:update", "7:animate",     "8:late",        "9:render",
                                          "10:eof-routine", "10:end"};
  EXPECT_EQ(trace, first);
  trace.clear();

  t.Step(1, 0.02f);
  // Start is gone, and the routine now resumes between Update and the animation phase.
  const std::vector<std::string> second = {"1:events", "4:fixed",  "4:physics", "4:contacts",     "5:update", "6:routine",
                                           "7:animate", "8:late", "9:render",  "10:eof-routine", "10:end"};
  EXPECT_EQ(trace, second);
}

// The rows share one engine, so their order matters. 0.05 runs two steps and leaves 0.01; the next
// 0.01 completes one step; 0.005 is too little; 0.5 would be 25 steps but is cut to 8.
TEST_F(FrameOrderTest, FixedStepsFollowAccumulatedTime) {
  testing_support::TestEngine t;
  GameObject::Create("tracer")->AddComponent<Tracer>();
  struct Case {
    float dt;
    int expectedFixed;
  };
  // 0.02 s fixed step: a long frame runs several steps (at most 8), a short one may run none.
  const Case cases[] = {{0.02f, 1}, {0.05f, 2}, {0.01f, 1}, {0.005f, 0}, {0.5f, 8}};
  // Gets Start out of the way and uses up its time exactly, so the first row begins with nothing
  // left over.
  t.Step(1, 0.02f);
  for (const auto& c : cases) {
    trace.clear();
    t.Step(1, c.dt);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "4:fixed"), c.expectedFixed) << "dt " << c.dt;
  }
}

TEST_F(FrameOrderTest, DestroyTakesEffectAtTheEndOfThePhase) {
  testing_support::TestEngine t;
  GameObject* victim = GameObject::Create("victim");
  victim->AddComponent<Tracer>();
  Ref<GameObject> ref = victim;
  t.Step(1);
  trace.clear();

  Destroy(victim);
  // Until the destroy point the object is still there, but takes no further part.
  EXPECT_TRUE(ref);
  EXPECT_TRUE(victim->IsDestroyPending());
  // Called directly instead of through a frame, so the trace holds only the teardown: disable
  // first, then destroy.
  t->RunDestroyPoint();
  EXPECT_FALSE(ref);
  EXPECT_EQ(trace, (std::vector<std::string>{"disable", "destroy"}));
}

class DestroysOtherInUpdate : public MonoBehaviour {
 public:
  Ref<GameObject> other;
  bool sawOtherAliveAfterDestroy = false;
  void Update() override {
    // In later frames the victim is gone and the Ref is false, so there is nothing left to
    // destroy.
    if (!other) return;
    Destroy(other.get());
    // Read straight after Destroy, while Update is still running, to show that the object outlives
    // the call.
    sawOtherAliveAfterDestroy = static_cast<bool>(other);
  }
};

TEST_F(FrameOrderTest, ObjectDestroyedInUpdateGetsNoLaterHooksThatFrame) {
  testing_support::TestEngine t;
  // The killer is created first so that it is walked first; the other way round, the victim would
  // get its Update before being marked.
  auto* killer = GameObject::Create("killer")->AddComponent<DestroysOtherInUpdate>();
  GameObject* victim = GameObject::Create("victim");
  victim->AddComponent<Tracer>();
  killer->other = victim;
  t.Step(1);
  EXPECT_TRUE(killer->sawOtherAliveAfterDestroy);
  // The victim's Update was skipped; its LateUpdate never ran.
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "5:update"), 0);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "8:late"), 0);
  EXPECT_FALSE(killer->other);
}

TEST_F(FrameOrderTest, DelayedDestroyWaitsForScaledTime) {
  testing_support::TestEngine t;
  GameObject* go = GameObject::Create("later");
  Ref<GameObject> ref = go;
  // Six steps of 0.02 s bracket the delay: after four, 0.08 is still short of 0.1, and after six,
  // 0.12 is past it.
  Destroy(go, 0.1f);
  t.Step(4, 0.02f);  // 0.08 s
  EXPECT_TRUE(ref);
  t.Step(2, 0.02f);  // 0.12 s
  EXPECT_FALSE(ref);
}

TEST_F(FrameOrderTest, InactiveObjectAwakensWhenFirstActivated) {
  testing_support::TestEngine t;
  GameObject* go = GameObject::Create("sleeper");
  // Must come before AddComponent, which on an active object would run Awake and OnEnable at once.
  go->SetActive(false);
  go->AddComponent<Tracer>();
  EXPECT_TRUE(trace.empty());
  t.Step(1);
  EXPECT_TRUE(trace.empty() || std::find(trace.begin(), trace.end(), "awake") == trace.end());
  // No Step follows: both hooks run inside SetActive, Awake before OnEnable.
  go->SetActive(true);
  EXPECT_EQ(trace.size(), 2u);
  EXPECT_EQ(trace[0], "awake");
  EXPECT_EQ(trace[1], "enable");
  go->SetActive(false);
  EXPECT_EQ(trace.back(), "disable");
}

class Counter : public MonoBehaviour {
 public:
  int updates = 0;
  void Update() override { ++updates; }
};

TEST_F(FrameOrderTest, DisabledBehaviourSkipsUpdateAndStartWaitsForEnable) {
  testing_support::TestEngine t;
  auto* c = GameObject::Create("c")->AddComponent<Counter>();
  // Disabled before the first frame, so the component has not started when it is enabled three
  // frames later.
  c->SetEnabled(false);
  t.Step(3);
  EXPECT_EQ(c->updates, 0);
  c->SetEnabled(true);
  t.Step(2);
  // Two frames give two updates, so the frame in which a component starts also runs its Update.
  EXPECT_EQ(c->updates, 2);
}

}  // namespace
