// View templates: loaded by path on first use and kept for the process, a
// path without a template remembered as such; and a push whose template is
// missing or carries no view fails cleanly: an error line, no callback, and
// the manager free again at once.
#include <gmock/gmock.h>

#include "ViewFixture.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace view_tests {
namespace {

class Templates : public ViewFixture {};

struct BadTemplate {
  const char* name;
  bool registerTemplate;  // false: nothing at the path at all
  const char* error;
};

void PrintTo(const BadTemplate& c, std::ostream* os) { *os << c.name; }

class FailedPush : public ViewFixture, public ::testing::WithParamInterface<BadTemplate> {};

TEST_P(FailedPush, LogsClearsTheTransitionAndCallsNothing) {
  const BadTemplate& c = GetParam();
  std::string path = "UI/Views/" + std::string(c.name);
  if (c.registerTemplate) MakeTemplate(c.name, {.withView = false});
  const size_t objectsBefore = platform::FindObjectsOfType<platform::Transform>(true).size();

  platform::LogCapture cap;
  bool called = false;
  manager->PushView(path, UILayer::FOREGROUND, [&](UIView*) { called = true; });
  EXPECT_TRUE(cap.Contains(platform::LogLevel::Error, c.error)) << "error line for " << path;
  EXPECT_FALSE(manager->IsInTransition());
  EXPECT_TRUE(manager->IsReady());
  t.Step(2);
  EXPECT_FALSE(called);
  EXPECT_TRUE(manager->IsLayerEmpty(UILayer::FOREGROUND));
  EXPECT_EQ(platform::FindObjectsOfType<platform::Transform>(true).size(), objectsBefore)
      << "no half-built view is left behind";

  // The manager goes on serving requests.
  EXPECT_NE(PushNow(MakeTemplate("Fine")), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailedPush,
    ::testing::Values(BadTemplate{"TestMissing", false, "No view template at \"UI/Views/TestMissing\""},
                      BadTemplate{"TestNoView", true, "The view template \"UI/Views/TestNoView\" carries no UIView"}),
    [](const ::testing::TestParamInfo<BadTemplate>& info) { return std::string(info.param.name); });

TEST_F(Templates, FailedPushInTheQueueLetsTheNextRequestRun) {
  manager->PushView(MakeTemplate("Slow", {.manual = true}), UILayer::FOREGROUND);
  bool missingShown = false, nextShown = false;
  manager->PushView("UI/Views/TestMissing", UILayer::FOREGROUND, [&](UIView*) { missingShown = true; });
  manager->PushView(MakeTemplate("Next"), UILayer::FOREGROUND, [&](UIView*) { nextShown = true; });
  for (auto* v : platform::FindObjectsOfType<JournalView>()) v->OnEndPlayingAnimShow();
  platform::LogCapture cap;
  t.Step(4);
  EXPECT_TRUE(cap.Contains(platform::LogLevel::Error, "No view template at \"UI/Views/TestMissing\""));
  EXPECT_FALSE(missingShown);
  EXPECT_TRUE(nextShown);
  EXPECT_EQ(manager->GetTopMenuName(UILayer::FOREGROUND), "Next(Clone)");
}

TEST_F(Templates, LoadedOnFirstUseAndKeptByPath) {
  std::string path = MakeTemplate("Shop");
  EXPECT_EQ(manager->prefabCache.count(path), 0u);
  PushNow(path);
  ASSERT_EQ(manager->prefabCache.count(path), 1u);
  EXPECT_EQ(manager->prefabCache.at(path).get(), platform::Resources::Load<platform::Prefab>(path));
}

TEST_F(Templates, SecondPushUsesTheCachedTemplate) {
  std::string path = MakeTemplate("Shop");
  PushNow(path);
  PopAndSettle();
  // Whatever the cache holds for the path is what the next push builds.
  std::string other = MakeTemplate("Other");
  manager->prefabCache[path] = platform::Resources::Load<platform::Prefab>(other);
  PushNow(path);
  EXPECT_EQ(manager->GetTopMenuName(UILayer::FOREGROUND), "Other(Clone)");
}

TEST_F(Templates, MissingTemplateIsRememberedAndNotLookedUpAgain) {
  const std::string path = "UI/Views/TestLate";
  manager->PushView(path, UILayer::FOREGROUND);
  ASSERT_EQ(manager->prefabCache.count(path), 1u);
  EXPECT_FALSE(manager->prefabCache.at(path)) << "kept as none";

  // A template that turns up later under the same path is not seen.
  MakeTemplate("TestLate");
  ASSERT_NE(platform::Resources::Load<platform::Prefab>(path), nullptr);
  platform::LogCapture cap;
  bool called = false;
  manager->PushView(path, UILayer::FOREGROUND, [&](UIView*) { called = true; });
  EXPECT_FALSE(called);
  EXPECT_TRUE(cap.Contains(platform::LogLevel::Error, "No view template at \"UI/Views/TestLate\""));
  EXPECT_TRUE(manager->IsReady());
}

TEST_F(Templates, TheCacheOutlivesSceneLoads) {
  std::string path = MakeTemplate("Shop");
  PushNow(path);
  platform::SceneManager::LoadScene("TestUIViews");
  t.Step(2);
  ASSERT_NE(UIManager::Instance(), nullptr);
  EXPECT_EQ(UIManager::Instance(), manager) << "the manager survives the load; the scene's copy goes";
  EXPECT_EQ(manager->prefabCache.count(path), 1u);
}

}  // namespace
}  // namespace view_tests
