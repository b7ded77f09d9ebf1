// The promotion tiles of the views' templates: each carries the name label,
// the animator, the normal panel and the native-ad layout with all its
// slots, and shows a campaign with its name when cross-promotion is on.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "online/ads/NativeAdPanel.h"
#include "online/crosspromo/CrossPromo.h"
#include "online/crosspromo/CrossPromoButton.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "shop/ShopView.h"
#include "support/TestEngine.h"
#include "views/ResultView.h"
#include "views/SettingView.h"
#include "views/UpdateView.h"

namespace {

using LumaFox::CrossPromo;
using LumaFox::CrossPromoButton;

// Loads the default campaign data into a CrossPromo component, then takes the view prefabs through
// the same steps one after another. Each prefab is instantiated, its tile is found through the
// view's own field, and the tile's parts are checked before UpdateButton fills it. Cross-promotion
// is then switched off and the tile updated again, which must hide it. The component is shared by
// all the views in the loop, so its switch has to be back on before the next one.
class PromoTilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    promo = platform::GameObject::Create("CrossPromo")->AddComponent<CrossPromo>();
    platform::RoutineHandle h = promo->StartCoroutine(promo->LoadDefaultData());
    // The frame limit turns a load that never ends into a failure of the check below, and a fatal
    // failure in SetUp keeps the test body from running.
    for (int i = 0; i < 100 && h.IsRunning(); ++i) t.Step(1, 0.0f);
    ASSERT_TRUE(promo->HasDefaultCrossPromo());
    promo->SetEnableCP(true);
  }
  testing_support::TestEngine t;
  CrossPromo* promo = nullptr;
};

TEST_F(PromoTilesTest, EveryViewsTileCarriesItsPartsAndShowsTheCampaignsName) {
  struct Case {
    const char* path;
    // The views share no base type with a tile field here, so each case brings its own way to
    // reach the tile.
    std::function<CrossPromoButton*(platform::GameObject*)> viewsTile;
  };
  const Case cases[] = {
      {"UI/Views/SettingView", [](platform::GameObject* v) { return v->GetComponent<SettingView>()->crossPromoButton.get(); }},
      {"UI/Views/UpdateView", [](platform::GameObject* v) { return v->GetComponent<UpdateView>()->crossPromoButton.get(); }},
      {"UI/Views/ResultView", [](platform::GameObject* v) { return v->GetComponent<ResultView>()->crossPromoButton.get(); }},
      {"UI/Views/ShopView", [](platform::GameObject* v) { return v->GetComponent<ShopView>()->crossPromoButton.get(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto* prefab = platform::Resources::Load<platform::Prefab>(c.path);
    ASSERT_NE(prefab, nullptr);
    platform::GameObject* view = platform::Instantiate(prefab);
    ASSERT_NE(view, nullptr);
    CrossPromoButton* tile = c.viewsTile(view);
    ASSERT_NE(tile, nullptr) << "the view knows its tile";
    // These are fatal checks because the lines below dereference the parts.
    ASSERT_TRUE(tile->GameName && tile->image && tile->animator && tile->normalPanel && tile->nativeAdPanel);
    LumaFox::NativeAdPanel* native = tile->nativeAdPanel.get();
    EXPECT_TRUE(native->advertiserName && native->socialContext && native->body && native->sponsored &&
                native->mediaView && native->iconImage && native->callToActionButton)
        << "every slot of the native-ad layout";
    ASSERT_NE(tile->gameObject()->GetComponent<platform::Button>(), nullptr);

    promo->UpdateButton(tile, false);
    t.Step(2);
    // A tile under an inactive view is never active in the hierarchy, so the tile is only held to
    // this when its view is active itself.
    EXPECT_TRUE(tile->gameObject()->activeInHierarchy() || !view->activeSelf());
    EXPECT_TRUE(tile->hasContent());
    EXPECT_EQ(tile->GameName->text(), "Pin Rescue") << "the promoted game's name on the tile";
    EXPECT_TRUE(tile->normalPanel->activeSelf());
    EXPECT_FALSE(native->gameObject()->activeSelf()) << "the native-ad layout stays hidden";
    EXPECT_NE(tile->image->texture(), nullptr);

    promo->SetEnableCP(false);
    // The switch alone is not relied on to hide the tile; the update applies it, and the result is
    // checked without stepping a frame.
    promo->UpdateButton(tile, false);
    EXPECT_FALSE(tile->gameObject()->activeSelf());
    promo->SetEnableCP(true);
    platform::Destroy(view);
    t.Step();
  }
}

}  // namespace
