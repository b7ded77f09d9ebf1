/*
 * Offers cash for watching a rewarded video. While enabled, the button follows the ad service's
 * ready state to show its badge; a press plays the video, and its success callback sends a
 * tracking event and pays. Payment goes through FlyerManager when there is one, otherwise straight
 * to the application.
 */
#include "shop/cash/FreeCashButton.h"

#include <string>

#include "app/GameApplication.h"
#include "online/ads/MaxMediation.h"
#include "online/backend/TrackingManager.h"
#include "platform/core/Registry.h"
#include "shop/cash/FlyerManager.h"
#include "ui/sound/SoundSystem.h"
#include "ui/views/UIManager.h"

namespace {
const auto kRegisterFreeCashButton = platform::Register<FreeCashButton>("FreeCashButton")
                                         .Method("OnRewardedVideoPressed", &FreeCashButton::OnRewardedVideoPressed);

// 12345 -> "12,345"
std::string GroupThousands(int64_t value) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: in 12345 that is at i = 2,
    // with 3 left. The i > 0 test keeps 123456 from starting with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return value < 0 ? "-" + out : out;
}
}  // namespace

void FreeCashButton::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("currencyInfo", currencyInfo)("CashEarn", CashEarn)("notificationObj", notificationObj);
}

void FreeCashButton::OnEnable() {
  auto* mediation = LumaFox::MaxMediation::Instance();
  // The badge is set directly here because changes made while the button was disabled did not
  // reach it.
  if (notificationObj) notificationObj->SetActive(mediation && mediation->IsRewardedVideoReady());
  // The flag keeps the button to one handler, whose token OnDisable needs for removal.
  if (mediation && !subscribed) {
    platform::Ref<FreeCashButton> self(this);
    token = mediation->RewardedVideoStatusChange += [self](bool ready) {
      if (self) self->OnRewardedVideoStatusChange(ready);
    };
    subscribed = true;
  }
  if (CashEarn)
    CashEarn->SetText("+" + GroupThousands(GameApplication::Instance()->cashEarnPerVideo) + " <sprite=0>");
}

void FreeCashButton::OnDisable() {
  if (!subscribed) return;
  if (auto* mediation = LumaFox::MaxMediation::Instance()) mediation->RewardedVideoStatusChange -= token;
  // Cleared even when the ad service is gone, so the next OnEnable can subscribe again.
  subscribed = false;
}

void FreeCashButton::OnRewardedVideoStatusChange(bool ready) {
  if (notificationObj && notificationObj->activeSelf() != ready) notificationObj->SetActive(ready);
}

void FreeCashButton::OnRewardedVideoPressed() {
  auto* mediation = LumaFox::MaxMediation::Instance();
  GameApplication* app = GameApplication::Instance();
  const bool debug = app->IsDebugMode();
  // Outside debug mode this check also guarantees that mediation is not null at ShowRewardedVideo
  // below. Debug mode needs no video and grants the reward at once.
  if (!debug && !(mediation && mediation->IsRewardedVideoReady())) return;
  if (auto* sound = LumaFox::SoundSystem::Instance()) sound->PlaySFX(LumaFox::ExSoundIDs::UI_ACCEPT);
  if (debug) {
    OnRewardedVideoCallback(true);
    return;
  }
  // The button may be destroyed while the video plays, so the callback tests a Ref first.
  platform::Ref<FreeCashButton> self(this);
  mediation->ShowRewardedVideo([self](bool success) {
    if (self) self->OnRewardedVideoCallback(success);
  });
}

void FreeCashButton::OnRewardedVideoCallback(bool success) {
  if (!success) return;
  auto* manager = LumaFox::UIManager::Instance();
  const std::string top = manager ? manager->GetTopMenuName(LumaFox::UILayer::FOREGROUND) : std::string();
  if (auto* tracking = LumaFox::SDK::TrackingManager::Instance()) tracking->SendEvent("free_cash", top);
  FlyerManager* flyer = FlyerManager::Instance();
  if (!flyer) {
    // No flying icons in this scene: the reward is paid and kept at once.
    GameApplication::Instance()->AddCash(GameApplication::Instance()->cashEarnPerVideo, true);
    return;
  }
  // The centre of the screen serves as the start when there is no UI manager or no label to fly
  // from.
  platform::Vector2 start{0.5f, 0.5f};
  if (manager && CashEarn) start = manager->WorldToViewportPoint(CashEarn->transform()->position());
  // The cash is added share by share as icons land, not here; -1 leaves the icon count to the
  // manager's totalFlyer.
  flyer->SpawnAt(start, GameApplication::Instance()->cashEarnPerVideo, static_cast<int32_t>(IconPack::CASH), -1);
}
