/*
 * Builds and queries the in-memory graph of an animator controller: parameters, and layers that
 * own states and transitions. The Add calls append a default-filled element and return a reference
 * for the caller to finish, and the transition helpers return the transition itself so calls can
 * be chained. Transitions name their states and parameters by string, and nothing is checked here,
 * so they may be added before what they refer to.
 */
#include "platform/anim/AnimatorController.h"

#include <algorithm>

#include "platform/core/Registry.h"

namespace platform {

namespace {
const auto kRegisterController = Register<AnimatorController>("AnimatorController");
}  // namespace

AnimatorStateTransition& AnimatorStateTransition::If(std::string parameter) {
  return When(std::move(parameter), AnimatorConditionMode::If, 0.0f);
}

AnimatorStateTransition& AnimatorStateTransition::IfNot(std::string parameter) {
  return When(std::move(parameter), AnimatorConditionMode::IfNot, 0.0f);
}

AnimatorStateTransition& AnimatorStateTransition::When(std::string parameter, AnimatorConditionMode mode,
                                                       float threshold) {
  conditions.push_back({mode, std::move(parameter), threshold});
  return *this;
}

AnimatorStateTransition& AnimatorStateTransition::ExitTime(float normalizedTime) {
  // Sets the flag too, since it defaults to false and exitTime alone would not show that an exit
  // time is wanted.
  hasExitTime = true;
  exitTime = normalizedTime;
  return *this;
}

AnimatorStateTransition& AnimatorStateTransition::Duration(float seconds) {
  duration = seconds;
  hasFixedDuration = true;
  return *this;
}

AnimatorState& AnimatorControllerLayer::AddState(std::string stateName, AnimationClip* clip) {
  // A deque keeps this reference valid while more states are appended; a vector could move them.
  AnimatorState& s = states.emplace_back();
  s.name = std::move(stateName);
  s.motion = clip;
  return s;
}

AnimatorStateTransition& AnimatorControllerLayer::AddTransition(std::string from, std::string to) {
  AnimatorStateTransition& t = transitions.emplace_back();
  t.from = std::move(from);
  t.to = std::move(to);
  return t;
}

AnimatorStateTransition& AnimatorControllerLayer::AddAnyStateTransition(std::string to) {
  // The empty source name is what marks an "Any State" transition.
  return AddTransition(std::string(), std::move(to));
}

int AnimatorControllerLayer::FindState(const std::string& stateName) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == stateName) return static_cast<int>(i);
  return -1;
}

AnimatorControllerParameter& AnimatorController::AddParameter(std::string paramName,
                                                              AnimatorControllerParameterType type) {
  AnimatorControllerParameter& p = parameters_.emplace_back();
  p.name = std::move(paramName);
  p.type = type;
  return p;
}

AnimatorControllerLayer& AnimatorController::AddLayer(std::string layerName) {
  AnimatorControllerLayer& l = layers_.emplace_back();
  l.name = std::move(layerName);
  return l;
}

// Returns the first match, so a later parameter with a duplicate name is never found; -1 when none
// matches.
int AnimatorController::FindParameter(const std::string& paramName) const {
  for (size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].name == paramName) return static_cast<int>(i);
  return -1;
}

std::vector<AnimationClip*> AnimatorController::animationClips() const {
  std::vector<AnimationClip*> out;
  // Compares pointers and skips empty states: motions A, none, B, A give A, B, in order of first
  // use.
  for (const auto& l : layers_)
    for (const auto& s : l.states)
      if (AnimationClip* c = s.motion.get(); c && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  return out;
}

}  // namespace platform
