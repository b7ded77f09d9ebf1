#include "online/push/LumafoxTenjin.h"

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
  ServiceSlot() = service ? std::move(service) : std::make_shared<NullAttributionService>();
}

void LumafoxTenjin::Fields(platform::FieldVisitor& v) {
  SingletonPersistentAutoCreate<LumafoxTenjin>::Fields(v);
  v("attributionAPIKey", attributionAPIKey);
}

void LumafoxTenjin::Init() {
  if (hasInitialized) return;
  hasInitialized = true;
  if (!SDK::LumaFoxSDK::IsInternetConnected()) return;
  Connect();
  if (!isSubscribed) {
    Service().GetInstance(attributionAPIKey);
    Service().SubscribeAdImpressions();
    isSubscribed = true;
  }
}

void LumafoxTenjin::OnApplicationPause(bool paused) {
  if (!paused && hasInitialized && SDK::LumaFoxSDK::IsInternetConnected()) Connect();
}

void LumafoxTenjin::Connect() {
  Service().GetInstance(attributionAPIKey);
  Service().Connect();
}

}  // namespace LumaFox
