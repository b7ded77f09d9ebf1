// The shop over the home room, reached from a running level through the
// in-game view's home button: the room loads over the level with the worn
// hero and girl in front and the level's objects hidden, the tabs swing the
// room's cameras, a bought hero walks to the front, a drag over the room and
// the arrow buttons turn it, and closing the shop brings the level back and
// takes the room away.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/GameApplication.h"
#include "online/ads/MaxMediation.h"
#include "online/backend/GameConfig.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Selectable.h"
#include "shop/ShopView.h"
#include "shop/grid/ShopCategoryPanel.h"
#include "shop/grid/ShopItemButton.h"
#include "shop/home/ShopScene.h"
#include "support/TestEngine.h"
#include "ui/localization/Localization.h"
#include "ui/views/UIManager.h"
#include "views/GameView.h"

namespace {

using LumaFox::UILayer;
using LumaFox::UIManager;
using platform::GameObject;
using platform::Input;
using platform::PointerSample;
using platform::Vector2;

class ShopRoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Screen::SetResolution(540, 960);
    platform::Instantiate(platform::Resources::Load<platform::Prefab>("UI/UIManager"));
    platform::Instantiate(platform::Resources::Load<platform::Prefab>("Localizations/Localization"));
    LumaFox::Localization::Instance()->Initialize();
    platform::GameObject::Create("Ads")->AddComponent<LumaFox::MaxMediation>();
    manager = UIManager::Instance();
    app = GameApplication::Instance();
    app->Init();
    t.Step(3);
    ASSERT_TRUE(app->InitShop());
    LumaFox::GameConfig config;
    config.levelsData = {"PullThePin_1"};
    config.reviewLevel = 1000;
    config.pushNotificationMinLevel = 1000;
    app->ApplyGameConfig(config);
    ShopCategoryPanel::PageCache().clear();
    ShopView::lastActiveTab = 0;
    t.Step();
  }

  bool StepUntil(const std::function<bool()>& done, int maxFrames = 600) {
    for (int i = 0; i < maxFrames && !done(); ++i) t.Step();
    return done();
  }

  // The in-game view running the level.
  void PlayLevel() {
    manager->PushView("UI/Views/GameView", UILayer::FOREGROUND, [this](LumaFox::UIView* shown) {
      game = dynamic_cast<GameView*>(shown);
      if (game) game->Begin();
    });
    ASSERT_TRUE(StepUntil([&] { return game != nullptr; }));
    game->SetReady();
    ASSERT_TRUE(StepUntil([&] { return game && game->IsRunning() && game->CurrentLevelScene(); }));
    level = game->CurrentLevelScene();
    for (GameObject* go : level->GetRootGameObjects())
      if (go->activeSelf()) levelShown.emplace_back(go);
    ASSERT_FALSE(levelShown.empty());
  }

  ShopView* TopShopView() const {
    auto views = manager->GetViews(UILayer::FOREGROUND);
    return views.empty() ? nullptr : dynamic_cast<ShopView*>(views.back());
  }

  // The home button of the running level; the shop is up once the room has
  // loaded and the screen has faded in.
  ShopView* OpenShop() {
    game->OnHomeClicked();
    if (!StepUntil([&] { return TopShopView() && manager->IsReady() && !manager->NeedFadeIn(); }))
      return nullptr;
    return TopShopView();
  }

  void Wear(const std::string& name) { app->SaveShopActiveItem(app->FindShopItemData(name)); }

  void Drag(Vector2 from, float dx) {
    Input::InjectPointer({0, PointerSample::Kind::Down, from});
    t.Step();
    for (int i = 1; i <= 10; ++i) {
      Input::InjectPointer({0, PointerSample::Kind::Move, from + Vector2(dx * static_cast<float>(i) / 10.0f, 0)});
      t.Step();
    }
  }
  void Release(Vector2 at) {
    Input::InjectPointer({0, PointerSample::Kind::Up, at});
    t.Step();
  }

  testing_support::TestEngine t;
  UIManager* manager = nullptr;
  GameApplication* app = nullptr;
  GameView* game = nullptr;
  platform::Scene* level = nullptr;
  std::vector<platform::Ref<GameObject>> levelShown;
};

TEST_F(ShopRoomTest, TheHomeButtonOpensTheRoomOverTheLevelAndClosingBringsTheLevelBack) {
  Wear("guy_ninja");
  PlayLevel();
  ShopView* shop = OpenShop();
  ASSERT_NE(shop, nullptr);
  ShopScene* room = shop->GetShopScene();
  ASSERT_NE(room, nullptr) << "the room is loaded with the shop";
  EXPECT_NE(platform::SceneManager::GetSceneByName("home"), nullptr);
  EXPECT_TRUE(room->hasShown);
  for (auto& go : levelShown) EXPECT_FALSE(go->activeSelf()) << go->name << " of the level shows under the shop";
  ASSERT_NE(room->activeGuy, nullptr);
  ASSERT_NE(room->activeGirl, nullptr);
  EXPECT_EQ(room->activeGuy->ItemName(), "guy_ninja");
  EXPECT_EQ(room->activeGirl->ItemName(), app->GetShopActiveItem("girl")->name);
  EXPECT_EQ(room->activeGuy->GetPosition(), room->GetGuyPosition());
  EXPECT_EQ(room->activeGirl->GetPosition(), room->GetGirlPosition());

  shop->Close();
  ASSERT_TRUE(StepUntil([&] { return !TopShopView() && manager->IsReady(); }));
  ASSERT_TRUE(StepUntil([] { return platform::SceneManager::GetSceneByName("home") == nullptr; }))
      << "the room goes with the shop";
  for (auto& go : levelShown) {
    ASSERT_TRUE(go) << "the level stays loaded";
    EXPECT_TRUE(go->activeSelf()) << go->name << " of the level came back";
  }
  EXPECT_TRUE(game->IsRunning());
}

TEST_F(ShopRoomTest, SpeechBubblesAreDrawnThroughTheRoomsCameraWhileTheLevelsIsOn) {
  // The level's camera, also tagged main, stays on under the room (as behind
  // the reward screen): the words of every character's bubble are placed as
  // the room's camera sees them, not as seen from the level's side.
  GameObject* levelCamera = GameObject::Create("Level camera");
  levelCamera->tag = "MainCamera";
  levelCamera->AddComponent<platform::Camera>();
  levelCamera->transform()->SetPosition(platform::Vector3(0.0f, 0.0f, -10.0f));
  PlayLevel();
  ShopView* shop = OpenShop();
  ASSERT_NE(shop, nullptr);
  ShopScene* room = shop->GetShopScene();
  ASSERT_NE(room, nullptr);
  ASSERT_TRUE(room->cameraRoot);
  platform::Camera* roomCamera = room->cameraRoot->gameObject()->GetComponentInChildren<platform::Camera>(true);
  ASSERT_NE(roomCamera, nullptr);
  ASSERT_NE(platform::Camera::main(), roomCamera) << "the level's camera is the main one";
  ASSERT_FALSE(room->cachedCharacters.empty());
  int bubbles = 0;
  for (auto& [name, character] : room->cachedCharacters) {
    ASSERT_TRUE(character) << name;
    for (platform::Canvas* canvas : character->GetComponentsInChildren<platform::Canvas>(true)) {
      if (canvas->renderMode != platform::RenderMode::WorldSpace) continue;
      EXPECT_EQ(canvas->eventCamera(), roomCamera) << name;
      ++bubbles;
    }
  }
  EXPECT_GT(bubbles, 0);
}

// Each tab looks at the room from its own camera; closing the panel goes back to the room's home view.
TEST_F(ShopRoomTest, TheTabsSwingTheRoomsCameras) {
  PlayLevel();
  ShopView* shop = OpenShop();
  ASSERT_NE(shop, nullptr);
  ShopScene* room = shop->GetShopScene();
  ASSERT_NE(room, nullptr);
  struct Step {
    int tab;
    int shopPriority;
    int pinPriority;
    bool hasShop;
  };
  const Step steps[] = {{0, 100, 0, true},  {ShopView::PIN_TAB, 0, 100, true}, {1, 100, 0, true},
                        {ShopView::CASH_TAB, 100, 0, true}, {ShopView::PIN_TAB, 0, 100, true}, {-1, 0, 0, false}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.tab);
    shop->SelectTab(s.tab);
    t.Step();
    EXPECT_EQ(room->shopCamera->priority, s.shopPriority);
    EXPECT_EQ(room->pinCamera->priority, s.pinPriority);
    EXPECT_EQ(room->hasShop, s.hasShop);
  }
  // Leaving the pin tab for the closed panel brought the front pair back.
  t.Step(120);
  EXPECT_EQ(room->activeGuy->GetPosition(), room->GetGuyPosition());
}

TEST_F(ShopRoomTest, ABoughtHeroWalksToTheFrontOfTheRoom) {
  PlayLevel();
  ShopView* shop = OpenShop();
  ASSERT_NE(shop, nullptr);
  ShopScene* room = shop->GetShopScene();
  ASSERT_NE(room, nullptr);
  const std::string before = room->activeGuy->ItemName();
  shop->SelectTab(shop->FindTab("guy"));
  ShopItemButton* tile = nullptr;
  for (auto& button : shop->itemPanel->itemButtons)
    if (button && !app->HasShopItem(button->GetData()) && button->GetData()->currency == "cash") tile = button.get();
  ASSERT_NE(tile, nullptr) << "a hero for sale on the first page";
  app->playerData->SetCash(tile->GetData()->cost);
  tile->UpdateStatusPanel();
  ASSERT_EQ(tile->GetStatusType(), ShopItemButton::StatusType::CASH);
  tile->SelectItem();
  EXPECT_TRUE(app->HasShopItem(tile->GetData()));
  const std::string bought = tile->GetData()->name;
  ASSERT_NE(room->activeGuy, nullptr);
  EXPECT_EQ(room->activeGuy->ItemName(), bought);
  ASSERT_TRUE(StepUntil([&] { return !room->activeGuy->IsWalking() && !room->autoRotation; }));
  EXPECT_LT((room->activeGuy->GetPosition() - room->GetGuyPosition()).magnitude(), 0.01f)
      << "the new hero stands in front";
  ShopCharacter* old = room->cachedCharacters[before].get();
  ASSERT_NE(old, nullptr);
  EXPECT_LT((old->GetPosition() - room->GetItemPoint(before)->position()).magnitude(), 0.01f)
      << "the hero he replaced went back to his place";
}

// Touches over the room reach it through the view: the view's backdrop takes
// none, and the item panel takes its own.
TEST_F(ShopRoomTest, ADragOverTheRoomTurnsItAndTheArrowsTurnItForAMoment) {
  PlayLevel();
  ShopView* shop = OpenShop();
  ASSERT_NE(shop, nullptr);
  ShopScene* room = shop->GetShopScene();
  ASSERT_NE(room, nullptr);
  t.Step(5);

  const Vector2 overRoom(270, 560);  // between the top bar and the bottom buttons
  Drag(overRoom, 120);
  EXPECT_EQ(room->rotateDirection, 1) << "the drag reached the room";
  EXPECT_GT(room->cameraAngle, 1.0f);
  Release(overRoom + Vector2(120, 0));
  EXPECT_EQ(room->rotateDirection, 0);

  shop->SelectTab(0);  // the panel covers the lower half; above it the room still turns
  t.Step(40);
  const float angle = room->cameraAngle;
  const Vector2 abovePanel(270, 640);
  Drag(abovePanel, -120);
  EXPECT_EQ(room->rotateDirection, -1);
  EXPECT_LT(room->cameraAngle, angle);
  Release(abovePanel - Vector2(120, 0));
  const float onSheet = room->cameraAngle;
  const Vector2 sheet(270, 150);  // below the tiles, on the panel's sheet
  Drag(sheet, 120);
  EXPECT_EQ(room->rotateDirection, 0) << "a drag on the panel is the panel's";
  Release(sheet + Vector2(120, 0));
  EXPECT_EQ(room->cameraAngle, onSheet);

  shop->SelectTab(-1);
  t.Step();
  GameObject* right = nullptr;
  for (auto* button : platform::FindObjectsOfType<platform::Button>())
    if (button->gameObject()->name == "RightArrow") right = button->gameObject();
  ASSERT_NE(right, nullptr);
  ASSERT_TRUE(right->activeInHierarchy());
  right->GetComponent<platform::Button>()->Press();
  t.Step();
  EXPECT_EQ(room->rotateDirection, 1);
  t.Step(60);  // longer than one press turns the room
  EXPECT_EQ(room->rotateDirection, 0);
}

}  // namespace
