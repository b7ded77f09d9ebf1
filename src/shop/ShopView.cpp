#include "shop/ShopView.h"

#include <algorithm>
#include <string>

#include "app/GameApplication.h"
#include "foundation/OfflineData.h"
#include "online/ads/MaxMediation.h"
#include "online/backend/TrackingManager.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "shop/grid/ShopCategoryButton.h"
#include "shop/grid/ShopCategoryPanel.h"
#include "shop/grid/ShopItemButton.h"
#include "shop/models/Hat.h"
#include "shop/models/PinShape.h"
#include "ui/sound/HapticFeedback.h"
#include "ui/sound/SoundSystem.h"
#include "ui/views/UIManager.h"
#include "views/GameView.h"

using LumaFox::UIManager;
using platform::Ref;

namespace {
const auto kRegisterShopView = platform::Register<ShopView>("ShopView")
                                   .Method("NextLevel", &ShopView::NextLevel)
                                   .Method("Skip", &ShopView::Skip)
                                   .Method("Close", &ShopView::Close)
                                   .Method("OpenPanel", &ShopView::OpenPanel)
                                   .Method("SelectTab", &ShopView::SelectTab)
                                   .Method("OnPlusCashButtonPressed", &ShopView::OnPlusCashButtonPressed)
                                   .Method("GetVideoCash", &ShopView::GetVideoCash);

void SetShown(const Ref<platform::GameObject>& go, bool shown) {
  if (go) go->SetActive(shown);
}

void PlaySfx(LumaFox::ExSoundIDs id) {
  if (auto* sound = LumaFox::SoundSystem::Instance()) sound->PlaySFX(id);
}

void PlayUnlockSfx() {
  if (auto* sound = LumaFox::SoundSystem::Instance())
    sound->PlayRandomSFX(LumaFox::ExSoundIDs::SFX_UNLOCK_1, LumaFox::ExSoundIDs::SFX_UNLOCK_2);
}

bool InCategory(const ShopItemPtr& item, const char* name) { return item && item->category && item->category->name == name; }

void SendEvent(const std::string& name, const std::string& value = "") {
  if (auto* tracking = LumaFox::SDK::TrackingManager::Instance()) tracking->SendEvent(name, value);
}
}  // namespace

void ShopView::CategoryTab::Fields(platform::FieldVisitor& v) { v("name", name)("button", button); }

void ShopView::OnLoaded() {
  UIView::OnLoaded();
  const bool result = location == Location::RESULT;
  SetShown(continueButton, result);
  SetShown(backButton, !result);
  SetShown(resultTitle, result);
  SetShown(shopTitle, !result);
  GameApplication* app = GameApplication::Instance();
  for (auto& tab : tabs)
    if (tab.button) tab.button->Init(app->FindShopCategoryData(tab.name));
  activeTab = -1;
  cashAmount = app->GetCashAmount();
  eggAmount = app->GetEggAmount();
  UpdateCashAmountDisplay();
  UpdateEggAmountDisplay();
  if (app->playerData && !cashSubscribed) {
    Ref<ShopView> self(this);
    // Cash earned elsewhere (the flying cash of a free-cash video) shows at
    // once, and the tiles that could not afford their price look again.
    cashChangedToken = app->playerData->CashChangedEvent += [self] {
      if (!self) return;
      self->UpdateCashAmountDisplay();
      if (self->IsPanelShown()) self->itemPanel->NotifyEarnCash();
    };
    cashSubscribed = true;
  }
  isRewardedVideoReady = app->IsDebugMode() || (LumaFox::MaxMediation::Instance() &&
                                                LumaFox::MaxMediation::Instance()->IsRewardedVideoReady());
  state = State::START;
  UpdateRewardedVideoStatus();
}

void ShopView::OnUnloaded() {
  if (cashSubscribed) {
    if (GameApplication* app = GameApplication::Instance(); app && app->playerData)
      app->playerData->CashChangedEvent -= cashChangedToken;
    cashSubscribed = false;
  }
  UIView::OnUnloaded();
}

void ShopView::SetState(State newState) {
  if (newState == state) return;
  state = newState;
  if (state == State::REDUCE_CASH) BeginReducingCash();
}

void ShopView::BeginReducingCash() {
  if (cashReduced <= 0) {
    isFloating = false;
    SetState(State::START);
    UpdateCashAmountDisplay();
    return;
  }
  floatingTimer = 0.0f;
  isFloating = true;
  floatingCurValue = std::min(cashReduced, REDUCE_STEP);
}

void ShopView::Update() {
  if (state != State::REDUCE_CASH || !isFloating) return;
  floatingTimer += platform::Time::unscaledDeltaTime();
  if (floatingTimer < REDUCE_STEP_SECONDS) return;
  isFloating = false;
  floatingTimer = REDUCE_STEP_SECONDS;
  cashReduced -= floatingCurValue;
  cashAmount -= floatingCurValue;
  UpdateCashAmountDisplay();
  LumaFox::HapticFeedback::Generate(LumaFox::UIFeedbackType::ImpactLight);
  BeginReducingCash();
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

// ---------------------------------------------------------------- tabs

int ShopView::FindTab(const std::string& name) const {
  for (size_t i = 0; i < tabs.size(); ++i)
    if (tabs[i].name == name) return static_cast<int>(i);
  return -1;
}

void ShopView::SetTabHightlight(int id, bool on) {
  if (id < 0 || id >= static_cast<int>(tabs.size())) return;
  if (tabs[id].button) tabs[id].button->SetHightlight(on);
}

bool ShopView::IsPanelShown() const { return itemPanel && itemPanel->IsActive(); }

void ShopView::OpenPanel() {
  if (activeTab != -1) return;
  SelectTab(lastActiveTab);
  if (videoAnimator && videoAnimator->gameObject()->activeInHierarchy())
    videoAnimator->SetBool(ShopItemButton::AVAILABLE_FLAG, isRewardedVideoReady);
}

void ShopView::SelectTab(int id) {
  if (id == activeTab) return;
  if (id < -1 || id >= static_cast<int>(tabs.size())) return;
  if (id == -1) {
    if (itemPanel) itemPanel->Cleanup();
    HideShop();
  } else {
    if (itemPanel) {
      if (id != CASH_TAB) {
        itemPanel->ShowScrollViewShop(true);
        if (tabs[id].button && tabs[id].button->GetData()) itemPanel->Init(tabs[id].button->GetData());
      } else {
        itemPanel->ShowScrollViewShop(false);
      }
    }
    if (activeTab == -1)
      OpenShop();
    else
      PlaySfx(LumaFox::ExSoundIDs::SFX_POP_BUBBLE);
  }
  if (activeTab != -1) SetTabHightlight(activeTab, false);
  if (id != -1) {
    SetTabHightlight(id, true);
    lastActiveTab = id;
  }
  activeTab = id;
}

void ShopView::OpenShop() {
  if (itemPanel) itemPanel->SetActive(true);
  SetShown(itemPanelBackground, true);
  SetShown(btnPanel, false);
}

void ShopView::HideShop() {
  if (itemPanel) itemPanel->SetActive(false);
  SetShown(itemPanelBackground, false);
  SetShown(btnPanel, true);
}

void ShopView::OnPlusCashButtonPressed() {
  platform::Log::Info("More btn pressed");
  PlaySfx(LumaFox::ExSoundIDs::UI_ACCEPT);
  OpenPanel();
  SelectTab(CASH_TAB);
}

// ---------------------------------------------------------------- cash and eggs

void ShopView::UpdateCashAmountDisplay() {
  if (!cashAmountText) return;
  const bool counting =
      state == State::REDUCE_CASH || (state == State::ADD_CASH && location == Location::RESULT);
  const int32_t shown = counting ? cashAmount : GameApplication::Instance()->GetCashAmount();
  cashAmountText->SetText(CASH_FORMAT_PREFIX + std::to_string(shown));
}

void ShopView::UpdateEggAmountDisplay() {
  if (!eggAmountText) return;
  const bool counting = state == State::REDUCE_EGG || (state == State::ADD_EGG && location == Location::RESULT);
  const int32_t shown = counting ? eggAmount : GameApplication::Instance()->GetEggAmount();
  eggAmountText->SetText(CASH_FORMAT_PREFIX + std::to_string(shown));
}

void ShopView::EarnCash(int32_t value) {
  GameApplication::Instance()->AddCash(value, true);
  UpdateCashAmountDisplay();
  if (IsPanelShown()) itemPanel->NotifyEarnCash();
}

void ShopView::EarnEgg(int32_t value) {
  GameApplication::Instance()->AddEgg(value, true);
  UpdateEggAmountDisplay();
  if (IsPanelShown()) itemPanel->NotifyEarnEgg();
}

void ShopView::RefreshVideoAvailability() {
  auto* mediation = LumaFox::MaxMediation::Instance();
  isRewardedVideoReady = mediation && mediation->IsRewardedVideoReady();
  UpdateRewardedVideoStatus();
}

void ShopView::UpdateRewardedVideoStatus() {
  if (cashVideoButton) cashVideoButton->SetInteractable(isRewardedVideoReady);
  if (videoAnimator && videoAnimator->gameObject()->activeInHierarchy())
    videoAnimator->SetBool(ShopItemButton::AVAILABLE_FLAG, isRewardedVideoReady);
  SetShown(notificationVideo, isRewardedVideoReady);
}

void ShopView::GetVideoCash() {
  if (GameApplication::Instance()->IsDebugMode()) {
    EarnCash(videoCash);
    return;
  }
  RefreshVideoAvailability();
  if (!isRewardedVideoReady) return;
  isRewardedVideoReady = false;
  UpdateRewardedVideoStatus();
  SendEvent("rewarded_video_place", "extra_cash");
  SendEvent("RV_SHOPVIEW_EXTRA_CASH");
  Ref<ShopView> self(this);
  LumaFox::MaxMediation::Instance()->ShowRewardedVideo([self](bool success) {
    if (self) self->OnFinishGettingVideoCash(success);
  });
}

void ShopView::OnFinishGettingVideoCash(bool success) {
  if (success) EarnCash(videoCash);
  RefreshVideoAvailability();
}

// ---------------------------------------------------------------- told by the item grid

void ShopView::NotifyBuyItem(const ShopItemPtr& item) {
  if (!item) return;
  GameApplication* app = GameApplication::Instance();
  const int32_t total = app->GetCashAmount();  // already without the price
  PlayUnlockSfx();
  if (InCategory(item, "item")) AddItem(item);
  if (state == State::START || state == State::REDUCE_CASH) {
    // The counter counts down from the total before the purchase.
    cashReduced = item->cost;
    cashAmount = total + item->cost;
    if (state == State::REDUCE_CASH)
      BeginReducingCash();
    else
      SetState(State::REDUCE_CASH);
    return;
  }
  // A reward is under way or the screen is leaving: the counter takes the
  // price at once and the state stays as it is.
  cashReduced = 0;
  if (state == State::ADD_CASH && location == Location::RESULT)
    cashAmount = std::max(0, cashAmount - item->cost);  // the reward's packs still rise to the total
  else
    cashAmount = total;
  UpdateCashAmountDisplay();
}

void ShopView::NotifyBuyItemByEgg(const ShopItemPtr& item) {
  if (!item) return;
  GameApplication* app = GameApplication::Instance();
  eggReduced = item->cost;
  eggAmount = app->GetEggAmount() + item->cost;
  PlayUnlockSfx();
  if (InCategory(item, "item")) AddItem(item);
  // Eggs have no count-down: the egg counter shows the new total at once,
  // the cash counter and the state are left alone.
  eggReduced = 0;
  eggAmount = app->GetEggAmount();
  UpdateEggAmountDisplay();
}

void ShopView::NotifySwitchItem(const ShopItemPtr& item) {
  PlaySfx(LumaFox::ExSoundIDs::SFX_POP_BUBBLE);
  if (!item || !item->category) return;
  const std::string& category = item->category->name;
  if (category == "guy") {
    SetGuy(item);
  } else if (category == "girl") {
    SetGirl(item);
  } else if (category == "pin") {
    for (PinShopItem* pin : platform::FindObjectsOfType<PinShopItem>()) pin->UpdateShape();
  } else if (category == "hat") {
    // The hats of the level waiting under the shop change too.
    for (Hat* hat : platform::FindObjectsOfType<Hat>(true)) hat->UpdateHat();
  }
}

void ShopView::NotifySelectItem(const ShopItemPtr& item) {
  if (InCategory(item, "item")) SelectItem(item);
}

void ShopView::NotifyNotEnoughCash() { SelectTab(CASH_TAB); }

void ShopView::GetVideoUnlockQuib(const ShopItemPtr& item) {
  videoData = item;
  if (GameApplication::Instance()->IsDebugMode()) {
    EarnUnlockVideo();
    return;
  }
  RefreshVideoAvailability();
  if (!isRewardedVideoReady) return;
  isRewardedVideoReady = false;
  UpdateRewardedVideoStatus();
  SendEvent("rewarded_video_place", "unlock_quib");
  SendEvent("RV_SHOPVIEW_UNLOCK_QUIB");
  Ref<ShopView> self(this);
  LumaFox::MaxMediation::Instance()->ShowRewardedVideo([self](bool success) {
    if (self) self->OnFinishGettingVideoUnlockQuib(success);
  });
}

void ShopView::OnFinishGettingVideoUnlockQuib(bool success) {
  if (success) EarnUnlockVideo();
  RefreshVideoAvailability();
}

void ShopView::EarnUnlockVideo() {
  if (!videoData) return;
  const std::string key = ShopItemButton::VideoCountKey(videoData->name);
  const int32_t watched = LumaFox::OfflineData::GetInt(key, 0);
  if (watched < videoData->cost) LumaFox::OfflineData::SetInt(key, watched + 1);
  if (IsPanelShown()) itemPanel->NotifyEarnUnlockVideo();
}

// The room of the home scene places and shows the items; while no room is
// loaded with the view these have nothing to move.
void ShopView::SetGuy(const ShopItemPtr&) {}
void ShopView::SetGirl(const ShopItemPtr&) {}
void ShopView::AddItem(const ShopItemPtr&) {}
void ShopView::SelectItem(const ShopItemPtr&) {}

// ---------------------------------------------------------------- showing and hiding

void ShopView::PlayShowAnimation() {
  isInMenuTransision = true;
  StartCoroutine(ShowRoutine(Ref<ShopView>(this)));
}

platform::Routine ShopView::ShowRoutine(Ref<ShopView> view) {
  if (location != Location::START) view->HideLevel();
  view->state = State::START;
  view->Show();
  if (GameApplication* app = GameApplication::Instance(); app->gameParameters)
    view->videoCash = app->gameParameters->ShopVideoCash();
  if (view->cashVideoText) view->cashVideoText->SetText("+" + std::to_string(view->videoCash));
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
      "shopTitle", shopTitle)("tabs", tabs)("itemPanel", itemPanel)("itemPanelBackground", itemPanelBackground)(
      "btnPanel", btnPanel)("cashAmountText", cashAmountText)("eggAmountText", eggAmountText)(
      "cashVideoButton", cashVideoButton)("cashVideoText", cashVideoText)("videoAnimator", videoAnimator)(
      "notificationVideo", notificationVideo);
}
