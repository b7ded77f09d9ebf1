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
#include "shop/home/ShopScene.h"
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
                                   .Method("GetVideoCash", &ShopView::GetVideoCash)
                                   .Method("OnLeftBtnPressed", &ShopView::OnLeftBtnPressed)
                                   .Method("OnRightBtnPressed", &ShopView::OnRightBtnPressed);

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
  // Taken down without its hide routine: the level at least comes back.
  ShopHome::RestoreLevel(homeSession->hiddenLevel);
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
    // The pin tab swings the room to the pin preview; every other tab looks
    // at the characters. Closing the panel has already sent the room home.
    if (ShopScene* scene = GetShopScene()) {
      if (id == PIN_TAB) {
        scene->SelectPinShop();
      } else {
        scene->DeselectPinShop();
        scene->ActiveNormalShopCamera();
      }
    }
  }
  activeTab = id;
}

void ShopView::OpenShop() {
  if (itemPanel) itemPanel->SetActive(true);
  SetShown(itemPanelBackground, true);
  SetShown(btnPanel, false);
  if (ShopScene* scene = GetShopScene()) scene->OpenShop();
}

void ShopView::HideShop() {
  if (itemPanel) itemPanel->SetActive(false);
  SetShown(itemPanelBackground, false);
  SetShown(btnPanel, true);
  if (ShopScene* scene = GetShopScene()) scene->HideShop();
}

void ShopView::OnLeftBtnPressed() { StartCoroutine(TurnRoom(Ref<ShopView>(this), -1)); }
void ShopView::OnRightBtnPressed() { StartCoroutine(TurnRoom(Ref<ShopView>(this), +1)); }

platform::Routine ShopView::TurnRoom(Ref<ShopView> view, int direction) {
  if (ShopScene* scene = view->GetShopScene()) scene->rotateDirection = direction;
  co_await platform::Seconds{ARROW_TURN_SECONDS};
  if (!view) co_return;
  if (ShopScene* scene = view->GetShopScene()) scene->rotateDirection = 0;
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
    if (ShopScene* scene = GetShopScene()) scene->SwitchHatItem();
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

// ---------------------------------------------------------------- the home scene

ShopScene* ShopView::GetShopScene() {
  if (!shopScene) shopScene = platform::FindObjectOfType<ShopScene>();
  return shopScene.get();
}

void ShopView::SetGuy(const ShopItemPtr& item) {
  ShopScene* scene = GetShopScene();
  if (scene && item) scene->SetGuy(item->name, item->prefabPath);
}

void ShopView::SetGirl(const ShopItemPtr& item) {
  ShopScene* scene = GetShopScene();
  if (scene && item) scene->SetGirl(item->name, item->prefabPath);
}

void ShopView::AddItem(const ShopItemPtr& item) {
  ShopScene* scene = GetShopScene();
  if (scene && item) scene->AddItem(item->name, item->prefabPath);
}

void ShopView::SelectItem(const ShopItemPtr& item) {
  ShopScene* scene = GetShopScene();
  if (scene && item) scene->SelectItem(item->name);
}

void ShopView::InitCharacter(const ShopItemPtr& item) {
  if (shopScene && item) shopScene->AddCachedChacter(item->name, item->prefabPath);
}

// ---------------------------------------------------------------- showing and hiding

void ShopView::PlayShowAnimation() {
  isInMenuTransision = true;
  StartCoroutine(ShowRoutine(Ref<ShopView>(this)));
}

// The room loads over the level, which hides until the view goes; the room
// is filled with the characters, the worn pair in front.
platform::Routine ShopView::ShowRoutine(Ref<ShopView> view) {
  view->isInMenuTransision = true;
  Ref<platform::Scene> level;
  if (location != Location::START) {
    UIManager* manager = UIManager::Instance();
    GameView* gameView = manager ? manager->GetActiveView<GameView>(LumaFox::UILayer::FOREGROUND) : nullptr;
    if (gameView) level = gameView->CurrentLevelScene();
  }
  platform::Routine load = ShopHome::Load(view->homeSession, level);
  co_await std::move(load);
  if (!view) co_return;
  view->shopScene = view->homeSession->shopScene;
  view->state = State::START;
  view->Show();
  if (GameApplication* app = GameApplication::Instance(); app->gameParameters)
    view->videoCash = app->gameParameters->ShopVideoCash();
  if (view->cashVideoText) view->cashVideoText->SetText("+" + std::to_string(view->videoCash));
  if (location == Location::RESULT)
    if (ShopScene* scene = view->shopScene.get()) {
      PlaySfx(LumaFox::ExSoundIDs::SFX_CHEER);
      if (UIManager* manager = UIManager::Instance()) manager->TriggerConfetti();
      scene->TriggerCheer();
      scene->ShowDialog();
    }
  view->isInMenuTransision = false;
  if (UIManager* manager = UIManager::Instance(); manager && manager->NeedFadeIn()) co_await manager->FadeIn();
}

void ShopView::PlayHideAnimation() {
  isInMenuTransision = true;
  StartCoroutine(HideRoutine(Ref<ShopView>(this)));
}

// The level comes back, the room goes; the view manager destroys the view
// once the room is unloaded.
platform::Routine ShopView::HideRoutine(Ref<ShopView> view) {
  view->isInMenuTransision = true;
  ShopHome::RestoreLevel(view->homeSession->hiddenLevel);
  view->Hide();
  if (location == Location::START) {
    UIManager* manager = UIManager::Instance();
    Ref<GameView> gameView(manager ? manager->GetActiveView<GameView>(LumaFox::UILayer::FOREGROUND) : nullptr);
    if (gameView) {
      gameView->LoadLevel(GameApplication::Instance()->GetLevelName());
      co_await platform::Until{[gameView] { return !gameView || gameView->IsRunning(); }};
    }
  }
  if (!view) co_return;
  view->shopScene = nullptr;
  platform::Routine unload = ShopHome::Unload(view->homeSession);
  co_await std::move(unload);
  if (view) view->isInMenuTransision = false;
}

void ShopView::Fields(platform::FieldVisitor& v) {
  UIView::Fields(v);
  v("continueButton", continueButton)("backButton", backButton)("root", root)("resultTitle", resultTitle)(
      "shopTitle", shopTitle)("tabs", tabs)("itemPanel", itemPanel)("itemPanelBackground", itemPanelBackground)(
      "btnPanel", btnPanel)("cashAmountText", cashAmountText)("eggAmountText", eggAmountText)(
      "cashVideoButton", cashVideoButton)("cashVideoText", cashVideoText)("videoAnimator", videoAnimator)(
      "notificationVideo", notificationVideo);
}
