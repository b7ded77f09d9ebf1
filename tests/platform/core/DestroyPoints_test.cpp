// Destroy points never free what a phase is still walking: scene loads asked
// for from hooks, pause and focus sent from hooks, subtrees whose children move
// out before they go, and routines of hosts that are on their way out.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Serialization.h"
#include "support/TestEngine.h"

using namespace platform;

namespace {

// What the asker does, and from which hook.
enum class When { Start = 0, FixedUpdate = 1, Update = 2, Routine = 3, LateUpdate = 4, EndOfFrame = 5 };
// These numbers travel through the scene file: WriteFirst writes both enums as ints and
// Asker::Fire casts them back, so Update with Pause is stored as "when": 2, "act": 1.
enum class Act { LoadScene = 0, Pause = 1, Unfocus = 2 };

// Shared by every Later in the scene, so a count is a sum over four components. SetUp zeroes them.
int gLaterUpdates = 0, gLaterFixed = 0, gLaterLate = 0, gLaterDestroyed = 0, gAppHookLoads = 0;

// Only LoadScene asks for the scene directly. The other two get there through the broadcast, when
// a Later answers the pause or focus hook with a load of its own.
void DoAct(Act act) {
  switch (act) {
    case Act::LoadScene: SceneManager::LoadScene("Second"); break;
    case Act::Pause: Engine::Current()->SetPaused(true); break;
    case Act::Unfocus: Engine::Current()->SetFocused(false); break;
  }
}

class Asker : public MonoBehaviour {
 public:
  int when = 0, act = 0;
  // Not visited by Fields, so each freshly loaded asker starts out ready to fire.
  bool done = false;
  void Fields(FieldVisitor& v) override {
    MonoBehaviour::Fields(v);
    v("when", when)("act", act);
  }
  void Fire(When w) {
    // Fires at most once. The flag is set before the act, so a hook reached again during or after
    // the act does not ask a second time.
    if (done || static_cast<When>(when) != w) return;
    done = true;
    DoAct(static_cast<Act>(act));
  }
  void Start() override {
    Fire(When::Start);
    // The routine is started whatever `when` is, since it serves both routine cases and Fire
    // ignores the points that don't match.
    StartCoroutine(Wait());
  }
  void FixedUpdate() override { Fire(When::FixedUpdate); }
  void Update() override { Fire(When::Update); }
  void LateUpdate() override { Fire(When::LateUpdate); }
  // Started in frame one, it passes NextFrame in frame two and reaches EndOfFrame at the end of
  // that same frame, so both of its cases fire in the second frame.
  Routine Wait() {
    co_await NextFrame{};
    Fire(When::Routine);
    co_await EndOfFrame{};
    Fire(When::EndOfFrame);
  }
};
// The name must match the "$type" that WriteFirst puts in the scene file.
auto regAsker = Register<Asker>("Tests.Asker");

// Walked after the asker; its pause and focus hooks load the next scene.
class Later : public MonoBehaviour {
 public:
  void FixedUpdate() override { ++gLaterFixed; }
  void Update() override { ++gLaterUpdates; }
  void LateUpdate() override { ++gLaterLate; }
  void OnApplicationPause(bool paused) override {
    if (paused) LoadFromAppHook();
  }
  void OnApplicationFocus(bool focused) override {
    if (!focused) LoadFromAppHook();
  }
  void OnDestroy() override { ++gLaterDestroyed; }
  void LoadFromAppHook() {
    // The broadcast goes to several of these components. Once one of them has loaded Second, any
    // other that is still called stops here, which keeps gAppHookLoads at 1.
    if (SceneManager::GetSceneByName("Second")) return;
    ++gAppHookLoads;
    SceneManager::LoadScene("Second");
  }
};
auto regLater = Register<Later>("Tests.Later");

class HookLoads : public ::testing::Test {
 protected:
  // Also called by hand for each case of the table test, so it must be repeatable: it zeroes the
  // counters and rebuilds the directory from nothing. The process id keeps test processes that run
  // side by side out of each other's files.
  void SetUp() override {
    gLaterUpdates = gLaterFixed = gLaterLate = gLaterDestroyed = gAppHookLoads = 0;
    res = std::filesystem::temp_directory_path() / ("lumafox-destroypoints-" + std::to_string(::getpid()));
    std::filesystem::remove_all(res);
    std::filesystem::create_directories(res / "Scenes");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anything loads it.
    std::ofstream(res / "Scenes/Second.scene.json") << R"({"objects": [{"name": "Fresh"}]})";
  }
  void TearDown() override { std::filesystem::remove_all(res); }
  // The tests depend on this layout: root 1 is "Later", its child 0 is "Below", and there are four
  // Later components in all (two, one and one), hence the expected count of 4 destroyed. "Asker"
  // must stay first so that it acts before the others are walked.
  void WriteFirst(When when, Act act) {
    // Several walked objects after the asker, one of them a child, so that a
    // freed one would be read by the walk that is still going.
    std::ofstream(res / "Scenes/First.scene.json")
        << R"({"objects": [{"name": "Asker", "components": [{"$type": "Tests.Asker", "when": )"
        << static_cast<int>(when) << R"(, "act": )" << static_cast<int>(act) << R"(}]},
        {"name": "Later", "components": [{"$type": "Tests.Later"}, {"$type": "Tests.Later"}],
         "children": [{"name": "Below", "components": [{"$type": "Tests.Later"}]}]},
        {"name": "Last", "components": [{"$type": "Tests.Later"}]}]})";
  }
  EngineOptions Options() {
    EngineOptions o;
    o.resourcesDir = res;
    return o;
  }
  std::filesystem::path res;
};

struct HookLoadCase {
  const char* name;
  When when;
  Act act;
};

// Each case loads First, steps until the old objects are gone, then checks that they were torn
// down once each, that Second has taken over, and that no old object was called after the asker
// acted.
TEST_F(HookLoads, ASceneLoadAskedForFromAHookFreesNothingTheWalkStillReads) {
  const HookLoadCase cases[] = {
      {"Start loads", When::Start, Act::LoadScene},
      {"FixedUpdate loads", When::FixedUpdate, Act::LoadScene},
      {"Update loads", When::Update, Act::LoadScene},
      {"a routine loads", When::Routine, Act::LoadScene},
      {"LateUpdate loads", When::LateUpdate, Act::LoadScene},
      {"an end-of-frame routine loads", When::EndOfFrame, Act::LoadScene},
      {"Update pauses and a pause hook loads", When::Update, Act::Pause},
      {"LateUpdate pauses and a pause hook loads", When::LateUpdate, Act::Pause},
      {"Update unfocuses and a focus hook loads", When::Update, Act::Unfocus},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // By now the engine of the previous case is out of scope, so whatever its teardown added to
    // the counters is wiped here too.
    SetUp();
    WriteFirst(c.when, c.act);
    testing_support::TestEngine t(Options());
    Scene* first = SceneManager::LoadScene("First");
    ASSERT_NE(first, nullptr);
    GameObject* laterObject = first->GetRootGameObjects()[1];
    // A Ref turns false when its object is destroyed, so it can be tested after the load, when the
    // raw pointer no longer may be used.
    Ref<GameObject> later = laterObject;
    Ref<GameObject> below = laterObject->transform()->GetChild(0)->gameObject();
    int fixedBefore = 0, updatesBefore = 0, lateBefore = 0;
    // The first frame runs Start; the asker fires in the first or second.
    for (int frame = 0; frame < 3 && later; ++frame) {
      // Taken again before each step, so after the loop they hold the counts from just before the
      // frame in which the old scene went.
      fixedBefore = gLaterFixed;
      updatesBefore = gLaterUpdates;
      lateBefore = gLaterLate;
      t.Step(1);
    }
    EXPECT_FALSE(later);
    EXPECT_FALSE(below);
    EXPECT_EQ(gLaterDestroyed, 4);
    EXPECT_NE(SceneManager::GetSceneByName("Second"), nullptr);
    EXPECT_EQ(SceneManager::GetSceneByName("First"), nullptr);
    EXPECT_NE(GameObject::Find("Fresh"), nullptr);
    // Once marked, the old objects take no further part in the phase.
    if (c.act == Act::LoadScene) {
      if (c.when == When::FixedUpdate) EXPECT_EQ(gLaterFixed, fixedBefore);
      // A routine's load is left out because routines resume after Update, so the old objects have
      // rightly had their Update in that frame.
      if (c.when == When::Update || c.when == When::FixedUpdate) EXPECT_EQ(gLaterUpdates, updatesBefore);
      // By the end of the frame LateUpdate has already run, so only that case may raise the count.
      // With a load from LateUpdate itself the asker is walked first and the others are skipped.
      if (c.when != When::EndOfFrame) EXPECT_EQ(gLaterLate, lateBefore);
    } else {
      EXPECT_EQ(gAppHookLoads, 1);
    }
    // Further frames show that the new scene keeps running once the old objects are gone.
    t.Step(2);
    EXPECT_NE(GameObject::Find("Fresh"), nullptr);
  }
}

TEST_F(HookLoads, APauseFromOutsideAFrameWhoseHookLoadsASceneFreesTheOldObjectsAfterTheBroadcast) {
  WriteFirst(When::Start, Act::Unfocus);  // no frame runs, so the asker never fires
  testing_support::TestEngine t(Options());
  Scene* first = SceneManager::LoadScene("First");
  ASSERT_NE(first, nullptr);
  Ref<GameObject> later = first->GetRootGameObjects()[1];
  // No Step follows, so the old objects must already be destroyed when SetPaused returns: outside
  // a frame there is no later phase end to wait for.
  t->SetPaused(true);
  EXPECT_EQ(gAppHookLoads, 1);
  EXPECT_FALSE(later);
  EXPECT_EQ(gLaterDestroyed, 4);
  EXPECT_NE(GameObject::Find("Fresh"), nullptr);
}

// ---------------------------------------------------------------- subtrees

std::vector<std::string>* gHooks = nullptr;

// Reads the object's name inside both hooks, so the game object must still be intact while its
// components are torn down.
class Witness : public MonoBehaviour {
 public:
  void OnDisable() override {
    if (gHooks) gHooks->push_back(gameObject()->name + ":disable");
  }
  void OnDestroy() override {
    if (gHooks) gHooks->push_back(gameObject()->name + ":destroy");
  }
};

struct MoveCase {
  const char* name;
  const char* moved;     // which marked object leaves the tree
  // A name is used as a key into the test's `objects` map, so it must be one of the objects
  // created there.
  const char* newHome;   // "" for the scene root, else a live object
};

// Destroying the parent marks the whole chain. One marked object is then moved out, so a destroy
// point that only walked down from the parent would miss it and whatever hangs below it.
TEST(DestroyedSubtrees, EveryMarkedObjectGoesEvenWhenItLeftTheTreeBeforeTheDestroyPoint) {
  const MoveCase cases[] = {
      {"a child to the scene root", "child", ""},
      {"a child under a live object", "child", "keeper"},
      {"a grandchild to the scene root", "grandchild", ""},
      {"a grandchild under a live object", "grandchild", "keeper"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> hooks;
    gHooks = &hooks;
    {
      // The engine lives in an inner block so that it ends before gHooks is cleared and the vector
      // goes away. Hooks run by its teardown still have somewhere to write.
      testing_support::TestEngine t;
      std::map<std::string, GameObject*> objects;
      for (const char* n : {"parent", "child", "grandchild", "keeper"}) {
        objects[n] = GameObject::Create(n);
        objects[n]->AddComponent<Witness>();
      }
      objects["child"]->transform()->SetParent(objects["parent"]->transform());
      objects["grandchild"]->transform()->SetParent(objects["child"]->transform());
      Ref<GameObject> parent = objects["parent"], child = objects["child"], grandchild = objects["grandchild"],
                      keeper = objects["keeper"];
      Destroy(objects["parent"]);
      // An empty name becomes a null parent, which moves the object to the scene root.
      Transform* home = *c.newHome ? objects[c.newHome]->transform() : nullptr;
      objects[c.moved]->transform()->SetParent(home);
      t.Step(1);
      EXPECT_FALSE(parent);
      EXPECT_FALSE(child);
      EXPECT_FALSE(grandchild);
      // Fatal on failure, because the next line goes through keeper.
      ASSERT_TRUE(keeper);
      // The moved object must also be unlinked from its new live parent, not just destroyed.
      EXPECT_EQ(keeper->transform()->childCount(), 0);
      for (const char* n : {"parent", "child", "grandchild"}) {
        // Exactly one call: zero would mean the moved object was missed, two that it was torn down
        // both by itself and with its old tree.
        EXPECT_EQ(std::count(hooks.begin(), hooks.end(), std::string(n) + ":disable"), 1) << n;
        EXPECT_EQ(std::count(hooks.begin(), hooks.end(), std::string(n) + ":destroy"), 1) << n;
      }
      EXPECT_EQ(std::count(hooks.begin(), hooks.end(), std::string("keeper:destroy")), 0);
    }
    gHooks = nullptr;
  }
}

TEST(DestroyedSubtrees, DestroyingAnObjectAndThenItsParentTearsEachDownOnce) {
  std::vector<std::string> hooks;
  gHooks = &hooks;
  {
    testing_support::TestEngine t;
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child");
    parent->AddComponent<Witness>();
    child->AddComponent<Witness>();
    child->transform()->SetParent(parent->transform());
    Ref<GameObject> c = child;
    Destroy(child);
    Destroy(parent);
    t.Step(1);
    EXPECT_FALSE(c);
  }
  gHooks = nullptr;
  // The child was marked first, yet the parent's hooks come first. The comparison is made after
  // the engine has ended, so a second teardown at shutdown would show up too.
  EXPECT_EQ((std::vector<std::string>{"parent:disable", "parent:destroy", "child:disable", "child:destroy"}), hooks);
}

// ---------------------------------------------------------------- routines

enum class Await { NextFrame, EndOfFrame, Until };
enum class Target { HostComponent, HostObject, HostParent };

int gResumed = 0, gStarted = 0;
bool gOpen = false;

// gStarted counts entries into the body and gResumed counts waits that ended, so 1 and 0 together
// mean the routine was dropped while waiting.
class Waiter : public MonoBehaviour {
 public:
  Await kind = Await::NextFrame;
  Routine Wait() {
    ++gStarted;
    switch (kind) {
      case Await::NextFrame: co_await NextFrame{}; break;
      case Await::EndOfFrame: co_await EndOfFrame{}; break;
      case Await::Until: co_await Until([] { return gOpen; }); break;
    }
    ++gResumed;
  }
};

// Destroys its target from a routine that resumes in the same pass as the
// waiter's, just before it.
class Killer : public MonoBehaviour {
 public:
  Await kind = Await::NextFrame;
  Object* target = nullptr;
  Routine Kill() {
    if (kind == Await::EndOfFrame)
      co_await EndOfFrame{};
    else
      co_await NextFrame{};
    Destroy(target);
  }
};

// Runs all nine pairs of wait and target. The host is marked by the killer's routine in the very
// pass that would have resumed the waiter.
TEST(RoutinesOfPendingHosts, DoNotResumeOnceTheirHostIsMarked) {
  for (Await kind : {Await::NextFrame, Await::EndOfFrame, Await::Until}) {
    for (Target target : {Target::HostComponent, Target::HostObject, Target::HostParent}) {
      SCOPED_TRACE(testing::Message() << "wait " << static_cast<int>(kind) << ", destroyed " << static_cast<int>(target));
      gResumed = gStarted = 0;
      gOpen = false;
      testing_support::TestEngine t;
      GameObject* parent = GameObject::Create("parent");
      GameObject* host = GameObject::Create("host");
      host->transform()->SetParent(parent->transform());
      Killer* killer = GameObject::Create("killer")->AddComponent<Killer>();
      Waiter* waiter = host->AddComponent<Waiter>();
      waiter->kind = kind;
      // Until has no branch of its own in Kill, so the killer uses NextFrame for it.
      killer->kind = kind == Await::EndOfFrame ? Await::EndOfFrame : Await::NextFrame;
      // The casts give the three pointer types the common type that the conditional operator
      // needs.
      killer->target = target == Target::HostComponent ? static_cast<Object*>(waiter)
                       : target == Target::HostObject  ? static_cast<Object*>(host)
                                                       : static_cast<Object*>(parent);
      // The killer's routine is started first, so it resumes first.
      killer->StartCoroutine(killer->Kill());
      RoutineHandle h = waiter->StartCoroutine(waiter->Wait());
      // StartCoroutine runs the body up to its first co_await before it returns.
      EXPECT_EQ(gStarted, 1);
      // Opened only after the wait has begun. From here on the condition holds, so only the mark
      // on the host keeps an Until waiter from resuming.
      gOpen = true;
      Ref<Waiter> w = waiter;
      t.Step(3);
      EXPECT_EQ(gResumed, 0);
      EXPECT_FALSE(w);
      EXPECT_FALSE(h.IsRunning());
    }
  }
}

class LateStarter : public MonoBehaviour {
 public:
  Waiter* other = nullptr;
  void Update() override {
    Destroy(other->gameObject());
    // The host is marked but not yet freed, so it can still be called in this phase. Wait() only
    // builds the routine; were its body to run, gStarted would rise.
    EXPECT_FALSE(other->StartCoroutine(other->Wait()));
    // This also ends the Updates of this component, which matters because `other` is a raw pointer
    // that dangles after the destroy point.
    Destroy(this);
    EXPECT_FALSE(StartCoroutine(Nothing()));
  }
  // It has no wait, so if it were started at all it would count itself at once.
  Routine Nothing() {
    ++gStarted;
    co_return;
  }
};

TEST(RoutinesOfPendingHosts, StartCoroutineOnAMarkedHostStartsNothing) {
  gResumed = gStarted = 0;
  testing_support::TestEngine t;
  Waiter* waiter = GameObject::Create("host")->AddComponent<Waiter>();
  LateStarter* starter = GameObject::Create("starter")->AddComponent<LateStarter>();
  starter->other = waiter;
  Ref<LateStarter> s = starter;
  t.Step(1);
  t.Step(2);
  EXPECT_FALSE(s);
  EXPECT_EQ(gStarted, 0);
  EXPECT_EQ(gResumed, 0);
}

}  // namespace
