// The remembering 3D ray caster: pointer events reach colliders through the
// camera, the hits of the last cast are kept nearest first, and the texture
// coordinate of the nearest one can be read back.
#include <gtest/gtest.h>

#include "WidgetFixture.h"
#include "platform/events/EventSystem.h"
#include "platform/input/Input.h"
#include "platform/physics3d/Collider.h"
#include "platform/physics3d/PhysicsMesh.h"
#include "platform/render/Camera.h"
#include "ui/widgets/MyPhysicsRaycaster.h"

namespace {

using namespace platform;
using namespace widgets_test;
using LumaFox::MyPhysicsRaycaster;

// Counts the events it receives and copies the raycast result during the press, so a test can look
// at it once the event is over.
class Pick : public MonoBehaviour, public IPointerDownHandler, public IPointerClickHandler {
 public:
  int downs = 0, clicks = 0;
  RaycastResult press;
  void OnPointerDown(PointerEventData* e) override {
    ++downs;
    press = e->pointerCurrentRaycast;
  }
  void OnPointerClick(PointerEventData*) override { ++clicks; }
};

class MyPhysicsRaycasterTest : public WidgetTest {
 protected:
  void SetUp() override {
    // An orthographic camera showing 10 units of height around the origin.
    GameObject* go = GameObject::Create("Main Camera");
    go->tag = "MainCamera";
    // The camera looks along +z from here, so a smaller z is nearer to it and front faces have
    // normals pointing to -z.
    go->transform()->SetPosition({0, 0, -10});
    cam = go->AddComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 5;
    caster = go->AddComponent<MyPhysicsRaycaster>();
  }
  // The collider keeps its default size of one unit, so its front face lies half a unit before the
  // given position.
  GameObject* Box(const std::string& name, Vector3 at) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(at);
    go->AddComponent<BoxCollider>();
    return go;
  }
  // A 2 x 2 quad facing the camera, its uvs running 0..1 from the bottom-left corner.
  GameObject* Quad(Vector3 at) {
    GameObject* go = GameObject::Create("Quad");
    go->transform()->SetPosition(at);
    PhysicsMesh mesh;
    // The corners run clockwise as seen from the camera. With these uvs a local point maps to ((x
    // + 1) / 2, (y + 1) / 2).
    mesh.vertices = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
    mesh.triangles = {0, 1, 2, 0, 2, 3};
    mesh.uvs = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    go->AddComponent<MeshCollider>()->SetMesh(mesh);
    return go;
  }
  Vector2 ScreenOf(Vector3 world) const {
    Vector3 s = cam->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  // Takes the full way through input and event system. Down and up are queued together, so one
  // step delivers the press and the click.
  void Tap(Vector2 p) {
    Input::InjectPointer({0, PointerSample::Kind::Down, p});
    Input::InjectPointer({0, PointerSample::Kind::Up, p});
    t.Step();
  }
  // Calls the caster directly, past the event system, and starts from an empty list, so the
  // indices of the results begin at 0.
  std::vector<RaycastResult> CastAt(Vector2 p) {
    PointerEventData e;
    e.pointerId = 0;
    e.position = p;
    std::vector<RaycastResult> results;
    caster->Raycast(e, results);
    return results;
  }

  Camera* cam = nullptr;
  MyPhysicsRaycaster* caster = nullptr;
};

TEST_F(MyPhysicsRaycasterTest, APointerReachesA3DColliderThroughTheCamera) {
  GameObject* target = Box("Target", {2, 1, 0});
  auto* pick = target->AddComponent<Pick>();
  t.Step();
  Tap(ScreenOf({2, 1, 0}));
  EXPECT_EQ(pick->downs, 1);
  EXPECT_EQ(pick->clicks, 1);
  EXPECT_EQ(pick->press.module.get(), caster);
  // The box spans z from -0.5 to 0.5 and the ray comes from z = -10, so it meets the face at -0.5,
  // whose normal is (0, 0, -1).
  EXPECT_NEAR(pick->press.worldPosition.z, -0.5f, 0.01f);
  EXPECT_NEAR(pick->press.worldNormal.z, -1.0f, 0.01f);
  ASSERT_EQ(caster->cacheHits().size(), 1u);
  Tap({10, 10});  // empty space
  EXPECT_EQ(pick->downs, 1);
  // A cast that hits nothing must clear the hits of the one before, or the old target could still
  // be read back.
  EXPECT_TRUE(caster->cacheHits().empty());
}

TEST_F(MyPhysicsRaycasterTest, KeepsTheTextureCoordinateOfTheNearestHit) {
  Quad({0, 0, 0});
  t.Step();
  EXPECT_EQ(caster->GetHitTexCoord(), Vector2::zero());  // nothing cast yet
  struct Case {
    Vector3 world;
    Vector2 uv;
  };
  // By the quad's mapping (0.5, -0.5) gives (1.5 / 2, 0.5 / 2) = (0.75, 0.25), and (-0.8, 0.6)
  // gives (0.1, 0.8).
  for (const Case& c : {Case{{0.5f, -0.5f, 0}, {0.75f, 0.25f}}, Case{{-0.8f, 0.6f, 0}, {0.1f, 0.8f}},
                        Case{{0, 0, 0}, {0.5f, 0.5f}}}) {
    Tap(ScreenOf(c.world));
    const Vector2 uv = caster->GetHitTexCoord();
    EXPECT_NEAR(uv.x, c.uv.x, 1e-3f) << c.world.x << ", " << c.world.y;
    EXPECT_NEAR(uv.y, c.uv.y, 1e-3f) << c.world.x << ", " << c.world.y;
  }
  // The quad ends at 1 on both axes, so this ray misses, and the coordinate goes back to zero
  // instead of keeping the last one.
  Tap(ScreenOf({2, 3, 0}));  // beside the quad
  EXPECT_EQ(caster->GetHitTexCoord(), Vector2::zero());
}

TEST_F(MyPhysicsRaycasterTest, ResultsComeNearestFirstWithTheirRunningIndex) {
  // Created out of depth order, so neither the order of creation nor its reverse can pass for
  // sorting by distance.
  Box("Far", {0, 0, 6});
  Box("Near", {0, 0, 0});
  Box("Middle", {0, 0, 3});
  t.Step();
  const Vector2 at = ScreenOf({0, 0, 0});
  std::vector<RaycastResult> results = CastAt(at);
  ASSERT_EQ(results.size(), 3u);
  const char* order[] = {"Near", "Middle", "Far"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(results[i].gameObject->name, order[i]);
    EXPECT_EQ(results[i].index, i);
    EXPECT_EQ(results[i].module.get(), caster);
    EXPECT_EQ(results[i].screenPosition, at);
    EXPECT_EQ(results[i].depth, 0);
    EXPECT_EQ(results[i].sortingLayer, 0);
    EXPECT_EQ(results[i].sortingOrder, 0);
  }
  EXPECT_LT(results[0].distance, results[1].distance);
  EXPECT_LT(results[1].distance, results[2].distance);
  ASSERT_EQ(caster->cacheHits().size(), 3u);
  // The kept hits follow the same order as the results, so entry 0 is the nearest in both lists.
  EXPECT_FLOAT_EQ(caster->cacheHits()[0].distance, results[0].distance);
}

TEST_F(MyPhysicsRaycasterTest, AMaximumBoundsTheHitsAndCanChange) {
  Box("Far", {0, 0, 6});
  Box("Near", {0, 0, 0});
  Box("Middle", {0, 0, 3});
  t.Step();
  const Vector2 at = ScreenOf({0, 0, 0});
  struct Case {
    int maxHits;
    size_t count;
  };
  // 5 is more than there is to hit and gives all 3; 0 means no limit and gives 3 as well. The last
  // row goes back to 1, so the switch from unlimited to limited is covered too.
  for (const Case& c : {Case{1, 1}, Case{2, 2}, Case{5, 3}, Case{0, 3}, Case{1, 1}}) {
    caster->maxRayIntersections = c.maxHits;
    std::vector<RaycastResult> results = CastAt(at);
    ASSERT_EQ(results.size(), c.count) << c.maxHits;
    // A limit must drop the farthest hits, not whichever come last: even with room for one it has
    // to be "Near".
    EXPECT_EQ(results[0].gameObject->name, "Near") << c.maxHits;
    EXPECT_EQ(caster->cacheHits().size(), c.count) << c.maxHits;
  }
}

TEST_F(MyPhysicsRaycasterTest, ResultsAppendAfterThoseAlreadyThere) {
  Box("Near", {0, 0, 0});
  t.Step();
  PointerEventData e;
  e.position = ScreenOf({0, 0, 0});
  // Two blank entries stand in for the results of other casters. The new hit goes behind them at
  // position 2 and takes that as its index.
  std::vector<RaycastResult> results(2);
  caster->Raycast(e, results);
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[2].index, 2);
}

TEST_F(MyPhysicsRaycasterTest, AddedByItsRegisteredName) {
  GameObject* go = GameObject::Create("Other Camera");
  go->AddComponent<Camera>();
  // Adding by name returns a general component pointer, so the cast is what proves that the name
  // leads to this type.
  EXPECT_NE(dynamic_cast<MyPhysicsRaycaster*>(go->AddComponent("LumaFox.MyPhysicsRaycaster")), nullptr);
}

}  // namespace
