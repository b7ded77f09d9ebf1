/*
 * Drives one view that is either the reward screen after a level or the shop, depending on
 * location. The variable state steers it: DoubleCash, Get and NextLevel lead into ADD_CASH, which
 * pays the reward at once and then lets Update fly it to the counter in packs until FINISH; a
 * purchase counts down in REDUCE_CASH. GameApplication holds the true totals, while cashAmount is
 * what the counter shows during a count. The item grid reports through the Notify methods, and the
 * room is reached through GetShopScene. Callbacks hold a Ref and test it, since the view may be
 * gone when they run.
 */
#include "shop/ShopView.h"

#include <algorithm>
#include <string>

#include "app/GameApplication.h"
#include "foundation/Logger.h"
#include "foundation/OfflineData.h"
#include "foundation/events/EventListener.h"
#include "online/ads/MaxMediation.h"
#include "online/backend/TrackingManager.h"
#include "online/crosspromo/CrossPromo.h"
#include "online/crosspromo/CrossPromoButton.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/text/Format.h"
#include "shop/DoubleCashButton.h"
#include "shop/grid/ShopCategoryButton.h"
#include "shop/grid/ShopCategoryPanel.h"
#include "shop/grid/ShopItemButton.h"
#include "shop/home/ShopScene.h"
#include "shop/models/Hat.h"
#include "shop/models/PinShape.h"
#include "ui/localization/Localization.h"
#include "ui/sound/HapticFeedback.h"
#include "ui/sound/SoundSystem.h"
#include "ui/views/UIManager.h"
#include "views/GameView.h"
#include "views/MergeView.h"
#include "views/Warning.h"

using LumaFox::UIManager;
using platform::Ref;

namespace {
// These strings make the methods callable by name through the Registry, as CallByName does it; a
// method not listed cannot be found that way.
const auto kRegisterShopView = platform::Register<ShopView>("ShopView")
                                   .Method("DoubleCash", &ShopView::DoubleCash)
                                   .Method("Get", &ShopView::Get)
                                   .Method("NextLevel", &ShopView::NextLevel)
                                   .Method("Skip", &ShopView::Skip)
                                   .Method("Close", &ShopView::Close)
                                   .Method("OpenPanel", &ShopView::OpenPanel)
                                   .Method("SelectTab", &ShopView::SelectTab)
                                   .Method("OnPlusCashButtonPressed", &ShopView::OnPlusCashButtonPressed)
                                   .Method("GetVideoCash", &ShopView::GetVideoCash)
                                   .Method("OnLeftBtnPressed", &ShopView::OnLeftBtnPressed)
                                   .Method("OnRightBtnPressed", &ShopView::OnRightBtnPressed)
                                   .Method("OnSettingPressed", &ShopView::OnSettingPressed)
                                   .Method("OnRestoreButtonPressed", &ShopView::OnRestoreButtonPressed);

void SetShown(const Ref<platform::GameObject>& go, bool shown) {
  if (go) go->SetActive(shown);
}

// The twin for components switches the object that the component sits on. Both overloads accept an
// empty Ref, so callers need not test parts that a template leaves out.
template <class C>
void SetShown(const Ref<C>& component, bool shown) {
  if (component) component->gameObject()->SetActive(shown);
}

void SetInteractable(const Ref<platform::Button>& button, bool on) {
  if (button) button->SetInteractable(on);
}

void PlaySfx(LumaFox::ExSoundIDs id) {
  if (auto* sound = LumaFox::SoundSystem::Instance()) sound->PlaySFX(id);
}

void PlayUnlockSfx() {
  if (auto* sound = LumaFox::SoundSystem::Instance())
    sound->PlayRandomSFX(LumaFox::ExSoundIDs::SFX_UNLOCK_1, LumaFox::ExSoundIDs::SFX_UNLOCK_2);
}

// False for a null item or one without a category, so callers may pass what they were given.
bool InCategory(const ShopItemPtr& item, const char* name) { return item && item->category && item->category->name == name; }

void SendEvent(const std::string& name, const std::string& value = "") {
  if (auto* tracking = LumaFox::SDK::TrackingManager::Instance()) tracking->SendEvent(name, value);
}

bool IsDebugMode() {
  GameApplication* app = GameApplication::Instance();
  return app && app->IsDebugMode();
}

// Cuts at the last dot: "Views.Warning" gives "Warning", and a name without a dot comes back
// whole.
std::string SimpleName(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(dot + 1);
}

// Calls the bound method `method` of the first active component registered
// under the simple name `type` (a view of the secondary-views room, looked up
// by name so the shop does not depend on where it lives). False when none.
bool CallByName(const std::string& type, const std::string& method, const platform::MethodArg& arg) {
  platform::Registry& registry = platform::Registry::Get();
  for (platform::MonoBehaviour* component : platform::FindObjectsOfType<platform::MonoBehaviour>()) {
    if (SimpleName(registry.NameOf(*component)) != type) continue;
    // A component with the right name but without the method is passed over and the search goes
    // on.
    if (const platform::MethodInfo* info = registry.FindMethod(*component, method)) {
      info->call(component, arg);
      return true;
    }
  }
  return false;
}

// The one-line toast: the scene's (any component registered as "Warning"
// with a TriggerText method), else one made from its template; logged when
// there is no view manager to show it.
void TriggerToast(const std::string& text) {
  if (CallByName("Warning", "TriggerText", text)) return;
  if (Warning* toast = Warning::Get())
    toast->TriggerText(text);
  else
    LumaFox::Logger::Warning("Toast: " + text);
}
}  // namespace

void ShopView::CategoryTab::Fields(platform::FieldVisitor& v) { v("name", name)("button", button); }

// ---------------------------------------------------------------- the view's life

void ShopView::Awake() {
  UIView::Awake();
  if (floatingCashIcon) floatingCashIconObject = floatingCashIcon->gameObject();
  // One number from the engine's generator seeds the view's own, so later draws here leave the
  // engine's sequence alone.
  if (platform::Engine* engine = platform::Engine::Current()) rand.Seed(engine->random().NextU32());
}

void ShopView::OnEnable() {
  UIView::OnEnable();
  // The callbacks below capture this Ref instead of the bare pointer, so a call after the view's
  // end finds it empty and does nothing.
  Ref<ShopView> self(this);
  if (auto* mediation = LumaFox::MaxMediation::Instance(); mediation && !videoStatusSubscribed) {
    // The event reports changes, so the present status is fetched once by hand. The flag beside
    // the token keeps a second enable from subscribing twice.
    OnRewardedvideoReady(mediation->IsRewardedVideoReady());
    videoStatusToken = mediation->RewardedVideoStatusChange += [self](bool available) {
      if (self) self->OnRewardedvideoReady(available);
    };
    videoStatusSubscribed = true;
  }
  if (auto* listener = LumaFox::EventListener::Instance(); listener && !languageSubscribed) {
    languageToken = listener->LanguageChangedEvents += [self] {
      if (self) self->UpdateCashMultiplierText();
    };
    languageSubscribed = true;
  }
}

void ShopView::OnDisable() {
  // The flag is cleared even when the mediation no longer exists, so the next OnEnable subscribes
  // afresh.
  if (videoStatusSubscribed) {
    if (auto* mediation = LumaFox::MaxMediation::Instance()) mediation->RewardedVideoStatusChange -= videoStatusToken;
    videoStatusSubscribed = false;
  }
  if (languageSubscribed) {
    if (auto* listener = LumaFox::EventListener::Instance()) listener->LanguageChangedEvents -= languageToken;
    languageSubscribed = false;
  }
  UIView::OnDisable();
}

void ShopView::OnLoaded() {
  // Fills the view before it appears: tabs, counters and subscriptions first, then the video
  // status, and last the parts of the reward screen or of the shop. The GameApplication must exist
  // by now.
  UIView::OnLoaded();
  const bool result = location == Location::RESULT;
  SetShown(iconNext, result);
  SetShown(iconPlay, !result);
  SetShown(resultTitle, result);
  SetShown(shopTitle, !result);
  GameApplication* app = GameApplication::Instance();
  for (auto& tab : tabs)
    if (tab.button) tab.button->Init(app->FindShopCategoryData(tab.name));
  // -1 stands for no open tab; OpenPanel and SelectTab tell opening from switching by it.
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
  if (app->IsDebugMode()) {
    // Debug mode acts as if a video were ready and registers no callback; DoubleCash then
    // multiplies the reward without showing one.
    isRewardedVideoReady = true;
  } else if (auto* mediation = LumaFox::MaxMediation::Instance()) {
    isRewardedVideoReady = mediation->IsRewardedVideoReady();
    if (!rewardedLoadedRegistered) {
      Ref<ShopView> self(this);
      rewardedLoadedToken = mediation->RegisterRewardedLoadedCallback([self] {
        if (self) self->OnRewardedVideoLoaded();
      });
      rewardedLoadedRegistered = true;
    }
  } else {
    isRewardedVideoReady = false;
  }
  // Remembers which of the two layouts is up, the double-cash button or the plain get button.
  // UpdateRewardedVideoStatus reads it to decide whether to grey a button or to swap them.
  hasDoubleCashButton = isRewardedVideoReady;
  state = State::START;
  if (result) {
    if (app->IsShowGiftView())
      if (UIManager* manager = UIManager::Instance()) manager->PushView(GIFT_VIEW, LumaFox::UILayer::FOREGROUND);
    hasSkipButton = false;
    skipAppearTimer = 0.0f;
    // Without game parameters the level counts as 0, so just the bonus remains.
    cashEarned = (app->gameParameters ? app->gameParameters->LevelCash() : 0) + bonusGem;
    // The multiplier is drawn once per load; an empty list leaves it at its present value.
    if (!cashMultipliers.empty())
      cashMultiplier = cashMultipliers[static_cast<size_t>(rand.Range(0, static_cast<int>(cashMultipliers.size())))];
    UpdateCashMultiplierText();
    if (doubleCashButton)
      if (auto* look = doubleCashButton->GetComponent<DoubleCashButton>()) look->SetGlow(cashMultiplier != 2);
    SetInteractable(doubleCashButton, isRewardedVideoReady);
    SetShown(cashTextObject, true);
    SetShown(skipButton, false);
    // The continue button is a button of its own: with or without a video it
    // takes the reward as it is and goes on.
    SetShown(continueButton, true);
    SetInteractable(ContinueButtonControl(), true);
    // With a video ready the skip button stays hidden and Update brings it in after
    // skipAppearTime; without one the get button takes the place of the double-cash button.
    if (isRewardedVideoReady) {
      SetShown(doubleCashButton, true);
      SetShown(getCashButton, false);
    } else {
      SetShown(doubleCashButton, false);
      SetShown(getCashButton, true);
      // The timer starts full. If a video arrives later and the layouts swap, the next Update in
      // START shows the skip button without a further wait.
      skipAppearTimer = skipAppearTime;
    }
    UpdateCashEarnedDisplay(true);
    hasShownRV = false;
    forceSkip = false;
  } else {
    // The reward's parts belong to the reward screen only.
    SetShown(cashTextObject, false);
    SetShown(doubleCashButton, false);
    SetShown(getCashButton, false);
    SetShown(skipButton, false);
    SetShown(continueButton, false);
  }
  SetShown(floatingCashIconObject, false);
  // Comes last because it touches the reward buttons just in START and goes by
  // hasDoubleCashButton, both set above.
  UpdateRewardedVideoStatus();
}

void ShopView::OnUnloaded() {
  // Taken down without its hide routine: the level at least comes back.
  ShopHome::RestoreLevel(homeSession->hiddenLevel);
  // OnLoaded adds the bonus to the reward, so it is cleared here to keep the next load from
  // counting it again.
  bonusGem = 0;
  // The application or the mediation may already be gone when the view unloads; the flags are
  // cleared all the same.
  if (cashSubscribed) {
    if (GameApplication* app = GameApplication::Instance(); app && app->playerData)
      app->playerData->CashChangedEvent -= cashChangedToken;
    cashSubscribed = false;
  }
  if (rewardedLoadedRegistered) {
    if (auto* mediation = LumaFox::MaxMediation::Instance())
      mediation->UnRegisterRewardedLoadedCallback(rewardedLoadedToken);
    rewardedLoadedRegistered = false;
  }
  UIView::OnUnloaded();
}

void ShopView::OnActivated() {
  UIView::OnActivated();
  // An open panel keeps the promo button away; HideShop brings it back when the panel closes.
  if (location == Location::RESULT && !IsPanelShown()) ShowCrossPromo(true);
}

void ShopView::OnDeactivated() {
  UIView::OnDeactivated();
  if (location == Location::RESULT) ShowCrossPromo(false);
}

void ShopView::ShowCrossPromo(bool shown) {
  if (!crossPromoButton) return;
  crossPromoButton->gameObject()->SetActive(shown);
  // The button's content is refreshed on showing and not on hiding.
  if (shown)
    if (auto* promo = LumaFox::CrossPromo::Instance()) promo->UpdateButton(crossPromoButton.get(), false);
}

// ---------------------------------------------------------------- the reward

void ShopView::SetRewardButtonsInteractable(bool on) {
  SetInteractable(doubleCashButton, on);
  SetInteractable(skipButton, on);
  SetInteractable(getCashButton, on);
  SetInteractable(ContinueButtonControl(), on);
}

Ref<platform::Button> ShopView::ContinueButtonControl() const {
  // An unset button gives an empty Ref, which SetInteractable accepts.
  return Ref<platform::Button>(continueButton ? continueButton->GetComponent<platform::Button>() : nullptr);
}

void ShopView::SetState(State newState) {
  // Entering the present state again does nothing, so its entry work runs once. That work may
  // itself call SetState: a reward of 0 passes from ADD_CASH through BeginFloating to FINISH
  // within a single call.
  if (newState == state) return;
  if (newState == State::NEXT && !IsDebugMode()) {
    GameApplication* app = GameApplication::Instance();
    // The state stays as it was during the hold. isLeaving makes Skip ignore presses meanwhile and
    // keeps this branch from starting a second hold.
    if (app && app->IsAtEndLevel() && !isLeaving) {
      // Every listed level has been played: the player learns that more are
      // coming, then the game goes on with the last level again.
      isLeaving = true;
      TriggerToast(LumaFox::Localization::GetTextWithID(MORE_LEVELS_TEXT));
      StartCoroutine(HoldThenGoOn(Ref<ShopView>(this)));
      return;
    }
  }
  // Leaving ADD_CASH puts away the coin and the reward card, whichever state follows.
  if (state == State::ADD_CASH) {
    SetShown(floatingCashIconObject, false);
    SetShown(cashTextObject, false);
  }
  state = newState;
  switch (state) {
    case State::REDUCE_CASH: BeginReducingCash(); break;
    case State::FINISH: End(); break;
    case State::ADD_CASH: {
      PlaySfx(LumaFox::ExSoundIDs::SFX_CASH);
      // All four reward buttons are locked before the payment, so none of them can be pressed
      // while the packs fly.
      SetRewardButtonsInteractable(false);
      // Whatever leads here (a button pressed twice, a late video reward),
      // the reward goes into the cash total once.
      if (rewardPaid) cashEarned = 0;
      rewardPaid = true;
      // The whole reward is booked before the first pack takes off, so closing the view in
      // mid-flight loses no cash. The flight moves just the shown numbers.
      if (cashEarned > 0) GameApplication::Instance()->AddCash(cashEarned, true);
      LumaFox::Logger::Info("Reward paid: " + std::to_string(cashEarned));
      SetShown(floatingCashIconObject, true);
      floatingBaseValue = floatingDefaultBaseValue;
      // Larger rewards get larger packs, so that the count stays within maxFloatingPackCount. With
      // 10 packs of 5 at most and 125 to pay, 50 is too little, and (125 + 9) / 10 gives packs of
      // 13: nine of them and a last one of 8. The product is taken in 64 bits so that it cannot
      // overflow.
      if (maxFloatingPackCount > 0 && static_cast<int64_t>(maxFloatingPackCount) * floatingDefaultBaseValue < cashEarned)
        floatingBaseValue = (cashEarned + maxFloatingPackCount - 1) / maxFloatingPackCount;
      BeginFloating();
      break;
    }
    default: break;
  }
}

platform::Routine ShopView::HoldThenGoOn(Ref<ShopView> view) {
  // Real time, so the hold also ends while the game is paused.
  co_await platform::SecondsRealtime{MORE_LEVELS_HOLD_SECONDS};
  if (!view) co_return;
  // Does the cleanup that SetState does on leaving ADD_CASH, since the state is written directly
  // below.
  if (view->state == State::ADD_CASH) {
    SetShown(view->floatingCashIconObject, false);
    SetShown(view->cashTextObject, false);
  }
  // isLeaving stays set, so Skip remains closed after the hold.
  view->state = State::NEXT;
}

void ShopView::DoubleCash() {
  // The first press moves the state away from START, so a second one ends here.
  if (state != State::START || location != Location::RESULT) return;
  if (IsDebugMode()) {
    hasSkipButton = false;
    SetShown(skipButton, false);
    cashEarned *= cashMultiplier;
    UpdateCashEarnedDisplay(false);
    SetState(State::ADD_CASH);
    return;
  }
  PlaySfx(LumaFox::ExSoundIDs::UI_ACCEPT);
  // Asks the mediation again just before use, because the flag may date from an earlier callback.
  RefreshVideoAvailability();
  // Entered before the video starts: from here Get, NextLevel and a second DoubleCash are refused
  // until the result is in.
  SetState(State::VIEW_VIDEO);
  // The video is gone after all, so the reward is paid without the multiplier rather than refused.
  if (!isRewardedVideoReady) {
    SetState(State::ADD_CASH);
    return;
  }
  hasSkipButton = false;
  SetShown(skipButton, false);
  // The video is about to be used up, so the signs and the cash video button go dark before it
  // plays.
  isRewardedVideoReady = false;
  UpdateRewardedVideoStatus();
  SendEvent("rewarded_video_place", "double_cash");
  SendEvent("RV_SHOPVIEW_DOUBLE_CASH");
  Ref<ShopView> self(this);
  // The refresh above leaves the flag true just when a mediation exists, so the instance is not
  // tested again here.
  LumaFox::MaxMediation::Instance()->ShowRewardedVideo([self](bool success) {
    if (self) self->OnFinishDoubleCash(success);
  });
}

void ShopView::OnFinishDoubleCash(bool success) {
  // A result that comes twice or too late finds another state and is ignored, so the multiplier is
  // applied once.
  if (state != State::VIEW_VIDEO) return;
  if (success) {
    hasShownRV = true;
    cashEarned *= cashMultiplier;
    // The bonus text is left alone: with 50 earned and a multiplier of 3 it already reads 150, and
    // writing it now would show 450.
    UpdateCashEarnedDisplay(false);
    SetState(State::ADD_CASH);
    return;
  }
  // After a failed video the player chooses again. The layout is picked here and not by the
  // refresh, which leaves these buttons alone outside START; that is why the state is set last.
  RefreshVideoAvailability();
  hasDoubleCashButton = isRewardedVideoReady;
  SetShown(doubleCashButton, hasDoubleCashButton);
  SetShown(getCashButton, !hasDoubleCashButton);
  SetInteractable(getCashButton, true);
  SetState(State::START);
}

void ShopView::Get() {
  if (state != State::START || location != Location::RESULT) return;
  // Pays the reward as it stands, without the multiplier.
  SetState(State::ADD_CASH);
}

void ShopView::NextLevel() {
  if (location != Location::RESULT) {
    // The play look of the continue button: back to the level.
    Close();
    return;
  }
  if (state != State::START) return;
  forceSkip = false;
  SetState(State::ADD_CASH);
}

void ShopView::Skip() {
  // Bars a second press while an interstitial runs or the end-of-levels hold lasts.
  if (isLeaving || state == State::NEXT) return;
  if (state == State::START) PlaySfx(LumaFox::ExSoundIDs::UI_ACCEPT);
  // A player who has watched the rewarded video gets no interstitial on top.
  if (IsDebugMode() || hasShownRV) {
    SetState(State::NEXT);
    return;
  }
  isLeaving = true;
  Ref<ShopView> self(this);
  // Runs when the interstitial is over, or at once when there is no mediation, so the screen is
  // left either way.
  auto next = [self] {
    if (!self) return;
    // Has to be cleared before SetState, which skips the notice about more levels while isLeaving
    // is set.
    self->isLeaving = false;
    self->SetState(State::NEXT);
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

void ShopView::UpdateCashEarnedDisplay(bool updatePlusText) {
  if (cashBaseText) cashBaseText->SetText(platform::Format(valueFormat, cashEarned));
  // The product is widened to 64 bits first, so a large reward cannot overflow it.
  if (updatePlusText && cashBonusText)
    cashBonusText->SetText(platform::Format(valueFormat, static_cast<int64_t>(cashEarned) * cashMultiplier));
}

void ShopView::UpdateCashMultiplierText() {
  // Also called when the language changes, which is why the text is built anew from the localized
  // pattern and the current multiplier, such as "x3".
  if (!cashBonusMultiplierText) return;
  cashBonusMultiplierText->SetText(platform::Format(LumaFox::Localization::GetTextWithID(GET_X_TEXT),
                                                    "x" + std::to_string(cashMultiplier)));
}

void ShopView::BeginFloating() {
  // The loop's end: StepReward calls this after a landed pack, and with nothing left the state
  // moves on to FINISH.
  if (cashEarned <= 0) {
    isFloating = false;
    SetState(State::FINISH);
    return;
  }
  isFloating = true;
  floatingTimer = 0.0f;
  if (floatingCashIcon)
    floatingCashIcon->SetLocalEulerAngles({0.0f, 0.0f, rand.Range(0.0f, 360.0f)});
  // The last pack carries the remainder: with packs of 13 and 8 left, it takes 8 and the reward
  // ends at exactly 0.
  floatingCurValue = std::min(cashEarned, floatingBaseValue);
  if (floatingCashIcon) floatingCashIcon->SetPosition(floatingStartPos);
}

void ShopView::UpdateFloatingIconPosition() {
  if (!floatingCashIcon) return;
  // Squaring the time makes the coin start slowly: halfway through the flight it has covered a
  // quarter of the path. A flight time of 0 puts it straight on the target.
  const float t = floatingTime > 0.0f ? floatingTimer / floatingTime : 1.0f;
  floatingCashIcon->SetPosition(platform::Vector3::LerpUnclamped(floatingStartPos, floatingEndPos, t * t));
}

void ShopView::End() {
  // The state is FINISH by now, so this writes the true total over whatever the count has reached.
  UpdateCashAmountDisplay();
  SetShown(doubleCashButton, false);
  SetShown(getCashButton, false);
  SetShown(skipButton, false);
  SetShown(continueButton, false);
  SetShown(cashTextObject, false);
  SetShown(backButton, true);
  // Comes after the reward's parts are hidden and the back button is shown.
  GameApplication::Instance()->CheckShowATT(this);
}

void ShopView::BeginReducingCash() {
  if (cashReduced <= 0) {
    isFloating = false;
    // The state changes before the display is refreshed, because in REDUCE_CASH the counter would
    // still show cashAmount instead of the total.
    SetState(State::START);
    UpdateCashAmountDisplay();
    return;
  }
  // The timer and the pack value are shared with the coin's flight; that works because ADD_CASH
  // and REDUCE_CASH cannot hold at the same time.
  floatingTimer = 0.0f;
  isFloating = true;
  floatingCurValue = std::min(cashReduced, REDUCE_STEP);
}

void ShopView::Update() {
  // Nothing counts while the room loads under the view.
  if (isInMenuTransision) return;
  // Unscaled: a paused game does not stop the screen.
  const float dt = platform::Time::unscaledDeltaTime();
  switch (state) {
    case State::START:
      // Counts just while a video is on offer: without one the get button is there already, and
      // the skip button is not needed.
      if (location == Location::RESULT && isRewardedVideoReady && !hasSkipButton) {
        skipAppearTimer += dt;
        if (skipAppearTimer >= skipAppearTime) {
          hasSkipButton = true;
          SetShown(skipButton, true);
          SetInteractable(skipButton, true);
        }
      }
      break;
    case State::ADD_CASH:
      if (location == Location::RESULT) StepReward(dt);
      break;
    case State::FINISH:
      if (location == Location::RESULT && forceSkip) {
        forceSkip = false;
        Skip();
      }
      break;
    case State::REDUCE_CASH: StepReducingCash(dt); break;
    default: break;
  }
}

void ShopView::StepReward(float dt) {
  if (!isFloating) return;
  // Cut off at the flight time so that the coin ends on its target and does not overshoot.
  floatingTimer = std::min(floatingTimer + dt, floatingTime);
  UpdateFloatingIconPosition();
  if (floatingTimer < floatingTime) return;
  // Cleared before the numbers change; BeginFloating sets it again if another pack follows.
  isFloating = false;
  // The pack moves from the card to the counter: with 120 left, 500 shown and a pack of 12, they
  // become 108 and 512.
  cashEarned -= floatingCurValue;
  UpdateCashEarnedDisplay(false);
  cashAmount += floatingCurValue;
  UpdateCashAmountDisplay();
  LumaFox::HapticFeedback::Generate(LumaFox::UIFeedbackType::ImpactLight);
  // The next flight starts from 0 and time left over is dropped, so a long frame lands one pack
  // and not several.
  BeginFloating();
}

void ShopView::StepReducingCash(float dt) {
  if (!isFloating) return;
  floatingTimer += dt;
  if (floatingTimer < REDUCE_STEP_SECONDS) return;
  isFloating = false;
  floatingTimer = REDUCE_STEP_SECONDS;
  // Counts down in steps: if REDUCE_STEP were 100, a price of 250 would go as 100, 100 and 50.
  cashReduced -= floatingCurValue;
  cashAmount -= floatingCurValue;
  UpdateCashAmountDisplay();
  LumaFox::HapticFeedback::Generate(LumaFox::UIFeedbackType::ImpactLight);
  BeginReducingCash();
}

void ShopView::Show() { SetShown(root, true); }
void ShopView::Hide() { SetShown(root, false); }

// ---------------------------------------------------------------- tabs

int ShopView::FindTab(const std::string& name) const {
  for (size_t i = 0; i < tabs.size(); ++i)
    if (tabs[i].name == name) return static_cast<int>(i);
  // SelectTab takes -1 as the order to close the panel, so an unknown name opens nothing.
  return -1;
}

void ShopView::SetTabHightlight(int id, bool on) {
  // Indices outside the list, -1 among them, are ignored.
  if (id < 0 || id >= static_cast<int>(tabs.size())) return;
  if (tabs[id].button) tabs[id].button->SetHightlight(on);
}

bool ShopView::IsPanelShown() const { return itemPanel && itemPanel->IsActive(); }

void ShopView::OpenPanel() {
  if (activeTab != -1) return;
  // Reopens the tab that was shown last, which SelectTab has kept in lastActiveTab.
  SelectTab(lastActiveTab);
  if (location == Location::RESULT) ShowCrossPromo(false);
  // The status updates skip an animator that is not active, so its flag is set here in case the
  // panel has just brought it up.
  if (videoAnimator && videoAnimator->gameObject()->activeInHierarchy())
    videoAnimator->SetBool(ShopItemButton::AVAILABLE_FLAG, isRewardedVideoReady);
}

void ShopView::SelectTab(int id) {
  if (id == activeTab) return;
  // -1 closes the panel; otherwise the id must be an index into tabs.
  if (id < -1 || id >= static_cast<int>(tabs.size())) return;
  if (id == -1) {
    // The panel is cleaned up while it is still active, before HideShop switches it off.
    if (itemPanel) itemPanel->Cleanup();
    HideShop();
  } else {
    if (itemPanel) {
      // The cash tab has no item list, so the scroll view is hidden and the panel keeps its
      // earlier category.
      if (id != CASH_TAB) {
        itemPanel->ShowScrollViewShop(true);
        if (tabs[id].button && tabs[id].button->GetData()) itemPanel->Init(tabs[id].button->GetData());
      } else {
        itemPanel->ShowScrollViewShop(false);
      }
    }
    // activeTab still holds the old tab here, which tells opening a closed panel from switching
    // within an open one; just the latter plays the pop.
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
  // Written last, since the steps above compare the new tab with the old one.
  activeTab = id;
}

void ShopView::OpenShop() {
  if (itemPanel) itemPanel->SetActive(true);
  SetShown(itemPanelBackground, true);
  SetShown(btnPanel, false);
  // The room is told as well, so that it follows the panel; HideShop undoes the same steps in the
  // same order.
  if (ShopScene* scene = GetShopScene()) scene->OpenShop();
}

void ShopView::HideShop() {
  if (itemPanel) itemPanel->SetActive(false);
  SetShown(itemPanelBackground, false);
  SetShown(btnPanel, true);
  if (ShopScene* scene = GetShopScene()) scene->HideShop();
  if (location == Location::RESULT) ShowCrossPromo(true);
}

// Both arrows set a direction of -1 or +1 on the room, and TurnRoom sets it back to 0 after a
// fixed time.
void ShopView::OnLeftBtnPressed() { StartCoroutine(TurnRoom(Ref<ShopView>(this), -1)); }
void ShopView::OnRightBtnPressed() { StartCoroutine(TurnRoom(Ref<ShopView>(this), +1)); }

platform::Routine ShopView::TurnRoom(Ref<ShopView> view, int direction) {
  if (ShopScene* scene = view->GetShopScene()) scene->rotateDirection = direction;
  co_await platform::Seconds{ARROW_TURN_SECONDS};
  // The view may have closed during the wait, and the room is fetched again as it may have changed
  // too.
  if (!view) co_return;
  if (ShopScene* scene = view->GetShopScene()) scene->rotateDirection = 0;
}

void ShopView::OnSettingPressed() {
  if (UIManager* manager = UIManager::Instance()) manager->PushView(SETTING_VIEW, LumaFox::UILayer::FOREGROUND);
}

void ShopView::OnRestoreButtonPressed() {
  PlaySfx(LumaFox::ExSoundIDs::UI_RESET);
  UIManager* manager = UIManager::Instance();
  if (!manager) return;
  manager->PushView(MERGE_VIEW, LumaFox::UILayer::FOREGROUND, [](LumaFox::UIView* view) {
    // With no end callback: the merge view closes itself.
    if (auto* merge = dynamic_cast<MergeView*>(view)) merge->Init({});
  });
}

void ShopView::SetUseLastGift() {
  if (lastGift.empty()) return;
  GameApplication* app = GameApplication::Instance();
  ShopItemPtr gift = app ? app->FindShopItemData(lastGift) : nullptr;
  // Cleared before the remaining checks, so a gift is tried once even if its item cannot be found.
  lastGift.clear();
  if (!gift || !gift->category) return;
  // If no tab carries the category, FindTab gives -1 and the panel stays closed or closes; the
  // test below then keeps the item from being selected.
  SelectTab(FindTab(gift->category->name));
  if (IsPanelShown()) itemPanel->SelectItem(gift);
}

void ShopView::OnPlusCashButtonPressed() {
  platform::Log::Info("More btn pressed");
  PlaySfx(LumaFox::ExSoundIDs::UI_ACCEPT);
  // Opening first also hides the promo button and sets the animator, which SelectTab alone would
  // not do. With a panel already open this does nothing, and the next line just switches to the
  // cash tab.
  OpenPanel();
  SelectTab(CASH_TAB);
}

// ---------------------------------------------------------------- cash and eggs

void ShopView::UpdateCashAmountDisplay() {
  if (!cashAmountText) return;
  // During a count the counter shows cashAmount, otherwise the true total. With 500 in hand and a
  // reward of 120, the application holds 620 at once while the counter climbs from 500.
  const bool counting =
      state == State::REDUCE_CASH || (state == State::ADD_CASH && location == Location::RESULT);
  const int32_t shown = counting ? cashAmount : GameApplication::Instance()->GetCashAmount();
  cashAmountText->SetText(CASH_FORMAT_PREFIX + std::to_string(shown));
}

void ShopView::UpdateEggAmountDisplay() {
  if (!eggAmountText) return;
  // The same rule as for cash, with the egg states and eggAmount.
  const bool counting = state == State::REDUCE_EGG || (state == State::ADD_EGG && location == Location::RESULT);
  const int32_t shown = counting ? eggAmount : GameApplication::Instance()->GetEggAmount();
  eggAmountText->SetText(CASH_FORMAT_PREFIX + std::to_string(shown));
}

void ShopView::EarnCash(int32_t value) {
  GameApplication::Instance()->AddCash(value, true);
  UpdateCashAmountDisplay();
  // Tiles that could not be afforded before are told to look again.
  if (IsPanelShown()) itemPanel->NotifyEarnCash();
}

void ShopView::EarnEgg(int32_t value) {
  GameApplication::Instance()->AddEgg(value, true);
  UpdateEggAmountDisplay();
  if (IsPanelShown()) itemPanel->NotifyEarnEgg();
}

void ShopView::RefreshVideoAvailability() {
  auto* mediation = LumaFox::MaxMediation::Instance();
  // Without a mediation there is no video, so the flag falls to false.
  isRewardedVideoReady = mediation && mediation->IsRewardedVideoReady();
  UpdateRewardedVideoStatus();
}

void ShopView::UpdateRewardedVideoStatus() {
  if (cashVideoButton) cashVideoButton->SetInteractable(isRewardedVideoReady);
  // An animator on an inactive object is left alone; OpenPanel catches up on it.
  if (videoAnimator && videoAnimator->gameObject()->activeInHierarchy())
    videoAnimator->SetBool(ShopItemButton::AVAILABLE_FLAG, isRewardedVideoReady);
  SetShown(notificationVideo, isRewardedVideoReady);
  SetShown(notificationVideoCash, isRewardedVideoReady);
  // Outside START the reward buttons are locked or hidden on purpose, and a video loading in the
  // background must not bring them back.
  if (location != Location::RESULT || state != State::START) return;
  // Once shown, the double-cash button stays and turns grey when the video is lost; it does not
  // give way to the get button here.
  if (hasDoubleCashButton) {
    SetInteractable(doubleCashButton, isRewardedVideoReady);
  } else if (isRewardedVideoReady) {
    // A video has become ready: the reward can be multiplied after all.
    hasDoubleCashButton = true;
    SetShown(doubleCashButton, true);
    SetInteractable(doubleCashButton, true);
    SetShown(getCashButton, false);
  }
}

void ShopView::OnRewardedVideoLoaded() { RefreshVideoAvailability(); }

void ShopView::OnRewardedvideoReady(bool available) {
  // Updates the signs alone. isRewardedVideoReady and the buttons follow through
  // RefreshVideoAvailability, which asks the mediation itself.
  if (videoAnimator && videoAnimator->gameObject()->activeInHierarchy())
    videoAnimator->SetBool(ShopItemButton::AVAILABLE_FLAG, available);
  SetShown(notificationVideo, available);
  SetShown(notificationVideoCash, available);
}

void ShopView::GetVideoCash() {
  if (IsDebugMode()) {
    EarnCash(videoCash);
    return;
  }
  // The same course as in DoubleCash: ask again, give up if there is none, mark the video as used,
  // then show it and wait for the result.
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
  // Asked after success and failure alike, as the video just shown is spent and another may be
  // loaded.
  RefreshVideoAvailability();
}

// ---------------------------------------------------------------- told by the item grid

void ShopView::NotifyBuyItem(const ShopItemPtr& item) {
  if (!item) return;
  GameApplication* app = GameApplication::Instance();
  const int32_t total = app->GetCashAmount();  // already without the price
  PlayUnlockSfx();
  if (InCategory(item, "item")) AddItem(item);
  // The reward is not being paid in these two states, so the counter is free to count the price
  // down.
  if (state == State::START || state == State::REDUCE_CASH) {
    // The counter counts down from the total before the purchase.
    cashReduced = item->cost;
    // The total has already lost the price: with 700 left after an item of 300, the counter starts
    // at 1000 and ends at 700.
    cashAmount = total + item->cost;
    // SetState would ignore a change to the same state, so a second purchase during a count-down
    // restarts the count directly, from the new total plus the new price.
    if (state == State::REDUCE_CASH)
      BeginReducingCash();
    else
      SetState(State::REDUCE_CASH);
    return;
  }
  // A reward is under way or the screen is leaving: the counter takes the
  // price at once and the state stays as it is.
  cashReduced = 0;
  // Example: 500 in hand, a reward of 120 and 24 of it landed show 524. An item of 100 makes that
  // 424, and the 96 still to come lead to 520, which is the true total of 620 less 100.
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
  // The sound above plays for a missing item too; the rest needs a category.
  if (!item || !item->category) return;
  const std::string& category = item->category->name;
  // These four categories change something in view when worn; others end here without effect.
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
  // Just items of the room can be picked out there, so other categories are ignored.
  if (InCategory(item, "item")) SelectItem(item);
}

// Leads the player to where cash can be had, opening the panel if it is closed.
void ShopView::NotifyNotEnoughCash() { SelectTab(CASH_TAB); }

void ShopView::GetVideoUnlockQuib(const ShopItemPtr& item) {
  // Kept in the view because the video's callback brings back nothing but success or failure.
  videoData = item;
  if (GameApplication::Instance()->IsDebugMode()) {
    EarnUnlockVideo();
    return;
  }
  RefreshVideoAvailability();
  // videoData stays set here; without a video nothing is counted.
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
  // The count stops at the cost: an item that takes 3 videos goes from 0 to 3 and stays there,
  // however many more are watched.
  if (watched < videoData->cost) LumaFox::OfflineData::SetInt(key, watched + 1);
  if (IsPanelShown()) itemPanel->NotifyEarnUnlockVideo();
}

// ---------------------------------------------------------------- the home scene

ShopScene* ShopView::GetShopScene() {
  // The room is searched for when none is held, and the result is kept. Null when no room is
  // loaded, so callers have to test it.
  if (!shopScene) shopScene = platform::FindObjectOfType<ShopScene>();
  return shopScene.get();
}

void ShopView::SetGuy(const ShopItemPtr& item) {
  ShopScene* scene = GetShopScene();
  // Name and prefab path both come from the item's data; without a room the call has no effect.
  // SetGirl and AddItem work the same way.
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
  // Uses the held room without searching for one, so it does nothing until shopScene has been set.
  if (shopScene && item) shopScene->AddCachedChacter(item->name, item->prefabPath);
}

void ShopView::SetPet(const ShopItemPtr& item) {
  ShopScene* scene = GetShopScene();
  if (scene && item) scene->SetPet(item->prefabPath);
}

void ShopView::OpenATTView(bool show) {
  // The view's own content and the other view take turns: showing one hides the other.
  SetShown(root, !show);
  if (ShopScene* scene = GetShopScene()) scene->OpenATTView(show);
}

// ---------------------------------------------------------------- showing and hiding

void ShopView::PlayShowAnimation() {
  // Set before the coroutine starts, so that Update stands still from this moment on.
  isInMenuTransision = true;
  StartCoroutine(ShowRoutine(Ref<ShopView>(this)));
}

// The room loads over the level, which hides until the view goes; the room
// is filled with the characters, the worn pair in front.
platform::Routine ShopView::ShowRoutine(Ref<ShopView> view) {
  view->isInMenuTransision = true;
  Ref<platform::Scene> level;
  // At START no level is handed over, so there is none to hide; the same holds when no game view
  // is active.
  if (location != Location::START) {
    UIManager* manager = UIManager::Instance();
    GameView* gameView = manager ? manager->GetActiveView<GameView>(LumaFox::UILayer::FOREGROUND) : nullptr;
    if (gameView) level = gameView->CurrentLevelScene();
  }
  platform::Routine load = ShopHome::Load(view->homeSession, level);
  co_await std::move(load);
  // Loading takes several frames, and the view may have been destroyed in that time.
  if (!view) co_return;
  view->shopScene = view->homeSession->shopScene;
  // Set directly, without the entry and exit work of SetState.
  view->state = State::START;
  view->Show();
  // The coin's path, from the reward card to the counter.
  if (view->floatingCashIcon) view->floatingStartPos = view->floatingCashIcon->position();
  if (view->floatingCashIconTarget) view->floatingEndPos = view->floatingCashIconTarget->position();
  // On the reward screen the back button stays hidden until End shows it after the payment.
  SetShown(view->backButton, location != Location::RESULT);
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
  // Comes after the room is known, since selecting the gift's tab also turns the room's camera.
  view->SetUseLastGift();
  // Cleared before the fade, so the timers in Update run while the picture comes in.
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
  // The level returns before the room is unloaded, so there is something behind the view as it
  // goes.
  ShopHome::RestoreLevel(view->homeSession->hiddenLevel);
  view->Hide();
  if (location == Location::START) {
    UIManager* manager = UIManager::Instance();
    Ref<GameView> gameView(manager ? manager->GetActiveView<GameView>(LumaFox::UILayer::FOREGROUND) : nullptr);
    if (gameView) {
      gameView->LoadLevel(GameApplication::Instance()->GetLevelName());
      // Waits until the level runs before the room goes. The test for a lost game view keeps the
      // wait from lasting for good if that view is closed.
      co_await platform::Until{[gameView] { return !gameView || gameView->IsRunning(); }};
    }
  }
  if (!view) co_return;
  // Dropped before the unload, so nothing reaches through this view into a room that is being
  // taken down.
  view->shopScene = nullptr;
  platform::Routine unload = ShopHome::Unload(view->homeSession);
  co_await std::move(unload);
  // The view can disappear during the unload, so it is tested once more.
  if (view) view->isInMenuTransision = false;
}

void ShopView::Fields(platform::FieldVisitor& v) {
  UIView::Fields(v);
  // The visitor gets a name beside each field. Running values such as state, activeTab and
  // cashEarned are left out, as OnLoaded and SelectTab set them.
  v("continueButton", continueButton)("iconPlay", iconPlay)("iconNext", iconNext)("backButton", backButton)(
      "root", root)("resultTitle", resultTitle)("shopTitle", shopTitle)("tabs", tabs)("itemPanel", itemPanel)(
      "itemPanelBackground", itemPanelBackground)("btnPanel", btnPanel)("cashAmountText", cashAmountText)(
      "eggAmountText", eggAmountText)("cashVideoButton", cashVideoButton)("cashVideoText", cashVideoText)(
      "videoAnimator", videoAnimator)("notificationVideo", notificationVideo)(
      "notificationVideoCash", notificationVideoCash)("crossPromoButton", crossPromoButton);
  v("cashBaseText", cashBaseText)("cashBonusText", cashBonusText)("cashBonusMultiplierText", cashBonusMultiplierText)(
      "doubleCashButton", doubleCashButton)("skipButton", skipButton)("getCashButton", getCashButton)(
      "floatingCashIcon", floatingCashIcon)("floatingCashIconTarget", floatingCashIconTarget)(
      "cashTextObject", cashTextObject)("floatingTime", floatingTime)("maxFloatingPackCount", maxFloatingPackCount)(
      "floatingDefaultBaseValue", floatingDefaultBaseValue)("skipAppearTime", skipAppearTime)(
      "valueFormat", valueFormat)("cashMultipliers", cashMultipliers);
}
