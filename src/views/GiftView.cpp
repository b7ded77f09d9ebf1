/*
 * Runs the reward screen as a state machine: it counts the found egg, fills the gift bar, offers
 * the gift for a rewarded video once the bar is full, and closes itself. The longest path is
 * INCREASE_PROGRESS, CHECK, EARN, END, CLOSE; a bar that is not yet full goes from filling
 * straight to END, as does a declined offer from CHECK. SetState does the work of entering a
 * state, while Update advances the timed ones. Taps, the video's result and the bar's animation
 * event act only in the state that expects them.
 */
#include "views/GiftView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/GameApplication.h"
#include "online/ads/MaxMediation.h"
#include "online/backend/TrackingManager.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "shop/ShopView.h"
#include "shop/home/ShopScene.h"
#include "ui/sound/HapticFeedback.h"
#include "ui/sound/SoundSystem.h"
#include "ui/views/UIManager.h"
#include "views/GameView.h"

using platform::Ref;

namespace {
const auto kRegisterGiftView =
    platform::Register<GiftView>("GiftView").Method("Earn", &GiftView::Earn).Method("Cancel", &GiftView::Cancel);

void SetShown(const Ref<platform::GameObject>& go, bool shown) {
  if (go) go->SetActive(shown);
}

// The views' cue for an accepted or a refused tap.
void Cue(bool accepted) {
  if (auto* sound = LumaFox::SoundSystem::Instance())
    sound->PlaySFX(accepted ? LumaFox::ExSoundIDs::UI_ACCEPT : LumaFox::ExSoundIDs::UI_BACK);
  LumaFox::HapticFeedback::Generate(accepted ? LumaFox::UIFeedbackType::Selection : LumaFox::UIFeedbackType::Error);
}

void SendEvent(const std::string& name, const std::string& value = "") {
  if (auto* tracking = LumaFox::SDK::TrackingManager::Instance()) tracking->SendEvent(name, value);
}
}  // namespace

// Debug mode counts as having a video, since Earn then grants the gift without showing one.
bool GiftView::HasRewardedVideo() const {
  GameApplication* app = GameApplication::Instance();
  if (app && app->IsDebugMode()) return true;
  auto* mediation = LumaFox::MaxMediation::Instance();
  return mediation && mediation->IsRewardedVideoReady();
}

// The egg goes to an active shop view if there is one, otherwise straight to the application, so
// it is counted once either way.
void GiftView::CountFoundEgg() {
  LumaFox::UIManager* manager = LumaFox::UIManager::Instance();
  if (ShopView* shop = manager ? manager->GetActiveView<ShopView>(LumaFox::UILayer::FOREGROUND) : nullptr)
    shop->EarnEgg(EGGS_PER_FOUND_EGG);  // the shop's counter and its egg tiles follow
  else if (GameApplication* app = GameApplication::Instance())
    app->AddEgg(EGGS_PER_FOUND_EGG, true);
}

void GiftView::OnLoaded() {
  UIView::OnLoaded();
  // SetState ignores a change to the current state, so a reload starts from IDLE to make sure the
  // first transition does its entry work.
  state = State::IDLE;
  // The bar's "Run" animation ends the unwrapping.
  if (giftProgressUI)
    giftProgressUI->onRunEnd = [self = platform::Ref<GiftView>(this)] {
      if (self) self->EndEarn();
    };
  GameApplication* app = GameApplication::Instance();
  // Counted before the early returns below, so the egg is kept even when no gift is left to win.
  CountFoundEgg();
  giftProgress = app->GetGiftProgress();
  SetProgressText(giftProgress);
  const int32_t step = app->gameParameters ? app->gameParameters->GiftProgressLevelInc() : PROGRESS_PER_EGG;
  // Capped at a full bar: if the maximum were 100, a stored 90 with a step of 20 would give 100.
  targetGiftProgress = std::min(giftProgress + step, MAX_PROGRESS);
  SetShown(earnButton, false);
  SetShown(cancelButton, false);
  SetShown(readyText, false);
  SetShown(hintText, true);
  if (itemImage) itemImage->gameObject()->SetActive(false);
  giftItemData = app->GetRandomGiftItem();
  if (!giftItemData) {
    // Every gift is owned: nothing to fill toward.
    SetState(State::END);
    return;
  }
  // The stored progress is reset only when a gift is handed over. After a declined offer the bar
  // is therefore still full here, and the view goes straight to offering the newly drawn gift.
  if (giftProgress >= targetGiftProgress) {
    SetShown(baseImage, false);
    SetState(State::CHECK);
    return;
  }
  // The new value is stored before the bar moves, so leaving during the animation loses no
  // progress. The giftProgress field keeps the old value as the animation's starting point.
  app->SetGiftProgress(targetGiftProgress);
  // Going from 20 to 40 at a speed of 10 takes 2 seconds. A speed of zero or less gives 0, and
  // Update then jumps to the target on its first frame.
  increaseTime = increaseSpeed > 0.0f ? static_cast<float>(targetGiftProgress - giftProgress) / increaseSpeed : 0.0f;
  SetState(State::INCREASE_PROGRESS);
}

void GiftView::OnUnloaded() {
  UIView::OnUnloaded();
  if (itemImage) {
    itemImage->SetTexture(nullptr);
    itemImage->gameObject()->SetActive(false);
  }
}

void GiftView::OnEnable() {
  UIView::OnEnable();
  auto* mediation = LumaFox::MaxMediation::Instance();
  // The flag keeps a repeated enable from subscribing twice. Without mediation it stays false, so
  // a later enable tries again.
  if (!mediation || videoStatusSubscribed) return;
  ApplyVideoAvailability(mediation->IsRewardedVideoReady());
  Ref<GiftView> self(this);
  videoStatusToken = mediation->RewardedVideoStatusChange += [self](bool available) {
    if (self) self->ApplyVideoAvailability(available);
  };
  videoStatusSubscribed = true;
}

void GiftView::OnDisable() {
  if (videoStatusSubscribed) {
    if (auto* mediation = LumaFox::MaxMediation::Instance()) mediation->RewardedVideoStatusChange -= videoStatusToken;
    videoStatusSubscribed = false;
  }
  UIView::OnDisable();
}

// An update is dropped while the animator is inactive, so entering CHECK applies the availability
// again after showing the buttons.
void GiftView::ApplyVideoAvailability(bool available) {
  if (videoAnimator && videoAnimator->gameObject()->activeInHierarchy()) videoAnimator->SetBool("available", available);
}

void GiftView::SetProgressText(int32_t value) {
  // Integer division shows whole eggs only: a value between two eggs shows the lower count, while
  // the fill below moves smoothly.
  if (progressText) progressText->SetText(std::to_string(value / PROGRESS_PER_EGG) + PROGRESS_SUFFIX);
  if (fillImage) fillImage->SetFillAmount(static_cast<float>(value) / static_cast<float>(MAX_PROGRESS));
}

void GiftView::Earn() {
  if (state != State::CHECK) return;
  Cue(HasRewardedVideo());
  if (!HasRewardedVideo()) return;
  GameApplication* app = GameApplication::Instance();
  // Must come before the video call: in debug mode HasRewardedVideo is true even without
  // mediation, which is dereferenced further down.
  if (app && app->IsDebugMode()) {
    SetState(State::EARN);
    return;
  }
  SendEvent("rewarded_video_place", "gift");
  SendEvent("RV_GIFTVIEW_GIFT");
  Ref<GiftView> self(this);
  LumaFox::MaxMediation::Instance()->ShowRewardedVideo([self](bool success) {
    if (self) self->OnFinishEarning(success);
  });
}

// The result comes back later, so it counts only while the offer is still open. A video that fails
// ends the view without a gift, and the full bar stays stored for the next visit.
void GiftView::OnFinishEarning(bool success) {
  if (success) {
    if (state == State::CHECK) SetState(State::EARN);
  } else if (state == State::CHECK) {
    SetState(State::END);
  }
}

void GiftView::Cancel() {
  if (state != State::CHECK) return;
  Cue(true);
  SetState(State::END);
}

// Called on entering EARN and again from EndEarn; the flag makes the second call do nothing, so
// the gift is saved and the progress reset once.
void GiftView::HandOverGift() {
  if (giftHandedOver || !giftItemData) return;
  giftHandedOver = true;
  GameApplication* app = GameApplication::Instance();
  app->SaveShopItemData(giftItemData, true);
  ShopView::lastGift = giftItemData->name;
  app->SetGiftProgress(0);
  platform::Log::Info("Gift view: " + giftItemData->name + " won");
  // A decoration won over the reward screen stands in the room at once, in
  // its place, where the shop then turns.
  if (giftItemData->category && giftItemData->category->name == "item")
    if (ShopScene* room = platform::FindObjectOfType<ShopScene>())
      room->AddItem(giftItemData->name, giftItemData->prefabPath);
}

// Both the animation event and the fallback timer in Update can call this. Whichever comes first
// moves the state to END, and the later one is ignored.
void GiftView::EndEarn() {
  if (state != State::EARN) return;
  HandOverGift();
  SetState(State::END);
}

void GiftView::SetState(State newState) {
  if (newState == state) return;
  state = newState;
  switch (state) {
    case State::INCREASE_PROGRESS: increaseTimer = 0.0f; break;
    case State::CHECK:
      SetShown(baseImage, false);
      SetShown(hintText, false);
      SetShown(readyText, true);
      if (itemImage && giftItemData) {
        itemImage->SetTexture(GameApplication::GetResourceTexture(giftItemData->iconPath));
        itemImage->gameObject()->SetActive(true);
      }
      SetShown(earnButton, true);
      SetShown(cancelButton, true);
      if (giftProgressUI) giftProgressUI->Full();
      // Uses HasRewardedVideo rather than the mediation's own answer, so debug mode shows the
      // offer as available too.
      ApplyVideoAvailability(HasRewardedVideo());
      break;
    case State::EARN:
      SetShown(earnButton, false);
      SetShown(cancelButton, false);
      // The video has paid: the gift is the player's now, whatever becomes
      // of the unwrapping.
      HandOverGift();
      earnTimer = 0.0f;
      if (giftProgressUI) giftProgressUI->Run();
      break;
    case State::END:
      SetShown(earnButton, false);
      SetShown(cancelButton, false);
      endTimer = 0.0f;
      break;
    case State::CLOSE: {
      LumaFox::UIManager* manager = LumaFox::UIManager::Instance();
      if (manager) {
        // Both lookups use the same layer, and a view that is not active there is skipped.
        if (GameView* game = manager->GetActiveView<GameView>(LumaFox::UILayer::FOREGROUND)) game->EndGiftView();
        if (ShopView* shop = manager->GetActiveView<ShopView>(LumaFox::UILayer::FOREGROUND)) shop->SetUseLastGift();
      }
      if (GameApplication* app = GameApplication::Instance()) app->SetShowGiftView(false);
      break;
    }
    default: break;
  }
}

void GiftView::Update() {
  const float dt = platform::Time::unscaledDeltaTime();
  switch (state) {
    case State::INCREASE_PROGRESS:
      increaseTimer += dt;
      // With an increaseTime of 0 this test fails at once, so the division below never has a zero
      // divisor.
      if (increaseTimer < increaseTime) {
        SetProgressText(static_cast<int32_t>(std::floor(platform::Mathf::Lerp(
            static_cast<float>(giftProgress), static_cast<float>(targetGiftProgress), increaseTimer / increaseTime))));
        break;
      }
      // Sets the exact end value, because the floored steps above may stop just short of it.
      SetProgressText(targetGiftProgress);
      // Only a full bar leads to the offer; a partly filled one just waits out endTime and closes.
      if (targetGiftProgress >= MAX_PROGRESS) {
        SetShown(progressText ? progressText->gameObject() : nullptr, false);
        SetState(giftItemData ? State::CHECK : State::END);
      } else {
        SetState(State::END);
      }
      break;
    case State::EARN:
      // The unwrapping normally ends through the bar's animation event.
      earnTimer += dt;
      if (earnTimer >= RUN_FALLBACK_SECONDS) EndEarn();
      break;
    case State::END:
      endTimer += dt;
      if (endTimer >= endTime) {
        OnClose();
        // Leaving END stops the timer branch, so OnClose is not called again on the next frame.
        SetState(State::CLOSE);
      }
      break;
    default: break;
  }
}

void GiftView::Fields(platform::FieldVisitor& v) {
  UIView::Fields(v);
  v("giftProgressUI", giftProgressUI)("progressText", progressText)("baseImage", baseImage)(
      "overlayImage", overlayImage)("fillImage", fillImage)("itemImage", itemImage)("earnButton", earnButton)(
      "cancelButton", cancelButton)("hintText", hintText)("readyText", readyText)("videoAnimator", videoAnimator)(
      "increaseSpeed", increaseSpeed)("endTime", endTime);
}
