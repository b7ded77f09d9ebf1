// Hats on the head point and pin skins with their arrow colour.
#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "shop/models/CharacterPrefab.h"
#include "shop/models/Hat.h"
#include "shop/models/PinShape.h"
#include "shop/models/ShopModelTest.h"

namespace shop_models_test {
namespace {

// Puts hats and pin skins through the same cycle: make the holder, step the engine so that it
// builds a model for the active item, change the active item, then compare the model, its name and
// its colour. What a test changes before the first step decides what the holder starts with. A
// later change is followed by UpdateHat or UpdateShape before the result is read. HatTest gets its
// holder inside a whole character, while PinTest builds a bare one. The engine, the app and the
// Spawn and Activate helpers come from ShopModelTest.
class HatTest : public ShopModelTest {
 protected:
  // Gives null when the template does not load or holds no Hat, so callers assert the result
  // before they use it. An item to be worn from the start has to be made active before this call.
  Hat* WornHat(const std::string& character = "Prefabs/Shop/Guy/guy_default") {
    GameObject* go = Spawn(character);
    Hat* hat = go ? go->GetComponentInChildren<Hat>() : nullptr;
    t.Step();  // the hat starts and finds the catalogue loaded
    return hat;
  }
};

TEST_F(HatTest, UpdatingTwiceKeepsTheModelAndANewActiveHatReplacesIt) {
  Hat* hat = WornHat();
  ASSERT_NE(hat, nullptr);
  // Kept to compare addresses; after the hat is replaced it must not be followed.
  GameObject* first = hat->currentHat.get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(hat->currentHatName, "hat_cap");
  EXPECT_EQ(first->transform()->parent(), hat->container.get());

  // With the active item unchanged, the very same object has to stay. An equal but rebuilt model
  // would fail the pointer comparison.
  hat->UpdateHat();
  hat->UpdateHat();
  EXPECT_EQ(hat->currentHat.get(), first);

  Activate("hat_viking");
  hat->UpdateHat();
  GameObject* second = hat->currentHat.get();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(hat->currentHatName, "hat_viking");
  // A frame passes before the count, so it holds even if the old model leaves only at the frame's
  // end.
  t.Step();
  EXPECT_EQ(hat->container->childCount(), 1);
}

// The head point makes up for the fixed turn and shift that every hat gets:
// hats stand upright on top of every character's head.
TEST_F(HatTest, SitsUprightOnTopOfTheHead) {
  for (const char* character : {"Prefabs/Shop/Guy/guy_default", "Prefabs/Shop/Guy/guy_robot",
                                "Prefabs/Shop/Girl/girl_princess", "Prefabs/Shop/Girl/girl_nurse"}) {
    SCOPED_TRACE(character);
    Hat* hat = WornHat(character);
    ASSERT_NE(hat, nullptr);
    ASSERT_NE(hat->currentHat, nullptr);
    Transform* model = hat->currentHat->transform();
    // Up alone would miss a hat turned about the vertical axis, so forward is compared too. A
    // distance of 1e-3 between unit vectors is about 0.06 degrees.
    EXPECT_LT(Vector3::Distance(model->up(), Vector3::up()), 1e-3f);
    EXPECT_LT(Vector3::Distance(model->forward(), Vector3::forward()), 1e-3f);
    const Vector3 p = model->position();
    EXPECT_NEAR(p.x, hat->transform()->position().x, 1e-3f);
    // The character is spawned at the origin, so the world y is the height above its feet. All
    // four characters share this range.
    EXPECT_GT(p.y, 1.05f);
    EXPECT_LT(p.y, 1.25f);
  }
}

TEST_F(HatTest, AHatWhoseTemplateIsMissingFallsBackToTheStartHat) {
  ShopItemPtr crown = app->FindShopItemData("hat_crown");
  // The item is broken and made active before WornHat steps the engine, so the first model the hat
  // tries to build is the one that fails.
  crown->prefabPath = "Prefabs/Shop/Hat/no_such_hat";
  app->SaveShopActiveItem(crown);
  // Has to exist before the hat starts, because the error is logged during that step.
  LogCapture log;
  Hat* hat = WornHat();
  ASSERT_NE(hat, nullptr);
  EXPECT_EQ(hat->currentHatName, "hat_cap");
  EXPECT_NE(hat->currentHat, nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "hat_crown"));
}

TEST_F(HatTest, TheLayerGoesToEveryPartOfTheHat) {
  Hat* hat = WornHat();
  ASSERT_NE(hat, nullptr);
  hat->SetRenderersLayer(16);
  // Without this an empty list would pass, as the loop would check nothing.
  ASSERT_FALSE(hat->renderers.empty());
  for (auto& r : hat->renderers) EXPECT_EQ(r->gameObject()->layer, 16);
}

// ---------------------------------------------------------------- pins

class PinTest : public ShopModelTest {
 protected:
  // The pin's own transform is the container, so skins are built right under it. No frame has
  // passed on return, which leaves the caller a gap to set things before the first skin exists.
  PinShape* MakeShape() {
    GameObject* go = GameObject::Create("Pin");
    auto* shape = go->AddComponent<PinShape>();
    shape->container = go->transform();
    return shape;
  }
  // Reads the sprite itself and not what the shape remembers. It follows both pointers unchecked,
  // so call it only once a skin is up.
  static Color ArrowSpriteColor(PinShape* shape) { return shape->pinHead->arrowSprite->color; }
};

TEST_F(PinTest, AColourSetBeforeTheModelExistsIsAppliedLaterAndSurvivesASkinChange) {
  PinShape* shape = MakeShape();
  EXPECT_EQ(shape->Arrow(), nullptr);
  const Color red{1, 0, 0, 1};
  shape->SetArrowColor(red);

  t.Step();
  ASSERT_NE(shape->currentPin, nullptr);
  ASSERT_NE(shape->pinHead, nullptr);
  EXPECT_EQ(shape->currentPinName, "pin_default");
  EXPECT_NE(shape->Arrow(), nullptr);
  EXPECT_EQ(ArrowSpriteColor(shape), red);

  GameObject* first = shape->currentPin.get();
  shape->UpdateShape();
  EXPECT_EQ(shape->currentPin.get(), first);

  Activate("pin_gold");
  shape->UpdateShape();
  EXPECT_NE(shape->currentPin.get(), first);
  EXPECT_EQ(shape->currentPinName, "pin_gold");
  // The swap brought in a new model, so red here means that the remembered colour was put on
  // again.
  EXPECT_EQ(ArrowSpriteColor(shape), red);

  const Color grey{0.5f, 0.5f, 0.5f, 1};
  // With a skin in place the colour shows within the call; no step comes before the check.
  shape->SetArrowColor(grey);
  EXPECT_EQ(ArrowSpriteColor(shape), grey);
}

TEST_F(PinTest, ASkinWhoseTemplateIsMissingFallsBackToTheStartSkin) {
  ShopItemPtr candy = app->FindShopItemData("pin_candy");
  candy->prefabPath = "";
  app->SaveShopActiveItem(candy);
  LogCapture log;
  PinShape* shape = MakeShape();
  // The fallback belongs to the first step and needs no UpdateShape call.
  t.Step();
  EXPECT_EQ(shape->currentPinName, "pin_default");
  EXPECT_NE(shape->Arrow(), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "pin_candy"));
}

// Every skin puts its head above the bar (which runs along -y, 0.25 to 0.3
// thick) and has an arrow that points along +y before the pin turns it.
TEST_F(PinTest, EverySkinFitsTheBarAndHasItsArrow) {
  for (const ShopItemPtr& item : app->GetShopItemList("pin")) {
    SCOPED_TRACE(item->name);
    // Spawned bare, without a PinShape, so the template is measured at the origin and unturned.
    GameObject* go = Spawn(item->prefabPath);
    ASSERT_NE(go, nullptr);
    auto* head = go->GetComponent<PinHead>();
    ASSERT_NE(head, nullptr);
    ASSERT_NE(head->Arrow, nullptr);
    ASSERT_NE(head->arrowSprite, nullptr);
    // The sprite has to hang below Arrow so that turning Arrow carries the picture along.
    EXPECT_TRUE(head->arrowSprite->transform()->IsChildOf(head->Arrow.get()));
    // The picture points along its own +x, so its right axis is the one that must match world up.
    EXPECT_LT(Vector3::Distance(head->arrowSprite->transform()->right(), Vector3::up()), 1e-3f);
    Bounds all;
    // The box starts from the first mesh and not from a default Bounds, which would otherwise
    // count as part of the size.
    bool first = true;
    for (MeshRenderer* r : go->GetComponentsInChildren<MeshRenderer>()) {
      if (first) all = r->bounds();
      else all.Encapsulate(r->bounds());
      first = false;
    }
    EXPECT_GE(all.min().y, -0.05f);  // only the collar reaches over the end of the bar
    EXPECT_GT(all.size().x, 0.3f);   // wider than the bar
    EXPECT_LT(all.size().x, 0.9f);
    Destroy(go);
  }
}

TEST_F(PinTest, ThePreviewShowsAndHidesOnce) {
  GameObject* go = GameObject::Create("Preview");
  auto* preview = go->AddComponent<PinShopItem>();
  preview->Show();  // without an animator nothing happens
  preview->Hide();
  preview->pinShape = MakeShape();
  t.Step();
  // The shape took its start skin during the step, so this call passes through the preview with
  // nothing to change.
  preview->UpdateShape();
  EXPECT_EQ(preview->pinShape->currentPinName, "pin_default");

  // With the bubble animator of the home scene's preview: a show plays the
  // shown state and a second show leaves it playing where it is; a hide goes
  // back, and a second hide changes nothing.
  GameObject* bubble = GameObject::Create("Show");
  bubble->transform()->SetParent(go->transform());
  auto* animator = bubble->AddComponent<platform::Animator>();
  animator->SetRuntimeAnimatorController(
      platform::Resources::Load<platform::AnimatorController>("Animations/Characters/Bubble"));
  ASSERT_NE(animator->runtimeAnimatorController(), nullptr);
  preview->animator = animator;
  // Lets the animator enter its first state before that state is read.
  t.Step(5);
  // Asks the animator anew at each use, since the state moves on with the frames.
  auto state = [&] { return animator->GetCurrentAnimatorStateInfo(0); };
  EXPECT_TRUE(state().IsName("Hidden"));
  preview->Show();
  // The flag changes within the call, while the state needs some frames to follow it.
  EXPECT_TRUE(animator->GetBool(PinShopItem::SHOW_FLAG));
  t.Step(10);
  ASSERT_TRUE(state().IsName("Shown"));
  // Normalized time grows while a state plays. If it stood at 0.4, a restart would drop it to
  // about one frame's worth, below the saved value.
  const float shownFor = state().normalizedTime;
  preview->Show();
  t.Step(1);
  EXPECT_TRUE(state().IsName("Shown"));
  EXPECT_GE(state().normalizedTime, shownFor) << "a second show does not start the bubble again";
  preview->Hide();
  EXPECT_FALSE(animator->GetBool(PinShopItem::SHOW_FLAG));
  t.Step(10);
  EXPECT_TRUE(state().IsName("Hidden"));
  preview->Hide();
  t.Step(5);
  EXPECT_TRUE(state().IsName("Hidden"));
  EXPECT_FALSE(animator->GetBool(PinShopItem::SHOW_FLAG));
  // Shows that the repeated hide left nothing behind that holds back the next show.
  preview->Show();
  t.Step(10);
  EXPECT_TRUE(state().IsName("Shown")) << "shown again after a hide";
}

}  // namespace
}  // namespace shop_models_test
