#pragma once
// The data-driven animator: runs an AnimatorController's state machine on its
// object and writes the clips' poses every animation phase. Parameters are
// set by game code; transitions fire on them and on exit times; clip events
// call named methods on the object's components.
//
// Rules worth knowing (FORMAT.md has the file side):
// - A trigger stays set until a transition that tests it fires (which clears
//   it) or ResetTrigger clears it.
// - Disabling the animator (or deactivating its object) resets every
//   parameter to its default, every layer weight to its default and every
//   layer to its default state at time 0, unless keepAnimatorStateOnDisable.
// - Each frame: transitions whose conditions hold (and whose exit time has
//   passed, when they have one) are taken, "Any State" ones first; then time
//   advances; an exit time crossed inside the frame switches there and the rest
//   of the frame runs in the next state. Every event time crossed fires once,
//   in order, the end of a clip included, across as many loops as the frame spans.
// - Properties that any state of the controller animates are reset to the
//   value they had before the animator first touched them when no playing
//   clip drives them (so an empty state puts the object back).
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "platform/anim/AnimationSystem.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/PoseBinder.h"
#include "platform/core/Component.h"

namespace platform {

// What a layer is playing, as game code sees it.
struct AnimatorStateInfo {
  std::string name;      // the state's short name
  std::string fullPath;  // "<layer name>.<state name>"
  float normalizedTime = 0.0f;  // grows past 1: the integer part counts loops (or time past the end)
  float length = 0.0f;          // seconds of the state's clip
  float speed = 1.0f;
  float speedMultiplier = 1.0f;
  bool loop = false;
  // True for the short name or "<layer name>.<state name>".
  bool IsName(const std::string& stateName) const { return !name.empty() && (stateName == name || stateName == fullPath); }
};

enum class AnimatorUpdateMode { Normal = 0, AnimatePhysics = 1, UnscaledTime = 2 };

class Animator : public Behaviour, public AnimatedComponent {
 public:
  Animator();
  ~Animator() override;

  // ---- serialised
  float speed = 1.0f;
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
  bool keepAnimatorStateOnDisable = false;

  AnimatorController* runtimeAnimatorController() const { return controller_.get(); }
  // Swapping the controller starts over: its parameters at their defaults, its
  // layers in their default states, and the tracks bound again.
  void SetRuntimeAnimatorController(AnimatorController* controller);

  // ---- parameters (an unknown name or a wrong type is reported once and ignored)
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  void SetBool(const std::string& name, bool value);  // also sets or clears a trigger
  bool GetBool(const std::string& name) const;
  void SetFloat(const std::string& name, float value);
  float GetFloat(const std::string& name) const;
  void SetInteger(const std::string& name, int value);
  int GetInteger(const std::string& name) const;
  bool HasParameter(const std::string& name) const;
  int parameterCount() const { return static_cast<int>(params_.size()); }

  // ---- states
  // Jumps to a state. `layer` -1: the first layer that has it. Without a
  // normalised time, a state that is already playing keeps running.
  void Play(const std::string& stateName, int layer = -1,
            float normalizedTime = -std::numeric_limits<float>::infinity());
  // Cross-fades to a state over a share of the current state's length, or seconds.
  void CrossFade(const std::string& stateName, float normalizedDuration, int layer = -1,
                 float normalizedTime = -std::numeric_limits<float>::infinity());
  void CrossFadeInFixedTime(const std::string& stateName, float seconds, int layer = -1,
                            float normalizedTime = -std::numeric_limits<float>::infinity());
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;  // empty name when not in transition
  bool IsInTransition(int layer) const;
  bool HasState(int layer, const std::string& stateName) const;

  // ---- layers
  int layerCount() const { return static_cast<int>(layers_.size()); }
  std::string GetLayerName(int layer) const;
  int GetLayerIndex(const std::string& layerName) const;
  float GetLayerWeight(int layer) const;
  void SetLayerWeight(int layer, float weight);  // the first layer always weighs 1

  // Binds the clips' tracks again, taking the present values as the rest pose
  // (after objects were added under the animator, say).
  void Rebind();
  // Advances by `deltaTime` seconds now (the animation phase calls this; tests and tools may too).
  void Advance(float deltaTime);

  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnAnimationPhase(float deltaTime, float unscaledDeltaTime) override;

 private:
  struct ParamValue {
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float f = 0.0f;
    int i = 0;
    bool b = false;
  };
  struct Condition {
    int param = -1;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.0f;
  };
  struct Transition {
    int from = -1;  // -1: any state
    int to = -1;
    std::vector<Condition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;
    float duration = 0.0f;
    bool fixedDuration = true;
    float offset = 0.0f;
    bool canTransitionToSelf = false;
  };
  struct State {
    std::string name, fullPath;
    Ref<AnimationClip> clip;
    float speed = 1.0f;
    int speedParam = -1;
    std::vector<int> transitions;  // indices into the layer's list, in order
  };
  // Where a state's time stands: unwrapped seconds, and whether the first
  // advance (which counts events at the start time) is still to come.
  struct Playhead {
    int state = -1;
    double time = 0.0;
    bool started = false;
  };
  struct Layer {
    std::string name;
    float defaultWeight = 1.0f;
    int defaultState = 0;
    std::vector<State> states;
    std::vector<Transition> transitions;
    std::vector<int> anyState;
    // runtime
    float weight = 1.0f;
    Playhead current;
    Playhead next;  // in a cross-fade when next.state >= 0
    double fadeElapsed = 0.0, fadeDuration = 0.0;
  };

  void Build();
  void EnsureBuilt() const;
  void ResetRuntime();
  void EnsureBound();
  int ParamIndex(const std::string& name, AnimatorControllerParameterType wanted) const;
  bool ConditionsHold(const Transition& t) const;
  void ConsumeTriggers(const Transition& t);
  double StateLength(const Layer& layer, int state) const;
  double StateSpeed(const Layer& layer, int state) const;
  const Transition* ReadyTransition(const Layer& layer) const;
  bool ExitCrossing(const Layer& layer, const Transition& t, double from, double to, bool includeFrom,
                    double& at) const;
  void Begin(Layer& layer, const Transition& t);
  void StartFade(Layer& layer, int state, double duration, float normalizedTime);
  void Run(Playhead& head, const Layer& layer, double from, double to, bool collect);
  void StepLayer(Layer& layer, double dt, bool collect);
  AnimatorStateInfo InfoOf(const Layer& layer, const Playhead& head) const;
  int ResolveLayer(const std::string& stateName, int layer) const;
  void Warn(const std::string& message) const;

  Ref<AnimatorController> controller_;
  Ref<AnimatorController> builtFor_;
  std::vector<ParamValue> params_;
  std::vector<std::string> paramNames_;
  std::vector<Layer> layers_;
  PoseBinder binder_;
  bool bound_ = false;
  Pose accum_, layerPose_, fromPose_, toPose_;
  std::vector<CrossedEvent> pendingEvents_;
  uint64_t runId_ = 0;  // changes whenever the runtime restarts (events of an old run are dropped)
  mutable std::set<std::string> warned_;
  std::set<std::string> eventWarned_;
};

}  // namespace platform
