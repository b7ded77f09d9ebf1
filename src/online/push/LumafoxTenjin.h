#pragma once
// Connects the install-attribution service: once per process at start-up
// (when online), again on every resume while online. The ad-impression feed is
// subscribed once, and only when the first start was online.
#include <memory>
#include <string>

#include "foundation/Singleton.h"

namespace LumaFox {

// The install-attribution service, told by role. The desktop build has none
// behind it (NullAttributionService); tests install a recording one.
class AttributionService {
 public:
  virtual ~AttributionService() = default;
  // Obtains the service instance for an API key; every call below follows one.
  virtual void GetInstance(const std::string& apiKey) = 0;
  virtual void Connect() = 0;
  virtual void SubscribeAdImpressions() = 0;
};

class NullAttributionService final : public AttributionService {
 public:
  void GetInstance(const std::string&) override {}
  void Connect() override {}
  void SubscribeAdImpressions() override {}
};

class LumafoxTenjin : public Utilities::SingletonPersistentAutoCreate<LumafoxTenjin> {
 public:
  // The service's API key (32 upper-case letters and digits); when empty, the
  // deployment setting of `GameInfo` is taken on first use.
  std::string attributionAPIKey;
  bool hasInitialized = false;
  bool isSubscribed = false;

  // First call only: connects and subscribes when the device is online.
  void Init();
  void OnApplicationPause(bool paused) override;

  // The service behind the calls; the null one unless replaced.
  static AttributionService& Service();
  static void SetService(std::shared_ptr<AttributionService> service);

  void Fields(platform::FieldVisitor& v) override;

 private:
  void Connect();
  const std::string& APIKey();
};

}  // namespace LumaFox
