// The hide-and-seek game on its first level: the catch and the win shot, a
// heart behind the seeker staying hidden, the drag speed, the roof fade and
// the seeker's model when the saved character is unknown.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/GameApplication.h"
#include "foundation/OfflineData.h"
#include "games/ringboy/Game.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneLoader.h"
#include "platform/anim/Animator.h"
#include "platform/render/Camera.h"
#include "support/TestEngine.h"

using platform::Vector3;
using RingBoyGame::Character;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Level {
  testing_support::TestEngine t;
  RingBoyGame::Game* game = nullptr;
  explicit Level(const std::string& activeGuy = "") {
    if (!activeGuy.empty()) LumaFox::OfflineData::SetString("shop_active_guy", activeGuy);
    GameApplication::Instance()->InitShop();
    t->scenes().LoadNow("RingBoy_1", platform::LoadSceneMode::Single);
    t.Step(1, kFrame);
    game = platform::FindObjectOfType<RingBoyGame::Game>(true);
    if (game) game->BeginGame(false);
  }
  // Parks the heart at a floor point; it no longer wanders.
  void PutHeart(float x, float z) {
    game->movingHeart->isMoving = false;
    game->movingHeart->display->SetPosition(Vector3(x, 0.5f, z));
  }
};

}  // namespace

TEST(HideAndSeekGame, HeartInViewIsCaughtAndTheWinShotEndsTheLevel) {
  Level l;
  ASSERT_NE(l.game, nullptr);
  RingBoyGame::Player* seeker = l.game->player.get();
  RingBoyGame::Enemy* hider = l.game->enemy.get();
  ASSERT_TRUE(seeker && hider);
  EXPECT_EQ(l.game->maxTarget, 1);
  EXPECT_EQ(seeker->GetState(), Character::STATE::RUN);
  EXPECT_FALSE(hider->display->gameObject()->activeSelf()) << "hidden until caught";
  // The seeker starts facing -z: one unit in front of it.
  const Vector3 start = seeker->GetPosition();
  platform::LogCapture log;
  l.PutHeart(start.x, start.z - 1.0f);
  l.t.Step(3, kFrame);
  EXPECT_TRUE(log.Contains("Find the quib"));
  EXPECT_EQ(seeker->GetState(), Character::STATE::WIN);
  EXPECT_EQ(hider->GetState(), Character::STATE::WIN);
  EXPECT_TRUE(hider->display->gameObject()->activeSelf());
  EXPECT_FALSE(l.game->movingHeart->display->gameObject()->activeSelf());
  EXPECT_NEAR(hider->transform()->position().z, start.z - 1.0f, 1e-4f);
  EXPECT_FALSE(seeker->fov->gameObject()->activeSelf());
  ASSERT_TRUE(l.game->isTriggerWinCamera);
  EXPECT_FALSE(l.game->HasEnd()) << "the win shot runs first";
  const Vector3 dest = l.game->camDest;
  const Vector3 mid = (seeker->GetPosition() + hider->transform()->position()) * 0.5f;
  EXPECT_NEAR(dest.x, mid.x + 1.5f, 0.05f);
  EXPECT_NEAR(dest.z, mid.z - 4.0f, 0.05f);
  l.t.Step(40, kFrame);
  EXPECT_TRUE(l.game->HasWon());
  EXPECT_NEAR(l.game->cameraTransform->position().x, dest.x, 1e-3f);
  EXPECT_NEAR(l.game->cameraTransform->position().z, dest.z, 1e-3f);
  EXPECT_NEAR(l.game->mainCamera[0]->fieldOfView, RingBoyGame::Game::WinFoV, 1e-3f);
}

TEST(HideAndSeekGame, HeartOutsideTheConeOrBehindAWallStaysHidden) {
  struct Case {
    const char* name;
    float dx, dz;
  };
  const Case cases[] = {
      {"behind the seeker", 0, 1.0f},
      {"beside the seeker, outside the cone", 1.5f, 0},
      {"in front but past the view range", 0, -7.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Level l;
    ASSERT_NE(l.game, nullptr);
    const Vector3 start = l.game->player->GetPosition();
    l.PutHeart(start.x + c.dx, start.z + c.dz);
    l.t.Step(30, kFrame);
    EXPECT_EQ(l.game->player->GetState(), Character::STATE::RUN);
    EXPECT_FALSE(l.game->isTriggerWinCamera);
  }
  // Behind a wall, inside the cone and its range: the first level's middle wall runs across z 6.0 to 6.6 in front of a
  // seeker at z 2 once it faces +z; its view reaches 6 units.
  Level l;
  ASSERT_NE(l.game, nullptr);
  RingBoyGame::Player* seeker = l.game->player.get();
  seeker->direction = seeker->targetDirection = 0;  // face +z, towards the wall
  l.t.Step(2, kFrame);
  const Vector3 start = seeker->GetPosition();
  ASSERT_LT(start.z, 6.0f - 1.0f);
  ASSERT_GT(seeker->viewRange, 7.0f - start.z) << "the heart stands inside the view range";
  l.PutHeart(start.x, 7.0f);  // straight ahead, just past the wall
  l.t.Step(30, kFrame);
  EXPECT_EQ(seeker->GetState(), Character::STATE::RUN) << "the wall hides the heart";
  EXPECT_FALSE(l.game->isTriggerWinCamera);
  // The same line of sight with the heart moved before the wall: it is seen,
  // so only the wall kept it hidden.
  l.PutHeart(start.x, 5.5f);
  l.t.Step(3, kFrame);
  EXPECT_EQ(seeker->GetState(), Character::STATE::WIN);
  EXPECT_TRUE(l.game->isTriggerWinCamera);
}

TEST(HideAndSeekGame, DragSpeedBuildsUpToTheTopSpeedAndAPressStopsIt) {
  Level l;
  ASSERT_NE(l.game, nullptr);
  RingBoyGame::Player* p = l.game->player.get();
  struct Step {
    Vector3 move;
    float expected;  // |dragVelocity| after the move
  };
  const float s = p->moveScale;
  const Step steps[] = {
      {{0.1f, 0, 0}, 0.1f * s},
      {{0.1f, 0, 0}, 0.2f * s},
      {{0, 0, 10}, p->speed},  // limited to the top speed
      {{0, 0, 10}, p->speed},
  };
  for (const Step& st : steps) {
    p->Move(st.move);
    EXPECT_NEAR(p->dragVelocity.magnitude(), std::min(st.expected, p->speed), 1e-4f);
  }
  platform::PointerEventData press;
  press.pointerId = -1;
  l.game->OnPointerDown(&press);
  EXPECT_NEAR(p->dragVelocity.magnitude(), 0.0f, 1e-6f);
  EXPECT_TRUE(l.game->isDragging);
  // A second finger changes nothing.
  p->Move({1, 0, 0});
  platform::PointerEventData second;
  second.pointerId = 1;
  l.game->OnPointerUp(&second);
  EXPECT_TRUE(l.game->isDragging);
  EXPECT_GT(p->dragVelocity.magnitude(), 0.0f);
  // A drag off the touch surface ends the drag, keeping the speed.
  platform::PointerEventData off;
  off.pointerId = -1;
  l.game->OnDrag(&off);
  EXPECT_FALSE(l.game->isDragging);
  EXPECT_GT(p->dragVelocity.magnitude(), 0.0f);
}

TEST(HideAndSeekGame, RoofFadesAtFourPerSecondAndComesBack) {
  testing_support::TestEngine t;
  auto* roof = platform::GameObject::Create("roof")->AddComponent<RingBoyGame::Ceiling>();
  roof->SetTransparent(true);
  const float expected[] = {0.8f, 0.6f, 0.5f, 0.5f};
  for (float e : expected) {
    roof->UpdateGame(0.05f);
    EXPECT_NEAR(roof->currentAlpha, e, 1e-5f);
  }
  roof->SetTransparent(false);
  roof->UpdateGame(0.05f);
  EXPECT_NEAR(roof->currentAlpha, 0.7f, 1e-5f);
}

TEST(HideAndSeekGame, SeekerWearsACharacterWhenTheSavedChoiceIsUnknown) {
  Level l("no_such_guy");
  ASSERT_NE(l.game, nullptr);
  RingBoyGame::Player* p = l.game->player.get();
  EXPECT_GT(p->display->childCount(), 0) << "a model is worn";
  EXPECT_NE(p->animator.get(), nullptr);
}

// Pickups: a star drifts to a near seeker and vanishes; the egg opens the gift
// flow and leaves its hit effect in the level, so it goes with the level; an
// egg that the configuration hides never shows.
TEST(HideAndSeekGame, PickupsDriftVanishAndTheEggAsksForTheGift) {
  struct Case {
    const char* name;
    bool egg, showEggs;
    float dx;  // start offset from the seeker along x
    bool active, collected, gift;
  };
  const Case cases[] = {
      {"star beside the seeker", false, false, 1.2f, true, true, false},
      {"star out of reach stays", false, false, 3.0f, true, false, false},
      {"egg beside the seeker", true, true, 1.2f, true, true, true},
      {"hidden egg", true, false, 0.2f, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Level l;
    ASSERT_NE(l.game, nullptr);
    GameApplication* app = GameApplication::Instance();
    app->showEasterEgg = c.showEggs;
    app->SetShowGiftView(false);
    const Vector3 at = l.game->player->GetPosition() + Vector3(c.dx, 0, 0);
    auto* go = platform::GameObject::Create("pickup");
    if (c.egg) go->tag = "EasterEgg";
    go->transform()->SetPosition(at);
    auto* pickup = go->AddComponent<RingBoyGame::Sphere>();  // wakes now, with its tag
    pickup->starHitPrefab = platform::Resources::Load<platform::Prefab>("Prefabs/MiniGame/MovingObject");
    EXPECT_EQ(go->activeSelf(), c.active);
    if (!go->activeSelf()) continue;
    const int childrenBefore = l.game->transform()->childCount();
    platform::Ref<platform::GameObject> ref(go);
    l.game->AddObject(pickup);
    l.t.Step(120, kFrame);
    EXPECT_EQ(!ref, c.collected);
    EXPECT_EQ(app->IsShowGiftView(), c.gift);
    EXPECT_EQ(l.game->transform()->childCount() > childrenBefore, c.gift) << "the hit effect lies in the level";
  }
}
