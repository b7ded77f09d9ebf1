// The widgets as content sees them: the templates of the widget folder load
// wired up, and every widget type is read from a scene file by its name.
#include <gtest/gtest.h>

#include "WidgetFixture.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"
#include "platform/render/Material.h"
#include "platform/render/Shader.h"
#include "ui/widgets/AutoDestroy.h"
#include "ui/widgets/AutoRotation.h"
#include "ui/widgets/CustomizeButton.h"
#include "ui/widgets/MarkChild.h"
#include "ui/widgets/MaterialLoader.h"
#include "ui/widgets/PrefabLoader.h"
#include "ui/widgets/ProgressText.h"
#include "ui/widgets/RotationDelay.h"
#include "ui/widgets/TargetUpdater.h"

namespace {

using namespace platform;
using namespace widgets_test;

// The log capture opens before the first template is loaded, so errors raised while loading,
// during the frame or by the later material load all count towards the check at the end.
TEST_F(WidgetTest, TemplatesLoadWiredUp) {
  LogCapture log;
  GameObject* progressGo = FromTemplate("ProgressText");
  GameObject* targetGo = FromTemplate("TargetUpdater");
  GameObject* buttonGo = FromTemplate("CustomizeButton");
  // Fatal on purpose: each of the three pointers is dereferenced below, so a template that did not
  // load has to end the test here.
  ASSERT_TRUE(progressGo && targetGo && buttonGo);
  t.Step();

  auto* progress = progressGo->GetComponent<LumaFox::ProgressText>();
  ASSERT_NE(progress, nullptr);
  EXPECT_TRUE(progress->text);
  ASSERT_TRUE(progress->animator);
  // The two animators spell their parameters differently: "Show" on this one, lower-case "show"
  // and "hide" on the target counter.
  EXPECT_TRUE(progress->animator->HasParameter("Show"));

  auto* target = targetGo->GetComponent<LumaFox::TargetUpdater>();
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->maxTarget, 4);
  EXPECT_TRUE(target->content);
  ASSERT_TRUE(target->animator);
  EXPECT_TRUE(target->animator->HasParameter("show"));
  EXPECT_TRUE(target->animator->HasParameter("hide"));

  auto* button = buttonGo->GetComponent<LumaFox::CustomizeButton>();
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->CustomButton);
  EXPECT_TRUE(button->ButtonIcon);
  // The size is asserted before entries 0 and 1 are read, since indexing a shorter list would run
  // past its end.
  ASSERT_EQ(button->statusIcon.size(), 2u);
  EXPECT_TRUE(button->statusIcon[0] && button->statusIcon[1]);
  EXPECT_EQ(button->statusColor.size(), 2u);

  Material* composite = Resources::Load<Material>("UI/Widgets/OutlineComposite");
  ASSERT_NE(composite, nullptr);
  ASSERT_NE(composite->shader(), nullptr);
  EXPECT_EQ(composite->shader()->shaderName(), "Custom/OutlineComposite");
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  // The count above already fails the test; this loop adds the text of each error so that the
  // failure says what went wrong.
  for (const LogEntry& e : log.entries())
    if (e.level == LogLevel::Error) ADD_FAILURE() << e.message;
}

TEST_F(WidgetTest, SceneFilesNameEveryWidgetType) {
  // Each "$id" is a handle within the file and "$ref" points back at it: meshRenderer refers to 3,
  // the MeshRenderer beside it, and both display fields refer to 2, the carrier's own transform.
  const Json scene = Json::parse(R"({"objects": [
    {"id": 1, "name": "Carrier", "transform": {"$id": 2},
     "components": [
       {"$type": "MeshRenderer", "$id": 3},
       {"$type": "LumaFox.MaterialLoader", "$id": 4, "materialName": "Gold", "meshRenderer": {"$ref": 3}},
       {"$type": "LumaFox.PrefabLoader", "$id": 5, "itemName": "Hat_01", "display": {"$ref": 2}},
       {"$type": "LumaFox.MarkChild", "$id": 6},
       {"$type": "LumaFox.AutoRotation", "$id": 7, "direction": [0, 45, 0]},
       {"$type": "LumaFox.RotationDelay", "$id": 8, "display": {"$ref": 2}, "rotateAngle": 45, "waitTimer": 1},
       {"$type": "LumaFox.AutoDestroy", "$id": 9, "time": 5}]}]})");
  LogCapture log;
  Scene* s = t->scenes().LoadFromJson(scene, "Widgets", "");
  ASSERT_NE(s, nullptr);
  GameObject* go = GameObject::Find("Carrier");
  ASSERT_NE(go, nullptr);
  auto* material = go->GetComponent<LumaFox::MaterialLoader>();
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->materialName, "Gold");
  // Compared by address: the reference has to resolve to the very component on this object, not to
  // an equal one elsewhere.
  EXPECT_EQ(material->meshRenderer.get(), go->GetComponent<MeshRenderer>());
  auto* prefab = go->GetComponent<LumaFox::PrefabLoader>();
  ASSERT_NE(prefab, nullptr);
  EXPECT_EQ(prefab->itemName, "Hat_01");
  EXPECT_EQ(prefab->display.get(), go->transform());
  // MarkChild is given no fields in the scene text, so its presence is all there is to check.
  EXPECT_NE(go->GetComponent<LumaFox::MarkChild>(), nullptr);
  EXPECT_EQ(go->GetComponent<LumaFox::AutoRotation>()->direction, Vector3(0, 45, 0));
  auto* delay = go->GetComponent<LumaFox::RotationDelay>();
  EXPECT_FLOAT_EQ(delay->rotateAngle, 45);
  // The scene text gives no rotationTimer, so 0.15 has to come from the component itself, while 45
  // and 1 around it come from the file.
  EXPECT_FLOAT_EQ(delay->rotationTimer, 0.15f);
  EXPECT_FLOAT_EQ(delay->waitTimer, 1);
  EXPECT_FLOAT_EQ(go->GetComponent<LumaFox::AutoDestroy>()->time, 5);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

}  // namespace
