// The home room's controller: turning by itself the shorter way, dragging,
// the front characters and the three camera views, the tap-to-giggle ray and
// a character item without a placement.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/GameApplication.h"
#include "foundation/events/EventListener.h"
#include "ui/localization/Localization.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/events/EventData.h"
#include "platform/math/Mathf.h"
#include "platform/render/Camera.h"
#include "platform/render/Shader.h"
#include "shop/home/HomeLook.h"
#include "shop/home/ShopScene.h"
#include "shop/models/Hat.h"
#include "support/TestEngine.h"

namespace {

using namespace platform;

// A room built in code: the camera root at the centre, two virtual cameras,
// placements for the start hero and girl and two more characters.
class RoomTest : public ::testing::Test {
 protected:
  // Declared first, so it is constructed before the GameApplication::Instance() initialiser below
  // runs and destroyed after the other members.
  testing_support::TestEngine t;
  GameApplication* app = GameApplication::Instance();
  ShopScene* scene = nullptr;

  // Builds the smallest room the controller can work with. The scene's fields are filled by hand,
  // and a failed InitShop() stops here, so the test body does not run against a half-built room.
  void SetUp() override {
    ASSERT_TRUE(app->InitShop());
    GameObject* home = GameObject::Create("Home");
    scene = home->AddComponent<ShopScene>();
    scene->root = GameObject::Create("Root");
    scene->root->transform()->SetParent(home->transform());
    scene->characterRoot = GameObject::Create("Characters")->transform();
    scene->itemRoot = GameObject::Create("Items")->transform();
    scene->cameraRoot = GameObject::Create("CameraRoot")->transform();
    // The front spots are offset from the centre and turn with the camera root. After a turn to
    // -90 degrees this -0.75 along z has become +0.75 along x, as the re-aiming test checks.
    scene->characterOffset = Vector3(0, 0, -0.75f);
    // Degrees a second. The expected angles in the tests come from these two speeds and the 0.02 s
    // frame: a drag turns 1.8 degrees a frame and a turn by itself 4, so changing either speed
    // changes those figures.
    scene->rotateSpeed = 90.0f;
    scene->autoRotateSpeed = 200.0f;
    for (const char* name : {"shop", "pin"}) {
      GameObject* go = GameObject::Create(name);
      // Both virtual cameras hang under the camera root, so turning the root carries them round
      // the room. Passing false keeps the local pose instead of the world one.
      go->transform()->SetParent(scene->cameraRoot.get(), false);
      go->transform()->SetLocalPosition(Vector3(0, 1, 1.5f));
      auto* camera = go->AddComponent<VirtualCamera>();
      // Equal priorities of 0 are the home view; OpenShop() and SelectPinShop() raise one of the
      // two to 100.
      camera->priority = 0;
      (std::string(name) == "shop" ? scene->shopCamera : scene->pinCamera) = camera;
    }
    // Yaw 180 puts the start hero at (0, 0, -2.5), the ninja's 90 gives (2.5, 0, 0) and the
    // pirate's -90 gives (-2.5, 0, 0). The tests derive their target angles from these yaws.
    Place("guy_default", 180.0f);
    Place("girl_default", 200.0f);
    Place("guy_ninja", 90.0f);
    Place("guy_pirate", -90.0f);
    Place("item_plant", 45.0f);
  }

  // A placement on a ring of radius 2.5 at `yaw` (0 along +z).
  void Place(const std::string& name, float yaw) {
    GameObject* go = GameObject::Create("spot " + name);
    const float a = yaw * Mathf::Deg2Rad;
    go->transform()->SetPosition(Vector3(2.5f * std::sin(a), 0, 2.5f * std::cos(a)));
    ShopScene::ItemPlacement placement;
    placement.name = name;
    placement.point = go->transform();
    scene->itemPlacements.push_back(placement);
  }
  // The result of the lookup is dereferenced at once, so `name` has to be an item the shop data
  // knows.
  std::string PathOf(const std::string& name) { return app->FindShopItemData(name)->prefabPath; }
  // Gives back the cached instance when there is one and makes the character otherwise, so tests
  // can call it with or without Fill().
  ShopCharacter* Character(const std::string& name) { return scene->GetCharacter(name, PathOf(name)); }
  // Covers both orders: the hero is cached first and then made active, the girl made active first
  // and then cached. Either way there must be one instance of each, four characters in all.
  void Fill() {
    for (const char* name : {"guy_default", "guy_ninja", "guy_pirate"}) scene->AddCachedChacter(name, PathOf(name));
    scene->SetGuy("guy_default", PathOf("guy_default"));
    scene->SetGirl("girl_default", PathOf("girl_default"));
    scene->AddCachedChacter("girl_default", PathOf("girl_default"));
  }
  // The yaw read back from a rotation may differ from the angle that was set by a full turn, 190
  // for -170 for example, so compare it through Mathf::DeltaAngle and not directly.
  float RootYaw() { return scene->cameraRoot->rotation().eulerAngles().y; }
};

// ---------------------------------------------------------------- turning by itself

struct AutoTurnCase {
  const char* name;
  float start;      // cameraAngle before the turn
  float spotYaw;    // where the spot stands round the centre
  // Equals spotYaw - 180, give or take a full turn: a spot at 10 gives -170, one at -10 gives
  // -190, which is 170.
  float target;     // the angle the room ends on (the root looks away from the spot)
  int firstStep;    // the sign of the first frame's change: the shorter way
};

class AutoTurn : public RoomTest, public ::testing::WithParamInterface<AutoTurnCase> {};

// Checks the turn in three stages: the angle chosen by RotateToward(), the direction of the first
// frame, and the exact landing.
TEST_P(AutoTurn, TurnsTheShorterWayAndLandsOnTheSpot) {
  const AutoTurnCase& c = GetParam();
  scene->cameraAngle = c.start;
  const float a = c.spotYaw * Mathf::Deg2Rad;
  scene->RotateToward(Vector3(2.5f * std::sin(a), 0, 2.5f * std::cos(a)));
  EXPECT_TRUE(scene->autoRotation);
  // Compared as a difference of angles because autoCameraAngle may be stored a full turn away from
  // the target, 190 in place of -170.
  EXPECT_NEAR(Mathf::DeltaAngle(scene->autoCameraAngle, c.target), 0.0f, 1e-3f);
  t.Step();  // 0.02 s at 200 degrees a second: 4 degrees
  // DeltaAngle keeps the sign across the wrap: from 170 to 174 is +4, while setting off the long
  // way round would give -4. The shortest turn in the table is 20 degrees, so the first step is
  // never cut short by arriving.
  const float moved = Mathf::DeltaAngle(c.start, scene->cameraAngle);
  EXPECT_NEAR(moved, 4.0f * c.firstStep, 1e-3f) << "the first frame turns the shorter way";
  // A hundred frames are 2 s, enough for 400 degrees; the longest turn here is 90.
  t.Step(100);
  EXPECT_FALSE(scene->autoRotation);
  // Exact equality on purpose: the last step has to land on the target, not merely stop close to
  // it.
  EXPECT_EQ(scene->cameraAngle, scene->autoCameraAngle);
  EXPECT_NEAR(Mathf::DeltaAngle(RootYaw(), c.target), 0.0f, 1e-2f);
}

// The first five cases are 20 degree turns whose plain difference of angles would mislead: -170
// minus 170 is -340, yet the short way is +20. The two quarter turns cross no wrap and pin the
// sign alone.
INSTANTIATE_TEST_SUITE_P(
    AcrossPlusAndMinus180, AutoTurn,
    ::testing::Values(AutoTurnCase{"up_across_180", 170.0f, 10.0f, -170.0f, +1},
                      AutoTurnCase{"down_across_minus_180", -170.0f, -10.0f, 170.0f, -1},
                      AutoTurnCase{"down_across_0", 10.0f, 170.0f, -10.0f, -1},
                      AutoTurnCase{"up_across_0", -10.0f, 190.0f, 10.0f, +1},
                      AutoTurnCase{"from_a_wrapped_angle", 350.0f, 190.0f, 10.0f, +1},
                      AutoTurnCase{"quarter_left", 0.0f, 270.0f, 90.0f, +1},
                      AutoTurnCase{"quarter_right", 0.0f, 90.0f, -90.0f, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoomTest, TurningReaimsTheFrontSpotsAndEveryCharacterFacesTheCamera) {
  Fill();
  // The ninja stands at yaw 90, so the room has to end on 90 - 180 = -90.
  scene->RotateToward(scene->GetItemPoint("guy_ninja")->position());
  t.Step(100);
  ASSERT_FALSE(scene->autoRotation);
  EXPECT_NEAR(Mathf::DeltaAngle(scene->cameraAngle, -90.0f), 0.0f, 1e-3f);
  // The front spots turned with the root: in front of the ninja's placement now.
  EXPECT_LT((scene->GetGuyPosition() - Vector3(0.75f, 0, 0.35f)).magnitude(), 1e-3f);
  // The active hero has to be sent after the spot that moved; without a new target he would stay
  // where the front was before the turn.
  EXPECT_EQ(scene->activeGuy->targetPos, scene->GetGuyPosition());
  // Covers the characters at their placements as well as the front pair.
  for (auto& [name, character] : scene->cachedCharacters) EXPECT_EQ(character->lookAtAngle, scene->cameraAngle) << name;
}

// ---------------------------------------------------------------- dragging

struct DragCase {
  const char* name;
  // In the cases below 0 and -1 turn the room, while 1 is ignored.
  int pointerId;
  float pressX, dragX;  // pixels
  int direction;        // rotateDirection while the finger is down
};

class Drag : public RoomTest, public ::testing::WithParamInterface<DragCase> {};

// Only the sign of the drag matters, not its length: 20 pixels and 900 pixels turn the room
// equally fast.
TEST_P(Drag, TurnsAtTheConstantSpeedInTheDirectionOfTheDrag) {
  const DragCase& c = GetParam();
  // A press is refused while the room is hidden, so it has to be shown before the pointer goes
  // down.
  scene->Show();
  scene->screenWidth = 1000.0f;
  PointerEventData e;
  e.pointerId = c.pointerId;
  e.position = Vector2(c.pressX, 500);
  scene->OnPointerDown(&e);
  e.position = Vector2(c.dragX, 500);
  scene->OnDrag(&e);
  EXPECT_EQ(scene->rotateDirection, c.direction);
  // No further drag event is sent: a finger held still keeps the room turning. Ten frames make 0.2
  // s, and 0.2 * 90 = 18 degrees. The ignored finger has direction 0, so its expected angle is 0
  // too.
  t.Step(10);  // 0.2 s at 90 degrees a second
  EXPECT_NEAR(scene->cameraAngle, 18.0f * c.direction, 1e-3f);
  scene->OnPointerUp(&e);
  EXPECT_EQ(scene->rotateDirection, 0);
  EXPECT_FALSE(scene->isDragging);
}

// A drag with no distance from the press still counts as +1, so a direction of 0 can only mean
// that no drag is under way.
INSTANTIATE_TEST_SUITE_P(FirstPointerOnly, Drag,
                         ::testing::Values(DragCase{"right", 0, 500, 520, +1}, DragCase{"left", 0, 500, 100, -1},
                                           DragCase{"far_left_same_speed", -1, 900, 0, -1},
                                           DragCase{"back_where_it_began_counts_as_right", 0, 400, 400, +1},
                                           DragCase{"second_finger_is_ignored", 1, 500, 100, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoomTest, APressWhileTheRoomIsHiddenStartsNoDrag) {
  scene->Hide();
  PointerEventData e;
  e.pointerId = 0;
  scene->OnPointerDown(&e);
  e.position = Vector2(10, 0);
  // Had the press been accepted, this drag would have set a direction, since even one of no length
  // counts as right.
  scene->OnDrag(&e);
  EXPECT_EQ(scene->rotateDirection, 0);
  // Show() and Hide() switch the global that the outline drawing reads, so the highlight follows
  // the room's visibility.
  EXPECT_EQ(Shader::GetGlobalInt(ShopScene::OUTLINE_GLOBAL), 0);
  scene->Show();
  EXPECT_EQ(Shader::GetGlobalInt(ShopScene::OUTLINE_GLOBAL), 1);
}

// ---------------------------------------------------------------- the front characters

TEST_F(RoomTest, TheFirstHeroStandsInFrontAtOnceOnTheHighlightLayer) {
  Fill();
  ShopCharacter* guy = scene->activeGuy.get();
  ASSERT_NE(guy, nullptr);
  EXPECT_EQ(guy->ItemName(), "guy_default");
  // No frame has run since Fill(), so this position was set directly and not reached by walking.
  EXPECT_EQ(guy->GetPosition(), scene->GetGuyPosition());
  EXPECT_FALSE(guy->IsWalking());
  EXPECT_EQ(scene->activeGirl->GetPosition(), scene->GetGirlPosition());
  EXPECT_EQ(guy->renderers.front()->gameObject()->layer, scene->highlightLayer);
  // The others stand at their placements on the character layer, one instance each.
  ShopCharacter* ninja = Character("guy_ninja");
  EXPECT_EQ(ninja->GetPosition(), scene->GetItemPoint("guy_ninja")->position());
  // Three heroes and one girl. The matching child count below shows that making a character active
  // reuses the cached instance and leaves no stray copy under the root.
  EXPECT_EQ(scene->cachedCharacters.size(), 4u);
  EXPECT_EQ(scene->characterRoot->childCount(), 4);
}

TEST_F(RoomTest, SwitchingHeroesTwiceSendsEachHomeAndTurnsTowardTheLatest) {
  Fill();
  ShopCharacter* first = scene->activeGuy.get();
  scene->SetGuy("guy_ninja", PathOf("guy_ninja"));
  ShopCharacter* ninja = scene->activeGuy.get();
  // No frame runs between the two switches, so the ninja is replaced before he has taken a step
  // and still has to be sent back to his own placement.
  scene->SetGuy("guy_pirate", PathOf("guy_pirate"));
  ShopCharacter* pirate = scene->activeGuy.get();
  // Targets are checked here, not positions, because the replaced heroes walk home over the coming
  // frames.
  EXPECT_EQ(first->targetPos, scene->GetItemPoint("guy_default")->position());
  EXPECT_EQ(ninja->targetPos, scene->GetItemPoint("guy_ninja")->position());
  EXPECT_EQ(ninja->renderers.front()->gameObject()->layer, scene->characterLayer);
  EXPECT_EQ(pirate->renderers.front()->gameObject()->layer, scene->highlightLayer);
  EXPECT_TRUE(scene->autoRotation);
  EXPECT_NEAR(Mathf::DeltaAngle(scene->autoCameraAngle, 90.0f), 0.0f, 1e-3f) << "toward the pirate at -90";
  // Four seconds cover both the turn and the walks. The front spot moves with the turn, so
  // GetGuyPosition() is read again afterwards.
  t.Step(200);
  EXPECT_LT((pirate->GetPosition() - scene->GetGuyPosition()).magnitude(), 1e-3f);
  EXPECT_LT((ninja->GetPosition() - scene->GetItemPoint("guy_ninja")->position()).magnitude(), 1e-3f);
}

TEST_F(RoomTest, TheHerosBubbleHidesWhileTheShopIsOpenAndComesBackAfter) {
  Fill();
  ShopCharacter* guy = scene->activeGuy.get();
  scene->ShowDialog();
  // The scene keeps the request in isShowDialog, while shouldShowDialog on the active hero also
  // depends on the panel being closed. That is how a hero chosen while the shop is open gets the
  // bubble when it closes.
  EXPECT_TRUE(scene->isShowDialog);
  EXPECT_TRUE(guy->shouldShowDialog);
  scene->OpenShop();
  EXPECT_FALSE(guy->shouldShowDialog);
  scene->SetGuy("guy_ninja", PathOf("guy_ninja"));
  EXPECT_FALSE(scene->activeGuy->shouldShowDialog) << "no bubble while the panel is open";
  scene->HideShop();
  EXPECT_TRUE(scene->activeGuy->shouldShowDialog);
  // No frame has run since SetGuy(), so a turn toward the ninja cannot have ended by arriving;
  // HideShop() has to leave none running.
  EXPECT_FALSE(scene->autoRotation);
}

TEST_F(RoomTest, ALanguageChangeRewritesEveryCharactersBubble) {
  GameObject::Create("Events")->AddComponent<LumaFox::EventListener>();  // before the characters subscribe
  app->GenerateLevelList({"PullThePin_2", "PullThePin_3"});
  Fill();
  // Pins which level the bubbles speak about, since the text id on the next line belongs to that
  // level.
  ASSERT_EQ(app->GetLastLevelName(), "PullThePin_2");
  const std::string line = LumaFox::Localization::GetTextWithID("END_PULLTHEPIN_2");
  for (auto& [name, character] : scene->cachedCharacters) {
    ASSERT_NE(character->endContent, nullptr) << name << " has a bubble text";
    // Cleared so that the line found later was written by the event and is not left over from when
    // the character was made.
    character->endContent->SetText("");
  }
  // The texts are checked with no frame in between, so the listeners have to do their work inside
  // Invoke().
  LumaFox::EventListener::Instance()->LanguageChangedEvents.Invoke();
  for (auto& [name, character] : scene->cachedCharacters) EXPECT_EQ(character->endContent->text(), line) << name;
}

TEST_F(RoomTest, TheThreeViewsGoByVirtualCameraPriority) {
  Fill();
  auto priorities = [&] { return std::make_pair(scene->shopCamera->priority, scene->pinCamera->priority); };
  EXPECT_EQ(priorities(), std::make_pair(0, 0)) << "home";
  scene->OpenShop();
  EXPECT_EQ(priorities(), std::make_pair(100, 0)) << "shop";
  // Entering the pin view has to lower the shop camera as well as raise the pin camera; two
  // cameras at 100 would leave the view undecided.
  scene->SelectPinShop();
  EXPECT_EQ(priorities(), std::make_pair(0, 100)) << "pin";
  // The pin view has its own front spots, and the hero loses the highlight layer there although he
  // is still the active one.
  EXPECT_EQ(scene->activeGuy->targetPos, scene->GetGuyPinPosition());
  EXPECT_EQ(scene->activeGirl->targetPos, scene->GetGirlPinPosition());
  EXPECT_EQ(scene->activeGuy->renderers.front()->gameObject()->layer, scene->characterLayer);
  scene->DeselectPinShop();
  scene->ActiveNormalShopCamera();
  EXPECT_EQ(priorities(), std::make_pair(100, 0)) << "back to shop from the pin tab";
  EXPECT_EQ(scene->activeGuy->targetPos, scene->GetGuyPosition());
  EXPECT_EQ(scene->activeGuy->renderers.front()->gameObject()->layer, scene->highlightLayer);
  scene->HideShop();
  EXPECT_EQ(priorities(), std::make_pair(0, 0)) << "home again";
}

TEST_F(RoomTest, ADecorationTurnsTheRoomOnlyWhileTheShopIsOpen) {
  scene->AddItem("item_plant", PathOf("item_plant"));
  EXPECT_EQ(scene->itemRoot->childCount(), 1);
  EXPECT_FALSE(scene->autoRotation);
  scene->OpenShop();
  // Adding the same decoration again makes no second copy but still turns the room, now that the
  // shop is open. The plant stands at yaw 45, so the target is 45 - 180 = -135.
  scene->AddItem("item_plant", PathOf("item_plant"));
  EXPECT_TRUE(scene->autoRotation);
  EXPECT_NEAR(Mathf::DeltaAngle(scene->autoCameraAngle, -135.0f), 0.0f, 1e-3f);
  EXPECT_EQ(scene->itemRoot->childCount(), 1) << "a decoration stands in the room once";
  // Reset by hand, since the plant's turn is still under way and would hide whether the lamp
  // starts one.
  scene->autoRotation = false;
  scene->AddItem("item_lamp", PathOf("item_lamp"));  // no placement: nothing
  EXPECT_EQ(scene->itemRoot->childCount(), 1);
  EXPECT_FALSE(scene->autoRotation);
}

TEST_F(RoomTest, ACharacterWithoutAPlacementIsSkippedWithAnError) {
  // Has to exist before the call, so that the error is logged while it is capturing.
  LogCapture log;
  scene->AddCachedChacter("girl_witch", PathOf("girl_witch"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "girl_witch"));
  EXPECT_EQ(scene->cachedCharacters.count("girl_witch"), 0u);
  // The refused character must leave no object behind under the root, not just no entry in the
  // cache.
  EXPECT_EQ(scene->characterRoot->childCount(), 0);
}

TEST_F(RoomTest, ANewHatGoesOnEveryCharacterAndLightsUpOnlyOnTheFrontPair) {
  Fill();
  t.Step(2);  // the hats start
  // SwitchHatItem() takes no name, so the new hat has to be saved as the active item before it is
  // called.
  app->SaveShopActiveItem(app->FindShopItemData("hat_viking"));
  scene->SwitchHatItem();
  t.Step(2);
  for (auto& [name, character] : scene->cachedCharacters) {
    Hat* hat = character->GetComponentInChildren<Hat>(true);
    ASSERT_NE(hat, nullptr) << name;
    EXPECT_EQ(hat->currentHatName, "hat_viking") << name;
    const bool front = character == scene->activeGuy || character == scene->activeGirl;
    // A front character whose hat has no renderers would pass the loop below with nothing checked,
    // so that is ruled out first. The others may have none at this point.
    ASSERT_FALSE(hat->renderers.empty() && front) << name;
    for (auto& r : hat->renderers)
      if (front) EXPECT_EQ(r->gameObject()->layer, scene->highlightLayer) << name;
  }
}

// The highlight outline: while "_MaximizeOutline" is 1, parts on the highlight
// layer wear the wide light line; the rest keep their own, and parts drawn
// without a line (the eyes) keep none.
TEST_F(RoomTest, TheFrontPairWearsTheHighlightOutlineWhileTheRoomShows) {
  auto* look = scene->gameObject()->AddComponent<HomeLook>();
  Fill();
  scene->Show();
  // The outline is checked after a frame, both here and after Hide(), so the look has had a chance
  // to react to the changed global.
  t.Step();
  auto widthOf = [](ShopCharacter* c, const std::string& part) -> float {
    for (MeshRenderer* r : c->GetComponentsInChildren<MeshRenderer>(true))
      if (r->gameObject()->name == part) return r->sharedMaterial()->GetFloat("_OutlineWidth");
    // Returned when no renderer has that name; it differs from 0, the width of a part drawn
    // without a line.
    return -1.0f;
  };
  ShopCharacter* guy = scene->activeGuy.get();
  ShopCharacter* ninja = Character("guy_ninja");
  EXPECT_FLOAT_EQ(widthOf(guy, "Torso"), look->highlightWidth);
  EXPECT_EQ(guy->GetComponentsInChildren<MeshRenderer>(true).front()->sharedMaterial()->GetColor("_OutlineColor"),
            look->highlightColor);
  EXPECT_FLOAT_EQ(widthOf(guy, "EyeL"), 0.0f) << "eyes stay without a line";
  EXPECT_NE(widthOf(ninja, "Torso"), look->highlightWidth) << "a character at its placement";
  scene->Hide();
  t.Step();
  EXPECT_NE(widthOf(guy, "Torso"), look->highlightWidth) << "the highlight goes with the room";
}

// ---------------------------------------------------------------- tap to giggle

struct GiggleCase {
  const char* name;
  // The ray reaches ten units, so 9.5 is found and 11 is not.
  float distance;     // from the camera to the character
  bool walking;       // the character is on its way somewhere
  bool onOtherLayer;  // the character's body is on a layer the ray does not see
  bool giggles;
};

class GiggleRay : public RoomTest, public ::testing::WithParamInterface<GiggleCase> {};

// Separates what the ray finds from what giggles: a walking character is returned by GiggleAlong()
// but does not start the coroutine, while one out of reach or on another layer is not returned at
// all.
TEST_P(GiggleRay, OnlyAStandingCharacterWithinReachGiggles) {
  const GiggleCase& c = GetParam();
  ShopCharacter* ch = Character("guy_ninja");
  ASSERT_NE(ch, nullptr);
  ch->Init(Vector3(0, 0, -c.distance), 0.0f);
  if (c.onOtherLayer) ch->gameObject()->layer = 0;
  // The target lies three units to the side, so after the single frame below the character is
  // still walking and still near the line of the ray.
  if (c.walking) ch->SetTarget(Vector3(3, 0, -c.distance), 0.0f);
  t.Step();
  const Vector3 eye(0, 0.6f, 0);
  // The second argument is a point and not a direction. It lies one unit ahead of the eye, and the
  // ray has to run on past it to reach characters further away.
  ShopCharacter* hit = scene->GiggleAlong(eye, Vector3(0, 0.6f, -1));  // the pointer's hit: just ahead
  EXPECT_EQ(hit == ch, c.giggles || c.walking) << "what the ray finds";
  EXPECT_EQ(ch->giggleCoroutine.IsRunning(), c.giggles);
  // The animator's giggle layer is at full weight while the giggle runs and at 0 otherwise.
  EXPECT_FLOAT_EQ(ch->animator->GetLayerWeight(ShopCharacter::GIGGLE_LAYER), c.giggles ? 1.0f : 0.0f);
}

INSTANTIATE_TEST_SUITE_P(TenUnitsOnTwoLayers, GiggleRay,
                         ::testing::Values(GiggleCase{"near", 2.0f, false, false, true},
                                           GiggleCase{"just_inside_reach", 9.5f, false, false, true},
                                           GiggleCase{"beyond_reach", 11.0f, false, false, false},
                                           GiggleCase{"walking", 2.0f, true, false, false},
                                           GiggleCase{"outside_the_layers", 2.0f, false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoomTest, ATapCastsFromTheLiveCameraThroughThePointersHit) {
  GameObject* eye = GameObject::Create("Camera");
  eye->AddComponent<Camera>();
  eye->AddComponent<CameraBrain>();
  ShopCharacter* ch = Character("guy_ninja");
  // Beside the shop camera, at (0, 1, 1.5): a ray from the room's centre toward the same point misses it.
  ch->Init(Vector3(2, 0, 1.5f), 0.0f);
  // Raises the shop camera to priority 100; the frames after it let the CameraBrain make that
  // camera live, which the tap depends on.
  scene->OpenShop();
  t.Step(3);
  ASSERT_TRUE(scene->shopCamera->isLive());
  PointerEventData e;
  e.pointerId = 0;
  // From the shop camera at (0, 1, 1.5) this point lies straight along +x, through the character
  // at x = 2. A ray from the centre would be at z = 0.75 by then, well beside him.
  e.pointerCurrentRaycast.worldPosition = Vector3(4, 1, 1.5f);
  scene->OnPointerClick(&e);
  EXPECT_TRUE(ch->giggleCoroutine.IsRunning());
}

}  // namespace
