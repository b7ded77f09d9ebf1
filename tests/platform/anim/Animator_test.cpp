/*
 * Runs animators frame by frame and checks what comes out: events fired, states entered, values
 * written to objects. A test builds clips and a controller in code, hands the controller to
 * NewAnimated, sets parameters, steps the engine by frames of chosen length and then reads the
 * recorder, the state info or the transform. The registrations at file scope run before the tests;
 * they let an event find its method and a track find its property by name. Tracks and default
 * values are set up before the first frame, and clip lengths are mostly 1 s, so that seconds and
 * normalized time read the same.
 */
#include <gtest/gtest.h>

#include "AnimTestSupport.h"
#include "platform/anim/AnimatableProperties.h"
#include "platform/core/Log.h"

using namespace platform;
using anim_tests::AnimTest;
using anim_tests::EventRecorder;

namespace {

// The strings given to MethodFn are the names that clips pass to AddEvent, and each lambda writes
// its own name down, so a call that went to the wrong method would show in the recorder.
// "OnBounceLanded" and "OnPopEnd" serve the demo clips that AnimationFiles_test.cpp plays.
const auto kRegisterRecorder =
    Register<EventRecorder>("AnimTests.EventRecorder")
        .MethodFn("Hit", [](EventRecorder& r, const MethodArg& a) { r.Record("Hit", a); })
        .MethodFn("End", [](EventRecorder& r, const MethodArg& a) { r.Record("End", a); })
        .MethodFn("Start", [](EventRecorder& r, const MethodArg& a) { r.Record("Start", a); })
        .MethodFn("OnBounceLanded", [](EventRecorder& r, const MethodArg& a) { r.Record("OnBounceLanded", a); })
        .MethodFn("OnPopEnd", [](EventRecorder& r, const MethodArg& a) { r.Record("OnPopEnd", a); });

// A controller of one state that plays `clip`.
AnimatorController* OneState(AnimatorController* c, AnimationClip* clip) {
  // The layer's first state is the one it starts in when no default state is named, so "Play" runs
  // from the first frame.
  c->AddLayer("Base Layer").AddState("Play", clip);
  return c;
}

}  // namespace

// ---------------------------------------------------------------- events

struct EventCase {
  // Becomes the last part of the test's name, so it has to be unique in the suite and made of
  // letters, digits and underscores.
  const char* name;
  WrapMode wrap;
  std::vector<std::pair<float, std::string>> events;  // time, argument of "Hit"
  std::vector<float> frames;                          // dt of each frame
  std::vector<std::string> expected;
};

// GoogleTest finds this through the parameter's type, so it has to stay in the namespace of
// EventCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

class AnimatorEvents : public AnimTest, public ::testing::WithParamInterface<EventCase> {};

// Events belong to the stretch of time a frame covers, not to the moment it ends at. In
// "LoopAcrossTwoRoundsInOneFrame" one frame of 2.2 s passes 0.5, 1.0, 1.5 and 2.0, so "mid" and
// "end" each fire twice, in the order of time.
TEST_P(AnimatorEvents, EveryCrossedEventTimeFiresOnceInOrder) {
  const EventCase& c = GetParam();
  AnimationClip* clip = NewClip("Clip", 1.0f, c.wrap);
  for (auto& [time, arg] : c.events) clip->AddEvent(time, "Hit", arg);
  NewAnimated(OneState(NewController(), clip));
  // One Step for each entry, because the borders between frames are what the cases are about; a
  // single step of the sum would hide an event fired twice.
  for (float dt : c.frames) t.Step(1, dt);
  EXPECT_EQ(recorder->calls, c.expected);
}

// The edges are the point here. An event at 0 fires in the first frame, and a time reached exactly
// counts as crossed: 0.5 + 0.5 fires the event at 1.0, and the third frame must not fire it again.
// A clamped clip fires its end once however long it goes on, as in six frames of 0.3 s, where only
// the fourth passes 1.0. In a loop, arriving at exactly 2.0 already fires the start event of the
// third round.
INSTANTIATE_TEST_SUITE_P(
    Frames, AnimatorEvents,
    ::testing::Values(
        EventCase{"OneLongFrameCrossesThree", WrapMode::Clamp,
                  {{0.2f, "a"}, {0.4f, "b"}, {0.6f, "c"}},
                  {0.7f},
                  {"Hit:a", "Hit:b", "Hit:c"}},
        EventCase{"StartAndEndOfAClampedClip", WrapMode::Clamp,
                  {{0.0f, "start"}, {1.0f, "end"}},
                  {0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f},
                  {"Hit:start", "Hit:end"}},
        EventCase{"EndReachedExactly", WrapMode::Clamp,
                  {{1.0f, "end"}},
                  {0.5f, 0.5f, 0.5f},
                  {"Hit:end"}},
        EventCase{"EndReachedByAFrameThatJumpsPastIt", WrapMode::Clamp,
                  {{1.0f, "end"}},
                  {0.9f, 5.0f, 5.0f},
                  {"Hit:end"}},
        EventCase{"LoopAcrossTwoRoundsInOneFrame", WrapMode::Loop,
                  {{0.5f, "mid"}, {1.0f, "end"}},
                  {2.2f},
                  {"Hit:mid", "Hit:end", "Hit:mid", "Hit:end"}},
        EventCase{"LoopInShortFrames", WrapMode::Loop,
                  {{0.25f, "q"}},
                  std::vector<float>(115, 0.02f),  // 2.3 s: 0.25, 1.25, 2.25
                  {"Hit:q", "Hit:q", "Hit:q"}},
        EventCase{"LoopStartEventEachRound", WrapMode::Loop,
                  {{0.0f, "s"}},
                  {0.5f, 0.5f, 0.5f, 0.5f},  // reaches 2.0: rounds starting at 0, 1 and 2
                  {"Hit:s", "Hit:s", "Hit:s"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimTest, EventArgumentsReachTheMethod) {
  AnimationClip* clip = NewClip("Clip", 1.0f, WrapMode::Clamp);
  clip->AddEvent(0.1f, "Start");
  clip->AddEvent(0.2f, "Hit", 7);
  clip->AddEvent(0.3f, "End", 0.5f);
  NewAnimated(OneState(NewController(), clip));
  t.Step(1, 0.5f);
  // "Start" has no argument and so no colon. The float goes through the same to_string as in the
  // recorder, so both sides have the same digits.
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"Start", "Hit:7", "End:" + std::to_string(0.5f)}));
}

// Three frames of 0.5 s play three rounds of the 0.5 s clip, so the event comes up at 0.1, 0.6 and
// 1.1 s, yet only one message may appear.
TEST_F(AnimTest, AnEventWithoutReceiverIsReportedOnce) {
  AnimationClip* clip = NewClip("Clip", 0.5f, WrapMode::Loop);
  clip->AddEvent(0.1f, "NobodyHasThis");
  NewAnimated(OneState(NewController(), clip));
  LogCapture cap;
  t.Step(3, 0.5f);
  size_t n = 0;
  // Adds 1 for each message that contains the name, as the comparison yields a bool.
  for (auto& e : cap.entries()) n += e.message.find("NobodyHasThis") != std::string::npos;
  EXPECT_EQ(n, 1u);
}

// Switches the animator on its object off when the clip's "Hit" arrives.
class Switcher : public MonoBehaviour {};
namespace {
// Runs in the middle of event delivery, while the animator still has events of the same frame to
// send.
const auto kRegisterSwitcher = Register<Switcher>("AnimTests.Switcher").MethodFn("Hit", [](Switcher& s) {
  s.GetComponent<Animator>()->SetEnabled(false);
});
}  // namespace

// The frame of 0.5 s crosses both events. "first" goes to the recorder and to the Switcher, as
// both components have a "Hit"; after that the animator is off and "second" has to be dropped,
// although its time was passed in the same frame.
TEST_F(AnimTest, AReceiverThatSwitchesTheAnimatorOffEndsTheFramesEvents) {
  AnimationClip* clip = NewClip("Clip", 1.0f, WrapMode::Clamp);
  clip->AddEvent(0.1f, "Hit", std::string("first"));
  clip->AddEvent(0.2f, "Hit", std::string("second"));
  Animator* a = NewAnimated(OneState(NewController(), clip));
  a->gameObject()->AddComponent<Switcher>();
  t.Step(1, 0.5f);
  EXPECT_EQ(recorder->calls, std::vector<std::string>{"Hit:first"});
  EXPECT_FALSE(a->enabled());
}

// ---------------------------------------------------------------- parameters and transitions

class TriggerTest : public AnimTest {
 protected:
  // Builds Idle, Jump and Flip with transitions that have conditions only, so clip lengths play no
  // part. The closing step lets the animator run one frame, so each test begins in Idle with no
  // trigger set.
  void SetUp() override {
    controller = NewController();
    controller->AddParameter("jump", AnimatorControllerParameterType::Trigger);
    controller->AddParameter("land", AnimatorControllerParameterType::Trigger);
    auto& base = controller->AddLayer("Base Layer");
    base.AddState("Idle", NewClip("Idle", 1.0f, WrapMode::Loop));
    base.AddState("Jump", NewClip("Jump", 1.0f, WrapMode::Clamp));
    base.AddState("Flip", NewClip("Flip", 1.0f, WrapMode::Clamp));
    // Two transitions in a row test the same trigger. They show whether the first one used it up,
    // since an animator may pass through several states in one frame.
    base.AddTransition("Idle", "Jump").If("jump");
    base.AddTransition("Jump", "Flip").If("jump");  // would fire too if the trigger stayed set
    base.AddTransition("Jump", "Idle").If("land");
    animator = NewAnimated(controller);
    t.Step(1);
  }
  bool In(const char* state) const { return animator->GetCurrentAnimatorStateInfo(0).IsName(state); }
  // Filled by SetUp. The controller is owned by the fixture's list, and the animator belongs to
  // its GameObject, so neither is deleted here.
  AnimatorController* controller = nullptr;
  Animator* animator = nullptr;
};

// GetBool also reads triggers, which makes the change visible: true after SetTrigger, false after
// the frame that took Idle -> Jump. The ten further frames would reach Flip if the value were
// still there.
TEST_F(TriggerTest, ATriggerFiresOneTransitionAndIsCleared) {
  animator->SetTrigger("jump");
  EXPECT_TRUE(animator->GetBool("jump"));
  t.Step(1);
  EXPECT_TRUE(In("Jump"));
  EXPECT_FALSE(animator->GetBool("jump"));
  t.Step(10);
  EXPECT_TRUE(In("Jump")) << "the consumed trigger must not also take Jump -> Flip";
}

// A trigger does not expire with the frame it was set in: "land" waits through twenty frames in
// Idle until a state is entered that has a transition for it.
TEST_F(TriggerTest, AnUnconsumedTriggerStaysSetUntilATransitionTakesIt) {
  animator->SetTrigger("land");  // nothing in Idle tests "land"
  t.Step(20);
  EXPECT_TRUE(In("Idle"));
  EXPECT_TRUE(animator->GetBool("land"));
  animator->SetTrigger("jump");
  t.Step(1);
  // Idle -> Jump takes "jump"; in Jump the waiting "land" takes Jump -> Idle in the same frame.
  EXPECT_TRUE(In("Idle"));
  EXPECT_FALSE(animator->GetBool("land"));
  EXPECT_FALSE(animator->GetBool("jump"));
}

// Both calls come before the next frame, so no transition gets to see the trigger.
TEST_F(TriggerTest, ResetTriggerClearsIt) {
  animator->SetTrigger("jump");
  animator->ResetTrigger("jump");
  t.Step(5);
  EXPECT_TRUE(In("Idle"));
  EXPECT_FALSE(animator->GetBool("jump"));
}

// Each of the four parameter types is moved away from its default first, so that a reset which
// leaves one out is noticed.
TEST_F(AnimTest, ParametersAndStateResetWhenTheObjectIsDeactivated) {
  AnimatorController* c = NewController();
  c->AddParameter("IsWalking", AnimatorControllerParameterType::Bool);
  c->AddParameter("speed", AnimatorControllerParameterType::Float).defaultFloat = 1.5f;
  c->AddParameter("level", AnimatorControllerParameterType::Int).defaultInt = 2;
  c->AddParameter("hit", AnimatorControllerParameterType::Trigger);
  auto& base = c->AddLayer("Base Layer");
  base.AddState("Idle", NewClip("Idle", 1.0f, WrapMode::Loop));
  base.AddState("Walk", NewClip("Walk", 1.0f, WrapMode::Loop));
  base.AddTransition("Idle", "Walk").If("IsWalking");
  Animator* a = NewAnimated(c);
  EXPECT_FLOAT_EQ(a->GetFloat("speed"), 1.5f);
  a->SetBool("IsWalking", true);
  a->SetFloat("speed", 4.0f);
  a->SetInteger("level", 9);
  // No transition tests "hit", so it is still set when the object is deactivated, and only the
  // reset can clear it.
  a->SetTrigger("hit");
  t.Step(10);
  ASSERT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Walk"));

  // The checks below follow without a step: the reset happens during deactivation, not in the next
  // frame.
  a->gameObject()->SetActive(false);
  EXPECT_FALSE(a->GetBool("IsWalking"));
  EXPECT_FLOAT_EQ(a->GetFloat("speed"), 1.5f);
  EXPECT_EQ(a->GetInteger("level"), 2);
  EXPECT_FALSE(a->GetBool("hit"));
  AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
  EXPECT_TRUE(info.IsName("Idle"));
  EXPECT_FLOAT_EQ(info.normalizedTime, 0.0f);

  a->gameObject()->SetActive(true);
  t.Step(5);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
  // Five frames at the default step of 0.02 s make 0.1 of the 1 s clip, counted from 0 and not
  // from where "Walk" had been.
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.1f, 1e-4);
}

TEST_F(AnimTest, KeepStateOnDisableKeepsParameters) {
  AnimatorController* c = NewController();
  c->AddParameter("on", AnimatorControllerParameterType::Bool);
  c->AddLayer("Base Layer").AddState("Idle");
  Animator* a = NewAnimated(c);
  // Has to be set before the object goes inactive, because the values are put back at that moment.
  a->keepAnimatorStateOnDisable = true;
  a->SetBool("on", true);
  a->gameObject()->SetActive(false);
  EXPECT_TRUE(a->GetBool("on"));
}

// One run from state A, 1 s long, to state B, 2 s long. Exit times are fractions of A's length and
// so equal seconds here, while time spent in B is halved: 0.2 s there is a normalized time of 0.1.
struct ExitCase {
  const char* name;
  WrapMode wrap;
  float exitTime;
  std::vector<float> frames;
  bool setGoAfterFirstFrame;    // the condition holds only from the second frame on
  const char* expectedState;
  float expectedNormalizedTime;  // in the expected state
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class ExitTimes : public AnimTest, public ::testing::WithParamInterface<ExitCase> {};

// A frame is split at the exit time. In "OneLongFrame" A uses the first 0.5 s of 1.5 s, and the
// remaining 1.0 s goes to B, which then stands at 0.5. Without the split B would start at 0 or get
// the whole frame.
TEST_P(ExitTimes, SwitchAtTheExitTimeAndRunTheRestOfTheFrameInTheNextState) {
  const ExitCase& e = GetParam();
  AnimatorController* c = NewController();
  c->AddParameter("go", AnimatorControllerParameterType::Bool);
  auto& base = c->AddLayer("Base Layer");
  base.AddState("A", NewClip("A", 1.0f, e.wrap));
  base.AddState("B", NewClip("B", 2.0f, WrapMode::Clamp));
  base.AddTransition("A", "B").ExitTime(e.exitTime).If("go");
  Animator* a = NewAnimated(c);
  a->SetBool("go", !e.setGoAfterFirstFrame);
  for (size_t i = 0; i < e.frames.size(); ++i) {
    t.Step(1, e.frames[i]);
    // Comes after the first step, so that frame still ran with the old value. For the cases that
    // began with true it changes nothing.
    if (i == 0) a->SetBool("go", true);
  }
  AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
  EXPECT_TRUE(info.IsName(e.expectedState)) << info.name;
  EXPECT_NEAR(info.normalizedTime, e.expectedNormalizedTime, 1e-4);
}

// "ClampedWaitsForTheCondition" gives B the whole second frame, 0.1 s, since the exit time had
// passed before that frame began. The loop cases differ by one frame: after 0.6 + 0.5 = 1.1 the
// next offer at 1.5 is not reached, and the normalized time keeps counting past 1. At 1.6 it has
// been passed by 0.1 s, which is 0.05 of B.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExitTimes,
    ::testing::Values(
        // 1.2 s into A (exit at 1.0): 0.2 s of B's 2 s.
        ExitCase{"AtTheEnd", WrapMode::Clamp, 1.0f, {0.3f, 0.3f, 0.3f, 0.3f}, false, "B", 0.1f},
        ExitCase{"NotYet", WrapMode::Clamp, 1.0f, {0.3f, 0.3f, 0.3f}, false, "A", 0.9f},
        ExitCase{"OneLongFrame", WrapMode::Clamp, 0.5f, {1.5f}, false, "B", 0.5f},
        // A clamped clip's passed exit time stays passed: the transition goes once "go" holds.
        ExitCase{"ClampedWaitsForTheCondition", WrapMode::Clamp, 0.5f, {0.6f, 0.1f}, true, "B", 0.05f},
        // A looping clip offers an exit time below 1 once per round: 0.5, then 1.5.
        ExitCase{"LoopOffersItEachRound", WrapMode::Loop, 0.5f, {0.6f, 0.5f}, true, "A", 1.1f},
        ExitCase{"LoopTakesItNextRound", WrapMode::Loop, 0.5f, {0.6f, 0.5f, 0.5f}, true, "B", 0.05f}),
    [](const auto& info) { return std::string(info.param.name); });

// Both conditions hold in the first frame, and "Die" wins although Idle -> Walk was added earlier.
// The four frames of 0.1 s then add up to 0.4; a restart in each frame would leave it at 0.1.
TEST_F(AnimTest, AnyStateTransitionsComeFirstAndSkipTheirOwnTarget) {
  AnimatorController* c = NewController();
  c->AddParameter("dead", AnimatorControllerParameterType::Bool);
  c->AddParameter("walk", AnimatorControllerParameterType::Bool);
  auto& base = c->AddLayer("Base Layer");
  base.AddState("Idle", NewClip("Idle", 1.0f, WrapMode::Loop));
  base.AddState("Walk", NewClip("Walk", 1.0f, WrapMode::Loop));
  base.AddState("Die", NewClip("Die", 1.0f, WrapMode::Clamp));
  base.AddTransition("Idle", "Walk").If("walk");
  base.AddAnyStateTransition("Die").If("dead");
  Animator* a = NewAnimated(c);
  a->SetBool("walk", true);
  a->SetBool("dead", true);
  t.Step(1, 0.1f);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Die"));
  t.Step(3, 0.1f);
  // Still true, but a state does not restart itself through "Any State".
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.4f, 1e-4);
}

// The threshold is 2 in each row, and each mode is tried with a value that fires and one that does
// not. Greater and Less are strict: the value 2 itself fires neither.
TEST_F(AnimTest, NumberConditionsCompareWithTheThreshold) {
  struct Row {
    AnimatorConditionMode mode;
    float value;
    bool fires;
  };
  const Row rows[] = {{AnimatorConditionMode::Greater, 2.0f, false}, {AnimatorConditionMode::Greater, 3.0f, true},
                      {AnimatorConditionMode::Less, 2.0f, false},    {AnimatorConditionMode::Less, 1.0f, true},
                      {AnimatorConditionMode::Equals, 2.0f, true},   {AnimatorConditionMode::Equals, 3.0f, false},
                      {AnimatorConditionMode::NotEqual, 2.0f, false}, {AnimatorConditionMode::NotEqual, 3.0f, true}};
  for (const Row& r : rows) {
    // Each row runs once for a float and once for an int parameter, with a new controller and
    // object each time, so no state carries over.
    for (bool integer : {false, true}) {
      AnimatorController* c = NewController();
      c->AddParameter("n", integer ? AnimatorControllerParameterType::Int : AnimatorControllerParameterType::Float);
      auto& base = c->AddLayer("Base Layer");
      base.AddState("A");
      base.AddState("B");
      base.AddTransition("A", "B").When("n", r.mode, 2.0f);
      Animator* a = NewAnimated(c);
      // The setter has to match the declared type, since a value of the wrong type is refused and
      // the parameter would stay at 0.
      if (integer)
        a->SetInteger("n", static_cast<int>(r.value));
      else
        a->SetFloat("n", r.value);
      t.Step(1);
      EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).IsName("B"), r.fires)
          << "mode " << static_cast<int>(r.mode) << " value " << r.value << (integer ? " int" : " float");
    }
  }
}

// The two setters and the getter for "nope" share one message. A wrong type is reported too and
// leaves the parameter as it was, so "on" stays false.
TEST_F(AnimTest, UnknownParametersAreReportedOnceAndIgnored) {
  AnimatorController* c = NewController();
  c->AddParameter("on", AnimatorControllerParameterType::Bool);
  c->AddLayer("Base Layer").AddState("Idle");
  Animator* a = NewAnimated(c);
  LogCapture cap;
  a->SetTrigger("nope");
  a->SetTrigger("nope");
  a->SetFloat("on", 1.0f);  // wrong type
  EXPECT_FALSE(a->GetBool("nope"));
  EXPECT_FALSE(a->GetBool("on"));
  size_t nope = 0;
  for (auto& e : cap.entries()) nope += e.message.find("\"nope\"") != std::string::npos;
  EXPECT_EQ(nope, 1u);
  EXPECT_TRUE(cap.Contains("\"on\" is a Bool, not a Float"));
}

// ---------------------------------------------------------------- poses

TEST_F(AnimTest, ATrackOnAChildPathMovesTheChild) {
  // The path starts below the animator's object: "Body/Arm" is the child Arm of its child Body. A
  // quarter of the way from (0, 0, 0) to (2, 4, 0) is (0.5, 1, 0), and neither the object itself
  // nor Body may move.
  AnimationClip* clip = NewClip("Wave", 1.0f, WrapMode::Clamp);
  auto& track = clip->AddTrack("Body/Arm", "position", 3);
  track.AddKey(0.0f, {0, 0, 0});
  track.AddKey(1.0f, {2, 4, 0});
  Animator* a = NewAnimated(OneState(NewController(), clip));
  GameObject* body = GameObject::Create("Body");
  GameObject* arm = GameObject::Create("Arm");
  body->transform()->SetParent(a->transform(), false);
  arm->transform()->SetParent(body->transform(), false);
  // A place away from the origin shows if the track were written to the animator's own object by
  // mistake.
  a->transform()->SetLocalPosition({10, 0, 0});
  t.Step(1, 0.25f);
  Vector3 p = arm->transform()->localPosition();
  EXPECT_FLOAT_EQ(p.x, 0.5f);
  EXPECT_FLOAT_EQ(p.y, 1.0f);
  EXPECT_EQ(a->transform()->localPosition(), Vector3(10, 0, 0));
  EXPECT_EQ(body->transform()->localPosition(), Vector3(0, 0, 0));
  // Far past the end of the clamped clip, the last key holds exactly.
  t.Step(1, 5.0f);
  EXPECT_EQ(arm->transform()->localPosition(), Vector3(2, 4, 0));
}

TEST_F(AnimTest, TrackChannelsRotationScaleAndActive) {
  AnimationClip* clip = NewClip("Mix", 1.0f, WrapMode::Clamp);
  clip->AddTrack("", "position.y", 1).AddKey(0.0f, {3});
  // Three channels are Euler angles in degrees.
  clip->AddTrack("", "rotation", 3).AddKey(0.0f, {0, 0, 90});
  clip->AddTrack("", "scale.x", 1).AddKey(0.0f, {-1});
  auto& active = clip->AddTrack("Light", "active", 1);
  // Constant keys keep the flag at 1 until 0.5 s and then drop it to 0, with no values in between:
  // on at 0.1 s, off at 0.6 s.
  active.AddKey(0.0f, {1}, KeyInterpolation::Constant);
  active.AddKey(0.5f, {0}, KeyInterpolation::Constant);
  Animator* a = NewAnimated(OneState(NewController(), clip));
  GameObject* light = GameObject::Create("Light");
  light->transform()->SetParent(a->transform(), false);
  // The track has to find the child while it is inactive, or it could never switch it on.
  light->SetActive(false);
  // Only y is animated, so 7 and 1 must survive next to the 3 from the track.
  a->transform()->SetLocalPosition({7, 0, 1});
  t.Step(1, 0.1f);
  EXPECT_EQ(a->transform()->localPosition(), Vector3(7, 3, 1));
  EXPECT_NEAR(a->transform()->localEulerAngles().z, 90.0f, 1e-3);
  EXPECT_EQ(a->transform()->localScale(), Vector3(-1, 1, 1));
  EXPECT_TRUE(light->activeSelf());
  t.Step(1, 0.5f);
  EXPECT_FALSE(light->activeSelf());
}

TEST_F(AnimTest, AStateWithoutTheTrackPutsTheRestValueBack) {
  AnimatorController* c = NewController();
  c->AddParameter("up", AnimatorControllerParameterType::Bool);
  auto& base = c->AddLayer("Base Layer");
  base.AddState("Rest");
  AnimationClip* lift = NewClip("Lift", 1.0f, WrapMode::Clamp);
  lift->AddTrack("", "position.y", 1).AddKey(0.0f, {5});
  base.AddState("Up", lift);
  base.AddTransition("Rest", "Up").If("up");
  base.AddTransition("Up", "Rest").IfNot("up");
  Animator* a = NewAnimated(c);
  // Placed before the first frame, so 1 is the rest value. "Up" overwrites it with 5, and "Rest",
  // which has no clip, must bring back 1 and neither keep 5 nor fall to 0.
  a->transform()->SetLocalPosition({0, 1, 0});
  t.Step(1);
  a->SetBool("up", true);
  t.Step(1);
  EXPECT_FLOAT_EQ(a->transform()->localPosition().y, 5.0f);
  a->SetBool("up", false);
  t.Step(1);
  EXPECT_FLOAT_EQ(a->transform()->localPosition().y, 1.0f);
}

// During a fade the pose is a mix by the share of the duration that has passed: 0.1 of 0.4 s gives
// 0.25 * 10 = 2.5, and 0.2 s gives 5. The last frame of 0.3 s runs past the end of the fade and
// leaves only "Right".
TEST_F(AnimTest, CrossFadeAndLayerWeightsBlend) {
  AnimatorController* c = NewController();
  c->AddParameter("go", AnimatorControllerParameterType::Trigger);
  auto& base = c->AddLayer("Base Layer");
  AnimationClip* left = NewClip("Left", 1.0f, WrapMode::Loop);
  left->AddTrack("", "position.x", 1).AddKey(0.0f, {0});
  AnimationClip* right = NewClip("Right", 1.0f, WrapMode::Loop);
  right->AddTrack("", "position.x", 1).AddKey(0.0f, {10});
  base.AddState("Left", left);
  base.AddState("Right", right);
  base.AddTransition("Left", "Right").If("go").Duration(0.4f);
  auto& top = c->AddLayer("Top");
  // Starts the second layer without influence. It is set before NewAnimated, as the animator takes
  // its weights from the controller.
  top.defaultWeight = 0.0f;
  AnimationClip* up = NewClip("Up", 1.0f, WrapMode::Loop);
  up->AddTrack("", "position.y", 1).AddKey(0.0f, {8});
  top.AddState("Up", up);

  Animator* a = NewAnimated(c);
  t.Step(1, 0.1f);
  a->SetTrigger("go");
  t.Step(1, 0.1f);
  EXPECT_TRUE(a->IsInTransition(0));
  EXPECT_TRUE(a->GetNextAnimatorStateInfo(0).IsName("Right"));
  EXPECT_NEAR(a->transform()->localPosition().x, 2.5f, 1e-4);  // a quarter of the 0.4 s fade
  t.Step(1, 0.1f);
  EXPECT_NEAR(a->transform()->localPosition().x, 5.0f, 1e-4);
  t.Step(1, 0.3f);
  EXPECT_FALSE(a->IsInTransition(0));
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Right"));
  // "Right" has been running since the fade began: 0.1 + 0.1 + 0.3 s.
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4);
  EXPECT_FLOAT_EQ(a->transform()->localPosition().x, 10.0f);

  EXPECT_FLOAT_EQ(a->transform()->localPosition().y, 0.0f);
  // Layer 1 now mixes its 8 into the 0 below it: 0.25 * 8 = 2.
  a->SetLayerWeight(1, 0.25f);
  t.Step(1, 0.1f);
  EXPECT_FLOAT_EQ(a->transform()->localPosition().y, 2.0f);
  a->SetLayerWeight(0, 0.0f);  // the first layer always counts fully
  EXPECT_FLOAT_EQ(a->GetLayerWeight(0), 1.0f);
}

// A stand-in for a renderer: colour and one material float, registered the way
// the render module registers its own.
class Tint : public MonoBehaviour {
 public:
  Color color = Color::white();
  float glow = 0.0f;
};

namespace {
// A lambda called on the spot, so that the registrations run while the program's globals are set
// up. The bool only gives them a variable to hang on.
const bool kRegisterTint = [] {
  Register<Tint>("AnimTests.Tint");
  AnimatableProperties::Register<Tint, Color>(
      "AnimTests.Tint", "color", [](Tint& t, const Color& c) { t.color = c; }, [](const Tint& t) { return t.color; });
  // A family answers for a whole group of names. The function gets what follows "material.", so
  // "material._Glow" arrives as "_Glow"; for a name it does not know it returns nullopt, which
  // leads to the report about "_Missing".
  AnimatableProperties::RegisterFamily("AnimTests.Tint", "material.", [](std::string_view n) -> std::optional<AnimatableProperty> {
    if (n != "_Glow") return std::nullopt;
    AnimatableProperty p;
    // The cast relies on the property being registered under Tint's own type name, so the
    // component passed in is a Tint. A float has one channel, v[0].
    p.set = [](Component& c, const float* v) { static_cast<Tint&>(c).glow = v[0]; };
    p.get = [](Component& c, float* v) { v[0] = static_cast<Tint&>(c).glow; };
    return p;
  });
  return true;
}();
}  // namespace

// A track of four channels and a track for alpha alone work on the same colour. The colour keys
// both have alpha 1, so the 0.25 shows that the single channel wins. The tracks without a
// component type are matched through the components on the object.
TEST_F(AnimTest, ColourAlphaAndMaterialFloatsGoThroughRegisteredProperties) {
  AnimationClip* clip = NewClip("Flash", 1.0f, WrapMode::Clamp);
  auto& col = clip->AddTrack("", "color", 4, "AnimTests.Tint");
  col.AddKey(0.0f, {1, 0, 0, 1});
  col.AddKey(1.0f, {0, 0, 1, 1});
  auto& alpha = clip->AddTrack("", "color.a", 1);
  alpha.AddEasedKey(0.0f, {1}, Ease::OutQuad);
  alpha.AddKey(1.0f, {0});
  clip->AddTrack("", "material._Glow", 1).AddKey(0.0f, {0.75f});
  // No property has this name. It must be reported without keeping the other tracks from being
  // applied.
  clip->AddTrack("", "material._Missing", 1).AddKey(0.0f, {1});
  LogCapture cap;
  Animator* a = NewAnimated(OneState(NewController(), clip));
  // Added after the animator but before the first frame, in time for the tracks to find it.
  Tint* tint = a->gameObject()->AddComponent<Tint>();
  t.Step(1, 0.5f);
  EXPECT_FLOAT_EQ(tint->color.r, 0.5f);
  EXPECT_FLOAT_EQ(tint->color.b, 0.5f);
  EXPECT_FLOAT_EQ(tint->color.a, 0.25f);  // 1 - OutQuad(0.5)
  EXPECT_FLOAT_EQ(tint->glow, 0.75f);
  EXPECT_TRUE(cap.Contains("material._Missing"));
}

// ---------------------------------------------------------------- control

TEST_F(AnimTest, PlayJumpsToAStateAndReportsItsTime) {
  AnimatorController* c = NewController();
  auto& base = c->AddLayer("Base Layer");
  base.AddState("Idle", NewClip("Idle", 1.0f, WrapMode::Loop));
  base.AddState("Run", NewClip("Run", 2.0f, WrapMode::Loop));
  Animator* a = NewAnimated(c);
  // Takes effect at once, so the state info is right without a step. The 0.25 is normalized: 0.5 s
  // into a clip of 2 s.
  a->Play("Run", 0, 0.25f);
  AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
  EXPECT_TRUE(info.IsName("Run"));
  EXPECT_TRUE(info.IsName("Base Layer.Run"));
  EXPECT_FALSE(info.IsName("Idle"));
  EXPECT_FLOAT_EQ(info.length, 2.0f);
  EXPECT_FLOAT_EQ(info.normalizedTime, 0.25f);
  EXPECT_TRUE(info.loop);
  t.Step(1, 0.5f);
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
  a->Play("Run");  // already playing: keeps its time
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
  // Half a second at double speed is 1 s of the clip, half its length, so 0.5 becomes 1.0; a
  // looping state does not wrap its normalized time to 0.
  a->speed = 2.0f;
  t.Step(1, 0.5f);
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0f);
}

TEST_F(AnimTest, SwappingTheControllerStartsOver) {
  AnimatorController* first = NewController();
  first->AddParameter("x", AnimatorControllerParameterType::Bool);
  first->AddLayer("Base Layer").AddState("One");
  AnimatorController* second = NewController();
  second->AddParameter("y", AnimatorControllerParameterType::Float).defaultFloat = 3.0f;
  auto& base = second->AddLayer("Base Layer");
  base.AddState("Two");
  base.AddState("Three");
  // Names the start state, which would otherwise be "Two", the first one added.
  base.defaultState = "Three";
  Animator* a = NewAnimated(first);
  t.Step(2);
  // The new parameters, their defaults and the start state are in place straight after this call,
  // with no frame in between, and "x" is gone with the old controller.
  a->SetRuntimeAnimatorController(second);
  EXPECT_EQ(a->runtimeAnimatorController(), second);
  EXPECT_FALSE(a->HasParameter("x"));
  EXPECT_FLOAT_EQ(a->GetFloat("y"), 3.0f);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Three"));
}

TEST_F(AnimTest, AnimatorsAdvanceInTheAnimationPhaseOnlyWhileEnabled) {
  AnimationClip* clip = NewClip("Clip", 1.0f, WrapMode::Loop);
  Animator* a = NewAnimated(OneState(NewController(), clip));
  t.Step(5, 0.1f);
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4);
  // Keeps the 0.5 reached so far, so the frames spent disabled can be seen to add nothing.
  a->keepAnimatorStateOnDisable = true;
  a->SetEnabled(false);
  t.Step(5, 0.1f);
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4);
  a->SetEnabled(true);
  // Two frames of 0.1 s now count half, which moves 0.5 to 0.6. In unscaled time the same two
  // frames count in full and lead to 0.8.
  Time::SetTimeScale(0.5f);
  t.Step(2, 0.1f);
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.6f, 1e-4);
  a->updateMode = AnimatorUpdateMode::UnscaledTime;
  t.Step(2, 0.1f);
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.8f, 1e-4);
  // The time scale is static and not part of this animator, so it is put back to normal speed.
  Time::SetTimeScale(1.0f);
}
