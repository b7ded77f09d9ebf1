/*
 * Forwards connection calls to whichever attribution service sits in one process-wide slot. Init
 * makes the first connection and the ad subscription, while later resumes only reconnect. Both go
 * through Connect, which obtains the service instance for the key before connecting, and the key
 * itself is looked up lazily on the way.
 */
#include "online/push/LumafoxTenjin.h"

#include "online/backend/GameInfo.h"
#include "online/backend/LumaFoxSDK.h"
#include "platform/core/Registry.h"
#include "platform/core/Serialization.h"

namespace LumaFox {

namespace {
const auto kRegisterLumafoxTenjin = platform::Register<LumafoxTenjin>("LumaFox.LumafoxTenjin");

std::shared_ptr<AttributionService>& ServiceSlot() {
  static std::shared_ptr<AttributionService> service = std::make_shared<NullAttributionService>();
  return service;
}
}  // namespace

AttributionService& LumafoxTenjin::Service() { return *ServiceSlot(); }

void LumafoxTenjin::SetService(std::shared_ptr<AttributionService> service) {
  // A null argument puts the no-op service back, so Service() can dereference the slot without a
  // check.
  ServiceSlot() = service ? std::move(service) : std::make_shared<NullAttributionService>();
}

void LumafoxTenjin::Fields(platform::FieldVisitor& v) {
  // The API key is a deployment setting, never a field of a scene in the source tree.
  SingletonPersistentAutoCreate<LumafoxTenjin>::Fields(v);
}

const std::string& LumafoxTenjin::APIKey() {
  if (attributionAPIKey.empty())
    if (const GameInfo* info = GameInfo::Load()) attributionAPIKey = info->attributionAPIKey;
  return attributionAPIKey;
}

void LumafoxTenjin::Init() {
  if (hasInitialized) return;
  // Set before the online check, so that after an offline start a later resume still connects;
  // that resume does not subscribe to ad impressions.
  hasInitialized = true;
  if (!SDK::LumaFoxSDK::IsInternetConnected()) return;
  Connect();
  if (!isSubscribed) {
    Service().GetInstance(APIKey());
    Service().SubscribeAdImpressions();
    isSubscribed = true;
  }
}

void LumafoxTenjin::OnApplicationPause(bool paused) {
  if (!paused && hasInitialized && SDK::LumaFoxSDK::IsInternetConnected()) Connect();
}

void LumafoxTenjin::Connect() {
  Service().GetInstance(APIKey());
  Service().Connect();
}

}  // namespace LumaFox
