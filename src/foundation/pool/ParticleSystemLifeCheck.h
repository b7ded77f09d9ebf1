#pragma once
// Sits on a pooled particle effect and tells its owner once the effect has
// died out (stopped emitting and no live particles, children included), so
// that the owner can hand the object back to its pool. Owners set the
// callback each time they hand the effect out.
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/render/ParticleSystem.h"

namespace LumaFox {

class ParticleSystemLifeCheck : public platform::MonoBehaviour {
 public:
  // The effect watched; when the template leaves it empty, the effect on this
  // component's own object is taken when the component is created.
  platform::Ref<platform::ParticleSystem> pSystem;
  // Called once with this component's object when the effect has died out,
  // then cleared.
  std::function<void(platform::GameObject*)> ItemStoppedCallback;
  // Set by Play and Stop; never cleared.
  bool shouldCheckAlive = false;

  // Plays the effect with its children.
  void Play();
  // Stops emitting (with the children); live particles finish their lives.
  void Stop();
  bool IsPlaying() const;

  void Awake() override;
  void Update() override;
  void Fields(platform::FieldVisitor& v) override;
};

}  // namespace LumaFox
