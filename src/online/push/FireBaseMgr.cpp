/*
 * Registers the device's push token with the backend once two independent inputs are present: the
 * backend details from SetupInfo and a non-empty token. StartRegisterPN may be started before
 * either, as it waits for both and then sends a single request, whose outcome is only logged.
 */
#include "online/push/FireBaseMgr.h"

#include "foundation/Logger.h"
#include "foundation/Utils.h"
#include "foundation/events/StringEvent.h"
#include "online/backend/DeviceInfo.h"
#include "online/backend/GameInfo.h"
#include "platform/core/Registry.h"
#include "platform/core/Serialization.h"
#include "platform/net/Http.h"

namespace LumaFox {

namespace {
const auto kRegisterFireBaseMgr = platform::Register<FireBaseMgr>("LumaFox.FireBaseMgr");
}  // namespace

void FireBaseMgr::Fields(platform::FieldVisitor& v) {
  SingletonPersistent<FireBaseMgr>::Fields(v);
  v("MessageNotifyEvent", MessageNotifyEvent);
}

void FireBaseMgr::SetupInfo(const GameInfo& gameInfo, const std::string& uid) {
  // The first call wins; later calls change nothing, even with another uid.
  if (isSetUp) return;
  registerUrl_ = gameInfo.Endpoint(PUSH_REGISTER_API);
  backendToken_ = gameInfo.lumafoxToken;
  bundleId_ = gameInfo.BundleId();
  lxuid = uid;
  isSetUp = true;
  Logger::Info("Setting Up done", TAG);
}

platform::Routine FireBaseMgr::StartRegisterPN() {
  platform::Ref<FireBaseMgr> self(this);
  Logger::Info("StartRegisterPN", TAG);
  // Polls once per frame with no time limit, so without a token the routine waits as long as the
  // object lives. The self check ends it after destruction.
  while (!isSetUp || token.empty()) {
    co_await platform::NextFrame{};
    if (!self) co_return;
  }
  Logger::Info("StartRegisterPN-----", TAG);

  PushRegisterParams body;
  body.token = token;
  body.lxUid = lxuid;
  body.bundleId = bundleId_;
  body.country = SDK::DeviceInfo::Instance()->Country();
  auto op = platform::Http::Send(Utils::GetRequest(registerUrl_, "POST", backendToken_,
                                                   Utils::GetBodyRawFromSerializeClass(body), REQUEST_TIMEOUT));
  co_await op;
  if (!self) co_return;
  const platform::HttpResponse& res = op->response;
  if (res.isNetworkError() || res.isHttpError())
    Logger::Info("Requesting failed: " + res.errorText, TAG);
  else if (res.statusCode == 200)
    Logger::Info("Register Successful", TAG);
  else
    Logger::Info("Response code: " + std::to_string(res.statusCode), TAG);
}

}  // namespace LumaFox
