// The animation-event relay: each event a character's clip fires reaches
// the subscribers of exactly one action.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "minigame/helpers/HumanAnimationCatcher.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Log.h"
#include "support/TestEngine.h"

using namespace platform;
using Catcher = HumanAnimationCatcher;

namespace {

// Plays clips with named events on an animator and checks which actions of the relay beside it
// fire. The table pairs each event name with a pointer to the action member it must reach, so the
// tests can walk it and subscribe to actions generically. MakeModel builds the clip, the
// controller and the model, CountAll hooks a counter to each listed action, and stepping the
// engine past an event's time sets it off. Some tests call the relay's handlers directly instead,
// without the clip.
struct RelayCase {
  const char* eventName;
  Action<> Catcher::*action;
  const char* actionName;
};

// Every clip event name with the action it must fire.
const std::vector<RelayCase> kRelayCases = {
    {"OnWinEndEvent", &Catcher::WinEndEvent, "WinEndEvent"},
    {"OnLoseEndEvent", &Catcher::LoseEndEvent, "LoseEndEvent"},
    {"OnInfectedStandUpEvent", &Catcher::InfectedStandUpEvent, "InfectedStandUpEvent"},
    {"OnSpittingEvent", &Catcher::SpittingEvent, "SpittingEvent"},
    {"OnAttackHitEvent", &Catcher::AttackHitEvent, "AttackHitEvent"},
    {"OnGiveItemEndEvent", &Catcher::GiveItemEndEvent, "GiveItemEndEvent"},
    {"OnReceiveItemEndEvent", &Catcher::ReceivingEndEvent, "ReceivingEndEvent"},
    {"OnStartSlapping", &Catcher::StartSlapEvent, "StartSlapEvent"},
    {"OnSlappingHit", &Catcher::SlapHitEvent, "SlapHitEvent"},
    {"OnEndSlapping", &Catcher::EndSlapEvent, "EndSlapEvent"},
    {"OnWriteEndEvent", &Catcher::WriteEndEvent, "WriteEndEvent"},
    {"OnDeadEndEvent", &Catcher::DeadEndEvent, "DeadEndEvent"},
    {"OnCatchedEvent", &Catcher::CatchedEvent, "CatchedEvent"},
    {"OnThrowEvent", &Catcher::ThrowEvent, "ThrowEvent"},
    {"OnPunchHitEvent", &Catcher::PunchHitEvent, "PunchHitEvent"},
    {"OnPickItemEvent", &Catcher::PickItemEvent, "PickItemEvent"},
    {"OnButtonPressedEvent", &Catcher::PressedButtonEvent, "PressedButtonEvent"},
};

class CatcherTest : public ::testing::Test {
 protected:
  testing_support::TestEngine t;

  // A character model: an animator playing one clip that fires `events` at
  // 0.1 s intervals, and the relay beside it.
  Catcher* MakeModel(const std::vector<std::string>& events) {
    auto clip = std::make_unique<AnimationClip>();
    clip->SetLength(1.0f);
    // The first event sits at 0.1 s rather than 0, so three events come at 0.1, 0.2 and 0.3 s.
    for (size_t i = 0; i < events.size(); ++i) clip->AddEvent(0.1f * static_cast<float>(i + 1), events[i]);
    auto controller = std::make_unique<AnimatorController>();
    controller->AddLayer("Base Layer").AddState("Act", clip.get());
    GameObject* go = GameObject::Create("Model");
    go->AddComponent<Animator>()->SetRuntimeAnimatorController(controller.get());
    auto* catcher = go->AddComponent<Catcher>();
    // Moving a unique_ptr does not move the object it owns, so the raw pointers already given to
    // the state and the animator stay valid.
    owned_.push_back(std::move(clip));
    owned_.push_back(std::move(controller));
    return catcher;
  }

  // Subscribes a counter to every action.
  void CountAll(Catcher* catcher) {
    // Each counter captures its own action's name. The map starts a missing name at 0, so the
    // first call leaves it at 1.
    for (const RelayCase& c : kRelayCases) (catcher->*c.action) += [this, name = c.actionName] { ++fired[name]; };
  }

  // An action that never fires leaves no entry, so comparing the whole map also proves that no
  // other listed action fired.
  std::map<std::string, int> fired;

 private:
  // Keeps the clips and controllers alive until the fixture goes, since the animator side only
  // gets raw pointers to them.
  std::vector<std::unique_ptr<Object>> owned_;
};

}  // namespace

TEST_F(CatcherTest, EachClipEventFiresItsOwnActionOnly) {
  for (const RelayCase& c : kRelayCases) {
    fired.clear();
    Catcher* catcher = MakeModel({c.eventName});
    CountAll(catcher);
    // 0.25 s passes the event at 0.1 s but stays well inside the 1 s clip, so it cannot come round
    // a second time.
    t.Step(1, 0.25f);
    EXPECT_EQ(fired, (std::map<std::string, int>{{c.actionName, 1}})) << c.eventName;
    Destroy(catcher->gameObject());
    t.Step();
  }
}

TEST_F(CatcherTest, EventsArriveInClipOrder) {
  Catcher* catcher = MakeModel({"OnPickItemEvent", "OnThrowEvent", "OnWinEndEvent"});
  std::vector<std::string> order;
  catcher->PickItemEvent += [&] { order.push_back("pick"); };
  catcher->ThrowEvent += [&] { order.push_back("throw"); };
  catcher->WinEndEvent += [&] { order.push_back("win"); };
  // Lands between the events at 0.1 and 0.2 s, so only the first may have arrived.
  t.Step(1, 0.15f);
  EXPECT_EQ(order, (std::vector<std::string>{"pick"}));
  // This single frame goes from 0.15 to 0.35 s and crosses two events, which must still arrive in
  // clip order.
  t.Step(1, 0.2f);
  EXPECT_EQ(order, (std::vector<std::string>{"pick", "throw", "win"}));
}

TEST_F(CatcherTest, AnEventNobodySubscribedToIsSkippedQuietly) {
  std::vector<std::string> names;
  for (const RelayCase& c : kRelayCases) names.push_back(c.eventName);
  Catcher* catcher = MakeModel(names);
  // The capture starts after the model is built, so only messages logged during the step count.
  LogCapture cap;
  t.Step(1, 2.0f);
  EXPECT_TRUE(cap.entries().empty()) << "every event has its relay, and an empty action is no fault";
  // Subscribing afterwards still works.
  int n = 0;
  catcher->DeadEndEvent += [&] { ++n; };
  // The handler is called by hand, so no frame is needed for the new subscriber to be reached.
  catcher->OnDeadEndEvent();
  EXPECT_EQ(n, 1);
}

TEST_F(CatcherTest, ListenersAddUpAndAssignmentReplacesThem) {
  Catcher* catcher = MakeModel({});
  std::vector<std::string> calls;
  catcher->SlapHitEvent += [&] { calls.push_back("first"); };
  catcher->SlapHitEvent += [&] { calls.push_back("second"); };
  catcher->OnSlappingHit();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));

  calls.clear();
  // Plain assignment drops both earlier listeners, so code sharing an action with others has to
  // subscribe with +=.
  catcher->SlapHitEvent = [&] { calls.push_back("only"); };
  catcher->OnSlappingHit();
  EXPECT_EQ(calls, (std::vector<std::string>{"only"}));
}
