/*
 * Keeps one shop tile in step with its item. GetStatusType derives a status from ownership,
 * currency and the player's totals; UpdateStatusPanel turns it into a panel, a tint and a tappable
 * state; SelectItem acts on the status last shown. Purchases and completed video unlocks follow
 * one order: save ownership, notify the panel, then make a switchable item active and notify
 * again. Those notifications come back as refreshes of this and other tiles. Between enable and
 * disable the tile also follows the readiness of rewarded videos.
 */
#include "shop/grid/ShopItemButton.h"

#include <algorithm>

#include "app/GameApplication.h"
#include "platform/render/Texture.h"
#include "foundation/OfflineData.h"
#include "online/ads/MaxMediation.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "shop/grid/ShopCategoryPanel.h"
#include "ui/sound/HapticFeedback.h"
#include "ui/sound/SoundSystem.h"

using LumaFox::OfflineData;
using Status = ShopItemButton::StatusType;

namespace {
const auto kRegisterShopItemButton = platform::Register<ShopItemButton>("ShopItemButton")
                                         .Method("SelectItem", &ShopItemButton::SelectItem)
                                         .Method("ShowProgressText", &ShopItemButton::ShowProgressText)
                                         .Method("HideProgressText", &ShopItemButton::HideProgressText);

bool IsSwitchable(const ShopItemPtr& item) { return item && item->category && item->category->canChange; }

void PlayCue(LumaFox::ExSoundIDs sound, LumaFox::UIFeedbackType cue) {
  if (auto* s = LumaFox::SoundSystem::Instance()) s->PlaySFX(sound);
  LumaFox::HapticFeedback::Generate(cue);
}
}  // namespace

void ShopItemButton::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("icon", icon)("button", button)("highlightImages", highlightImages)("normalColor", normalColor)(
      "activeColor", activeColor)("disabledColor", disabledColor)("statusPanels", statusPanels)(
      "progressBar", progressBar)("progressText", progressText)("videoAnimator", videoAnimator)(
      "nextProgress", nextProgress)("currentProgress", currentProgress)("maxVideoCount", maxVideoCount);
}

void ShopItemButton::Init(ShopCategoryPanel* owner, const ShopItemPtr& item) {
  panel = platform::Ref<ShopCategoryPanel>(owner);
  data = item;
  // An icon not rendered yet keeps the template's placeholder.
  if (icon && item)
    if (platform::Texture2D* texture = GameApplication::GetResourceTexture(item->iconPath)) icon->SetTexture(texture);
  videoCount = 0;
  canChange = IsSwitchable(item);
  maxVideoCount = item ? item->cost : 0;
  // NONE makes the refresh below see a change for any real status, so its panel gets switched on.
  statusType = Status::NONE;
  UpdateStatusPanel();
}

Status ShopItemButton::GetStatusType() const {
  if (!data) return Status::NONE;
  GameApplication* app = GameApplication::Instance();
  // Ownership is tested before currency, so an owned item never shows a price again.
  if (app->HasShopItem(*data)) {
    ShopItemPtr active = data->category ? app->GetShopActiveItem(data->category->name) : nullptr;
    // For a category that is not switchable the active item is none, so its owned items are OWNED
    // and never ACTIVE.
    return active == data ? Status::ACTIVE : Status::OWNED;
  }
  const std::string& currency = data->currency;
  // A total equal to the cost is enough: at cost 500, 499 gives CASH_NOT_ENOUGH and 500 gives
  // CASH.
  if (currency == "cash") return app->GetCashAmount() < data->cost ? Status::CASH_NOT_ENOUGH : Status::CASH;
  if (currency == "video") return Status::VIDEO_UNLOCKED;
  if (currency == "egg") return app->GetEggAmount() < data->cost ? Status::EGG_NOT_ENOUGH : Status::EGG;
  if (currency == "gift") return Status::GIFT;
  return Status::NONE;
}

void ShopItemButton::UpdateStatusPanel() {
  const Status status = GetStatusType();
  if (status != statusType) {
    // NONE has no panel, so there is nothing to hide when leaving it.
    if (statusType != Status::NONE) SetPanelActive(statusType, false);
    statusType = status;
    if (status == Status::NONE) {
      SetInteractable(false);
      Tint(normalColor);
      return;
    }
    SetPanelActive(status, true);
  }
  if (status == Status::NONE) {
    SetInteractable(false);
    Tint(normalColor);
    return;
  }
  // Runs even when the status has not changed, so the panel is given the item again on each
  // refresh. The status value is the index into statusPanels, so the template's list must follow
  // the enum's order.
  if (status != Status::VIDEO_UNLOCKED && status != Status::GIFT) {
    const auto index = static_cast<size_t>(status);
    if (index < statusPanels.size() && statusPanels[index]) statusPanels[index]->Init(data);
  }
  switch (status) {
    case Status::CASH:
    case Status::EGG:
      SetInteractable(true);
      Tint(normalColor);
      break;
    case Status::CASH_NOT_ENOUGH:
    case Status::EGG_NOT_ENOUGH:
      // Still tappable, because SelectItem answers a tap here with the refusal sound.
      SetInteractable(true);
      Tint(disabledColor);
      break;
    case Status::ACTIVE:
      SetInteractable(false);
      Tint(activeColor);
      break;
    case Status::OWNED:
      SetInteractable(true);
      // An owned item that cannot be switched wears the active colour, as it has no separate
      // active state.
      Tint(canChange ? normalColor : activeColor);
      break;
    case Status::VIDEO_UNLOCKED:
      SetInteractable(true);
      Tint(normalColor);
      // Sent again here because SetAvailableFlag drops the value while the animator's object is
      // inactive.
      SetAvailableFlag(isRewardedVideoReady);
      // A count that has reached the cost unlocks the item, which refreshes
      // this tile again into the status the unlock gave it.
      UpdateVideoCount();
      break;
    default:
      SetInteractable(false);
      Tint(normalColor);
      break;
  }
}

void ShopItemButton::UpdateVideoCount() {
  if (!data) return;
  const std::string key = VideoCountKey(data->name);
  // Without a stored count the tile keeps the one it has, which Init sets to 0.
  if (OfflineData::ContainsKey(key)) videoCount = OfflineData::GetInt(key, 0);
  // A cost of 3 with 1 video watched fills a third of the bar. A cost of 0 avoids the division,
  // shows a full bar and passes the test below, so the item unlocks at once.
  FillBar(maxVideoCount > 0 ? static_cast<float>(videoCount) / static_cast<float>(maxVideoCount) : 1.0f);
  SetProgressText(videoCount, maxVideoCount);
  if (videoCount < maxVideoCount) return;

  GameApplication* app = GameApplication::Instance();
  const ShopItemPtr item = data;  // the notifications below may refresh or replace this tile
  // Ownership comes before the notifications, since the refreshes they cause ask HasShopItem;
  // saved later, this tile would still count as a video item and enter the unlock again.
  app->SaveShopItemData(item, true);
  item->cost = 0;  // nothing left for the shop's counter to count down
  ShopCategoryPanel* owner = panel.get();
  if (owner) owner->NotifyBuyItem(item);
  if (IsSwitchable(item)) {
    // The active item is saved before NotifySwitchItem, which compares each tile with the saved
    // one.
    app->SaveShopActiveItem(item);
    if (owner) owner->NotifySwitchItem(item);
  }
}

void ShopItemButton::SelectItem() {
  if (!data) return;
  GameApplication* app = GameApplication::Instance();
  // Uses the status of the last refresh rather than a new one, so the cases that spend check the
  // total themselves.
  switch (statusType) {
    case Status::CASH:
      // The total is checked again at tap time: an out-of-date tile cannot overspend.
      if (app->GetCashAmount() < data->cost) return;
      app->AddCash(-data->cost, false);
      CompletePurchase(false);
      break;
    case Status::CASH_NOT_ENOUGH:
      PlayCue(LumaFox::ExSoundIDs::UI_BACK, LumaFox::UIFeedbackType::Error);
      if (ShopCategoryPanel* owner = panel.get()) owner->NotifyNotEnoughCash();
      break;
    case Status::OWNED:
      if (canChange) {
        app->SaveShopActiveItem(data);
        if (ShopCategoryPanel* owner = panel.get()) owner->NotifySwitchItem(data);
      } else if (ShopCategoryPanel* owner = panel.get()) {
        // An owned item that cannot be switched has nothing to activate, so the tap is only passed
        // on as a selection.
        owner->NotifySelectItem(data);
      }
      break;
    case Status::VIDEO_UNLOCKED:
      // The sound is played only if a view is listening, as otherwise the request would go
      // nowhere.
      if (ShopCategoryPanel* owner = panel.get(); owner && owner->Listener()) {
        PlayCue(LumaFox::ExSoundIDs::UI_ACCEPT, LumaFox::UIFeedbackType::Selection);
        owner->GetVideoUnlockQuib(data);
      }
      break;
    case Status::EGG:
      if (app->GetEggAmount() < data->cost) return;
      app->AddEgg(-data->cost, false);
      CompletePurchase(true);
      break;
    case Status::EGG_NOT_ENOUGH:
      PlayCue(LumaFox::ExSoundIDs::UI_BACK, LumaFox::UIFeedbackType::Error);
      break;
    default:  // ACTIVE, GIFT, NONE
      break;
  }
}

void ShopItemButton::CompletePurchase(bool byEgg) {
  GameApplication* app = GameApplication::Instance();
  // Holds the item through the notifications, which may rebuild the page and change this tile.
  const ShopItemPtr item = data;
  app->SaveShopItemData(item, true);
  ShopCategoryPanel* owner = panel.get();
  if (owner) {
    if (byEgg)
      owner->NotifyBuyItemByEgg(item);
    else
      owner->NotifyBuyItem(item);
  }
  if (IsSwitchable(item)) {
    app->SaveShopActiveItem(item);
    if (owner) owner->NotifySwitchItem(item);
  }
}

void ShopItemButton::FillBar(float ratio) {
  // The stored count can exceed the cost, so 4 of 3 still fills the bar to 1.
  if (progressBar) progressBar->SetFillAmount(std::min(ratio, 1.0f));
}

void ShopItemButton::SetProgressText(int value, int max) {
  if (statusType != Status::VIDEO_UNLOCKED) return;
  if (progressText) progressText->SetText(value, max);
}

void ShopItemButton::ShowProgressText() {
  if (statusType != Status::VIDEO_UNLOCKED) return;
  if (progressText) progressText->Show();
}

void ShopItemButton::HideProgressText() {
  if (progressText) progressText->Hide();
}

void ShopItemButton::OnRewardedVideoStatusChange(bool ready) {
  // Remembered even if the animator cannot take it now; UpdateStatusPanel sends it again for a
  // video tile.
  isRewardedVideoReady = ready;
  SetAvailableFlag(ready);
}

void ShopItemButton::SetAvailableFlag(bool on) {
  if (videoAnimator && videoAnimator->gameObject()->activeInHierarchy()) videoAnimator->SetBool(AVAILABLE_FLAG, on);
}

bool ShopItemButton::IsInteractable() const { return button && button->interactable(); }

void ShopItemButton::SetInteractable(bool on) {
  if (button) button->SetInteractable(on);
}

void ShopItemButton::Tint(const platform::Color& color) {
  for (auto& image : highlightImages)
    if (image) image->SetColor(color);
}

void ShopItemButton::SetPanelActive(Status status, bool on) {
  const auto index = static_cast<size_t>(status);
  if (index < statusPanels.size() && statusPanels[index]) statusPanels[index]->gameObject()->SetActive(on);
}

void ShopItemButton::OnEnable() {
  auto* mediation = LumaFox::MaxMediation::Instance();
  if (!mediation || subscribed) return;
  // Takes over the present state before subscribing, so the tile does not have to wait for the
  // next change.
  OnRewardedVideoStatusChange(mediation->IsRewardedVideoReady());
  platform::Ref<ShopItemButton> self(this);
  rewardedToken = mediation->RewardedVideoStatusChange += [self](bool ready) {
    // The handler holds a Ref and tests it, rather than relying on a bare this pointer.
    if (self) self->OnRewardedVideoStatusChange(ready);
  };
  subscribed = true;
}

void ShopItemButton::OnDisable() {
  if (!subscribed) return;
  if (auto* mediation = LumaFox::MaxMediation::Instance()) mediation->RewardedVideoStatusChange -= rewardedToken;
  // Cleared even when the mediation is already gone, so that a later OnEnable can subscribe again.
  subscribed = false;
}

void ShopItemButton::OnDestroy() {
  // Does nothing if the tile was already disabled, because the subscribed flag is then false.
  OnDisable();
  if (icon) icon->SetTexture(nullptr);
}

void ShopItemButton::Destroy() {
  // Switching the object off first hides the tile at once, whenever platform::Destroy removes it.
  gameObject()->SetActive(false);
  platform::Destroy(gameObject());
}
