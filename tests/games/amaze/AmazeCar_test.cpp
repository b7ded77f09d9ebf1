// The piece wears the shop's active "guy" character and drives its animator
// through the character states.
#include <gtest/gtest.h>

#include <memory>

#include "app/GameApplication.h"
#include "games/amaze/Amaze.h"
#include "platform/core/GameObject.h"
#include "platform/net/FakeHttpTransport.h"
#include "shop/models/ShopCharacter.h"
#include "support/TestEngine.h"

namespace {

// Dresses a bare piece from the shop and checks its character, animator flag and placement without
// loading a level. The fixture starts a headless engine with a fake HTTP transport, then the shop,
// and only then creates the car, because BeginGame takes the character from the shop and hangs it
// under `display`. For that reason `display` is assigned before the first step and before
// BeginGame.
class AmazeCar : public testing::Test {
 protected:
  AmazeCar() {
    platform::EngineOptions eo;
    eo.headless = true;
    eo.httpTransport = std::make_shared<platform::FakeHttpTransport>();
    engine_ = std::make_unique<testing_support::TestEngine>(eo);
    GameApplication::Instance()->InitShop();
    platform::GameObject* go = platform::GameObject::Create("Car");
    car = go->AddComponent<Amaze::Car>();
    display = platform::GameObject::Create("Display")->transform();
    display->SetParent(go->transform());
    car->display = display;
    engine_->Step(1);
    car->BeginGame();
  }
  // Held by pointer because its options have to be filled in before it can be constructed.
  std::unique_ptr<testing_support::TestEngine> engine_;
  Amaze::Car* car = nullptr;
  platform::Transform* display = nullptr;
};

TEST_F(AmazeCar, WearsTheActiveGuyWithItsShopCharacterOff) {
  ASSERT_EQ(display->childCount(), 1);
  auto* shop = display->GetChild(0)->gameObject()->GetComponent<ShopCharacter>();
  ASSERT_NE(shop, nullptr);
  EXPECT_FALSE(shop->enabled());
  ASSERT_NE(car->animator.get(), nullptr);
  EXPECT_EQ(car->animator.get(), shop->animator.get());
  car->BeginGame();
  EXPECT_EQ(display->childCount(), 1) << "a second begin dresses the piece once";
}

TEST_F(AmazeCar, StatesDriveTheWalkingFlag) {
  using S = Amaze::Character::STATE;
  car->TriggerWalk();
  EXPECT_TRUE(car->animator->GetBool("IsWalking"));
  EXPECT_EQ(car->lastState, S::WALK) << "the first state counts as its own last";
  car->TriggerIdle();
  EXPECT_FALSE(car->animator->GetBool("IsWalking"));
  // lastState is the state that was left, so going idle after walking still shows WALK.
  EXPECT_EQ(car->lastState, S::WALK);
  car->isWaitingLose = true;
  car->TriggerWin();
  EXPECT_EQ(car->GetState(), S::IDLE) << "no change while waiting to lose";
}

TEST_F(AmazeCar, GridPositionPlacesAndTurnsThePiece) {
  car->SetGridPosition(3, 2, 1);
  // The piece stands in the middle of its cell, so column 3 is at x 3.5 and row 2 at z 2.5.
  // Direction 1 is a quarter turn, 90 degrees.
  EXPECT_FLOAT_EQ(car->transform()->localPosition().x, 3.5f);
  EXPECT_FLOAT_EQ(car->transform()->localPosition().z, 2.5f);
  EXPECT_FLOAT_EQ(car->angle, 90.0f);
  car->targetAngle = 0;  // the shorter way round is back through 45
  car->rotateSpeed = 45;
  // One second at 45 degrees a second goes from 90 to 45; the long way round would give 135.
  car->UpdateGame(1.0f);
  EXPECT_NEAR(car->angle, 45.0f, 1e-3);
}

}  // namespace
