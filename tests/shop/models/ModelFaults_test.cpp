// Broken shop content never leaves a model pointing at nothing: a worn hat or
// pin skin whose item and start item both fail shows nothing with an error,
// and an egg holder with no models or an id outside its list shows no egg.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Log.h"
#include "shop/models/AssignModel.h"
#include "shop/models/Hat.h"
#include "shop/models/PinShape.h"
#include "shop/models/ShopModelTest.h"

namespace shop_models_test {
namespace {

struct WornCase {
  const char* name;
  const char* category;
  const char* active;  // the worn item, its template broken
  const char* start;   // the category's start item, its template broken too
};

class NothingToWear : public ShopModelTest, public ::testing::WithParamInterface<WornCase> {};

TEST_P(NothingToWear, ShowsNothingAndSaysWhy) {
  const WornCase& c = GetParam();
  for (const char* name : {c.active, c.start}) app->FindShopItemData(name)->prefabPath = "Prefabs/Shop/none";
  Activate(c.active);
  LogCapture log;
  if (std::string(c.category) == "hat") {
    GameObject* guy = Spawn("Prefabs/Shop/Guy/guy_default");
    ASSERT_NE(guy, nullptr);
    Hat* hat = guy->GetComponentInChildren<Hat>();
    t.Step();
    hat->UpdateHat();
    hat->SetRenderersLayer(17);
    t.Step(2);
    EXPECT_EQ(hat->currentHat, nullptr);
    EXPECT_TRUE(hat->renderers.empty());
  } else {
    GameObject* go = GameObject::Create("Pin");
    auto* shape = go->AddComponent<PinShape>();
    shape->container = go->transform();
    t.Step();
    shape->UpdateShape();
    shape->SetArrowColor(Color(1, 0, 0, 1));  // remembered for a later skin
    EXPECT_EQ(shape->currentPin, nullptr);
    EXPECT_EQ(shape->Arrow(), nullptr);
  }
  EXPECT_TRUE(log.Contains(LogLevel::Error, c.active));
  EXPECT_TRUE(log.Contains(LogLevel::Error, c.start));
}

INSTANTIATE_TEST_SUITE_P(BrokenActiveAndStartItem, NothingToWear,
                         ::testing::Values(WornCase{"hat", "hat", "hat_crown", "hat_cap"},
                                           WornCase{"pin", "pin", "pin_gold", "pin_default"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct EggCase {
  const char* name;
  int models;  // how many egg models the holder has
  int id;      // the egg asked for; -2: none asked for (the random pick at start)
  bool shown;
};

class EggHolder : public ShopModelTest, public ::testing::WithParamInterface<EggCase> {};

TEST_P(EggHolder, ShowsAnEggOnlyFromItsList) {
  const EggCase& c = GetParam();
  GameObject* go = GameObject::Create("Egg");
  auto* assign = go->AddComponent<AssignModel>();
  Transform* holder = GameObject::Create("Holder")->transform();
  assign->parent = holder;
  for (int i = 0; i < c.models; ++i) assign->models.emplace_back(Resources::Load<Prefab>("Prefabs/PullThePin/Pieces/EggModels/Egg_" + std::to_string(i)));
  LogCapture log;
  t.Step();
  if (c.id != -2) {
    assign->AssignEggModel(c.id);
    t.Step();
  }
  EXPECT_EQ(holder->childCount(), c.shown ? 1 : 0);
  EXPECT_EQ(log.Count(LogLevel::Error) > 0, !c.shown);
}

INSTANTIATE_TEST_SUITE_P(IdsAndLists, EggHolder,
                         ::testing::Values(EggCase{"random_pick", 4, -2, true}, EggCase{"last_id", 4, 3, true},
                                           EggCase{"no_models", 0, -2, false}, EggCase{"id_past_the_end", 4, 4, false},
                                           EggCase{"negative_id", 4, -1, false}, EggCase{"id_in_an_empty_list", 0, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace shop_models_test
