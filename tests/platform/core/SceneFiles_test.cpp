// Scene and template files: references by id and by path, nested templates
// with overrides, content bindings, clones and writing back.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Serialization.h"
#include "support/TestEngine.h"

using namespace platform;

namespace {

// Writes small scene, template and data asset files into a temporary folder, loads them through an
// engine that takes its resources from there, and checks the objects that come out. Widget has a
// field for each kind of value the files describe, and its Fields method ties the JSON names to
// the members. Types are registered under the names that "$type" uses, which lets the loader
// create them. Files must be written before a test makes its engine, as SetUp and the tests that
// add their own files do.
enum class Mood { Calm = 0, Angry = 2 };

// A nested value with its own Fields, read from a JSON object inside the component's entry. The
// default hp of 1 differs from the 9 in the Arena file, so a skipped read would show.
struct Stats : Serializable {
  int hp = 1;
  std::vector<float> weights;
  void Fields(FieldVisitor& v) override { v("hp", hp)("weights", weights); }
};

class Settings : public DataAsset {
 public:
  int volume = 5;
  // Not handed to the visitor, so no file can set it; it counts OnLoaded calls alone.
  int loadedCalls = 0;
  void Fields(FieldVisitor& v) override {
    DataAsset::Fields(v);
    v("volume", volume);
  }
  void OnLoaded() override { ++loadedCalls; }
};
auto regSettings = Register<Settings>("Tests.Settings");

class Widget : public MonoBehaviour {
 public:
  float speed = 1;
  std::string label;
  Vector3 offset;
  Color tint = Color::white();
  Mood mood = Mood::Calm;
  Stats stats;
  Ref<Widget> buddy;
  Ref<GameObject> target;
  Ref<Transform> anchor;
  std::vector<Ref<Widget>> friends;
  Ref<Prefab> spawn;
  Ref<Settings> settings;
  EventBindings onPoke;
  // This and the next two members are left out of Fields: they record what happened at run time
  // and are not part of the content. lastArg starts at -1 so that an argument that was never
  // delivered can be told from the 4 the scene passes.
  int calls = 0;
  int lastArg = -1;
  bool awakeSawBuddy = false;

  void Fields(FieldVisitor& v) override {
    MonoBehaviour::Fields(v);
    v("speed", speed)("label", label)("offset", offset)("tint", tint)("mood", mood)("stats", stats);
    v("buddy", buddy)("target", target)("anchor", anchor)("friends", friends)("spawn", spawn)("settings", settings)("onPoke", onPoke);
  }
  // Taken inside Awake because a look after loading could not tell whether buddy was already set
  // when Awake ran.
  void Awake() override { awakeSawBuddy = static_cast<bool>(buddy); }
  void Poke() { ++calls; }
  void PokeWith(int n) {
    ++calls;
    lastArg = n;
  }
};

// The method names are registered too, since an event binding in a file names its method as a
// string; "Nope" in the broken scene has no such entry.
auto reg = Register<Widget>("Tests.Widget").Method("Poke", &Widget::Poke).Method("PokeWith", &Widget::PokeWith);

class SceneFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    res = std::filesystem::temp_directory_path() / ("lumafox-scenefiles-" + std::to_string(::getpid()));
    std::filesystem::remove_all(res);
    std::filesystem::create_directories(res / "Prefabs");
    std::filesystem::create_directories(res / "Scenes");
    // The root has speed 7 and its child Tip speed 1, one unit up. Later tests rely on these
    // numbers: an override turns the 1 into 3, and an instance placed at y = 5 has its Tip at y =
    // 6.
    Write("Prefabs/Bolt.prefab.json", R"({"name": "Bolt", "components": [{"$type": "Tests.Widget", "speed": 7, "label": "bolt"}],
        "children": [{"name": "Tip", "transform": {"position": [0, 1, 0]},
                      "components": [{"$type": "Tests.Widget", "speed": 1}]}]})");
    std::filesystem::create_directories(res / "Data");
    Write("Data/Audio.asset.json", R"({"$type": "Tests.Settings", "volume": 8})");
    Write("Scenes/Shared.scene.json", R"({"objects": [
      {"name": "A", "components": [{"$type": "Tests.Widget", "settings": {"$asset": "Data/Audio"}}]},
      {"name": "B", "components": [{"$type": "Tests.Widget", "settings": {"$asset": "Data/Audio"}}]}]})");
    // Hero refers to id 10, which is listed after it, so references can be resolved only once the
    // objects exist. Ids are given to objects, to the transform (2) and to the component (3), and
    // "anchor" names object 1 though its field wants a Transform. The third entry takes its
    // content from the Bolt template and changes one field of its child.
    Write("Scenes/Arena.scene.json", R"({"objects": [
      {"id": 1, "name": "Hero", "layer": 0, "tag": "Player",
       "transform": {"$id": 2, "position": [1, 2, 0], "rotation": [0, 0, 90]},
       "components": [{"$type": "Tests.Widget", "$id": 3, "speed": 2.5, "label": "hero", "offset": [1, 2],
                       "tint": "#FF000080", "mood": 2, "stats": {"hp": 9, "weights": [0.5, 1.5]},
                       "buddy": {"$ref": 10}, "target": {"$ref": 10}, "anchor": {"$ref": 1},
                       "friends": [{"$ref": 10}, null], "spawn": {"$asset": "Prefabs/Bolt"},
                       "onPoke": [{"$ref": 10, "method": "Poke"}, {"$ref": 3, "method": "PokeWith", "arg": 4}]}]},
      {"id": 10, "name": "Sidekick", "components": [{"$type": "Tests.Widget", "label": "side"}]},
      {"id": 20, "template": "Prefabs/Bolt", "name": "Bolt A", "transform": {"position": [5, 0, 0]},
       "overrides": [{"path": "Tip", "$type": "Tests.Widget", "fields": {"speed": 3}}]}
    ]})");
  }
  void TearDown() override { std::filesystem::remove_all(res); }
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before anything reads it.
  void Write(const std::string& rel, const std::string& text) { std::ofstream(res / rel) << text; }
  platform::EngineOptions Options() {
    platform::EngineOptions o;
    o.resourcesDir = res;
    return o;
  }
  std::filesystem::path res;
};

TEST_F(SceneFiles, LoadsFieldsReferencesTemplatesAndOverrides) {
  testing_support::TestEngine t(Options());
  Scene* scene = SceneManager::LoadScene("Arena");
  ASSERT_NE(scene, nullptr);
  // Tip does not count: it is a child of the Bolt instance, not a root.
  ASSERT_EQ(scene->rootCount(), 3);
  GameObject* hero = scene->GetRootGameObjects()[0];
  GameObject* side = scene->GetRootGameObjects()[1];
  GameObject* bolt = scene->GetRootGameObjects()[2];
  auto* w = hero->GetComponent<Widget>();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(hero->tag, "Player");
  EXPECT_FLOAT_EQ(w->speed, 2.5f);
  EXPECT_EQ(w->label, "hero");
  // The file gives only two numbers, [1, 2]; z stays 0.
  EXPECT_TRUE(w->offset == Vector3(1, 2, 0));
  // The last two hex digits of "#FF000080" are the alpha: 0x80 is 128, so 128 / 255.
  EXPECT_NEAR(w->tint.a, 128 / 255.0f, 1e-6);
  // The file holds the number 2, which is the enumerator's value and not its position in the list.
  EXPECT_EQ(w->mood, Mood::Angry);
  EXPECT_EQ(w->stats.hp, 9);
  EXPECT_EQ(w->stats.weights, (std::vector<float>{0.5f, 1.5f}));
  EXPECT_EQ(w->buddy.get(), side->GetComponent<Widget>()) << "an object id adapts to the field's component type";
  EXPECT_EQ(w->target.get(), side);
  EXPECT_EQ(w->anchor.get(), hero->transform());
  // The null entry keeps its place in the list instead of being dropped, so the size is 2 with an
  // empty second reference.
  ASSERT_EQ(w->friends.size(), 2u);
  EXPECT_TRUE(w->friends[0]);
  EXPECT_FALSE(w->friends[1]);
  EXPECT_EQ(w->spawn.get(), Resources::Load<Prefab>("Prefabs/Bolt")) << "assets are shared by path";
  EXPECT_TRUE(w->awakeSawBuddy) << "references are resolved before Awake";
  EXPECT_NEAR(hero->transform()->eulerAngles().z, 90.0f, 1e-3);

  // The name and position in the scene's entry replace those of the template, while the speed of 7
  // below still comes from it.
  EXPECT_EQ(bolt->name, "Bolt A");
  EXPECT_TRUE(bolt->transform()->position() == Vector3(5, 0, 0));
  EXPECT_FLOAT_EQ(bolt->GetComponent<Widget>()->speed, 7);
  EXPECT_FLOAT_EQ(bolt->transform()->Find("Tip")->GetComponent<Widget>()->speed, 3) << "override wins";

  // One Invoke runs both bindings: Poke on Sidekick, and PokeWith on the hero itself with the
  // argument 4 from the file. Each widget is therefore called once.
  w->onPoke.Invoke();
  EXPECT_EQ(side->GetComponent<Widget>()->calls, 1);
  EXPECT_EQ(w->calls, 1);
  EXPECT_EQ(w->lastArg, 4);
}

TEST_F(SceneFiles, DataAssetsAreSharedByPath) {
  testing_support::TestEngine t(Options());
  Scene* scene = SceneManager::LoadScene("Shared");
  auto* a = scene->GetRootGameObjects()[0]->GetComponent<Widget>();
  auto* b = scene->GetRootGameObjects()[1]->GetComponent<Widget>();
  ASSERT_TRUE(a->settings);
  EXPECT_EQ(a->settings.get(), b->settings.get());
  EXPECT_EQ(a->settings.get(), Resources::Load<Settings>("Data/Audio"));
  EXPECT_EQ(a->settings->volume, 8);
  // Two references and a load by path have used the asset by now, yet it was read from its file
  // only once.
  EXPECT_EQ(a->settings->loadedCalls, 1);
  a->settings->volume = 2;  // a change is seen through every reference
  EXPECT_EQ(b->settings->volume, 2);
}

TEST_F(SceneFiles, BrokenContentIsReportedAndSkipped) {
  // Each mistake is of a different kind: an unknown type, a value of the wrong type, a missing id,
  // an unknown field, an unknown method and a missing template. They share one scene to show that
  // one fault does not stop the rest from loading.
  Write("Scenes/Broken.scene.json", R"({"objects": [
      {"name": "A", "components": [{"$type": "No.Such.Type"}, {"$type": "Tests.Widget", "speed": "fast",
                                     "buddy": {"$ref": 99}, "typo": 1, "onPoke": [{"$ref": 1, "method": "Nope"}]}]},
      {"template": "Prefabs/Missing"}]})");
  testing_support::TestEngine t(Options());
  LogCapture cap;
  Scene* scene = SceneManager::LoadScene("Broken");
  ASSERT_NE(scene, nullptr);
  // Only A remains: the entry with the missing template leaves no empty object behind.
  ASSERT_EQ(scene->rootCount(), 1);
  auto* w = scene->GetRootGameObjects()[0]->GetComponent<Widget>();
  ASSERT_NE(w, nullptr);
  EXPECT_FLOAT_EQ(w->speed, 1.0f) << "a bad value keeps the default";
  EXPECT_TRUE(cap.Contains("unknown component type \"No.Such.Type\""));
  EXPECT_TRUE(cap.Contains("speed: expected a number"));
  EXPECT_TRUE(cap.Contains("no object with id 99"));
  EXPECT_TRUE(cap.Contains("unknown field \"typo\""));
  EXPECT_TRUE(cap.Contains("Prefabs/Missing"));
}

// The tree gets one reference that points inside it and one that points outside, plus an event
// binding whose target is inside. Cloning has to redirect the inner ones to the copies and leave
// the outer one alone.
TEST_F(SceneFiles, CloneRemapsInnerReferencesAndKeepsOuterOnes) {
  testing_support::TestEngine t(Options());
  GameObject* outside = GameObject::Create("outside");
  GameObject* root = GameObject::Create("root");
  GameObject* child = GameObject::Create("child");
  child->transform()->SetParent(root->transform());
  auto* rw = root->AddComponent<Widget>();
  auto* cw = child->AddComponent<Widget>();
  rw->buddy = cw;        // inside the cloned tree
  rw->target = outside;  // outside it
  rw->label = "orig";
  // The empty Json stands for a binding without an argument, which fits Poke.
  rw->onPoke.bindings.push_back({Ref<Object>(cw), "Poke", Json()});
  root->transform()->SetPosition(Vector3(3, 4, 5));

  GameObject* copy = Instantiate(root);
  auto* copyW = copy->GetComponent<Widget>();
  auto* copyChildW = copy->transform()->GetChild(0)->GetComponent<Widget>();
  EXPECT_EQ(copy->name, "root(Clone)");
  EXPECT_EQ(copyW->label, "orig");
  EXPECT_EQ(copyW->buddy.get(), copyChildW);
  EXPECT_EQ(copyW->target.get(), outside);
  EXPECT_TRUE(copy->transform()->position() == Vector3(3, 4, 5));
  copyW->onPoke.Invoke();
  EXPECT_EQ(copyChildW->calls, 1);
  // The original child must stay at 0; a binding still aimed at it would have counted here and not
  // on the copy.
  EXPECT_EQ(cw->calls, 0);

  // The component form returns the clone's matching component.
  Widget* clonedChild = Instantiate(cw);
  EXPECT_NE(clonedChild, cw);
  // The suffix is on the object's name: cloning a component clones the object it sits on.
  EXPECT_EQ(clonedChild->gameObject()->name, "child(Clone)");
}

TEST_F(SceneFiles, TemplateInstancesAreIndependentAndPlacedUnderTheirParent) {
  testing_support::TestEngine t(Options());
  auto* prefab = Resources::Load<Prefab>("Prefabs/Bolt");
  ASSERT_NE(prefab, nullptr);
  GameObject* parent = GameObject::Create("parent");
  parent->transform()->SetPosition(Vector3(10, 0, 0));
  GameObject* a = Instantiate(prefab, parent->transform());
  GameObject* b = Instantiate(prefab, Vector3(0, 5, 0), Quaternion::identity());
  a->GetComponent<Widget>()->speed = 100;
  EXPECT_FLOAT_EQ(b->GetComponent<Widget>()->speed, 7);
  // The template's root has no position of its own, so under the parent it lands on the parent's
  // (10, 0, 0).
  EXPECT_TRUE(a->transform()->position() == Vector3(10, 0, 0));
  EXPECT_TRUE(b->transform()->Find("Tip")->position() == Vector3(0, 6, 0));
  LogCapture cap;
  EXPECT_EQ(Resources::Load<Prefab>("Prefabs/Nothing"), nullptr);
  EXPECT_EQ(Resources::Load<Prefab>("Prefabs/Nothing"), nullptr);
  // Both loads return null, but the second adds no message, so code that asks again and again for
  // a missing path does not fill the log.
  EXPECT_EQ(cap.Count(LogLevel::Error), 1u) << "a missing resource is reported once";
}

TEST_F(SceneFiles, WritingBackAndReloadingGivesTheSameScene) {
  testing_support::TestEngine t(Options());
  Scene* scene = SceneManager::LoadScene("Arena");
  Json written = t->scenes().WriteScene(scene);
  Scene* again = t->scenes().LoadFromJson(written, "Again", "");
  Json rewritten = t->scenes().WriteScene(again);
  // Compares two written forms, not the written form with the original file, whose text may differ
  // in layout and in what it leaves out. Anything lost or changed in a round trip would show up as
  // a difference between them.
  EXPECT_EQ(written.dump(), rewritten.dump());
  auto* w = again->GetRootGameObjects()[0]->GetComponent<Widget>();
  // The reference must lead to the reloaded scene's own Sidekick, not to the one in the scene that
  // was written.
  EXPECT_EQ(w->buddy.get(), again->GetRootGameObjects()[1]->GetComponent<Widget>());
  EXPECT_EQ(w->spawn.get(), Resources::Load<Prefab>("Prefabs/Bolt"));
}

// By name alone Arena would come before Boot, so Boot in first place shows that the setting
// counts. Numbers in names compare by value: Level_2 precedes Level_10, where a plain text sort
// would put Level_10 first. Arena and Shared come from SetUp.
TEST_F(SceneFiles, BuildListPutsConfiguredScenesFirstAndSortsTheRestNaturally) {
  for (auto n : {"Level_10", "Level_2", "Boot", "Level_1"}) Write(std::string("Scenes/") + n + ".scene.json", R"({"objects": []})");
  Write("ProjectSettings.json", R"({"sceneOrder": ["Boot"]})");
  testing_support::TestEngine t(Options());
  EXPECT_EQ(SceneManager::BuildSceneList(),
            (std::vector<std::string>{"Boot", "Arena", "Level_1", "Level_2", "Level_10", "Shared"}));
}

}  // namespace
