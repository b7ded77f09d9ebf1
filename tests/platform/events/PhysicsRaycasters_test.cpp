/*
 * Checks that pointer input reaches objects with 2D and 3D colliders through casters placed on a
 * camera. A tap is injected in screen pixels, the caster turns it into a hit in the world, and
 * Pick on the hit object counts the press and click. The screen is 540 by 960 pixels and the
 * camera shows 10 units of height, so one unit is 96 pixels and (270, 480) is the world origin.
 */
#include "platform/events/PhysicsRaycasters.h"

#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/physics2d/BoxCollider2D.h"
#include "platform/physics3d/Collider.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiTestUtil.h"
#include "support/TestEngine.h"

namespace {

using namespace platform;

class Pick : public MonoBehaviour, public IPointerDownHandler, public IPointerClickHandler {
 public:
  int downs = 0, clicks = 0;
  Vector3 lastWorld;
  void OnPointerDown(PointerEventData* e) override {
    ++downs;
    // Kept so that a test can check where in the world the ray hit, not just which object.
    lastWorld = e->pointerCurrentRaycast.worldPosition;
  }
  void OnPointerClick(PointerEventData*) override { ++clicks; }
};

class PhysicsCasterTest : public ::testing::Test {
 protected:
  // An orthographic camera showing 10 units of height around the origin.
  Camera* MakeCamera() {
    GameObject* go = GameObject::Create("Main Camera");
    go->tag = "MainCamera";
    // Moved back along z so that objects at z 0 lie in front of the camera.
    go->transform()->SetPosition({0, 0, -10});
    auto* cam = go->AddComponent<Camera>();
    cam->orthographic = true;
    // Half of the visible height, so 5 gives the 10 units.
    cam->orthographicSize = 5;
    return cam;
  }
  void Tap(Vector2 p) {
    Input::InjectPointer({0, PointerSample::Kind::Down, p});
    Input::InjectPointer({0, PointerSample::Kind::Up, p});
    t.Step();
  }
  testing_support::TestEngine t;
};

TEST_F(PhysicsCasterTest, TouchesReach2DCollidersThroughTheCamera) {
  Camera* cam = MakeCamera();
  cam->gameObject()->AddComponent<Physics2DRaycaster>();
  GameObject* pin = GameObject::Create("Pin");
  pin->transform()->SetPosition({2, 1, 0});
  pin->AddComponent<BoxCollider2D>()->SetSize({1, 1});
  auto* pick = pin->AddComponent<Pick>();
  t.Step();
  // Works out to (462, 576): 2 and 1 units of 96 pixels from the centre.
  Vector3 screen = cam->WorldToScreenPoint({2, 1, 0});
  Tap({screen.x, screen.y});
  EXPECT_EQ(pick->downs, 1);
  EXPECT_EQ(pick->clicks, 1);
  EXPECT_NEAR(pick->lastWorld.x, 2, 0.01f);
  Tap({10, 10});  // empty space
  EXPECT_EQ(pick->downs, 1);
}

TEST_F(PhysicsCasterTest, NearestOf3DCollidersTakesThePress) {
  Camera* cam = MakeCamera();
  cam->gameObject()->AddComponent<PhysicsRaycaster>();
  GameObject* front = GameObject::Create("Front");
  front->transform()->SetPosition({0, 0, 0});
  front->AddComponent<BoxCollider>();
  auto* frontPick = front->AddComponent<Pick>();
  GameObject* back = GameObject::Create("Back");
  back->transform()->SetPosition({0, 0, 5});
  back->AddComponent<BoxCollider>();
  auto* backPick = back->AddComponent<Pick>();
  t.Step();
  // Both boxes lie on this ray, at z 0 and z 5, and only the nearer gets the press. Its hit point
  // is on the face towards the camera, half a unit before its centre.
  Tap({270, 480});
  EXPECT_EQ(frontPick->downs, 1);
  EXPECT_EQ(backPick->downs, 0);
  EXPECT_NEAR(frontPick->lastWorld.z, -0.5f, 0.01f);
}

TEST_F(PhysicsCasterTest, UiOverTheWorldTakesTheTouchAndAnswersOverUi) {
  Camera* cam = MakeCamera();
  cam->gameObject()->AddComponent<Physics2DRaycaster>();
  GameObject* ground = GameObject::Create("Ground");
  // Larger than the view, so every tap on the screen has the ground under it.
  ground->AddComponent<BoxCollider2D>()->SetSize({20, 20});
  auto* groundPick = ground->AddComponent<Pick>();
  RectTransform* canvasRect = ui_test::NewRect("Canvas");
  canvasRect->gameObject()->AddComponent<Canvas>();
  canvasRect->gameObject()->AddComponent<GraphicRaycaster>();
  RectTransform* bar = ui_test::NewRect("Bar", canvasRect);
  bar->SetAnchorMin({0, 1});
  bar->SetAnchorMax({1, 1});
  bar->SetPivot({0.5f, 1});
  // Stretched across the top edge and 100 high, the bar covers y 860 to 960: a tap at 930 is on
  // it, one at 400 is below.
  bar->SetSizeDelta({0, 100});
  auto* barPick = bar->gameObject()->AddComponent<Image>()->gameObject()->AddComponent<Pick>();
  t.Step();

  Tap({270, 930});  // on the bar, over the ground
  EXPECT_EQ(barPick->downs, 1);
  EXPECT_EQ(groundPick->downs, 0);
  Input::InjectPointer({0, PointerSample::Kind::Down, {270, 400}});
  t.Step();
  EXPECT_EQ(groundPick->downs, 1);
  EXPECT_FALSE(EventSystem::current()->IsPointerOverGameObject(0));
}

TEST_F(PhysicsCasterTest, EventMaskAndCullingMaskFilterLayers) {
  Camera* cam = MakeCamera();
  auto* caster = cam->gameObject()->AddComponent<Physics2DRaycaster>();
  GameObject* thing = GameObject::Create("Thing");
  thing->layer = 4;
  thing->AddComponent<BoxCollider2D>()->SetSize({2, 2});
  auto* pick = thing->AddComponent<Pick>();
  t.Step();
  // Every bit but that of layer 4, the layer of the object.
  caster->eventMask = ~(1u << 4);
  Tap({270, 480});
  EXPECT_EQ(pick->downs, 0);
  // Opened fully again, so that the next miss is due to the camera's mask alone. The last tap,
  // with both masks open, shows that the object can be hit.
  caster->eventMask = 0xffffffffu;
  cam->cullingMask = ~(1u << 4);
  Tap({270, 480});
  EXPECT_EQ(pick->downs, 0);
  cam->cullingMask = 0xffffffffu;
  Tap({270, 480});
  EXPECT_EQ(pick->downs, 1);
}

}  // namespace
