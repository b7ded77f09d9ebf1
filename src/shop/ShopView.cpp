#include "shop/ShopView.h"

#include "app/GameApplication.h"
#include "online/ads/MaxMediation.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "ui/views/UIManager.h"
#include "views/GameView.h"

using LumaFox::UIManager;
using platform::Ref;

namespace {
const auto kRegisterShopView = platform::Register<ShopView>("ShopView")
                                   .Method("NextLevel", &ShopView::NextLevel)
                                   .Method("Skip", &ShopView::Skip)
                                   .Method("Close", &ShopView::Close);

void SetShown(const Ref<platform::GameObject>& go, bool shown) {
  if (go) go->SetActive(shown);
}
}  // namespace

void ShopView::OnLoaded() {
  UIView::OnLoaded();
  const bool result = location == Location::RESULT;
  SetShown(continueButton, result);
  SetShown(backButton, !result);
  SetShown(resultTitle, result);
  SetShown(shopTitle, !result);
  state = State::START;
}

void ShopView::SetState(State newState) {
  if (newState == state) return;
  state = newState;
}

void ShopView::NextLevel() {
  if (state != State::START || location != Location::RESULT) return;
  SetState(State::NEXT);
}

void ShopView::Skip() {
  if (GameApplication::Instance()->IsDebugMode()) {
    SetState(State::NEXT);
    return;
  }
  Ref<ShopView> self(this);
  auto next = [self] {
    if (self) self->SetState(State::NEXT);
  };
  if (LumaFox::MaxMediation* mediation = LumaFox::MaxMediation::Instance())
    mediation->ShowInterstitial(next);
  else
    next();
}

void ShopView::Close() {
  if (location == Location::RESULT)
    Skip();
  else
    OnClose();
}

void ShopView::Show() { SetShown(root, true); }
void ShopView::Hide() { SetShown(root, false); }

void ShopView::PlayShowAnimation() {
  isInMenuTransision = true;
  StartCoroutine(ShowRoutine(Ref<ShopView>(this)));
}

platform::Routine ShopView::ShowRoutine(Ref<ShopView> view) {
  if (location != Location::START) view->HideLevel();
  view->state = State::START;
  view->Show();
  view->isInMenuTransision = false;
  if (UIManager* manager = UIManager::Instance(); manager && manager->NeedFadeIn()) co_await manager->FadeIn();
}

void ShopView::PlayHideAnimation() {
  RestoreLevel();
  Hide();
}

// The level waits while the screen covers it: its objects are switched off
// and come back when the view goes.
void ShopView::HideLevel() {
  UIManager* manager = UIManager::Instance();
  GameView* gameView = manager ? manager->GetActiveView<GameView>(LumaFox::UILayer::FOREGROUND) : nullptr;
  platform::Scene* level = gameView ? gameView->CurrentLevelScene() : nullptr;
  if (!level) return;
  for (platform::GameObject* root : level->GetRootGameObjects()) {
    if (!root->activeSelf()) continue;
    root->SetActive(false);
    visibleObjectCache.emplace_back(root);
  }
}

void ShopView::RestoreLevel() {
  for (auto& go : visibleObjectCache)
    if (go) go->SetActive(true);
  visibleObjectCache.clear();
}

void ShopView::Fields(platform::FieldVisitor& v) {
  UIView::Fields(v);
  v("continueButton", continueButton)("backButton", backButton)("root", root)("resultTitle", resultTitle)(
      "shopTitle", shopTitle);
}
