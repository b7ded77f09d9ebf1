// Handles, hierarchy, queries and persistence.
#include <gtest/gtest.h>

#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Serialization.h"
#include "support/TestEngine.h"

using namespace platform;

namespace {

// These tests check the engine's object model: handles around destruction, transform parenting,
// component queries, and what outlives its scene. Each test builds its objects inside its own
// TestEngine and reads results back through the public calls. Destruction and scene unloading are
// only requested by their calls, so those tests step the engine before checking what is gone.
// Marker's integer serves as an identity, letting a query's order be compared as a list of
// numbers.
class Marker : public MonoBehaviour {
 public:
  int value = 0;
  // The base fields are visited first, then "value", the key the JSON scenes below use to set it.
  void Fields(FieldVisitor& v) override {
    MonoBehaviour::Fields(v);
    v("value", value);
  }
};
// Adds nothing to Marker, so only its type tells the two apart in lookups.
class SubMarker : public Marker {};

TEST(Handles, ReadAsNoneFromTheDestroyPointOnAndNeverRevive) {
  testing_support::TestEngine t;
  GameObject* a = GameObject::Create("a");
  Marker* m = a->AddComponent<Marker>();
  Ref<GameObject> go = a;
  Ref<Marker> comp = m;
  Ref<Transform> tr = a->transform();
  Destroy(a);
  // Destroy only marks the object, so the handles still read as live until the step reaches the
  // destroy point.
  EXPECT_TRUE(go && comp && tr);
  t.Step(1);
  EXPECT_FALSE(go);
  EXPECT_FALSE(comp);
  EXPECT_FALSE(tr);
  // The freed slots are reused by new objects; the old handles stay none.
  for (int i = 0; i < 10; ++i) GameObject::Create("b")->AddComponent<Marker>();
  EXPECT_FALSE(go);
  EXPECT_FALSE(comp);
  EXPECT_EQ(go.get(), nullptr);
}

TEST(Handles, DestroyingAComponentLeavesItsObject) {
  testing_support::TestEngine t;
  GameObject* a = GameObject::Create("a");
  Ref<Marker> m = a->AddComponent<Marker>();
  Destroy(m.get());
  t.Step(1);
  EXPECT_FALSE(m);
  EXPECT_EQ(a->GetComponent<Marker>(), nullptr);
  EXPECT_NE(a->transform(), nullptr);
}

TEST(Hierarchy, WorldPoseFollowsParentAndSetParentKeepsWorldPose) {
  testing_support::TestEngine t;
  Transform* parent = GameObject::Create("p")->transform();
  Transform* child = GameObject::Create("c")->transform();
  parent->SetPosition(Vector3(1, 2, 3));
  parent->SetRotation(Quaternion::Euler(0, 90, 0));
  child->SetPosition(Vector3(1, 2, 4));  // one unit along +z of the world
  child->SetParent(parent, true);
  EXPECT_TRUE(child->position() == Vector3(1, 2, 4));
  // Yaw 90 maps +z to +x, so the child sits one unit along the parent's -x.
  EXPECT_TRUE(child->localPosition() == Vector3(-1, 0, 0)) << child->localPosition().x;
  // The local offset stays (-1, 0, 0). The parent's yaw of 90 turns -x into +z, so with the parent
  // at the origin the child lands at (0, 0, 1).
  parent->SetPosition(Vector3(0, 0, 0));
  EXPECT_TRUE(child->position() == Vector3(0, 0, 1));
  // Passing false keeps the local pose instead of the world pose, so the old local offset (-1, 0,
  // 0) becomes the world position.
  child->SetParent(nullptr, false);
  EXPECT_TRUE(child->position() == Vector3(-1, 0, 0));
}

TEST(Hierarchy, ActiveInHierarchyFollowsAncestors) {
  testing_support::TestEngine t;
  GameObject* p = GameObject::Create("p");
  GameObject* c = GameObject::Create("c");
  c->transform()->SetParent(p->transform());
  p->SetActive(false);
  // The child's own switch is untouched; only the combined state follows the parent.
  EXPECT_TRUE(c->activeSelf());
  EXPECT_FALSE(c->activeInHierarchy());
  p->SetActive(true);
  EXPECT_TRUE(c->activeInHierarchy());
  // Detached before the parent is switched off again, so that change no longer reaches the child.
  c->transform()->SetParent(nullptr);
  p->SetActive(false);
  EXPECT_TRUE(c->activeInHierarchy());
}

TEST(Queries, ComponentLookupsSeeDerivedTypesAndRespectActivity) {
  testing_support::TestEngine t;
  GameObject* root = GameObject::Create("root");
  GameObject* mid = GameObject::Create("mid");
  GameObject* leaf = GameObject::Create("leaf");
  mid->transform()->SetParent(root->transform());
  leaf->transform()->SetParent(mid->transform());
  auto* sub = leaf->AddComponent<SubMarker>();
  auto* top = root->AddComponent<Marker>();
  // The tree is root (Marker), mid (no marker), leaf (SubMarker). Child and parent lookups start
  // at the object itself, so root and leaf find their own component, while mid has to look down or
  // up.
  EXPECT_EQ(leaf->GetComponent<Marker>(), sub);
  EXPECT_EQ(root->GetComponentInChildren<Marker>(), top);
  EXPECT_EQ(mid->GetComponentInChildren<Marker>(), sub);
  EXPECT_EQ(leaf->GetComponentInParent<Marker>(), sub);
  EXPECT_EQ(mid->GetComponentInParent<Marker>(), top);
  EXPECT_EQ(root->GetComponentsInChildren<Marker>().size(), 2u);
  // Switching mid off also makes leaf inactive in the hierarchy, so only root's marker counts
  // unless inactive objects are asked for.
  mid->SetActive(false);
  EXPECT_EQ(root->GetComponentsInChildren<Marker>().size(), 1u);
  EXPECT_EQ(root->GetComponentsInChildren<Marker>(true).size(), 2u);
  // The path is relative to the transform searched, so it leaves out "root".
  EXPECT_EQ(root->transform()->Find("mid/leaf"), leaf->transform());
  EXPECT_EQ(GameObject::Find("root"), root);
}

// An interface first among the bases: the component part sits past its start.
struct Pokeable {
  virtual ~Pokeable() = default;
  virtual int Poke() { return 7; }
  int pokes = 0;
};
class PokeMarker : public Pokeable, public Marker {};
// Each N gives a distinct component type, a cheap way to get many types.
template <int N>
class Numbered : public MonoBehaviour {};

// The comma fold runs left to right, so components are added in rising N and the highest N ends up
// last in the object's list.
template <int... N>
void AddNumbered(GameObject* go, std::integer_sequence<int, N...>) {
  (go->AddComponent<Numbered<N>>(), ...);
}

// Type lookups remember per type whether it is a T: they must answer as the
// language's cast does for every type, also when more types are asked about
// than the memory holds and they push each other out, and for a component
// whose component part is not at its start.
TEST(Queries, TypeLookupsAnswerAsTheCastDoesForEveryType) {
  testing_support::TestEngine t;
  GameObject* go = GameObject::Create("many");
  go->AddComponent<Marker>();
  go->AddComponent<SubMarker>();
  go->AddComponent<PokeMarker>();
  AddNumbered(go, std::make_integer_sequence<int, 100>{});
  // The first round meets each type fresh; later rounds ask again after the 103 types added here
  // have competed for the memory.
  for (int round = 0; round < 3; ++round) {
    for (const auto& c : go->components()) {
      Component* comp = c.get();
      EXPECT_EQ(ComponentAs<Marker>(comp), dynamic_cast<Marker*>(comp));
      EXPECT_EQ(ComponentAs<SubMarker>(comp), dynamic_cast<SubMarker*>(comp));
      EXPECT_EQ(ComponentAs<PokeMarker>(comp), dynamic_cast<PokeMarker*>(comp));
      EXPECT_EQ(ComponentAs<Behaviour>(comp), dynamic_cast<Behaviour*>(comp));
      // Pokeable is not related to Component, so this is a cast across to a sibling base, and only
      // PokeMarker yields a non-null result.
      EXPECT_EQ(ComponentAs<Pokeable>(comp), dynamic_cast<Pokeable*>(comp));
      EXPECT_EQ(ComponentAs<Numbered<42>>(comp), dynamic_cast<Numbered<42>*>(comp));
    }
  }
  PokeMarker* poke = go->GetComponent<PokeMarker>();
  ASSERT_NE(poke, nullptr);
  // Comparing raw addresses catches a lookup that picks the right component but returns a pointer
  // to the wrong base part.
  EXPECT_EQ(static_cast<void*>(go->GetComponent<Pokeable>()), static_cast<void*>(static_cast<Pokeable*>(poke)));
  EXPECT_EQ(go->GetComponent<Pokeable>()->Poke(), 7);
  // Marker, SubMarker and PokeMarker all count as Marker, giving three.
  EXPECT_EQ(go->GetComponents<Marker>().size(), 3u);
  EXPECT_EQ(go->GetComponent<Numbered<99>>(), dynamic_cast<Numbered<99>*>(go->components().back().get()));
  EXPECT_EQ(ComponentAs<Marker>(static_cast<Component*>(nullptr)), nullptr);
}

TEST(Queries, FindObjectsOfTypeIsInSceneLoadOrderThenHierarchyOrderThenPersistent) {
  testing_support::TestEngine t;
  auto& scenes = t->scenes();
  // Two scenes loaded one after the other, plus a persistent object.
  Json first = Json::parse(R"({"objects": [
      {"name": "a", "components": [{"$type": "Tests.Marker", "value": 1}],
       "children": [{"name": "a1", "components": [{"$type": "Tests.Marker", "value": 2}]}]},
      {"name": "b", "components": [{"$type": "Tests.Marker", "value": 3}]}]})");
  Json second = Json::parse(R"({"objects": [{"name": "c", "components": [{"$type": "Tests.Marker", "value": 4}]}]})");
  scenes.LoadFromJson(first, "First", "");
  // Created between the two loads, yet expected after the second scene's object, which shows that
  // persistence and not creation time decides its place.
  GameObject* persistent = GameObject::Create("p");
  persistent->AddComponent<Marker>()->value = 5;
  DontDestroyOnLoad(persistent);
  scenes.LoadFromJson(second, "Second", "");
  GameObject* inactive = GameObject::Create("off");
  inactive->AddComponent<Marker>()->value = 6;
  inactive->SetActive(false);

  std::vector<int> order;
  for (Marker* m : FindObjectsOfType<Marker>()) order.push_back(m->value);
  // First gives a, its child a1, then b (1, 2, 3), Second gives c (4), and the persistent object
  // comes last (5). The inactive 6 is left out.
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(FindObjectsOfType<Marker>(true).size(), 6u);
}

TEST(Persistence, PersistentObjectsSurviveASingleModeLoad) {
  testing_support::TestEngine t;
  Json scene = Json::parse(R"({"objects": [{"name": "level"}]})");
  t->scenes().LoadFromJson(scene, "Level", "");
  Ref<GameObject> keep = GameObject::Create("keep");
  Ref<GameObject> drop = GameObject::Create("drop");
  DontDestroyOnLoad(keep.get());
  // The move to the persistent scene is visible at once, without a step, so the unload loop below
  // can rely on it.
  EXPECT_EQ(keep->scene(), SceneManager::PersistentScene());
  // A single-mode load of a scene that is not in the build list: unload by hand.
  for (Scene* s : std::vector<Scene*>(t->scenes().loaded())) SceneManager::UnloadSceneAsync(s);
  t.Step(1);
  EXPECT_TRUE(keep);
  // This object was never made persistent, so it goes with the scene that held it.
  EXPECT_FALSE(drop);
}

}  // namespace

// Runs during static initialisation, before the tests, so the "$type" names in the JSON scenes can
// be resolved to Marker.
static auto regMarker = Register<Marker>("Tests.Marker");
