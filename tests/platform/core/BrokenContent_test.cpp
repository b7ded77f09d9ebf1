// Broken scene, template and data-asset files never end the game: keys of the
// wrong kind skip their object, component or override with an error naming
// the file and the field; files nested too deeply are refused.
#include <gtest/gtest.h>

#include <unistd.h>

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

class Sturdy : public MonoBehaviour {
 public:
  float speed = 1;
  Vector3 offset{1, 2, 3};
  void Fields(FieldVisitor& v) override {
    MonoBehaviour::Fields(v);
    v("speed", speed)("offset", offset);
  }
};
auto regSturdy = Register<Sturdy>("Tests.Sturdy");

class Tuning : public DataAsset {
 public:
  int level = 3;
  void Fields(FieldVisitor& v) override {
    DataAsset::Fields(v);
    v("level", level);
  }
};
auto regTuning = Register<Tuning>("Tests.Tuning");

class BrokenContent : public ::testing::Test {
 protected:
  void SetUp() override {
    res = std::filesystem::temp_directory_path() / ("lumafox-broken-" + std::to_string(::getpid()));
    std::filesystem::remove_all(res);
    std::filesystem::create_directories(res / "Prefabs");
    std::filesystem::create_directories(res / "Scenes");
    std::filesystem::create_directories(res / "Data");
    Write("Prefabs/Crate.prefab.json", R"({"name": "Crate", "components": [{"$type": "Tests.Sturdy", "speed": 2}],
        "children": [{"name": "Lid", "components": [{"$type": "Tests.Sturdy"}]}]})");
  }
  void TearDown() override { std::filesystem::remove_all(res); }
  void Write(const std::string& rel, const std::string& text) { std::ofstream(res / rel) << text; }
  EngineOptions Options() {
    EngineOptions o;
    o.resourcesDir = res;
    return o;
  }
  std::filesystem::path res;
};

// Objects nested `levels` deep as JSON text, built without recursion.
std::string NestedObjects(int levels) {
  std::string text = R"({"objects": [)";
  for (int i = 0; i < levels; ++i) text += R"({"name": "N)" + std::to_string(i) + R"(", "children": [)";
  for (int i = 0; i < levels; ++i) text += "]}";
  return text + "]}";
}

int DepthBelow(GameObject* go) {
  int depth = 0;
  for (Transform* t = go->transform(); t->childCount() > 0; t = t->GetChild(0)) ++depth;
  return depth;
}

}  // namespace

TEST_F(BrokenContent, AKeyOfTheWrongKindSkipsItsEntryAndNamesTheField) {
  struct Case {
    const char* name;
    const char* broken;        // the second object of the scene
    bool objectKept;           // the broken object (named "B" when kept) is there
    int sturdies;              // its components of the test type, when kept
    const char* logged;        // part of the error line
  };
  const Case cases[] = {
      {"name as a number", R"({"name": 5})", false, 0, "objects[1].name: expected a text, found a number; object skipped"},
      {"active as a text", R"({"name": "B", "active": "yes"})", false, 0, "objects[1].active: expected true or false"},
      {"layer as an object", R"({"name": "B", "layer": {}})", false, 0, "objects[1].layer: expected a whole number or a text"},
      {"tag as a number", R"({"name": "B", "tag": 3})", false, 0, "objects[1].tag: expected a text"},
      {"id as a text", R"({"name": "B", "id": "7"})", false, 0, "objects[1].id: expected a whole number"},
      {"transform as a list", R"({"name": "B", "transform": [1, 2]})", false, 0, "objects[1].transform: expected an object"},
      {"transform type as a number", R"({"name": "B", "transform": {"$type": 4}})", false, 0,
       "objects[1].transform.$type: expected a text"},
      {"components as an object", R"({"name": "B", "components": {}})", false, 0, "objects[1].components: expected a list"},
      {"children as a text", R"({"name": "B", "children": "none"})", false, 0, "objects[1].children: expected a list"},
      {"an entry that is a number", "7", false, 0, "objects[1]: expected an object, found a number"},
      {"template as a number", R"({"name": "B", "template": 1})", false, 0, "objects[1].template: expected a text"},
      {"component type as a number", R"({"name": "B", "components": [{"$type": 12}, {"$type": "Tests.Sturdy"}]})", true,
       1, "B.components[0].$type: expected a text, found a number; component skipped"},
      {"component enabled as a text",
       R"({"name": "B", "components": [{"$type": "Tests.Sturdy", "enabled": "no"}, {"$type": "Tests.Sturdy"}]})", true,
       1, "B.components[0].enabled: expected true or false"},
      {"component as a text", R"({"name": "B", "components": ["Tests.Sturdy"]})", true, 0,
       "B.components[0]: expected an object, found a text"},
      {"component id as a text", R"({"name": "B", "components": [{"$type": "Tests.Sturdy", "$id": "x"}]})", true, 0,
       "B.components[0].$id: expected a whole number"},
      {"override as a number", R"({"name": "B", "template": "Prefabs/Crate", "overrides": [3]})", true, 1,
       "objects[1].overrides[0]: expected an object, found a number; override skipped"},
      {"override path as a number",
       R"({"name": "B", "template": "Prefabs/Crate", "overrides": [{"path": 1, "fields": {"speed": 9}}]})", true, 1,
       "objects[1].overrides[0].path: expected a text"},
      {"override type as a number",
       R"({"name": "B", "template": "Prefabs/Crate", "overrides": [{"path": "", "$type": 1}]})", true, 1,
       "objects[1].overrides[0].$type: expected a text"},
      {"override fields as a list",
       R"({"name": "B", "template": "Prefabs/Crate", "overrides": [{"path": "", "$type": "Tests.Sturdy", "fields": []}]})",
       true, 1, "objects[1].overrides[0].fields: expected an object"},
      {"override enabled as a number",
       R"({"name": "B", "template": "Prefabs/Crate", "overrides": [{"path": "", "$type": "Tests.Sturdy", "enabled": 0}]})",
       true, 1, "objects[1].overrides[0].enabled: expected true or false"},
      {"template instance name as a number", R"({"name": 2, "template": "Prefabs/Crate"})", false, 0,
       "objects[1].name: expected a text"},
      {"template instance overrides as an object", R"({"name": "B", "template": "Prefabs/Crate", "overrides": {}})",
       false, 0, "objects[1].overrides: expected a list"},
  };
  testing_support::TestEngine t(Options());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("Scenes/Broken.scene.json", std::string(R"({"objects": [{"name": "A"}, )") + c.broken + "]}");
    t.engine().scenes().ScanBuildList();
    Log::SetStderrEnabled(false);
    LogCapture cap;
    Scene* scene = SceneManager::LoadScene("Broken");
    Log::SetStderrEnabled(true);
    ASSERT_NE(scene, nullptr);
    const auto roots = scene->GetRootGameObjects();
    ASSERT_EQ(roots.size(), c.objectKept ? 2u : 1u);
    EXPECT_EQ(roots[0]->name, "A") << "the rest of the file loads";
    if (c.objectKept) {
      EXPECT_EQ(roots[1]->name, "B");
      EXPECT_EQ(static_cast<int>(roots[1]->GetComponents<Sturdy>().size()), c.sturdies);
      const bool fromTemplate = std::string(c.broken).find("Prefabs/Crate") != std::string::npos;
      if (auto* s = roots[1]->GetComponent<Sturdy>(); s && fromTemplate)
        EXPECT_FLOAT_EQ(s->speed, 2.0f) << "a skipped override changes nothing";
    }
    EXPECT_TRUE(cap.Contains(LogLevel::Error, std::string("Scenes/Broken: ") + c.logged));
  }
}

TEST_F(BrokenContent, AFieldOfTheWrongKindKeepsItsDefaultAndTheOtherFieldsLoad) {
  Write("Scenes/Fields.scene.json", R"({"objects": [{"name": "A", "components": [
      {"$type": "Tests.Sturdy", "offset": {"x": "left", "y": 5}, "speed": 4}]}]})");
  testing_support::TestEngine t(Options());
  Log::SetStderrEnabled(false);
  LogCapture cap;
  Scene* scene = SceneManager::LoadScene("Fields");
  Log::SetStderrEnabled(true);
  ASSERT_NE(scene, nullptr);
  auto* s = scene->GetRootGameObjects()[0]->GetComponent<Sturdy>();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->offset, Vector3(1, 2, 3));
  EXPECT_FLOAT_EQ(s->speed, 4.0f);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "offset: expected [x, y, z]"));
}

TEST_F(BrokenContent, DeepNestingIsRefusedWithAnError) {
  struct Case {
    const char* name;
    int levels;
    int builtDepth;  // levels below the root object that were built; -1: nothing loads
    const char* logged;
  };
  const Case cases[] = {
      {"twenty thousand levels", 20000, -1, "nests deeper than 256 levels; nothing of it is loaded"},
      {"past the object limit", 110, 99, "objects nest deeper than 100 levels; the deeper objects are skipped"},
      {"within both limits", 60, 59, ""},
  };
  testing_support::TestEngine t(Options());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("Scenes/Deep.scene.json", NestedObjects(c.levels));
    t.engine().scenes().ScanBuildList();
    Log::SetStderrEnabled(false);
    LogCapture cap;
    Scene* scene = SceneManager::LoadScene("Deep");
    Log::SetStderrEnabled(true);
    ASSERT_NE(scene, nullptr);
    if (c.builtDepth < 0) {
      EXPECT_EQ(scene->rootCount(), 0);
    } else {
      ASSERT_EQ(scene->rootCount(), 1);
      EXPECT_EQ(DepthBelow(scene->GetRootGameObjects()[0]), c.builtDepth);
    }
    if (*c.logged)
      EXPECT_TRUE(cap.Contains(LogLevel::Error, c.logged));
    else
      EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
  }
}

TEST_F(BrokenContent, BrokenTemplatesAndDataAssetsAreNoneAndLogged) {
  std::string deep = R"({"name": "Deep", "children": [)";
  for (int i = 0; i < 20000; ++i) deep += R"({"children": [)";
  for (int i = 0; i < 20000; ++i) deep += "]}";
  deep += "]}";
  Write("Prefabs/Deep.prefab.json", deep);
  Write("Data/Typed.asset.json", R"({"$type": 5, "level": 9})");
  Write("Data/List.asset.json", R"([1, 2])");
  Write("Data/Good.asset.json", R"({"$type": "Tests.Tuning", "level": 9})");
  testing_support::TestEngine t(Options());
  Log::SetStderrEnabled(false);
  LogCapture cap;
  EXPECT_EQ(Resources::Load<Prefab>("Prefabs/Deep"), nullptr);
  EXPECT_EQ(Resources::Load<Tuning>("Data/Typed"), nullptr);
  EXPECT_EQ(Resources::Load<Tuning>("Data/List"), nullptr);
  Log::SetStderrEnabled(true);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "the template nests deeper than 256 levels"));
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "$type: expected a text, found a number"));
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "a data asset must be an object, found a list"));
  auto* good = Resources::Load<Tuning>("Data/Good");
  ASSERT_NE(good, nullptr);
  EXPECT_EQ(good->level, 9);
}
