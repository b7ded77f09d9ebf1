// The home scene brought in over a level: the level's objects hidden while
// the room shows and back after, every character in the room, the worn ones
// in front; and, where an EGL display can be made, the room and a level
// wearing a bought hat and pin skin drawn at phone size (with
// LUMAFOX_HOME_SHOTS=<folder> the frames are also written there as PNG).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/GameApplication.h"
#include "minigame/BaseGame.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/ImageIO.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/Shader.h"
#include "shop/home/HomeScene.h"
#include "shop/models/AssignModel.h"
#include "shop/models/PinShape.h"
#include "support/TestEngine.h"

namespace {

using namespace platform;

class Host : public MonoBehaviour {};

class HomeSceneTest : public ::testing::Test {
 protected:
  testing_support::TestEngine t;
  GameApplication* app = GameApplication::Instance();
  Ref<Host> host;
  void SetUp() override { ASSERT_TRUE(app->InitShop()); }
  // Runs `routine` to its end, a frame at a time (a bounded number of frames).
  bool Run(Routine routine) {
    if (!host) {
      // Kept out of the level's scene, whose objects the room hides.
      GameObject* go = GameObject::Create("host");
      DontDestroyOnLoad(go);
      host = go->AddComponent<Host>();
    }
    RoutineHandle handle = host->StartCoroutine(std::move(routine));
    for (int i = 0; i < 200 && handle.IsRunning(); ++i) t.Step();
    return !handle.IsRunning();
  }
  void Wear(const std::string& name) { app->SaveShopActiveItem(app->FindShopItemData(name)); }
  bool Shoot(const std::string& file, ImageData& image) {
    std::string error;
    if (!RenderSystem::Get()->UseOffscreenGL(&error)) return false;
    t.Step(3);
    if (!RenderSystem::Get()->ReadScreen(image)) return false;
    if (const char* dir = std::getenv("LUMAFOX_HOME_SHOTS")) WritePngFile(std::string(dir) + "/" + file, image);
    return true;
  }
};

TEST_F(HomeSceneTest, TheRoomComesOverTheLevelAndTheLevelComesBackAfter) {
  Scene* level = SceneManager::LoadScene("PullThePin_1", LoadSceneMode::Single);
  ASSERT_NE(level, nullptr);
  t.Step();
  std::vector<GameObject*> shown;
  for (GameObject* go : level->GetRootGameObjects())
    if (go->activeSelf()) shown.push_back(go);
  ASSERT_FALSE(shown.empty());
  app->SetCurrentEggId(2);
  Wear("guy_ninja");
  ASSERT_TRUE(app->SaveShopItemData(app->FindShopItemData("item_sofa"), false));  // bought on an earlier visit

  auto session = std::make_shared<ShopHome::Session>();
  ASSERT_TRUE(Run(ShopHome::Load(session, Ref<Scene>(level))));
  ASSERT_TRUE(session->loaded);
  for (GameObject* go : shown) EXPECT_FALSE(go->activeSelf()) << go->name;
  ShopScene* scene = session->shopScene.get();
  ASSERT_NE(scene, nullptr);
  EXPECT_TRUE(scene->hasShown);
  EXPECT_EQ(scene->cachedCharacters.size(),
            app->GetShopItemList("guy").size() + app->GetShopItemList("girl").size());
  ASSERT_NE(scene->activeGuy, nullptr);
  EXPECT_EQ(scene->activeGuy->ItemName(), "guy_ninja");
  EXPECT_EQ(scene->activeGirl->ItemName(), "girl_default");
  EXPECT_EQ(scene->activeGuy->GetPosition(), scene->GetGuyPosition());
  for (auto& [name, character] : scene->cachedCharacters) {
    if (character == scene->activeGuy || character == scene->activeGirl) continue;
    EXPECT_EQ(character->GetPosition(), scene->GetItemPoint(name)->position()) << name;
  }
  ASSERT_NE(scene->easterEgg, nullptr);
  EXPECT_EQ(scene->easterEgg->GetComponent<AssignModel>()->eggId, 2);
  ASSERT_EQ(scene->itemRoot->childCount(), 1);
  EXPECT_EQ(scene->itemRoot->GetChild(0)->gameObject()->name, "item_sofa");
  EXPECT_EQ(scene->itemRoot->GetChild(0)->position(), scene->GetItemPoint("item_sofa")->position());
  EXPECT_FALSE(scene->autoRotation) << "the room keeps still while the panel is closed";

  ASSERT_TRUE(Run(ShopHome::Unload(session)));
  for (GameObject* go : shown) EXPECT_TRUE(go->activeSelf()) << go->name;
  EXPECT_EQ(SceneManager::GetSceneByName(ShopHome::SCENE_NAME), nullptr);
}

// The room's pointer events come through the camera's physics ray caster: a
// drag on the wall turns the room, a tap on the hero makes him giggle.
TEST_F(HomeSceneTest, TheRoomTakesDragsAndTapsFromTheScreen) {
  Screen::SetResolution(540, 960);
  auto session = std::make_shared<ShopHome::Session>();
  ASSERT_TRUE(Run(ShopHome::Load(session, Ref<Scene>())));
  ShopScene* scene = session->shopScene.get();
  ASSERT_NE(scene, nullptr);
  t.Step(5);
  Camera* camera = Camera::main();
  ASSERT_NE(camera, nullptr);

  const Vector2 wall(270, 900);  // high up: the wall above the characters
  Input::InjectPointer({0, PointerSample::Kind::Down, wall});
  t.Step();
  for (int i = 1; i <= 10; ++i) {
    Input::InjectPointer({0, PointerSample::Kind::Move, wall + Vector2(12.0f * i, 0)});
    t.Step();
  }
  EXPECT_EQ(scene->rotateDirection, 1);
  EXPECT_GT(scene->cameraAngle, 1.0f);
  Input::InjectPointer({0, PointerSample::Kind::Up, wall + Vector2(120, 0)});
  t.Step();
  EXPECT_EQ(scene->rotateDirection, 0);

  t.Step(60);  // the hero walks back in front of the turned camera
  ShopCharacter* guy = scene->activeGuy.get();
  ASSERT_NE(guy, nullptr);
  ASSERT_FALSE(guy->IsWalking());
  const Vector3 chest = camera->WorldToScreenPoint(guy->GetPosition() + Vector3(0, 0.6f, 0));
  Input::InjectPointer({0, PointerSample::Kind::Down, Vector2(chest.x, chest.y)});
  Input::InjectPointer({0, PointerSample::Kind::Up, Vector2(chest.x, chest.y)});
  t.Step();
  EXPECT_TRUE(guy->giggleCoroutine.IsRunning()) << "a tap on the hero";
}

// The pin preview shows its face (the arrow side) to the pin camera, before
// the room turns and after it has turned either way.
TEST_F(HomeSceneTest, ThePinPreviewFacesThePinCameraHoweverTheRoomTurned) {
  auto session = std::make_shared<ShopHome::Session>();
  ASSERT_TRUE(Run(ShopHome::Load(session, Ref<Scene>())));
  ShopScene* scene = session->shopScene.get();
  ASSERT_NE(scene, nullptr);
  ASSERT_NE(scene->pinShopItem, nullptr);
  PinShape* shape = scene->pinShopItem->pinShape.get();
  ASSERT_NE(shape, nullptr);
  ASSERT_NE(scene->pinCamera, nullptr);
  scene->OpenShop();
  scene->SelectPinShop();
  t.Step(5);
  ASSERT_NE(shape->currentPin, nullptr) << "the preview wears the active pin skin";
  auto facing = [&] {
    // Pin heads show their face along their own -z.
    Vector3 face = shape->currentPin->transform()->TransformDirection(Vector3(0, 0, -1));
    Vector3 toCamera = scene->pinCamera->transform()->position() - shape->currentPin->transform()->position();
    face.y = toCamera.y = 0.0f;
    return Vector3::Dot(face.normalized(), toCamera.normalized());
  };
  EXPECT_GT(facing(), 0.95f) << "before the room turns";
  for (const char* spot : {"item_tv", "guy_ninja", "girl_default"}) {
    SCOPED_TRACE(spot);
    ASSERT_NE(scene->GetItemPoint(spot), nullptr);
    scene->RotateToward(scene->GetItemPoint(spot)->position());
    t.Step(120);
    ASSERT_FALSE(scene->autoRotation);
    EXPECT_GT(facing(), 0.95f) << "after turning to " << scene->cameraAngle << " degrees";
  }
}

TEST_F(HomeSceneTest, TheRoomAndItsViewsDrawAtPhoneSize) {
  Screen::SetResolution(540, 960);
  Wear("hat_crown");
  for (const ShopItemPtr& item : app->GetShopItemList("item")) app->SaveShopItemData(item, false);
  auto session = std::make_shared<ShopHome::Session>();
  ASSERT_TRUE(Run(ShopHome::Load(session, Ref<Scene>())));
  ShopScene* scene = session->shopScene.get();
  ASSERT_NE(scene, nullptr);
  t.Step(30);
  ImageData home;
  if (!Shoot("home.png", home)) GTEST_SKIP() << "no EGL context";
  // The hero's blue shirt in the middle of the frame, left of the centre (the girl stands right).
  int blue = 0;
  for (int y = home.height / 4; y < home.height * 3 / 4; ++y)
    for (int x = home.width / 5; x < home.width / 2; ++x) {
      const Color32 c = home.pixels[static_cast<size_t>(y) * home.width + x];
      if (c.b > c.r + 80 && c.b > 150) ++blue;
    }
  EXPECT_GT(blue, 200) << "the worn hero stands in front";
  scene->ShowDialog();  // the reward screen's bubble over the hero
  scene->activeGuy->SetEndText("You saved me! Thank you!");  // the English line; no language is loaded here
  t.Step(30);
  ImageData bubble;
  ASSERT_TRUE(Shoot("home-bubble.png", bubble));
  scene->OpenShop();
  scene->SelectItem("item_tv");  // the room turns to the bought television
  t.Step(90);
  ImageData shop;
  ASSERT_TRUE(Shoot("home-shop.png", shop));
  scene->SelectPinShop();
  t.Step(60);
  ImageData pin;
  ASSERT_TRUE(Shoot("home-pin.png", pin));
  EXPECT_NE(home.pixels, shop.pixels) << "the shop view is another shot";
  EXPECT_NE(shop.pixels, pin.pixels) << "the pin view is another shot";
}

// The room lights itself; once it has gone the lit shaders see the light the
// level had: the same values where the level had set them, and none (so the
// shaders' own light) where nobody had.
TEST_F(HomeSceneTest, TheRoomGivesBackTheLightItFound) {
  const char* names[] = {"_LightDir", "_LightColor", "_Ambient"};
  struct Case {
    const char* what;
    bool set;
  } cases[] = {{"nothing set before", false}, {"a level's own light", true}};
  const Vector4 levelLight[] = {{0.1f, -0.9f, 0.2f, 0.0f}, {0.8f, 0.7f, 0.6f, 1.0f}, {0.3f, 0.3f, 0.4f, 1.0f}};
  PropertyTable& globals = RenderSystem::Get()->globals();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < 3; ++i) {
      globals.Erase(Shader::PropertyToID(names[i]));
      if (c.set) Shader::SetGlobalVector(names[i], levelLight[i]);
    }
    auto session = std::make_shared<ShopHome::Session>();
    ASSERT_TRUE(Run(ShopHome::Load(session, Ref<Scene>())));
    ASSERT_TRUE(session->loaded);
    EXPECT_NE(globals.Find(Shader::PropertyToID("_Ambient")), nullptr) << "the room lights itself";
    ASSERT_TRUE(Run(ShopHome::Unload(session)));
    for (int i = 0; i < 3; ++i) {
      const ShaderProperty* found = globals.Find(Shader::PropertyToID(names[i]));
      if (!c.set) {
        EXPECT_EQ(found, nullptr) << names[i] << " left behind after the room";
      } else {
        ASSERT_NE(found, nullptr) << names[i];
        EXPECT_EQ(found->value, levelLight[i]) << names[i];
      }
    }
  }
}

// A lit level drawn after the room has come and gone looks as it did before.
TEST_F(HomeSceneTest, ALevelIsDrawnInItsColoursAfterTheRoomHasGone) {
  Screen::SetResolution(540, 960);
  Scene* level = SceneManager::LoadScene("PullThePin_2", LoadSceneMode::Single);
  ASSERT_NE(level, nullptr);
  t.Step(10);
  ImageData before;
  if (!Shoot("level-before-room.png", before)) GTEST_SKIP() << "no EGL context";
  auto session = std::make_shared<ShopHome::Session>();
  ASSERT_TRUE(Run(ShopHome::Load(session, Ref<Scene>(level))));
  t.Step(5);
  ASSERT_TRUE(Run(ShopHome::Unload(session)));
  ImageData after;
  ASSERT_TRUE(Shoot("level-after-room.png", after));
  ASSERT_EQ(after.pixels.size(), before.pixels.size());
  auto nearBlack = [](const ImageData& image) {
    int n = 0;
    for (const Color32& c : image.pixels)
      if (c.r < 24 && c.g < 24 && c.b < 24) ++n;
    return n;
  };
  int differ = 0;
  for (size_t i = 0; i < before.pixels.size(); ++i) {
    const Color32 a = before.pixels[i], b = after.pixels[i];
    if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 24) ++differ;
  }
  EXPECT_LE(nearBlack(after), nearBlack(before) + static_cast<int>(after.pixels.size() / 200)) << "models drawn black";
  EXPECT_LT(differ, static_cast<int>(after.pixels.size() / 50)) << "the level looks as before the room";
}

TEST_F(HomeSceneTest, ALevelWearsTheBoughtHatAndPinSkin) {
  Screen::SetResolution(540, 960);
  Wear("hat_viking");
  Wear("pin_gold");
  ASSERT_NE(SceneManager::LoadScene("PullThePin_2", LoadSceneMode::Single), nullptr);
  t.Step();
  auto* game = FindObjectOfType<BaseGame::BaseGame>(true);
  ASSERT_NE(game, nullptr);
  app->SetCurrentGame(game);
  game->BeginGame(false);
  t.Step(30);
  ImageData level;
  if (!Shoot("level-hat-pin.png", level)) GTEST_SKIP() << "no EGL context";
  int gold = 0;
  for (const Color32& c : level.pixels)
    if (c.r > 220 && c.g > 150 && c.g < 215 && c.b < 90) ++gold;
  EXPECT_GT(gold, 100) << "gold pin heads";
  int horns = 0;  // the viking helmet's ivory horns on the hero's head
  for (const Color32& c : level.pixels)
    if (c.r > 225 && c.g > 215 && c.b > 170 && c.b < 215 && c.r - c.b > 25) ++horns;
  EXPECT_GT(horns, 20) << "the hero wears the bought hat";
}

}  // namespace
