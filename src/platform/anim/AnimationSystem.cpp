#include "platform/anim/AnimationSystem.h"

#include <algorithm>

#include "platform/anim/TweenRunner.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace platform {

namespace {
const bool kRegisterSystem =
    (EngineSystems::Add("animation", [](Engine& e) { return std::make_unique<AnimationSystem>(e); }), true);
}  // namespace

AnimationSystem::AnimationSystem(Engine& engine) : engine_(engine), tweens_(std::make_unique<TweenRunner>()) {}

AnimationSystem::~AnimationSystem() = default;

AnimationSystem* AnimationSystem::Current() {
  Engine* e = Engine::Current();
  return e ? e->GetSystem<AnimationSystem>() : nullptr;
}

void AnimationSystem::Add(Component* component) {
  if (component && players_.insert(component).second) orderStale_ = true;
}

void AnimationSystem::Remove(Component* component) {
  if (players_.erase(component)) orderStale_ = true;
}

void AnimationSystem::OnObjectDestroyed(Object* obj) {
  if (auto* c = dynamic_cast<Component*>(obj)) Remove(c);
}

void AnimationSystem::OnAnimate(float dt) {
  const float unscaled = engine_.time().unscaledDeltaTime;
  // Hierarchy order, so that one animator's events reach others in a fixed
  // order. Worked out again only when the players or the order of the scenes'
  // objects changed: every player, active or not (the inactive are passed
  // over below), so that switching objects on and off keeps it.
  if (orderStale_ || orderVersion_ != engine_.hierarchyVersion()) {
    orderStale_ = false;
    orderVersion_ = engine_.hierarchyVersion();
    order_.clear();
    if (players_.size() == 1) {
      order_.push_back(*players_.begin());
    } else if (!players_.empty()) {
      engine_.ForEachComponent(
          [&](Component* c) {
            if (players_.count(c)) order_.push_back(c);
          },
          false);
    }
  }
  for (size_t i = 0; i < order_.size(); ++i) {
    Component* c = order_[i];
    // An earlier player's events may have switched this one off.
    if (!players_.count(c)) continue;
    if (c->IsDestroyPending() || !c->isActiveAndEnabled()) continue;
    if (auto* a = dynamic_cast<AnimatedComponent*>(c)) a->OnAnimationPhase(dt, unscaled);
  }
  tweens_->Advance(dt, unscaled);
}

}  // namespace platform
