// Objects that end up under a parent already marked for destruction (created
// and parented there, cloned there, moved there, or a component added to the
// marked object) are marked at once and go the way the parent goes: no more
// hooks or routines, OnDisable and OnDestroy at the destroy point, freed there,
// even when moved out of the tree before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/core/Registry.h"
#include "support/TestEngine.h"

using namespace platform;

namespace {

std::vector<std::string>* gHooks = nullptr;
Ref<GameObject> gSpawned, gCloned;

class Probe : public MonoBehaviour {
 public:
  std::string tag;
  void Fields(FieldVisitor& v) override {
    MonoBehaviour::Fields(v);
    v("tag", tag);
  }
  void Note(const std::string& what) {
    if (gHooks) gHooks->push_back(tag + ":" + what);
  }
  void Awake() override { Note("awake"); }
  void OnEnable() override { Note("enable"); }
  void Update() override { Note("update"); }
  void OnDisable() override { Note("disable"); }
  void OnDestroy() override { Note("destroy"); }
};

const auto kRegisterProbe = Register<Probe>("Tests.MarkedParentProbe");

// Hooks of one tagged probe, in order.
std::vector<std::string> Of(const std::vector<std::string>& hooks, const std::string& tag) {
  std::vector<std::string> out;
  for (const auto& h : hooks)
    if (h.rfind(tag + ":", 0) == 0) out.push_back(h.substr(tag.size() + 1));
  return out;
}

Probe* MakeProbe(const std::string& name) {
  auto* p = GameObject::Create(name)->AddComponent<Probe>();
  p->tag = name;
  return p;
}

// How the new object comes to be under the marked parent.
enum class How { CreateAndParent, CloneUnder, MoveUnder };

GameObject* PlaceUnder(How how, GameObject* parent, GameObject* original) {
  switch (how) {
    case How::CreateAndParent: {
      Probe* p = MakeProbe("child");
      p->transform()->SetParent(parent->transform(), false);
      return p->gameObject();
    }
    case How::CloneUnder: {
      // The clone carries the tag from its first hook on.
      original->GetComponent<Probe>()->tag = "child";
      GameObject* go = Instantiate(original, parent->transform());
      original->GetComponent<Probe>()->tag = "original";
      return go;
    }
    case How::MoveUnder:
      original->transform()->SetParent(parent->transform(), true);
      return original;
  }
  return nullptr;
}

struct Case {
  const char* name;
  How how;
  bool movedOutAgain;  // taken back out of the tree before the destroy point
};

class MarkedParent : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { gHooks = &hooks; }
  void TearDown() override { gHooks = nullptr; }
  std::vector<std::string> hooks;
};

TEST_P(MarkedParent, ANewChildIsMarkedAndGoesWithIt) {
  const Case& c = GetParam();
  testing_support::TestEngine t;
  Probe* parent = MakeProbe("parent");
  Probe* original = MakeProbe("original");
  if (c.how == How::MoveUnder) original->tag = "child";
  t.Step();
  hooks.clear();

  Destroy(parent->gameObject());
  GameObject* child = PlaceUnder(c.how, parent->gameObject(), original->gameObject());
  ASSERT_NE(child, nullptr);
  Ref<GameObject> childRef(child);
  EXPECT_TRUE(child->IsDestroyPending());
  // Queries skip marked components: look through the list itself.
  for (auto& comp : child->components()) EXPECT_TRUE(comp->IsDestroyPending()) << comp->TypeName();
  if (c.movedOutAgain) child->transform()->SetParent(nullptr, true);
  t.Step(2);

  EXPECT_FALSE(childRef) << "freed at the destroy point";
  const std::vector<std::string> after = Of(hooks, "child");
  // A clone awoke inside Instantiate, the others long before.
  std::vector<std::string> expected = {"disable", "destroy"};
  if (c.how == How::CloneUnder) expected.insert(expected.begin(), {"awake", "enable"});
  EXPECT_EQ(after, expected) << "no update, then the parent's way out";
}

INSTANTIATE_TEST_SUITE_P(Ways, MarkedParent,
                         ::testing::Values(Case{"created_and_parented", How::CreateAndParent, false},
                                           Case{"cloned_under", How::CloneUnder, false},
                                           Case{"moved_under", How::MoveUnder, false},
                                           Case{"created_then_moved_out", How::CreateAndParent, true},
                                           Case{"moved_under_then_out", How::MoveUnder, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MarkedParentComponents, AComponentAddedToAMarkedObjectIsMarkedAndRunsNothing) {
  std::vector<std::string> hooks;
  gHooks = &hooks;
  {
    testing_support::TestEngine t;
    GameObject* go = GameObject::Create("doomed");
    t.Step();
    Destroy(go);
    auto* late = go->AddComponent<Probe>();
    late->tag = "late";
    EXPECT_TRUE(late->IsDestroyPending());
    Ref<Probe> lateRef(late);
    t.Step(2);
    EXPECT_FALSE(lateRef);
    EXPECT_TRUE(Of(hooks, "late").empty()) << "never awoke, so neither disabled nor destroyed";
  }
  gHooks = nullptr;
}

// A parent whose OnDestroy puts new objects under itself, at the destroy point.
class SpawnsOnDestroy : public MonoBehaviour {
 public:
  Ref<GameObject> original;
  void OnDestroy() override {
    Probe* p = MakeProbe("spawned");
    p->transform()->SetParent(transform(), false);
    gSpawned = p->gameObject();
    if (GameObject* o = original.get()) gCloned = Instantiate(o, transform());
  }
};

TEST(MarkedParentAtTheDestroyPoint, ObjectsPutUnderItFromItsOnDestroyAreFreedWithIt) {
  std::vector<std::string> hooks;
  gHooks = &hooks;
  {
    testing_support::TestEngine t;
    auto* parent = GameObject::Create("parent")->AddComponent<SpawnsOnDestroy>();
    parent->original = MakeProbe("original")->gameObject();
    Ref<SpawnsOnDestroy> parentRef(parent);
    t.Step();
    Destroy(parent->gameObject());
    t.Step(2);
    EXPECT_FALSE(parentRef);
    EXPECT_TRUE(gSpawned.WasAssigned());
    EXPECT_TRUE(gCloned.WasAssigned());
    EXPECT_FALSE(gSpawned);
    EXPECT_FALSE(gCloned);
    const std::vector<std::string> spawned = Of(hooks, "spawned");
    ASSERT_FALSE(spawned.empty());
    EXPECT_EQ(spawned.back(), "destroy");
    EXPECT_EQ(std::count(hooks.begin(), hooks.end(), "spawned:update"), 0);
  }
  gHooks = nullptr;
}

}  // namespace
