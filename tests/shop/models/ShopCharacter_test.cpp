// The character templates' contract and the home-scene behaviour of ShopCharacter.
#include <gtest/gtest.h>

#include <string>

#include "minigame/helpers/HumanAnimationCatcher.h"
#include "platform/anim/Animator.h"
#include "shop/models/AssignModel.h"
#include "shop/models/CharacterPrefab.h"
#include "shop/models/Hat.h"
#include "shop/models/ShopCharacter.h"
#include "shop/models/ShopModelTest.h"

namespace shop_models_test {
namespace {

// Checks the parts a character template must hold, then plays one character through walking,
// giggling, cheering and its speech bubble. The template test measures fresh objects before any
// frame runs. The home tests give an order and step frames of 0.02 s until its effect is due.
// Walking comes first in them: it ends a giggle, drops new giggles and cheers, and holds a bubble
// back until the character stands. The egg test at the end needs no catalogue and runs on an
// engine of its own.
class CharacterTemplates : public ShopModelTest {};

// Every "guy" and "girl" item: ShopCharacter at the root; the animator's
// object with the rig, the hat and the event relay; the rig points inside the
// model; about 1.2 units tall and 0.6 wide.
TEST_F(CharacterTemplates, EveryCharacterItemKeepsTheContract) {
  int checked = 0;
  for (const ShopItemPtr& item : app->Shop().Items()) {  // gift items too
    // An item may have no category, so the pointer is tested before its name is read.
    if (!item->category || (item->category->name != "guy" && item->category->name != "girl")) continue;
    SCOPED_TRACE(item->name);
    GameObject* go = Spawn(item->prefabPath);
    ASSERT_NE(go, nullptr);
    auto* shop = go->GetComponent<ShopCharacter>();
    ASSERT_NE(shop, nullptr);
    Animator* animator = shop->animator.get();
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(shop->display.get(), animator->transform());
    // GetComponent looks at this one object, so a rig, hat or relay moved to a child fails here
    // even though it is still in the model.
    GameObject* rigObject = animator->gameObject();
    auto* rig = rigObject->GetComponent<CharacterPrefab>();
    ASSERT_NE(rig, nullptr);
    EXPECT_NE(rigObject->GetComponent<Hat>(), nullptr);
    EXPECT_NE(rigObject->GetComponent<HumanAnimationCatcher>(), nullptr);
    for (Transform* point : {rig->rightHandPoint.get(), rig->leftHandPoint.get(), rig->headPoint.get()}) {
      ASSERT_NE(point, nullptr);
      EXPECT_TRUE(point->IsChildOf(animator->transform()));
    }
    // World positions serve here because the template is spawned unturned; after a half turn the
    // order would be reversed.
    EXPECT_GT(rig->rightHandPoint->position().x, rig->leftHandPoint->position().x) << "right hand on +x";
    EXPECT_TRUE(animator->HasParameter("IsWalking"));
    EXPECT_GE(animator->layerCount(), 2);
    ASSERT_NE(shop->dialogAnimator, nullptr);
    EXPECT_TRUE(shop->dialogAnimator->HasParameter("show"));

    // Starts from the first renderer, which the loop then adds again without effect.
    Bounds all = shop->renderers.front()->bounds();
    for (auto& r : shop->renderers) all.Encapsulate(r->bounds());
    EXPECT_NEAR(all.size().y, 1.2f, 0.12f);
    EXPECT_GT(all.size().x, 0.45f);
    EXPECT_LT(all.size().x, 0.8f);
    EXPECT_NEAR(all.min().y, 0.0f, 0.03f) << "feet on the ground";
    Destroy(go);
    ++checked;
  }
  // Keeps the loop from passing by skipping items; the number has to follow when a guy or girl
  // item is added or removed.
  EXPECT_EQ(checked, 16);
}

// ---------------------------------------------------------------- home-scene behaviour

class HomeCharacter : public ShopModelTest {
 protected:
  ShopCharacter* shop = nullptr;
  // The base set-up loads the catalogue first. A failed assertion here keeps gtest from running
  // the test body, so the tests use shop without checking it. The step after Init gives the
  // components their first frame before any order arrives.
  void SetUp() override {
    ShopModelTest::SetUp();
    GameObject* go = Spawn("Prefabs/Shop/Girl/girl_default");
    ASSERT_NE(go, nullptr);
    shop = go->GetComponent<ShopCharacter>();
    shop->Init({0, 0, 0}, 180);
    t.Step();
  }
  Animator& anim() { return *shop->animator; }
  // 1 is a full giggle, 0 is none, and values between belong to the fade.
  float GiggleWeight() { return anim().GetLayerWeight(ShopCharacter::GIGGLE_LAYER); }
};

TEST_F(HomeCharacter, WalksToItsSpotAndThenFacesTheWayItWasTold) {
  shop->SetTarget({1, 0, 0}, 200);
  t.Step();
  EXPECT_TRUE(shop->IsWalking());
  EXPECT_TRUE(anim().GetBool("IsWalking"));
  t.Step(60);  // 1.2 s at 1.5 units a second
  EXPECT_FALSE(shop->IsWalking());
  EXPECT_FALSE(anim().GetBool("IsWalking"));
  // One unit takes about 0.67 s, some 34 frames, so the rest of the 60 is left for the turn to
  // 200. The walk has to end on the target itself, as no tolerance is given.
  EXPECT_EQ(shop->transform()->position(), Vector3(1, 0, 0));
  EXPECT_NEAR(shop->angle, 200.0f, 1e-3f);
}

TEST_F(HomeCharacter, GiggleFadesOutAndStopsWhenTheCharacterWalks) {
  shop->TriggerGiggle();
  EXPECT_FLOAT_EQ(GiggleWeight(), 1.0f);
  t.Step(90);  // 1.5 s of giggle, then half of the 0.5 s fade
  EXPECT_GT(GiggleWeight(), 0.0f);
  EXPECT_LT(GiggleWeight(), 1.0f);
  // At 90 frames (1.8 s) the weight is near 0.4; 110 frames make 2.2 s, past the end of the fade
  // at 2.0 s.
  t.Step(20);
  EXPECT_FLOAT_EQ(GiggleWeight(), 0.0f);

  shop->TriggerGiggle();
  shop->SetTarget({2, 0, 0}, 180);
  t.Step();
  EXPECT_FLOAT_EQ(GiggleWeight(), 0.0f);
  // The coroutine must end as well, or it could go on setting the weight during the walk.
  EXPECT_FALSE(shop->giggleCoroutine.IsRunning());
}

TEST_F(HomeCharacter, WalkingCharactersNeitherGiggleNorCheer) {
  auto cheering = [&] { return anim().GetCurrentAnimatorStateInfo(0).IsName("Cheer"); };
  shop->SetTarget({2, 0, 0}, 180);  // 1.33 s of walking
  t.Step();
  shop->TriggerGiggle();
  shop->TriggerCheer();
  EXPECT_FLOAT_EQ(GiggleWeight(), 0.0f);
  EXPECT_FALSE(shop->giggleCoroutine.IsRunning());
  for (int i = 0; i < 30; ++i) {
    t.Step();
    // Makes sure that each frame looked at is still part of the walk: 31 frames are 0.62 s of the
    // 1.33 s.
    ASSERT_TRUE(shop->IsWalking());
    EXPECT_FALSE(cheering()) << "frame " << i;
  }
  // Once standing, the same calls cheer and giggle.
  t.Step(60);
  ASSERT_FALSE(shop->IsWalking());
  shop->TriggerCheer();
  t.Step(10);
  EXPECT_TRUE(cheering());
  // Called while the cheer plays, so the one does not shut out the other.
  shop->TriggerGiggle();
  EXPECT_FLOAT_EQ(GiggleWeight(), 1.0f);
}

TEST_F(HomeCharacter, ABubbleAskedForWhileWalkingShowsWhenItStops) {
  shop->SetTarget({0.3f, 0, 0}, 180);
  t.Step();
  // The walk takes 0.2 s, about 10 frames, and one has passed. The request is kept but the flag
  // stays down until the 20 frames below carry the character past its stop.
  shop->ShowDialog();
  EXPECT_FALSE(shop->dialogAnimator->GetBool("show"));
  t.Step(20);
  EXPECT_TRUE(shop->dialogAnimator->GetBool("show"));
  shop->HideDialog();
  EXPECT_FALSE(shop->dialogAnimator->GetBool("show"));
}

TEST_F(HomeCharacter, TheBubbleTurnsOneDegreeAFrame) {
  // Read and not assumed, since the set-up has already run a frame.
  const float start = shop->dialogAngle;
  shop->SetTargetAngle(190);
  t.Step(4);
  EXPECT_NEAR(shop->dialogAngle, start + 4.0f, 1e-3f);
}

// ---------------------------------------------------------------- eggs

TEST(EggModels, AnIdShowsThatModelAndOnlyIt) {
  testing_support::TestEngine t;
  GameObject* go = GameObject::Create("Egg");
  auto* assign = go->AddComponent<AssignModel>();
  Transform* holder = GameObject::Create("Holder")->transform();
  assign->parent = holder;
  // Any two templates with different names will do, as the name tells which one was shown.
  assign->models = {Resources::Load<Prefab>("Prefabs/Shop/Hat/hat_cap"), Resources::Load<Prefab>("Prefabs/Shop/Hat/hat_crown")};
  t.Step();
  // One model is up before any id has been asked for.
  ASSERT_EQ(holder->childCount(), 1);
  assign->AssignEggModel(1);
  t.Step();
  ASSERT_EQ(holder->childCount(), 1);
  EXPECT_EQ(assign->eggId, 1);
  // An instance carries its template's name with "(Clone)" added.
  EXPECT_EQ(holder->GetChild(0)->gameObject()->name, "hat_crown(Clone)");
  // The list has ids 0 and 1, so 5 takes the old model away and puts nothing in its place.
  assign->AssignEggModel(5);
  t.Step();
  EXPECT_EQ(holder->childCount(), 0);
}

}  // namespace
}  // namespace shop_models_test
