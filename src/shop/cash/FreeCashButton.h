#pragma once
// A button any view can carry: a rewarded video for `cashEarnPerVideo` cash,
// paid through the flying cash. Its badge shows while a video is ready.
#include "app/PlayerData.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"

class FreeCashButton : public platform::MonoBehaviour {
 public:
  platform::Ref<PlayerData> currencyInfo;
  platform::Ref<platform::Text> CashEarn;
  platform::Ref<platform::GameObject> notificationObj;

  void OnRewardedVideoPressed();
  void OnRewardedVideoCallback(bool success);
  void OnRewardedVideoStatusChange(bool ready);

  void OnEnable() override;
  void OnDisable() override;
  void Fields(platform::FieldVisitor& v) override;

 private:
  int token = 0;
  bool subscribed = false;
};
