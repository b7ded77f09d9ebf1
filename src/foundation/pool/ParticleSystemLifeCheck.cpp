#include "foundation/pool/ParticleSystemLifeCheck.h"

#include <utility>

#include "platform/core/Registry.h"

namespace LumaFox {

static auto registerLifeCheck = platform::Register<ParticleSystemLifeCheck>("LumaFox.ParticleSystemLifeCheck")
                                    .Method("Play", &ParticleSystemLifeCheck::Play)
                                    .Method("Stop", &ParticleSystemLifeCheck::Stop);

void ParticleSystemLifeCheck::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("pSystem", pSystem);
}

void ParticleSystemLifeCheck::Awake() {
  if (!pSystem) pSystem = GetComponent<platform::ParticleSystem>();
}

void ParticleSystemLifeCheck::Play() {
  shouldCheckAlive = true;
  if (platform::ParticleSystem* ps = pSystem.get()) ps->Play(true);
}

void ParticleSystemLifeCheck::Stop() {
  shouldCheckAlive = true;
  if (platform::ParticleSystem* ps = pSystem.get()) ps->Stop(true, platform::ParticleStopBehavior::StopEmitting);
}

bool ParticleSystemLifeCheck::IsPlaying() const {
  const platform::ParticleSystem* ps = pSystem.get();
  return ps && ps->isPlaying();
}

void ParticleSystemLifeCheck::Update() {
  if (!shouldCheckAlive || !ItemStoppedCallback) return;
  // A missing effect has nothing left to show: it counts as died out, so the
  // object still finds its way back to its pool.
  const platform::ParticleSystem* ps = pSystem.get();
  if (ps && ps->IsAlive(true)) return;
  // Cleared before the call, so that a callback that hands the effect out
  // again (and sets a new callback) keeps the new one.
  auto callback = std::exchange(ItemStoppedCallback, nullptr);
  callback(gameObject());
}

}  // namespace LumaFox
