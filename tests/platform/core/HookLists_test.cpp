// The frame hooks are called from per-hook lists of the components that take
// part: these tests pin that the lists know each type's hooks, follow starts,
// enables, activations and destruction, keep the hierarchy order, and that a
// walk in progress calls what becomes ready ahead of it, as a walk over every
// object would.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "support/TestEngine.h"

using namespace platform;

namespace {

std::vector<std::string> gCalls;

class Ticker : public MonoBehaviour {
 public:
  void Update() override { gCalls.push_back("U:" + gameObject()->name); }
};

class LateOnly : public MonoBehaviour {
 public:
  void LateUpdate() override { gCalls.push_back("L:" + gameObject()->name); }
};

class FixedOnly : public MonoBehaviour {
 public:
  void FixedUpdate() override { gCalls.push_back("F:" + gameObject()->name); }
};

class Toucher : public MonoBehaviour {
 public:
  void OnCollisionEnter2D(Collision2D&) override {}
  void OnTriggerExit(Collider*) override {}
};

class Quiet : public MonoBehaviour {};

// Takes part in the Update walk without a trace (to make the list long).
class SilentTicker : public MonoBehaviour {
 public:
  int calls = 0;
  void Update() override { ++calls; }
};

// Overrides hidden from the outside still count.
class PrivateTicker : public MonoBehaviour {
 private:
  void Update() override { gCalls.push_back("P:" + gameObject()->name); }
};

class DerivedTicker : public Ticker {};

// Does one thing to another object from its Update.
class Actor : public MonoBehaviour {
 public:
  enum class Do { Enable, Disable, Activate, Deactivate, Destroy, EnableThenDisable, DisableThenEnable, Nothing };
  Do what = Do::Nothing;
  Ref<Behaviour> target;
  Ref<GameObject> targetObject;
  void Update() override {
    gCalls.push_back("A:" + gameObject()->name);
    switch (what) {
      case Do::Enable: target->SetEnabled(true); break;
      case Do::Disable: target->SetEnabled(false); break;
      case Do::Activate: targetObject->SetActive(true); break;
      case Do::Deactivate: targetObject->SetActive(false); break;
      case Do::Destroy: Destroy(targetObject.get()); break;
      case Do::EnableThenDisable:
        target->SetEnabled(true);
        target->SetEnabled(false);
        break;
      case Do::DisableThenEnable:
        target->SetEnabled(false);
        target->SetEnabled(true);
        break;
      case Do::Nothing: break;
    }
    what = Do::Nothing;
  }
};

auto regTicker = Register<Ticker>("HookListsTest.Ticker");
auto regToucher = Register<Toucher>("HookListsTest.Toucher");
auto regQuiet = Register<Quiet>("HookListsTest.Quiet");

std::vector<std::string> Frame(testing_support::TestEngine& engine) {
  gCalls.clear();
  engine.Step();
  return gCalls;
}

using Calls = std::vector<std::string>;

TEST(HookLists, TypesDeclareTheHooksTheyOverride) {
  struct Case {
    const char* what;
    uint32_t hooks;
    uint32_t expected;
  };
  const Case cases[] = {
      {"Update only", HooksOf<Ticker>(), Component::kHookUpdate},
      {"LateUpdate only", HooksOf<LateOnly>(), Component::kHookLateUpdate},
      {"FixedUpdate only", HooksOf<FixedOnly>(), Component::kHookFixedUpdate},
      {"contact hooks", HooksOf<Toucher>(), Component::kHookCollisionEnter2D | Component::kHookTriggerExit},
      {"none", HooksOf<Quiet>(), 0},
      {"inherited", HooksOf<DerivedTicker>(), Component::kHookUpdate},
      {"private override", HooksOf<PrivateTicker>() & Component::kHookUpdate, Component::kHookUpdate},
      {"transform", HooksOf<Transform>(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.hooks, c.expected) << c.what;

  // The registry knows them too, and components made from it carry them.
  testing_support::TestEngine engine;
  ASSERT_NE(Registry::Get().Find("HookListsTest.Toucher"), nullptr);
  EXPECT_EQ(Registry::Get().Find("HookListsTest.Toucher")->hooks, HooksOf<Toucher>());
  GameObject* go = GameObject::Create("a");
  EXPECT_EQ(go->AddComponent("HookListsTest.Ticker")->hooks(), Component::kHookUpdate);
  EXPECT_EQ(go->AddComponent("HookListsTest.Quiet")->hooks(), 0u);
  EXPECT_EQ(go->AddComponent<Toucher>()->hooks(), HooksOf<Toucher>());
}

TEST(HookLists, OnlyComponentsWithAHookAreListed) {
  testing_support::TestEngine engine;
  GameObject* a = GameObject::Create("a");
  auto* t = a->AddComponent<Ticker>();
  a->AddComponent<Quiet>();
  auto* l = a->AddComponent<LateOnly>();
  auto* p = a->AddComponent<PrivateTicker>();
  // Not started yet: nothing takes part.
  EXPECT_TRUE(engine->HookList(Component::kHookUpdate).empty());
  EXPECT_EQ(Frame(engine), (Calls{"U:a", "P:a", "L:a"}));
  EXPECT_EQ(engine->HookList(Component::kHookUpdate), (std::vector<Component*>{t, p}));
  EXPECT_EQ(engine->HookList(Component::kHookLateUpdate), (std::vector<Component*>{l}));
  EXPECT_TRUE(engine->HookList(Component::kHookFixedUpdate).empty());
  EXPECT_EQ(engine->CheckHookLists(), "");
}

// Switches between frames: the lists follow, and the order stays the
// hierarchy's whatever order the switches came in.
TEST(HookLists, EnableActivateAndDestroyKeepTheOrder) {
  testing_support::TestEngine engine;
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  GameObject* c = GameObject::Create("c");
  GameObject* b1 = GameObject::Create("b1");
  b1->transform()->SetParent(b->transform());
  auto* ta = a->AddComponent<Ticker>();
  auto* tb = b->AddComponent<Ticker>();
  c->AddComponent<Ticker>();
  b1->AddComponent<Ticker>();
  EXPECT_EQ(Frame(engine), (Calls{"U:a", "U:b", "U:b1", "U:c"}));

  struct Step {
    const char* what;
    std::function<void()> act;
    Calls expected;
  };
  const Step steps[] = {
      {"disable a", [&] { ta->SetEnabled(false); }, {"U:b", "U:b1", "U:c"}},
      {"deactivate b (and b1)", [&] { b->SetActive(false); }, {"U:c"}},
      {"enable a again", [&] { ta->SetEnabled(true); }, {"U:a", "U:c"}},
      {"activate b", [&] { b->SetActive(true); }, {"U:a", "U:b", "U:b1", "U:c"}},
      {"disable b, deactivate b1", [&] { tb->SetEnabled(false); b1->SetActive(false); }, {"U:a", "U:c"}},
      {"enable b, activate b1", [&] { b1->SetActive(true); tb->SetEnabled(true); }, {"U:a", "U:b", "U:b1", "U:c"}},
      {"destroy b", [&] { Destroy(b); }, {"U:a", "U:c"}},
      {"a new child of a", [&] {
         GameObject* a1 = GameObject::Create("a1");
         a1->transform()->SetParent(a->transform());
         a1->AddComponent<Ticker>();
       }, {"U:a", "U:a1", "U:c"}},
      {"c to the front", [&] { c->transform()->SetAsFirstSibling(); }, {"U:c", "U:a", "U:a1"}},
      {"destroy a's ticker only", [&] { Destroy(ta); }, {"U:c", "U:a1"}},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(Frame(engine), s.expected) << s.what;
    EXPECT_EQ(engine->CheckHookLists(), "") << s.what;
  }
}

// Switches the target off unless it starts on, has the actor do `act` to it in
// the next frame, and checks that frame's calls and the next one's.
void ActThenCheckTwoFrames(testing_support::TestEngine& engine, Actor* actor, Ticker* target,
                           GameObject* targetObject, Actor::Do act, bool targetOn, const Calls& expected,
                           const Calls& next, const std::string& what) {
  if (!targetOn) {
    if (act == Actor::Do::Activate) targetObject->SetActive(false);
    else target->SetEnabled(false);
  }
  actor->target = target;
  actor->targetObject = targetObject;
  actor->what = act;
  EXPECT_EQ(Frame(engine), expected) << what;
  EXPECT_EQ(Frame(engine), next) << what;
  EXPECT_EQ(engine->CheckHookLists(), "") << what;
}

// What one component does to another from its Update, and whether the other
// is still called in the same walk: only when its place is still ahead.
TEST(HookLists, ChangesDuringAWalkReachWhatIsAhead) {
  struct Case {
    const char* what;
    Actor::Do act;
    bool targetFirst;        // the target comes before the actor in the order
    bool targetStartsOn;     // enabled and active when the frame begins
    Calls expected;          // the frame in which the actor acts
    Calls next;              // the frame after
  };
  const Case cases[] = {
      {"enable one ahead", Actor::Do::Enable, false, false, {"A:actor", "U:target", "U:last"},
       {"A:actor", "U:target", "U:last"}},
      {"enable one behind", Actor::Do::Enable, true, false, {"A:actor", "U:last"},
       {"U:target", "A:actor", "U:last"}},
      {"activate one ahead", Actor::Do::Activate, false, false, {"A:actor", "U:target", "U:last"},
       {"A:actor", "U:target", "U:last"}},
      {"disable one ahead", Actor::Do::Disable, false, true, {"A:actor", "U:last"}, {"A:actor", "U:last"}},
      {"deactivate one ahead", Actor::Do::Deactivate, false, true, {"A:actor", "U:last"}, {"A:actor", "U:last"}},
      {"destroy one ahead", Actor::Do::Destroy, false, true, {"A:actor", "U:last"}, {"A:actor", "U:last"}},
      {"disable one behind", Actor::Do::Disable, true, true, {"U:target", "A:actor", "U:last"},
       {"A:actor", "U:last"}},
      {"enable and disable one ahead", Actor::Do::EnableThenDisable, false, false, {"A:actor", "U:last"},
       {"A:actor", "U:last"}},
      {"enable and disable one behind", Actor::Do::EnableThenDisable, true, false, {"A:actor", "U:last"},
       {"A:actor", "U:last"}},
      // The entry emptied by the disable is filled again in place.
      {"disable and enable one ahead", Actor::Do::DisableThenEnable, false, true, {"A:actor", "U:target", "U:last"},
       {"A:actor", "U:target", "U:last"}},
      {"disable and enable one behind", Actor::Do::DisableThenEnable, true, true, {"U:target", "A:actor", "U:last"},
       {"U:target", "A:actor", "U:last"}},
  };
  // In a short list, and in the middle of one long enough to be walked the
  // way long lists are.
  for (const int padding : {0, 20000}) {
    for (const Case& c : cases) {
      testing_support::TestEngine engine;
      auto pad = [&] {
        for (int i = 0; i < padding / 2; ++i) GameObject::Create("pad")->AddComponent<SilentTicker>();
      };
      pad();
      GameObject* first = GameObject::Create(c.targetFirst ? "target" : "actor");
      GameObject* second = GameObject::Create(c.targetFirst ? "actor" : "target");
      GameObject* last = GameObject::Create("last");
      pad();
      GameObject* targetObject = c.targetFirst ? first : second;
      GameObject* actorObject = c.targetFirst ? second : first;
      auto* target = targetObject->AddComponent<Ticker>();
      auto* actor = actorObject->AddComponent<Actor>();
      last->AddComponent<Ticker>();
      engine.Step();  // everything starts
      ActThenCheckTwoFrames(engine, actor, target, targetObject, c.act, c.targetStartsOn, c.expected, c.next,
                            std::string(c.what) + (padding ? " (long list)" : ""));
    }
  }
}

// The same from the last entry of the list: the walk has reached its end
// when the hook returns, and what was entered ahead of it is still called.
TEST(HookLists, ChangesFromTheLastEntryOfTheWalk) {
  struct Case {
    const char* what;
    Actor::Do act;
    int behind;     // objects with an Update before the actor
    bool targetOn;  // the target (after the actor) is on when the frame begins
    Calls expected;
    Calls next;
  };
  const Case cases[] = {
      {"enable the one after it", Actor::Do::Enable, 0, false, {"A:actor", "U:target"}, {"A:actor", "U:target"}},
      {"enable the one after it, others before", Actor::Do::Enable, 2, false, {"U:b0", "U:b1", "A:actor", "U:target"},
       {"U:b0", "U:b1", "A:actor", "U:target"}},
      {"activate the one after it", Actor::Do::Activate, 1, false, {"U:b0", "A:actor", "U:target"},
       {"U:b0", "A:actor", "U:target"}},
      {"disable the one after it", Actor::Do::Disable, 1, true, {"U:b0", "A:actor"}, {"U:b0", "A:actor"}},
      {"disable and enable the one after it", Actor::Do::DisableThenEnable, 1, true, {"U:b0", "A:actor", "U:target"},
       {"U:b0", "A:actor", "U:target"}},
  };
  for (const Case& c : cases) {
    testing_support::TestEngine engine;
    for (int i = 0; i < c.behind; ++i) GameObject::Create("b" + std::to_string(i))->AddComponent<Ticker>();
    auto* actor = GameObject::Create("actor")->AddComponent<Actor>();
    GameObject* targetObject = GameObject::Create("target");
    auto* target = targetObject->AddComponent<Ticker>();
    engine.Step();  // everything starts
    ActThenCheckTwoFrames(engine, actor, target, targetObject, c.act, c.targetOn, c.expected, c.next, c.what);
  }
}

// Activating a whole group from an Update: the list grows by many entries in
// the middle of its walk (and moves in memory), and the walk still calls each
// newcomer ahead of it once, in order, and nothing twice.
TEST(HookLists, ActivatingAGroupDuringAWalk) {
  struct Case {
    const char* what;
    int children;
    bool groupFirst;  // the group comes before the actor in the order
  };
  const Case cases[] = {
      {"one ahead", 1, false},
      {"many ahead", 300, false},
      {"many behind", 300, true},
  };
  for (const Case& c : cases) {
    testing_support::TestEngine engine;
    GameObject* group = nullptr;
    GameObject* actorObject = nullptr;
    if (c.groupFirst) group = GameObject::Create("group");
    actorObject = GameObject::Create("actor");
    if (!c.groupFirst) group = GameObject::Create("group");
    Calls children;
    for (int i = 0; i < c.children; ++i) {
      GameObject* child = GameObject::Create("c" + std::to_string(i));
      child->transform()->SetParent(group->transform(), false);
      child->AddComponent<Ticker>();
      children.push_back("U:c" + std::to_string(i));
    }
    auto* actor = actorObject->AddComponent<Actor>();
    GameObject::Create("last")->AddComponent<Ticker>();
    engine.Step();  // everything starts
    group->SetActive(false);
    actor->targetObject = group;
    actor->what = Actor::Do::Activate;
    Calls withGroup = {"A:actor"};
    withGroup.insert(withGroup.end(), children.begin(), children.end());
    withGroup.push_back("U:last");
    Calls groupFirst = children;
    groupFirst.push_back("A:actor");
    groupFirst.push_back("U:last");
    const Calls expected = c.groupFirst ? Calls{"A:actor", "U:last"} : withGroup;
    const Calls next = c.groupFirst ? groupFirst : withGroup;
    EXPECT_EQ(Frame(engine), expected) << c.what;
    EXPECT_EQ(Frame(engine), next) << c.what;
    EXPECT_EQ(engine->CheckHookLists(), "") << c.what;
  }
}

// Many random switches between frames, checked against a walk over every
// object in hierarchy order.
TEST(HookLists, RandomSwitchesMatchAWalkOverTheHierarchy) {
  testing_support::TestEngine engine;
  std::mt19937 rng(7);
  std::vector<Ref<GameObject>> objects;
  auto pick = [&]() -> GameObject* {
    for (int tries = 0; tries < 8 && !objects.empty(); ++tries)
      if (GameObject* g = objects[rng() % objects.size()].get()) return g;
    return nullptr;
  };
  for (int frame = 0; frame < 200; ++frame) {
    for (int op = 0; op < 6; ++op) {
      GameObject* g = pick();
      switch (rng() % 7) {
        case 0:
        case 1: {
          GameObject* n = GameObject::Create("o" + std::to_string(objects.size()));
          if (g && rng() % 2) n->transform()->SetParent(g->transform(), false);
          n->AddComponent<Ticker>();
          if (rng() % 3 == 0) n->AddComponent<LateOnly>();
          objects.emplace_back(n);
          break;
        }
        case 2:
          if (g) g->SetActive(!g->activeSelf());
          break;
        case 3:
          if (g)
            if (auto* t = g->GetComponent<Ticker>()) t->SetEnabled(!t->enabled());
          break;
        case 4:
          if (g && rng() % 3 == 0) Destroy(g);
          break;
        case 5:
          if (g) g->transform()->SetSiblingIndex(static_cast<int>(rng() % 4));
          break;
        case 6:
          if (GameObject* other = pick(); g && other && other != g && !other->transform()->IsChildOf(g->transform()))
            g->transform()->SetParent(rng() % 2 ? other->transform() : nullptr);
          break;
      }
    }
    Calls calls = Frame(engine);
    std::erase_if(calls, [](const std::string& s) { return s.rfind("U:", 0) != 0; });
    // Who should have been called (the hooks change nothing): started
    // components, active and enabled, in hierarchy order.
    std::vector<Component*> started;
    ForEachSceneComponent(
        [&](Component* c) {
          if (dynamic_cast<Ticker*>(c) && c->started()) started.push_back(c);
        },
        true);
    Calls expected;
    for (Component* c : started) expected.push_back("U:" + c->gameObject()->name);
    ASSERT_EQ(calls, expected) << "frame " << frame;
    ASSERT_EQ(engine->CheckHookLists(), "") << "frame " << frame;
  }
}

// Destroying many siblings at one destroy point keeps the rest in order.
TEST(HookLists, DestroyingEveryOtherSiblingKeepsTheRest) {
  testing_support::TestEngine engine;
  GameObject* parent = GameObject::Create("parent");
  std::vector<GameObject*> kids;
  for (int i = 0; i < 50; ++i) {
    GameObject* k = GameObject::Create("k" + std::to_string(i));
    k->transform()->SetParent(parent->transform(), false);
    k->AddComponent<Ticker>();
    kids.push_back(k);
  }
  std::vector<GameObject*> roots;
  for (int i = 0; i < 20; ++i) roots.push_back(GameObject::Create("r" + std::to_string(i)));
  engine.Step();
  std::vector<Ref<GameObject>> gone;
  for (int i = 0; i < 50; i += 2) {
    gone.emplace_back(kids[i]);
    Destroy(kids[i]);
  }
  for (int i = 0; i < 20; i += 2) Destroy(roots[i]);
  Calls calls = Frame(engine);
  Calls expected;
  for (int i = 1; i < 50; i += 2) expected.push_back("U:k" + std::to_string(i));
  EXPECT_EQ(calls, expected);
  for (auto& r : gone) EXPECT_FALSE(r);
  ASSERT_EQ(parent->transform()->childCount(), 25);
  for (int i = 0; i < 25; ++i) EXPECT_EQ(parent->transform()->GetChild(i)->gameObject(), kids[2 * i + 1]);
  ASSERT_EQ(parent->scene()->rootCount(), 11);
  EXPECT_EQ(parent->scene()->GetRootGameObjects()[0], parent);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(parent->scene()->GetRootGameObjects()[i + 1], roots[2 * i + 1]);
  EXPECT_EQ(engine->CheckHookLists(), "");
}

}  // namespace
