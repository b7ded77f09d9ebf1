#pragma once
// The data of an animator: parameters, and layers of states (each playing a
// clip) joined by transitions on parameters and exit times. Loaded from
// ".controller.json" files (see FORMAT.md) or built in code:
//
//   AnimatorController c;
//   c.AddParameter("IsWalking", AnimatorControllerParameterType::Bool);
//   auto& base = c.AddLayer("Base Layer");
//   base.AddState("Idle", idle);
//   base.AddState("Walk", walk);
//   base.AddTransition("Idle", "Walk").If("IsWalking");
//   base.AddAnyStateTransition("Die").If("die");
//   base.AddTransition("Die", "Dead").ExitTime(1.0f);
#include <deque>
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/core/Json.h"
#include "platform/core/Object.h"

namespace platform {

enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

struct AnimatorControllerParameter {
  std::string name;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
  float defaultFloat = 0.0f;
  int defaultInt = 0;
  bool defaultBool = false;
};

// If/IfNot test a bool or trigger; the others compare a float or int with the threshold.
enum class AnimatorConditionMode { If = 1, IfNot = 2, Greater = 3, Less = 4, Equals = 6, NotEqual = 7 };

struct AnimatorCondition {
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  std::string parameter;
  float threshold = 0.0f;
};

struct AnimatorStateTransition {
  std::string from;  // a state name; empty for an "Any State" transition
  std::string to;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1.0f;       // normalised time of the source state
  float duration = 0.0f;       // cross-fade; 0 switches at once
  bool hasFixedDuration = true;  // duration in seconds, else in source-state lengths
  float offset = 0.0f;         // normalised start time in the destination
  bool canTransitionToSelf = false;  // "Any State" transitions only

  // Fluent helpers for building in code.
  AnimatorStateTransition& If(std::string parameter);
  AnimatorStateTransition& IfNot(std::string parameter);
  AnimatorStateTransition& When(std::string parameter, AnimatorConditionMode mode, float threshold);
  AnimatorStateTransition& ExitTime(float normalizedTime);
  AnimatorStateTransition& Duration(float seconds);
};

struct AnimatorState {
  std::string name;
  Ref<AnimationClip> motion;  // none: an empty state that plays nothing
  float speed = 1.0f;
  std::string speedParameter;  // a float parameter that multiplies the speed; empty: none
};

struct AnimatorControllerLayer {
  std::string name;
  float defaultWeight = 1.0f;  // the first layer always weighs 1
  std::string defaultState;    // empty: the first state
  std::deque<AnimatorState> states;
  std::deque<AnimatorStateTransition> transitions;  // checked in order; "Any State" ones first

  AnimatorState& AddState(std::string stateName, AnimationClip* clip = nullptr);
  AnimatorStateTransition& AddTransition(std::string from, std::string to);
  AnimatorStateTransition& AddAnyStateTransition(std::string to);
  int FindState(const std::string& stateName) const;
};

class AnimatorController : public Object {
 public:
  AnimatorControllerParameter& AddParameter(std::string paramName, AnimatorControllerParameterType type);
  AnimatorControllerLayer& AddLayer(std::string layerName);

  const std::deque<AnimatorControllerParameter>& parameters() const { return parameters_; }
  std::deque<AnimatorControllerParameter>& parameters() { return parameters_; }
  const std::deque<AnimatorControllerLayer>& layers() const { return layers_; }
  std::deque<AnimatorControllerLayer>& layers() { return layers_; }
  int FindParameter(const std::string& paramName) const;

  // Every clip that a state plays, each once.
  std::vector<AnimationClip*> animationClips() const;

  // Builds a controller from the parsed text of a ".controller.json" file;
  // clips are loaded by resource path. Problems are logged with `where`.
  static std::unique_ptr<AnimatorController> FromJson(const Json& json, const std::string& where);

 private:
  std::deque<AnimatorControllerParameter> parameters_;
  std::deque<AnimatorControllerLayer> layers_;
};

}  // namespace platform
