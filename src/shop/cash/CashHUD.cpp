/*
 * Keeps a text label in step with the player's cash total. Awake subscribes to the change event
 * and draws the first value; OnDestroy unsubscribes.
 */
#include "shop/cash/CashHUD.h"

#include <string>

#include "app/GameApplication.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"

namespace {
const auto kRegisterCashHUD = platform::Register<CashHUD>("CashHUD").Method("AbcPress", &CashHUD::AbcPress);
}  // namespace

void CashHUD::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("currencyInfo", currencyInfo)("cashValue", cashValue);
}

void CashHUD::Awake() {
  if (!currencyInfo) currencyInfo = GameApplication::Instance()->playerData;
  if (currencyInfo) {
    platform::Ref<CashHUD> self(this);
    token = currencyInfo->CashChangedEvent += [self] {
      if (self) self->UpdateCash();
    };
    // Remembered apart from the public currencyInfo, so OnDestroy removes the token from the
    // object that issued it, even if currencyInfo has since been reassigned.
    subscribed = currencyInfo;
  }
  UpdateCash();
}

void CashHUD::OnDestroy() {
  if (subscribed) subscribed->CashChangedEvent -= token;
  subscribed = platform::Ref<PlayerData>();
}

void CashHUD::UpdateCash() {
  if (cashValue && currencyInfo) cashValue->SetText(PREFIX + std::to_string(currencyInfo->TotalCash()));
}

void CashHUD::AbcPress() { platform::Log::Info("More btn pressed"); }
