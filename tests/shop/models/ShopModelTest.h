#pragma once
// Shared set-up of the shop model tests: a fresh engine with the authored
// catalogue loaded, and a character or pin model from its template.
#include <gtest/gtest.h>

#include <string>

#include "app/GameApplication.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "support/TestEngine.h"

namespace shop_models_test {

using namespace platform;

class ShopModelTest : public ::testing::Test {
 protected:
  testing_support::TestEngine t;
  GameApplication* app = GameApplication::Instance();

  void SetUp() override { ASSERT_TRUE(app->InitShop()); }

  GameObject* Spawn(const std::string& path, Vector3 at = Vector3::zero()) {
    Prefab* prefab = Resources::Load<Prefab>(path);
    EXPECT_NE(prefab, nullptr) << path;
    return prefab ? Instantiate(prefab, at, Quaternion::identity()) : nullptr;
  }
  void Activate(const std::string& itemName) {
    ShopItemPtr item = app->FindShopItemData(itemName);
    ASSERT_NE(item, nullptr) << itemName;
    app->SaveShopActiveItem(item);
  }
};

}  // namespace shop_models_test
