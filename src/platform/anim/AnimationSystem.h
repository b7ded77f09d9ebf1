#pragma once
// The animation phase of the frame: advances every enabled animator and
// legacy animation player (in hierarchy order: scenes in load order, then
// depth first), then every tween (in the order they were made).
#include <memory>
#include <unordered_set>
#include <vector>

#include "platform/core/Engine.h"

namespace platform {

class Component;
class TweenRunner;

// A component that the animation phase advances (Animator, Animation).
class AnimatedComponent {
 public:
  virtual ~AnimatedComponent() = default;
  // Called once per frame while the component is active and enabled.
  virtual void OnAnimationPhase(float deltaTime, float unscaledDeltaTime) = 0;
};

class AnimationSystem final : public EngineSystem {
 public:
  explicit AnimationSystem(Engine& engine);
  ~AnimationSystem() override;

  const char* SystemName() const override { return "animation"; }
  void OnAnimate(float dt) override;
  void OnObjectDestroyed(Object* obj) override;

  // Animated components join while they are enabled.
  void Add(Component* component);
  void Remove(Component* component);

  TweenRunner& tweens() { return *tweens_; }

  // The engine's animation system, or none (engines built without default systems).
  static AnimationSystem* Current();

 private:
  Engine& engine_;
  std::unordered_set<Component*> players_;
  std::vector<Component*> order_;  // the players in hierarchy order
  bool orderStale_ = true;
  uint64_t orderVersion_ = 0;
  std::unique_ptr<TweenRunner> tweens_;
};

}  // namespace platform
