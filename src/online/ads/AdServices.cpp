/*
 * Hands out the current engine's ad mediation and audio-ad services, which one engine system owns.
 * The accessors fill an empty slot with a simulated service and return a raw pointer; the setters
 * replace what the slot holds. Without a current engine the accessors return null and the setters
 * drop the service they were given.
 */
#include "online/ads/AdServices.h"

#include "online/ads/SimulatedAdService.h"
#include "platform/core/Engine.h"

namespace LumaFox::SDK {

namespace {

// Keeps the engine's pair of ad services, so that every engine (every test)
// starts with fresh ones and none outlives its engine's objects.
class AdServicesSystem final : public platform::EngineSystem {
 public:
  const char* SystemName() const override { return "ads"; }
  std::unique_ptr<AdMediationService> mediation;
  std::unique_ptr<AudioAdService> audio;
};

// The comma expression gives the constant a value to start from, so the registration runs during
// static initialisation.
const bool kRegisterAdServices = (platform::EngineSystems::Add("ads",
                                                               [](platform::Engine&) {
                                                                 return std::make_unique<AdServicesSystem>();
                                                               }),
                                  true);

AdServicesSystem* System() {
  platform::Engine* engine = platform::Engine::Current();
  return engine ? engine->GetSystem<AdServicesSystem>() : nullptr;
}

}  // namespace

AdMediationService* AdServices::Mediation() {
  AdServicesSystem* system = System();
  if (!system) return nullptr;
  if (!system->mediation) system->mediation = std::make_unique<SimulatedAdService>();
  return system->mediation.get();
}

AudioAdService* AdServices::Audio() {
  AdServicesSystem* system = System();
  if (!system) return nullptr;
  if (!system->audio) system->audio = std::make_unique<SimulatedAudioAdService>();
  return system->audio.get();
}

// The old service is destroyed here, so a pointer from Mediation() must not be kept across this
// call. After a null service the next Mediation() creates a simulated one.
void AdServices::SetMediation(std::unique_ptr<AdMediationService> service) {
  if (AdServicesSystem* system = System()) system->mediation = std::move(service);
}

void AdServices::SetAudio(std::unique_ptr<AudioAdService> service) {
  if (AdServicesSystem* system = System()) system->audio = std::move(service);
}

}  // namespace LumaFox::SDK
