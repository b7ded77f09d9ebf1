#pragma once
// The cash counter: "<sprite=0> " (the cash icon) and the cash total,
// following every change of the total.
#include "app/PlayerData.h"
#include "platform/core/Component.h"
#include "platform/ui/Text.h"

class CashHUD : public platform::MonoBehaviour {
 public:
  static constexpr const char* PREFIX = "<sprite=0> ";

  platform::Ref<PlayerData> currencyInfo;
  platform::Ref<platform::Text> cashValue;

  void UpdateCash();
  void AbcPress();

  void Awake() override;
  void OnDestroy() override;
  void Fields(platform::FieldVisitor& v) override;

 private:
  platform::Ref<PlayerData> subscribed;
  int token = 0;
};
