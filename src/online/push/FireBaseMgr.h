#pragma once
// Registers the device's push token with the backend
// ("player/push/registration"). The registration waits until the start-up has
// given it the user id and a token has been set; this build supplies no token
// source, so by default no registration goes out.
#include <string>
#include <tuple>

#include "foundation/Singleton.h"
#include "foundation/records/RecordFields.h"
#include "platform/core/Routine.h"

namespace LumaFox {

class GameInfo;
class StringEvent;

class FireBaseMgr : public Utilities::SingletonPersistent<FireBaseMgr> {
 public:
  static constexpr const char* PUSH_REGISTER_API = "player/push/registration";
  static constexpr const char* TAG = "[FIREBASE]";
  static constexpr int REQUEST_TIMEOUT = 5;

  // The registration body.
  struct PushRegisterParams {
    std::string token;
    std::string platform = "FCM";
    std::string lxUid;
    std::string bundleId;
    std::string country;

    static constexpr auto Fields() {
      using R = PushRegisterParams;
      using Records::MakeField;
      return std::make_tuple(MakeField("token", &R::token), MakeField("platform", &R::platform),
                             MakeField("lxUid", &R::lxUid), MakeField("bundleId", &R::bundleId),
                             MakeField("country", &R::country));
    }
  };

  // Set in the scene; nothing raises it.
  platform::Ref<StringEvent> MessageNotifyEvent;
  // The push token; empty until a token source sets it.
  std::string token;
  std::string lxuid;
  bool isSetUp = false;

  // On the first call only: keeps the settings and the user id.
  void SetupInfo(const GameInfo& gameInfo, const std::string& lxuid);
  // Routine: waits for the set-up and a token, then posts the registration.
  platform::Routine StartRegisterPN();
  // Hooks of the push service that this build leaves empty.
  void OnTokenRefresh() {}
  void OnMessageReceived() {}

  void Fields(platform::FieldVisitor& v) override;

 private:
  std::string registerUrl_;  // the decoded base address followed by PUSH_REGISTER_API
  std::string backendToken_;
  std::string bundleId_;
};

}  // namespace LumaFox
