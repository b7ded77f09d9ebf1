// The hide-and-seek levels' pieces as shipped: a roof over the second level's
// first corridor fades while the seeker walks under it and comes back after,
// the stars on the way are taken, the third level hides the egg character
// (caught, it asks for the gift and does not cheer) and an egg that shows only
// when the configuration shows the eggs; every seeker wears the rainbow and
// shows its emoji when it finds the hidden one.
#include <gtest/gtest.h>

#include <string>

#include "app/GameApplication.h"
#include "foundation/OfflineData.h"
#include "games/ringboy/Game.h"
#include "minigame/helpers/EmojiHandler.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneLoader.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "shop/models/ShopCharacter.h"
#include "support/TestEngine.h"

using platform::Vector3;
using RingBoyGame::Character;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Level {
  testing_support::TestEngine t;
  RingBoyGame::Game* game = nullptr;
  explicit Level(const std::string& scene, bool showEggs = false) {
    GameApplication* app = GameApplication::Instance();
    app->showEasterEgg = showEggs;
    app->SetShowGiftView(false);
    app->InitShop();
    t->scenes().LoadNow(scene, platform::LoadSceneMode::Single);
    t.Step(1, kFrame);
    game = platform::FindObjectOfType<RingBoyGame::Game>(true);
    if (game) game->BeginGame(false);
  }
  RingBoyGame::Player* seeker() const { return game->player.get(); }
  // Walks the seeker with a steady drag speed for `frames` frames.
  void Walk(Vector3 velocity, int frames) {
    seeker()->Stop();
    seeker()->Move(velocity / seeker()->moveScale);
    t.Step(frames, kFrame);
    seeker()->Stop();
    t.Step(2, kFrame);
  }
  void PutHeart(float x, float z) {
    game->movingHeart->isMoving = false;
    game->movingHeart->display->SetPosition(Vector3(x, 0.5f, z));
  }
  bool BubbleShown(const Character* c) const {
    EmojiHandler* e = c->emojiHandler.get();
    platform::Transform* bubble = e ? e->transform()->Find("Bubble") : nullptr;
    return bubble && bubble->gameObject()->activeSelf();
  }
};

float RoofAlpha(RingBoyGame::Ceiling* roof) { return roof->material->GetColor("_Color").a; }

}  // namespace

TEST(HideAndSeekLevels, ARoofFadesWhileItHidesTheSeekerAndComesBackAfter) {
  Level l("RingBoy_2");
  ASSERT_NE(l.game, nullptr);
  auto* roof = platform::FindObjectOfType<RingBoyGame::Ceiling>();
  ASSERT_NE(roof, nullptr) << "the second level has a roof";
  EXPECT_EQ(roof->gameObject()->layer, l.game->defaultLayer);
  l.t.Step(10, kFrame);
  EXPECT_NEAR(RoofAlpha(roof), 1.0f, 1e-5f) << "the seeker starts beside the roof, in plain view";

  // Under the roof: the sight line from the camera passes through it.
  const Vector3 start = l.seeker()->GetPosition();
  l.Walk({3, 0, 0}, 50);
  const Vector3 under = l.seeker()->GetPosition();
  ASSERT_GT(under.x, start.x + 1.5f);
  l.t.Step(30, kFrame);
  EXPECT_NEAR(roof->currentAlpha, RingBoyGame::Ceiling::TRANSPARENT_ALPHA, 1e-5f);
  EXPECT_NEAR(RoofAlpha(roof), 0.5f, 1e-5f) << "what is drawn is half see-through";
  l.t.Step(60, kFrame);
  EXPECT_NEAR(RoofAlpha(roof), 0.5f, 1e-5f) << "it stays faded while the seeker stays under it";

  // Out from under it, on along the corridor: within half a second and the fade it is solid again.
  l.Walk({3, 0, 0}, 70);
  EXPECT_GT(l.seeker()->GetPosition().x, 6.6f + 0.3f);
  l.t.Step(60, kFrame);
  EXPECT_NEAR(RoofAlpha(roof), 1.0f, 1e-5f);
}

TEST(HideAndSeekLevels, StarsOnTheWayAreTaken) {
  Level l("RingBoy_2");
  ASSERT_NE(l.game, nullptr);
  platform::GameObject* first = platform::GameObject::Find("Pickups/Star 1");
  platform::GameObject* second = platform::GameObject::Find("Pickups/Star 2");
  ASSERT_TRUE(first && second);
  platform::Ref<platform::GameObject> a(first), b(second);
  l.t.Step(10, kFrame);
  EXPECT_TRUE(a && b) << "stars wait for the seeker";
  l.Walk({3, 0, 0}, 100);
  l.t.Step(30, kFrame);
  EXPECT_FALSE(a) << "taken";
  EXPECT_FALSE(b) << "taken";
}

TEST(HideAndSeekLevels, TheEggCharacterHidesInTheThirdLevelAndAsksForTheGift) {
  Level l("RingBoy_3");
  ASSERT_NE(l.game, nullptr);
  EXPECT_TRUE(l.game->hasEasterEgg);
  RingBoyGame::Enemy* hider = l.game->enemy.get();
  ASSERT_NE(hider->model.get(), nullptr);
  EXPECT_TRUE(hider->model->CompareTag("EasterEgg")) << "the egg character is worn";
  const Vector3 start = l.seeker()->GetPosition();
  l.PutHeart(start.x, start.z - 1.0f);  // in front of the seeker
  l.t.Step(3, kFrame);
  EXPECT_EQ(l.seeker()->GetState(), Character::STATE::WIN);
  EXPECT_EQ(hider->GetState(), Character::STATE::IDLE) << "the egg character does not cheer";
  EXPECT_TRUE(GameApplication::Instance()->IsShowGiftView());
  EXPECT_TRUE(l.game->isTriggerWinCamera);
}

TEST(HideAndSeekLevels, TheEggPickupShowsOnlyWhenTheEggsAreShown) {
  for (bool show : {false, true}) {
    SCOPED_TRACE(show ? "eggs shown" : "eggs hidden");
    Level l("RingBoy_3", show);
    ASSERT_NE(l.game, nullptr);
    platform::GameObject* egg = nullptr;
    for (auto* s : platform::FindObjectsOfType<RingBoyGame::Sphere>(true))
      if (s->gameObject()->CompareTag("EasterEgg")) egg = s->gameObject();
    ASSERT_NE(egg, nullptr) << "the level has an egg pickup";
    EXPECT_EQ(egg->activeSelf(), show);
    if (!show) continue;
    platform::Ref<platform::GameObject> ref(egg);
    l.Walk({0, 0, 3}, 40);
    l.t.Step(30, kFrame);
    EXPECT_FALSE(ref) << "the egg is taken on the way";
    EXPECT_TRUE(GameApplication::Instance()->IsShowGiftView());
  }
}

TEST(HideAndSeekLevels, EverySeekerWearsTheRainbowAndShowsItsLoveOnTheFind) {
  for (const char* scene : {"RingBoy_1", "RingBoy_2", "RingBoy_3", "RingBoy_4", "RingBoy_5"}) {
    SCOPED_TRACE(scene);
    Level l(scene);
    ASSERT_NE(l.game, nullptr);
    RingBoyGame::Player* p = l.seeker();
    ASSERT_NE(p->rainbowFX.get(), nullptr) << "the rainbow effect is worn";
    ShopCharacter* shop = p->display->GetComponentInChildren<ShopCharacter>(true);
    ASSERT_NE(shop, nullptr);
    const platform::Color tint = p->rainbowFX->material()->GetColor("_TintColor");
    EXPECT_NEAR(tint.g, shop->rainbowFXColor.g, 1e-5f);
    ASSERT_NE(p->emojiHandler.get(), nullptr);
    EXPECT_FALSE(l.BubbleShown(p));
    const Vector3 start = p->GetPosition();
    l.PutHeart(start.x, start.z - 1.0f);
    l.t.Step(3, kFrame);
    ASSERT_EQ(p->GetState(), Character::STATE::WIN);
    EXPECT_TRUE(l.BubbleShown(p)) << "the find shows the emoji";
    EXPECT_EQ(p->emojiHandler->spriteRenderer->GetSprite(), p->emojiHandler->sprites[0].get()) << "the heart";
  }
}
