// What a scene brings in goes with it: a resource loaded for a scene (its
// file, or a template instantiated into it) is freed when the last scene that
// holds it unloads, unless code asked for it by path, the persistent scene
// holds it, or a live object elsewhere still refers to it. Run under
// AddressSanitizer in the debug build: nothing still in use may be freed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/ResourceOwners.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Serialization.h"
#include "support/TestEngine.h"

using namespace platform;

namespace {

// A component that refers to text assets, as a renderer refers to its textures.
class Holder : public MonoBehaviour {
 public:
  Ref<TextAsset> text;
  Ref<TextAsset> other;
  void Fields(FieldVisitor& v) override {
    MonoBehaviour::Fields(v);
    v("text", text)("other", other);
  }
};
auto regHolder = Register<Holder>("Tests.ResourceHolder");

// A resource made of another one, as a material is made of its textures: the
// file holds the path of its part.
class Bundle : public Object {
 public:
  Ref<TextAsset> part;
};
const int kBundleLoader = [] {
  ResourceLoaders::Get().Add(typeid(Bundle), {{".bundle"},
                                              [](const std::filesystem::path& file,
                                                 const std::string&) -> std::unique_ptr<Object> {
                                                std::ifstream in(file);
                                                std::string partPath;
                                                std::getline(in, partPath);
                                                auto b = std::make_unique<Bundle>();
                                                b->part = Resources::Load<TextAsset>(partPath);
                                                return b;
                                              }});
  return 0;
}();

class BundleHolder : public MonoBehaviour {
 public:
  Ref<Bundle> bundle;
  void Fields(FieldVisitor& v) override {
    MonoBehaviour::Fields(v);
    v("bundle", bundle);
  }
};
auto regBundleHolder = Register<BundleHolder>("Tests.BundleHolder");

class Counter : public DataAsset {
 public:
  int count = 0;
  void Fields(FieldVisitor& v) override {
    DataAsset::Fields(v);
    v("count", count);
  }
};
auto regCounter = Register<Counter>("Tests.ResourceCounter");

class CounterHolder : public MonoBehaviour {
 public:
  Ref<Counter> counter;
  void Fields(FieldVisitor& v) override {
    MonoBehaviour::Fields(v);
    v("counter", counter);
  }
};
auto regCounterHolder = Register<CounterHolder>("Tests.CounterHolder");

std::string HolderScene(const std::string& text, const std::string& other = "") {
  std::string fields = R"("text": {"$asset": ")" + text + R"("})";
  if (!other.empty()) fields += R"(, "other": {"$asset": ")" + other + R"("})";
  return R"({"objects": [{"name": "H", "components": [{"$type": "Tests.ResourceHolder", )" + fields + "}]}]}";
}

class ResourceOwners : public ::testing::Test {
 protected:
  void SetUp() override {
    res = std::filesystem::temp_directory_path() / ("lumafox-owners-" + std::to_string(::getpid()));
    std::filesystem::remove_all(res);
    std::filesystem::create_directories(res / "Scenes");
    std::filesystem::create_directories(res / "Data");
    std::filesystem::create_directories(res / "Prefabs");
    Write("Data/shared.txt", "shared");
    Write("Data/onlyA.txt", "only A");
    Write("Data/onlyB.txt", "only B");
    Write("Data/part.txt", "part");
    Write("Data/pack.bundle", "Data/part");
    Write("Data/counter.asset.json", R"({"$type": "Tests.ResourceCounter", "count": 1})");
    Write("Scenes/A.scene.json", HolderScene("Data/shared", "Data/onlyA"));
    Write("Scenes/B.scene.json", HolderScene("Data/shared", "Data/onlyB"));
    Write("Scenes/Packed.scene.json",
          R"({"objects": [{"name": "P", "components": [{"$type": "Tests.BundleHolder", "bundle": {"$asset": "Data/pack"}}]}]})");
    Write("Scenes/Counted.scene.json",
          R"({"objects": [{"name": "C", "components": [{"$type": "Tests.CounterHolder", "counter": {"$asset": "Data/counter"}}]}]})");
    Write("Scenes/Empty.scene.json", R"({"objects": [{"name": "Root"}]})");
    Write("Prefabs/Holder.prefab.json",
          R"({"name": "Made", "components": [{"$type": "Tests.ResourceHolder", "text": {"$asset": "Data/onlyA"}}]})");
  }
  void TearDown() override { std::filesystem::remove_all(res); }
  void Write(const std::string& rel, const std::string& text) { std::ofstream(res / rel) << text; }
  EngineOptions Options() {
    EngineOptions o;
    o.resourcesDir = res;
    o.createDefaultSystems = false;
    return o;
  }
  static Scene* Load(const std::string& name) { return SceneManager::LoadScene(name, LoadSceneMode::Additive); }
  static void Unload(testing_support::TestEngine& t, Scene* scene) {
    auto op = SceneManager::UnloadSceneAsync(scene);
    t.Step();
    ASSERT_TRUE(op->isDone);
  }
  static Holder* HolderOf(Scene* scene) { return scene->GetRootGameObjects().front()->GetComponent<Holder>(); }
  std::filesystem::path res;
};

}  // namespace

TEST_F(ResourceOwners, ASharedResourceStaysWhileOneSceneHoldsItAndGoesWithTheLast) {
  testing_support::TestEngine t(Options());
  Scene* a = Load("A");
  Scene* b = Load("B");
  Ref<TextAsset> shared = HolderOf(a)->text;
  Ref<TextAsset> onlyA = HolderOf(a)->other;
  Ref<TextAsset> onlyB = HolderOf(b)->other;
  ASSERT_TRUE(shared && onlyA && onlyB);
  EXPECT_EQ(HolderOf(b)->text.get(), shared.get()) << "one object per path";
  const size_t loaded = t->resources().Count();

  Unload(t, a);
  EXPECT_FALSE(onlyA) << "what only the unloaded scene held is freed";
  ASSERT_TRUE(shared) << "the other scene still holds the shared one";
  EXPECT_EQ(shared->text, "shared");
  EXPECT_TRUE(onlyB);
  EXPECT_EQ(t->resources().Count(), loaded - 1);

  Unload(t, b);
  EXPECT_FALSE(shared);
  EXPECT_FALSE(onlyB);
  EXPECT_EQ(t->resources().Count(), loaded - 3);

  // Loaded again from its file, as new.
  Scene* again = Load("A");
  ASSERT_TRUE(HolderOf(again)->text);
  EXPECT_EQ(HolderOf(again)->text->text, "shared");
  EXPECT_EQ(HolderOf(again)->other->text, "only A");
  Unload(t, again);
  EXPECT_EQ(t->resources().Count(), loaded - 3);
}

TEST_F(ResourceOwners, WhatCodeAsksForByPathIsKeptForTheEngineLifetime) {
  // Code keeps what it loads as a plain pointer (a view's template, a font):
  // asked for before or after a scene brought it in, it stays.
  for (bool codeFirst : {true, false}) {
    SCOPED_TRACE(codeFirst ? "code first" : "scene first");
    testing_support::TestEngine t(Options());
    TextAsset* byCode = codeFirst ? Resources::Load<TextAsset>("Data/shared") : nullptr;
    Scene* a = Load("A");
    if (!codeFirst) byCode = Resources::Load<TextAsset>("Data/shared");
    Ref<TextAsset> onlyA = HolderOf(a)->other;
    Unload(t, a);
    EXPECT_FALSE(onlyA);
    EXPECT_EQ(Resources::Load<TextAsset>("Data/shared"), byCode);
    EXPECT_EQ(byCode->text, "shared");
  }
}

TEST_F(ResourceOwners, AReferenceCopiedIntoALiveObjectKeepsTheResource) {
  testing_support::TestEngine t(Options());
  GameObject* keeper = GameObject::Create("Keeper");
  DontDestroyOnLoad(keeper);
  auto* kept = keeper->AddComponent<Holder>();
  Scene* a = Load("A");
  Scene* other = Load("Empty");
  auto* inOther = other->GetRootGameObjects().front()->AddComponent<Holder>();
  kept->text = HolderOf(a)->other;      // into the persistent scene
  inOther->text = HolderOf(a)->text;    // into another level scene
  Unload(t, a);
  ASSERT_TRUE(kept->text);
  EXPECT_EQ(kept->text->text, "only A");
  ASSERT_TRUE(inOther->text);
  EXPECT_EQ(inOther->text->text, "shared");

  // The one in the other scene goes with that scene; the persistent one stays.
  Ref<TextAsset> shared = inOther->text;
  Unload(t, other);
  EXPECT_FALSE(shared);
  EXPECT_TRUE(kept->text);
}

TEST_F(ResourceOwners, APartOfAResourceFollowsItsOwners) {
  testing_support::TestEngine t(Options());
  Scene* packed = Load("Packed");
  Ref<Bundle> bundle = packed->GetRootGameObjects().front()->GetComponent<BundleHolder>()->bundle;
  ASSERT_TRUE(bundle && bundle->part);
  Ref<TextAsset> part = bundle->part;
  // Code asks for the bundle after the scene brought it in: its part is kept with it.
  Bundle* byCode = Resources::Load<Bundle>("Data/pack");
  Unload(t, packed);
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle.get(), byCode);
  ASSERT_TRUE(part);
  EXPECT_EQ(part->text, "part");
}

TEST_F(ResourceOwners, AResourceAndItsPartGoTogether) {
  testing_support::TestEngine t(Options());
  Scene* packed = Load("Packed");
  Ref<Bundle> bundle = packed->GetRootGameObjects().front()->GetComponent<BundleHolder>()->bundle;
  Ref<TextAsset> part = bundle->part;
  Unload(t, packed);
  EXPECT_FALSE(bundle);
  EXPECT_FALSE(part);
  Scene* again = Load("Packed");
  Ref<Bundle> reloaded = again->GetRootGameObjects().front()->GetComponent<BundleHolder>()->bundle;
  ASSERT_TRUE(reloaded && reloaded->part);
  EXPECT_EQ(reloaded->part->text, "part");
}

TEST_F(ResourceOwners, ATemplateInstantiatedIntoASceneIsOwnedByThatScene) {
  testing_support::TestEngine t(Options());
  Prefab* prefab = Resources::Load<Prefab>("Prefabs/Holder");
  ASSERT_TRUE(prefab);
  Scene* level = Load("Empty");
  GameObject* inLevel = Instantiate(prefab, level->GetRootGameObjects().front()->transform());
  Ref<TextAsset> levelText = inLevel->GetComponent<Holder>()->text;
  ASSERT_TRUE(levelText);
  Unload(t, level);
  EXPECT_FALSE(levelText) << "brought in for the level, it goes with the level";
  EXPECT_TRUE(Resources::Load<Prefab>("Prefabs/Holder")) << "the template itself was asked for by code";

  // Instantiated under a persistent object, the same template keeps what it brings in.
  GameObject* keeper = GameObject::Create("Keeper");
  DontDestroyOnLoad(keeper);
  GameObject* kept = Instantiate(prefab, keeper->transform());
  Ref<TextAsset> keptText = kept->GetComponent<Holder>()->text;
  Scene* a = Load("A");
  Unload(t, a);
  ASSERT_TRUE(keptText);
  EXPECT_EQ(keptText->text, "only A");
}

TEST_F(ResourceOwners, SharedDataAssetsAreNeverFreed) {
  // Data assets are shared state (totals, listener lists): a level that was
  // the first to use one must not take it along.
  testing_support::TestEngine t(Options());
  Scene* counted = Load("Counted");
  Ref<Counter> counter = counted->GetRootGameObjects().front()->GetComponent<CounterHolder>()->counter;
  ASSERT_TRUE(counter);
  counter->count = 7;
  Unload(t, counted);
  ASSERT_TRUE(counter);
  EXPECT_EQ(Resources::Load<Counter>("Data/counter")->count, 7);
}

TEST_F(ResourceOwners, ObjectsPutByCodeStay) {
  testing_support::TestEngine t(Options());
  auto made = std::make_unique<TextAsset>();
  made->text = "made";
  t->resources().Put("Data/shared", typeid(TextAsset), std::move(made));
  Scene* a = Load("A");
  Scene* b = Load("B");
  Ref<TextAsset> shared = HolderOf(a)->text;
  EXPECT_EQ(shared->text, "made");
  Unload(t, a);
  Unload(t, b);
  EXPECT_TRUE(shared);
}

TEST_F(ResourceOwners, ASceneThatKeepsItsResourcesLeavesThemCached) {
  // A room entered again and again (the shop's) keeps what it brought in.
  testing_support::TestEngine t(Options());
  Scene* a = Load("A");
  KeepResourcesOf(a);
  Ref<TextAsset> onlyA = HolderOf(a)->other;
  Unload(t, a);
  ASSERT_TRUE(onlyA);
  Scene* again = Load("A");
  EXPECT_EQ(HolderOf(again)->other.get(), onlyA.get());
  Unload(t, again);
  EXPECT_TRUE(onlyA);
}
