// The singleton forms: who gets recorded, duplicates, persistence, and the
// log lines of the find-or-create form.
#include <gtest/gtest.h>

#include "foundation/Singleton.h"
#include "online/backend/DeviceInfo.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "support/TestEngine.h"

using namespace platform;
using namespace LumaFox::Utilities;

namespace {

class Keeper : public SingletonPersistent<Keeper> {};
class Local : public SingletonMonoBehavior<Local> {};
class GameApplication : public SingletonPersistentAutoCreate<GameApplication> {};
class LocalAuto : public SingletonMonoAutoCreate<LocalAuto> {};

TEST(Singletons, PersistentKeepsTheFirstAndTheDuplicateDestroysItsObject) {
  testing_support::TestEngine t;
  GameObject* parent = GameObject::Create("parent");
  GameObject* first = GameObject::Create("first");
  first->transform()->SetParent(parent->transform());
  Keeper* k = first->AddComponent<Keeper>();
  EXPECT_EQ(Keeper::Instance(), k);
  EXPECT_EQ(first->transform()->parent(), nullptr) << "detached to the root";
  EXPECT_EQ(first->scene(), SceneManager::PersistentScene());

  // A scene that brings its own copy.
  t->scenes().LoadFromJson(Json::parse(R"({"objects": [{"name": "second", "components": [{"$type": "Tests.Keeper"}]}]})"),
                           "Next", "");
  Ref<GameObject> second = GameObject::Find("second");
  t.Step(1);
  EXPECT_FALSE(second);
  EXPECT_EQ(Keeper::Instance(), k);
  Destroy(first);
  t.Step(1);
  EXPECT_EQ(Keeper::Instance(), nullptr) << "a destroyed instance reads as none";
}

TEST(Singletons, SceneLocalInstanceEndsWithItsSceneAndTheNextOneTakesOver) {
  testing_support::TestEngine t;
  Scene* s = t->scenes().LoadFromJson(Json::parse(R"({"objects": [{"name": "l", "components": [{"$type": "Tests.Local"}]}]})"),
                                      "Level", "");
  Local* first = Local::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->gameObject()->scene(), s) << "no persistence for the scene-local form";
  SceneManager::UnloadSceneAsync(s);
  t.Step(1);
  EXPECT_EQ(Local::Instance(), nullptr);
  Local* next = GameObject::Create("again")->AddComponent<Local>();
  EXPECT_EQ(Local::Instance(), next);
}

TEST(Singletons, AutoCreateMakesAnObjectNamedAfterTheType) {
  testing_support::TestEngine t;
  LogCapture cap;
  GameApplication* app = GameApplication::Instance();
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(app->gameObject()->name, "GameApplication");
  EXPECT_EQ(app->gameObject()->scene(), SceneManager::PersistentScene());
  EXPECT_EQ(GameApplication::Instance(), app);
  EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
  // "Don't have ..." goes to Info, which only debug builds write.
  EXPECT_EQ(cap.Contains("Don't have GameApplication on Scene"), LumaFox::Logger::kDebugLines);
}

TEST(Singletons, AutoCreateWithTwoPresentRecordsTheFirstAndLogsOneError) {
  testing_support::TestEngine t;
  GameApplication* a = GameObject::Create("a")->AddComponent<GameApplication>();
  GameObject::Create("b")->AddComponent<GameApplication>();
  LogCapture cap;
  EXPECT_EQ(GameApplication::Instance(), a);
  ASSERT_EQ(cap.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "[LumaFox]There is more than one GameApplication in the scene."));
  EXPECT_EQ(a->gameObject()->scene(), SceneManager::PersistentScene());
  // A later copy destroys its own object once an instance is recorded.
  Ref<GameObject> late = GameObject::Create("late");
  late->AddComponent<GameApplication>();
  t.Step(1);
  EXPECT_FALSE(late);
}

// Reads the scene-local find-or-create slot from its OnDestroy, which runs
// after the instance's own in the same destroy point: the instance is still in
// memory there, so only a cleared slot makes the read look again.
LocalAuto* gReadInOnDestroy = nullptr;
class SlotReader : public MonoBehaviour {
 public:
  void OnDestroy() override { gReadInOnDestroy = LocalAuto::Instance(); }
};

TEST(Singletons, SceneLocalAutoCreateClearsItsSlotWhenDestroyed) {
  testing_support::TestEngine t;
  LocalAuto* x = LocalAuto::Instance();
  ASSERT_NE(x, nullptr);
  EXPECT_NE(x->gameObject()->scene(), SceneManager::PersistentScene());
  GameObject* reader = GameObject::Create("reader");
  reader->AddComponent<SlotReader>();
  gReadInOnDestroy = nullptr;
  Destroy(x->gameObject());
  Destroy(reader);
  t.Step(1);
  ASSERT_NE(gReadInOnDestroy, nullptr);
  EXPECT_NE(gReadInOnDestroy, x) << "the slot still held the destroyed instance";
  EXPECT_EQ(LocalAuto::Instance(), gReadInOnDestroy);
  EXPECT_EQ(LocalAuto::Instance()->gameObject()->name, "LocalAuto");
}

TEST(Singletons, SceneLocalAutoCreateClearsItsSlotWhenTheApplicationQuits) {
  testing_support::TestEngine t;
  LocalAuto* x = LocalAuto::Instance();
  ASSERT_NE(x, nullptr);
  t->Shutdown();
  // The slot is empty, so the next read looks the type up again (and finds
  // the live instance); the look-up writes its line in debug builds.
  LogCapture cap;
  EXPECT_EQ(LocalAuto::Instance(), x);
  EXPECT_EQ(cap.Contains("Don't have LocalAuto on Scene"), LumaFox::Logger::kDebugLines);
}

struct FreshPlain {
  int created = ++count;
  static inline int count = 0;
};

TEST(Singletons, PlainSingletonIsCreatedOnceOnFirstRead) {
  EXPECT_EQ(FreshPlain::count, 0) << "nothing is made before the first read";
  FreshPlain* a = Singleton<FreshPlain>::Instance();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(FreshPlain::count, 1);
  EXPECT_EQ(a->created, 1);
  FreshPlain* b = Singleton<FreshPlain>::Instance();
  EXPECT_EQ(a, b);
  EXPECT_EQ(FreshPlain::count, 1);
}

}  // namespace

static auto r1 = Register<Keeper>("Tests.Keeper");
static auto r2 = Register<Local>("Tests.Local");
static auto r3 = Register<GameApplication>("Tests.GameApplication");
static auto r4 = Register<LocalAuto>("Tests.LocalAuto");
