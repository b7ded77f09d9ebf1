/*
 * Plays an AnimatorController's states on a game object. Build copies the controller into
 * index-based parameters, layers, states and transitions, and ResetRuntime puts them at their
 * starting values; EnsureBuilt repeats this whenever the controller reference has changed. Each
 * frame OnAnimationPhase calls Advance, which steps every layer's playheads through StepLayer,
 * blends the sampled clips into one pose, writes it, and only then fires the events that were
 * crossed. The parameter setters only store values, which the transitions read at the next step;
 * Play and the cross-fades move the playheads directly.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimationSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"

namespace platform {

namespace {

// Play is registered through a lambda because a named call brings one argument: the state name.
// The layer and start time keep their defaults.
const auto kRegisterAnimator =
    Register<Animator>("Animator")
        .Method("SetTrigger", &Animator::SetTrigger)
        .Method("ResetTrigger", &Animator::ResetTrigger)
        .MethodFn("Play", [](Animator& a, const MethodArg& arg) { a.Play(MethodArgAdapter<std::string>::From(arg)); })
        .MethodFn("Rebind", [](Animator& a) { a.Rebind(); });

// A frame takes at most this many transitions per layer; content whose
// conditions bounce between two states cannot hang the frame.
constexpr int kMaxTransitionsPerFrame = 16;

const char* ParamTypeName(AnimatorControllerParameterType t) {
  switch (t) {
    case AnimatorControllerParameterType::Float: return "Float";
    case AnimatorControllerParameterType::Int: return "Int";
    case AnimatorControllerParameterType::Bool: return "Bool";
    case AnimatorControllerParameterType::Trigger: return "Trigger";
  }
  return "?";
}

// Both kinds keep their value in the b field of ParamValue, so the If and IfNot modes read them
// alike.
bool IsBoolLike(AnimatorControllerParameterType t) {
  return t == AnimatorControllerParameterType::Bool || t == AnimatorControllerParameterType::Trigger;
}

}  // namespace

Animator::Animator() = default;
Animator::~Animator() = default;

// A visitor can replace the controller here without going through SetRuntimeAnimatorController;
// EnsureBuilt notices that on the next use.
void Animator::Fields(FieldVisitor& v) {
  Behaviour::Fields(v);
  v("controller", controller_)("speed", speed)("updateMode", updateMode)(
      "keepAnimatorStateOnDisable", keepAnimatorStateOnDisable);
}

// Each distinct text is logged once per animator, so a wrong name used every frame does not flood
// the log.
void Animator::Warn(const std::string& message) const {
  if (warned_.insert(message).second) Log::Warning("Animator on \"" + (gameObject() ? gameObject()->name : name) + "\": " + message, this);
}

// ---------------------------------------------------------------- controller

void Animator::SetRuntimeAnimatorController(AnimatorController* controller) {
  // Builds even when the same controller is set again, so this call always restarts parameters,
  // states and bindings.
  controller_ = controller;
  Build();
}

void Animator::Build() {
  // Recorded before the early return below, so that an animator without a controller also counts
  // as built and EnsureBuilt does not rebuild it on every call.
  builtFor_ = controller_;
  params_.clear();
  paramNames_.clear();
  layers_.clear();
  binder_.Reset();
  bound_ = false;
  AnimatorController* c = controller_.get();
  if (!c) {
    // A new run number makes an Advance that is still firing events drop the rest of them.
    ++runId_;
    return;
  }
  // Every parameter is copied in the controller's order, so an index from FindParameter is also
  // valid in params_. The values themselves are set by ResetRuntime at the end.
  for (const auto& p : c->parameters()) {
    ParamValue v;
    v.type = p.type;
    paramNames_.push_back(p.name);
    params_.push_back(v);
  }
  // Layers and states are copied without leaving any out, even a layer with no states, because the
  // indexes from the controller's FindState and the layer numbers of callers are used on these
  // copies.
  for (const auto& src : c->layers()) {
    Layer layer;
    layer.name = src.name;
    layer.defaultWeight = src.defaultWeight;
    for (const auto& s : src.states) {
      State st;
      st.name = s.name;
      st.fullPath = src.name + "." + s.name;
      st.clip = s.motion;
      st.speed = s.speed;
      if (!s.speedParameter.empty()) {
        st.speedParam = c->FindParameter(s.speedParameter);
        if (st.speedParam < 0 || c->parameters()[st.speedParam].type != AnimatorControllerParameterType::Float) {
          Warn("state \"" + s.name + "\": speed parameter \"" + s.speedParameter + "\" is not a float parameter");
          // With -1, StateSpeed uses the state's own speed alone.
          st.speedParam = -1;
        }
      }
      layer.states.push_back(std::move(st));
    }
    if (layer.states.empty()) {
      Warn("layer \"" + src.name + "\" has no states");
    }
    // An unknown default state gives a negative index, which the max turns into 0, the first
    // state.
    layer.defaultState = src.defaultState.empty() ? 0 : std::max(0, src.FindState(src.defaultState));
    for (const auto& t : src.transitions) {
      Transition tr;
      std::string label = (t.from.empty() ? std::string("Any State") : t.from) + " -> " + t.to;
      // From here on a source of -1 stands for Any State. A named source that is not found would
      // give a negative index too, so the check below tells them apart by the empty name.
      tr.from = t.from.empty() ? -1 : src.FindState(t.from);
      tr.to = src.FindState(t.to);
      if ((!t.from.empty() && tr.from < 0) || tr.to < 0) {
        Warn("transition " + label + " names a state that layer \"" + src.name + "\" does not have");
        continue;
      }
      bool ok = true;
      for (const auto& cond : t.conditions) {
        int p = c->FindParameter(cond.parameter);
        bool boolMode = cond.mode == AnimatorConditionMode::If || cond.mode == AnimatorConditionMode::IfNot;
        // If and IfNot need a bool or trigger, the comparing modes a float or int. One unfit
        // condition drops the whole transition, since leaving out just the condition would let it
        // fire too easily.
        if (p < 0 || boolMode != IsBoolLike(c->parameters()[p].type)) {
          Warn("transition " + label + ": condition on \"" + cond.parameter + "\" does not match a parameter");
          ok = false;
          break;
        }
        tr.conditions.push_back({p, cond.mode, cond.threshold});
      }
      if (!ok) continue;
      // An Any State transition has no single source whose length could time an exit, so the flag
      // is dropped. The check below must come after this: such a transition with no conditions is
      // then left out.
      tr.hasExitTime = t.hasExitTime && tr.from >= 0;
      if (!tr.hasExitTime && tr.conditions.empty()) {
        Warn("transition " + label + " has neither conditions nor an exit time; it never fires");
        continue;
      }
      tr.exitTime = std::max(0.0f, t.exitTime);
      tr.duration = std::max(0.0f, t.duration);
      tr.fixedDuration = t.hasFixedDuration;
      tr.offset = std::clamp(t.offset, 0.0f, 1.0f);
      tr.canTransitionToSelf = t.canTransitionToSelf;
      // Lists hold indexes rather than pointers because the transitions vector is still growing.
      // Their order is the controller's order, which later decides which of several ready
      // transitions wins.
      int index = static_cast<int>(layer.transitions.size());
      layer.transitions.push_back(std::move(tr));
      if (layer.transitions.back().from < 0)
        layer.anyState.push_back(index);
      else
        layer.states[layer.transitions.back().from].transitions.push_back(index);
    }
    layers_.push_back(std::move(layer));
  }
  // Must come last: it sets the starting values of the parameters and layers made above.
  ResetRuntime();
}

// The const getters call this too, hence the cast. It compares which controller is set, so edits
// made inside the same controller object do not cause a rebuild.
void Animator::EnsureBuilt() const {
  if (builtFor_.get() != controller_.get()) const_cast<Animator*>(this)->Build();
}

void Animator::ResetRuntime() {
  AnimatorController* c = controller_.get();
  for (size_t i = 0; i < params_.size(); ++i) {
    ParamValue& v = params_[i];
    v.f = 0.0f;
    v.i = 0;
    v.b = false;
    // If the controller is gone or has fewer parameters than were copied, the value stays at zero
    // and false.
    if (c && i < c->parameters().size()) {
      const auto& p = c->parameters()[i];
      v.f = p.defaultFloat;
      v.i = p.defaultInt;
      // A trigger starts unset whatever its default says.
      v.b = p.type == AnimatorControllerParameterType::Bool && p.defaultBool;
    }
  }
  for (size_t i = 0; i < layers_.size(); ++i) {
    Layer& l = layers_[i];
    // The base layer has full weight regardless of its default; SetLayerWeight keeps to the same
    // rule.
    l.weight = i == 0 ? 1.0f : l.defaultWeight;
    // A layer without states gets -1, which StepLayer and the pose loop pass over.
    l.current = Playhead{l.states.empty() ? -1 : l.defaultState, 0.0, false};
    l.next = Playhead{};
    l.fadeElapsed = l.fadeDuration = 0.0;
  }
  pendingEvents_.clear();
  ++runId_;
}

// Does nothing until there is a game object, and then once until Build or Rebind clears bound_.
// The four poses are sized only after all clips are bound, because each binding needs its slot in
// them.
void Animator::EnsureBound() {
  if (bound_ || !gameObject()) return;
  binder_.Reset();
  for (const auto& layer : layers_)
    for (const auto& s : layer.states)
      if (AnimationClip* clip = s.clip.get()) binder_.BindClip(*gameObject(), *clip);
  accum_.Resize(binder_.size());
  layerPose_.Resize(binder_.size());
  fromPose_.Resize(binder_.size());
  toPose_.Resize(binder_.size());
  bound_ = true;
}

// Looks up the clips' targets afresh. Parameters, current states and times are kept, unless
// EnsureBuilt finds a different controller and rebuilds.
void Animator::Rebind() {
  EnsureBuilt();
  binder_.Reset();
  bound_ = false;
  EnsureBound();
}

// ---------------------------------------------------------------- parameters

int Animator::ParamIndex(const std::string& paramName, AnimatorControllerParameterType wanted) const {
  EnsureBuilt();
  for (size_t i = 0; i < paramNames_.size(); ++i) {
    if (paramNames_[i] != paramName) continue;
    AnimatorControllerParameterType have = params_[i].type;
    // A trigger may be used as a bool, but not the other way round: SetBool works on a trigger,
    // while SetTrigger on a Bool parameter warns and changes nothing.
    bool fits = have == wanted || (wanted == AnimatorControllerParameterType::Bool && IsBoolLike(have));
    if (!fits) {
      Warn(std::string("parameter \"") + paramName + "\" is a " + ParamTypeName(have) + ", not a " + ParamTypeName(wanted));
      return -1;
    }
    return static_cast<int>(i);
  }
  Warn("no parameter \"" + paramName + "\"");
  // On -1 the setters do nothing and the getters return zero or false.
  return -1;
}

// The trigger stays set across frames until a transition consumes it, it is cleared by name, or
// the animator is reset.
void Animator::SetTrigger(const std::string& paramName) {
  int i = ParamIndex(paramName, AnimatorControllerParameterType::Trigger);
  if (i >= 0) params_[i].b = true;
}

void Animator::ResetTrigger(const std::string& paramName) {
  int i = ParamIndex(paramName, AnimatorControllerParameterType::Trigger);
  if (i >= 0) params_[i].b = false;
}

void Animator::SetBool(const std::string& paramName, bool value) {
  int i = ParamIndex(paramName, AnimatorControllerParameterType::Bool);
  if (i >= 0) params_[i].b = value;
}

bool Animator::GetBool(const std::string& paramName) const {
  int i = ParamIndex(paramName, AnimatorControllerParameterType::Bool);
  return i >= 0 && params_[i].b;
}

void Animator::SetFloat(const std::string& paramName, float value) {
  int i = ParamIndex(paramName, AnimatorControllerParameterType::Float);
  if (i >= 0) params_[i].f = value;
}

float Animator::GetFloat(const std::string& paramName) const {
  int i = ParamIndex(paramName, AnimatorControllerParameterType::Float);
  return i >= 0 ? params_[i].f : 0.0f;
}

void Animator::SetInteger(const std::string& paramName, int value) {
  int i = ParamIndex(paramName, AnimatorControllerParameterType::Int);
  if (i >= 0) params_[i].i = value;
}

int Animator::GetInteger(const std::string& paramName) const {
  int i = ParamIndex(paramName, AnimatorControllerParameterType::Int);
  return i >= 0 ? params_[i].i : 0;
}

// Unlike the getters, this asks without logging a warning for an unknown name.
bool Animator::HasParameter(const std::string& paramName) const {
  EnsureBuilt();
  return std::find(paramNames_.begin(), paramNames_.end(), paramName) != paramNames_.end();
}

// All conditions must hold. An empty list holds, which lets a transition with only an exit time
// fire. Ints are compared as floats, and Equals and NotEqual compare exactly.
bool Animator::ConditionsHold(const Transition& t) const {
  for (const Condition& c : t.conditions) {
    const ParamValue& p = params_[c.param];
    float value = p.type == AnimatorControllerParameterType::Int ? static_cast<float>(p.i) : p.f;
    bool ok = false;
    switch (c.mode) {
      case AnimatorConditionMode::If: ok = p.b; break;
      case AnimatorConditionMode::IfNot: ok = !p.b; break;
      case AnimatorConditionMode::Greater: ok = value > c.threshold; break;
      case AnimatorConditionMode::Less: ok = value < c.threshold; break;
      case AnimatorConditionMode::Equals: ok = value == c.threshold; break;
      case AnimatorConditionMode::NotEqual: ok = value != c.threshold; break;
    }
    if (!ok) return false;
  }
  return true;
}

// Only triggers tested with If are cleared; IfNot leaves them alone. Parameters are shared by the
// layers, which step in order, so a trigger taken by layer 0 is already unset when layer 1 is
// stepped.
void Animator::ConsumeTriggers(const Transition& t) {
  for (const Condition& c : t.conditions)
    if (c.mode == AnimatorConditionMode::If && params_[c.param].type == AnimatorControllerParameterType::Trigger)
      params_[c.param].b = false;
}

// ---------------------------------------------------------------- states

double Animator::StateLength(const Layer& layer, int state) const {
  // An invalid state also gets a length above zero, because callers divide by the result.
  if (state < 0 || state >= static_cast<int>(layer.states.size())) return 1.0;
  const AnimationClip* clip = layer.states[state].clip.get();
  // An empty state keeps time as a one-second clip would; a clip without
  // duration (a single pose) as one frame.
  if (!clip) return 1.0;
  double length = clip->length();
  if (length > 0.0) return length;
  // A single-pose clip at 60 frames per second lasts 1/60 s; the max keeps a frame rate of zero
  // from dividing by zero.
  return 1.0 / std::max(1.0f, clip->frameRate);
}

double Animator::StateSpeed(const Layer& layer, int state) const {
  if (state < 0 || state >= static_cast<int>(layer.states.size())) return 0.0;
  const State& s = layer.states[state];
  double v = s.speed;
  if (s.speedParam >= 0) v *= params_[s.speedParam].f;
  // A negative product stops the state instead of playing it backwards. A speed of 1.5 with a
  // parameter of 2 gives 3.
  return std::max(0.0, v);
}

// Finds the first moment within this step when the exit time is reached, in the playhead's
// seconds, and stores it in at. The start of the step counts only with includeFrom, the end
// always, so steps that follow each other do not offer the same moment twice.
bool Animator::ExitCrossing(const Layer& layer, const Transition& t, double from, double to, bool includeFrom,
                            double& at) const {
  const double length = StateLength(layer, t.from);
  const AnimationClip* clip = layer.states[t.from].clip.get();
  const bool looping = clip && clip->isLooping();
  auto after = [&](double u) { return includeFrom ? u >= from : u > from; };
  // These cases have one exit moment in the whole run, counted from the state's start: an exit
  // time of 1.5 on a 2 s clip is at 3 s.
  if (!looping || t.exitTime >= 1.0f) {
    double u = t.exitTime * length;
    if (after(u) && u <= to) {
      at = u;
      return true;
    }
    return false;
  }
  // A looping state with an exit time below 1 offers it once per round.
  double k = std::max(0.0, std::floor(from / length - t.exitTime));
  // Starts at a round whose exit is not past the step's start, then moves on as needed. With
  // length 2, exit time 0.25 and from 2.6, k is 1 and u is 2.5; that has passed, so the next one,
  // 4.5, is tried against to.
  double u = (t.exitTime + k) * length;
  while (!after(u)) u = (t.exitTime + (k += 1.0)) * length;
  if (u <= to) {
    at = u;
    return true;
  }
  return false;
}

// Needs a valid current state, which StepLayer checks first. Any State transitions come before the
// state's own, and within each list the first that holds wins.
const Animator::Transition* Animator::ReadyTransition(const Layer& layer) const {
  const Playhead& cur = layer.current;
  for (int ti : layer.anyState) {
    const Transition& t = layer.transitions[ti];
    // Without this, an Any State transition on a bool that stays true would restart its own
    // destination again and again.
    if (t.to == cur.state && !t.canTransitionToSelf) continue;
    if (ConditionsHold(t)) return &t;
  }
  for (int ti : layer.states[cur.state].transitions) {
    const Transition& t = layer.transitions[ti];
    if (t.hasExitTime) {
      // Only an exit time that stays passed counts here (clamped clips, or
      // exit times of 1 and more); the others are offered as time crosses them.
      const AnimationClip* clip = layer.states[cur.state].clip.get();
      bool looping = clip && clip->isLooping();
      if (looping && t.exitTime < 1.0f) continue;
      // Once the exit time has passed, the transition stays open, so conditions that come true
      // later still fire it.
      if (cur.time < t.exitTime * StateLength(layer, cur.state)) continue;
    }
    if (ConditionsHold(t)) return &t;
  }
  return nullptr;
}

// The start is given as a share of the new state's length: 0.5 in a 2 s clip begins at 1 s.
// Without a duration, or with no current state to fade from, the switch is immediate.
void Animator::StartFade(Layer& layer, int state, double duration, float normalizedTime) {
  double start = std::max(0.0f, normalizedTime) * StateLength(layer, state);
  if (duration <= 0.0 || layer.current.state < 0) {
    layer.current = Playhead{state, start, false};
    layer.next = Playhead{};
    layer.fadeElapsed = layer.fadeDuration = 0.0;
    return;
  }
  // A fade that interrupts a fade starts from the side that shows most.
  if (layer.next.state >= 0 && layer.fadeElapsed * 2.0 >= layer.fadeDuration) layer.current = layer.next;
  layer.next = Playhead{state, start, false};
  layer.fadeElapsed = 0.0;
  layer.fadeDuration = duration;
}

void Animator::Begin(Layer& layer, const Transition& t) {
  ConsumeTriggers(t);
  // Worked out before StartFade replaces the current state, as a relative duration refers to the
  // source: 0.25 of a 2 s state is 0.5 s.
  double duration = t.fixedDuration ? t.duration : t.duration * StateLength(layer, layer.current.state);
  StartFade(layer, t.to, duration, t.offset);
}

// Moves a playhead to the given time and gathers the clip events passed on the way. Time is not
// wrapped here, so a looping state's time keeps growing from round to round.
void Animator::Run(Playhead& head, const Layer& layer, double from, double to, bool collect) {
  if (collect && head.state >= 0) {
    if (const AnimationClip* clip = layer.states[head.state].clip.get())
      CollectCrossedEvents(*clip, from, to, !head.started, pendingEvents_);
  }
  head.time = to;
  head.started = true;
}

// Splits the frame's time at each transition, so that what is left after a switch goes to the new
// state. A turn of the loop ends in a transition, a finished fade or a return; if all turns are
// used up, the remaining time is not played.
void Animator::StepLayer(Layer& layer, double dt, bool collect) {
  double remaining = std::max(0.0, dt);
  for (int guard = 0; guard < kMaxTransitionsPerFrame; ++guard) {
    Playhead& cur = layer.current;
    if (cur.state < 0) return;
    // Transitions are looked at only outside a fade. A trigger set during one waits until the fade
    // is over.
    if (layer.next.state < 0) {
      if (const Transition* t = ReadyTransition(layer)) {
        Begin(layer, *t);
        continue;
      }
      const double speedNow = StateSpeed(layer, cur.state);
      const double from = cur.time;
      const double to = from + remaining * speedNow;
      // A playhead that has not run yet may also exit at its exact starting time.
      const bool includeFrom = !cur.started;
      const Transition* exit = nullptr;
      double at = to;
      for (int ti : layer.states[cur.state].transitions) {
        const Transition& t = layer.transitions[ti];
        double x;
        // Picks the earliest exit in the step; on equal times the one listed first stays, because
        // the comparison is strict.
        if (t.hasExitTime && ConditionsHold(t) && ExitCrossing(layer, t, from, to, includeFrom, x) &&
            (!exit || x < at)) {
          exit = &t;
          at = x;
        }
      }
      if (!exit) {
        Run(cur, layer, from, to, collect);
        return;
      }
      Run(cur, layer, from, at, collect);
      // Turns the state time used back into frame time. At speed 2, with 0.1 s to spend from 0.9
      // to an exit at 1.0, 0.05 s has passed and 0.05 s remains for the next state.
      remaining = speedNow > 0.0 ? std::max(0.0, remaining - (at - from) / speedNow) : 0.0;
      Begin(layer, *exit);
      continue;
    }
    // Cross-fading: both states run; the fade may end inside this frame.
    const double part = std::min(remaining, layer.fadeDuration - layer.fadeElapsed);
    Run(cur, layer, cur.time, cur.time + part * StateSpeed(layer, cur.state), collect);
    Run(layer.next, layer, layer.next.time, layer.next.time + part * StateSpeed(layer, layer.next.state), collect);
    layer.fadeElapsed += part;
    remaining -= part;
    if (layer.fadeElapsed < layer.fadeDuration) return;
    layer.current = layer.next;
    layer.next = Playhead{};
    layer.fadeElapsed = layer.fadeDuration = 0.0;
  }
}

// A negative layer searches from the base layer up and takes the first with that state; otherwise
// only the given layer is tried. Returns -1 if there is none.
int Animator::ResolveLayer(const std::string& stateName, int layer) const {
  EnsureBuilt();
  if (layer >= 0) {
    if (layer < static_cast<int>(layers_.size()) && HasState(layer, stateName)) return layer;
    return -1;
  }
  for (size_t i = 0; i < layers_.size(); ++i)
    if (HasState(static_cast<int>(i), stateName)) return static_cast<int>(i);
  return -1;
}

bool Animator::HasState(int layer, const std::string& stateName) const {
  EnsureBuilt();
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return false;
  for (const auto& s : layers_[layer].states)
    if (s.name == stateName || s.fullPath == stateName) return true;
  return false;
}

namespace {
// Matches names just as HasState does, so after ResolveLayer has succeeded this finds an index
// too.
template <class States>
int FindStateIn(const States& states, const std::string& stateName) {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == stateName || states[i].fullPath == stateName) return static_cast<int>(i);
  return -1;
}
}  // namespace

void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
  int li = ResolveLayer(stateName, layer);
  if (li < 0) {
    Warn("Play: no state \"" + stateName + "\"");
    return;
  }
  Layer& l = layers_[li];
  int s = FindStateIn(l.states, stateName);
  // Negative infinity stands for no particular start time: a state that is already playing alone
  // goes on undisturbed. Any other value restarts it, 0 included.
  if (std::isinf(normalizedTime) && normalizedTime < 0) {
    if (l.current.state == s && l.next.state < 0) return;
    normalizedTime = 0.0f;
  }
  // Cuts over at once and ends a running fade. The run number stays the same, so events still
  // waiting in this frame are fired even if a receiver calls Play.
  l.current = Playhead{s, std::max(0.0f, normalizedTime) * StateLength(l, s), false};
  l.next = Playhead{};
  l.fadeElapsed = l.fadeDuration = 0.0;
}

void Animator::CrossFadeInFixedTime(const std::string& stateName, float seconds, int layer, float normalizedTime) {
  int li = ResolveLayer(stateName, layer);
  if (li < 0) {
    Warn("CrossFade: no state \"" + stateName + "\"");
    return;
  }
  Layer& l = layers_[li];
  int s = FindStateIn(l.states, stateName);
  if (std::isinf(normalizedTime) && normalizedTime < 0) {
    // Also leaves a fade that is already heading for this state alone, so calling this every frame
    // does not restart it.
    if ((l.current.state == s && l.next.state < 0) || l.next.state == s) return;
    normalizedTime = 0.0f;
  }
  StartFade(l, s, seconds, normalizedTime);
}

void Animator::CrossFade(const std::string& stateName, float normalizedDuration, int layer, float normalizedTime) {
  int li = ResolveLayer(stateName, layer);
  if (li < 0) {
    Warn("CrossFade: no state \"" + stateName + "\"");
    return;
  }
  const Layer& l = layers_[li];
  // The share is of the current state's length, so 0.25 while a 2 s state plays makes a fade of
  // 0.5 s. The resolved layer is passed on so that the second lookup stays on it.
  CrossFadeInFixedTime(stateName, static_cast<float>(normalizedDuration * StateLength(l, l.current.state)), li,
                       normalizedTime);
}

AnimatorStateInfo Animator::InfoOf(const Layer& layer, const Playhead& head) const {
  AnimatorStateInfo info;
  if (head.state < 0 || head.state >= static_cast<int>(layer.states.size())) return info;
  const State& s = layer.states[head.state];
  const double length = StateLength(layer, head.state);
  info.name = s.name;
  info.fullPath = s.fullPath;
  info.length = static_cast<float>(length);
  // Counts whole rounds as well: 2.5 means halfway through the third round of a looping state.
  info.normalizedTime = static_cast<float>(head.time / length);
  info.speed = s.speed;
  info.speedMultiplier = s.speedParam >= 0 ? params_[s.speedParam].f : 1.0f;
  info.loop = s.clip && s.clip->isLooping();
  return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  EnsureBuilt();
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
  return InfoOf(layers_[layer], layers_[layer].current);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  EnsureBuilt();
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
  return InfoOf(layers_[layer], layers_[layer].next);
}

bool Animator::IsInTransition(int layer) const {
  EnsureBuilt();
  return layer >= 0 && layer < static_cast<int>(layers_.size()) && layers_[layer].next.state >= 0;
}

// ---------------------------------------------------------------- layers

std::string Animator::GetLayerName(int layer) const {
  EnsureBuilt();
  return layer >= 0 && layer < static_cast<int>(layers_.size()) ? layers_[layer].name : std::string();
}

int Animator::GetLayerIndex(const std::string& layerName) const {
  EnsureBuilt();
  for (size_t i = 0; i < layers_.size(); ++i)
    if (layers_[i].name == layerName) return static_cast<int>(i);
  return -1;
}

float Animator::GetLayerWeight(int layer) const {
  EnsureBuilt();
  return layer >= 0 && layer < static_cast<int>(layers_.size()) ? layers_[layer].weight : 0.0f;
}

void Animator::SetLayerWeight(int layer, float weight) {
  EnsureBuilt();
  // The base layer is refused along with invalid numbers, as its weight is fixed at 1.
  if (layer <= 0 || layer >= static_cast<int>(layers_.size())) return;
  layers_[layer].weight = std::clamp(weight, 0.0f, 1.0f);
}

// ---------------------------------------------------------------- frame

void Animator::Advance(float deltaTime) {
  EnsureBuilt();
  if (layers_.empty() || !gameObject()) return;
  EnsureBound();
  // A negative animator speed holds the animation still.
  const double step = std::max(0.0, static_cast<double>(deltaTime) * speed);
  pendingEvents_.clear();
  // Layers of zero weight still run their states and can consume triggers, so they are in step
  // when their weight rises; only their events are left out.
  for (size_t i = 0; i < layers_.size(); ++i) StepLayer(layers_[i], step, i == 0 || layers_[i].weight > 0.0f);

  // Pose: the rest values, then each layer over the ones below it.
  binder_.DefaultPose(accum_);
  for (size_t i = 0; i < layers_.size(); ++i) {
    const Layer& l = layers_[i];
    const float w = i == 0 ? 1.0f : l.weight;
    if (w <= 0.0f || l.current.state < 0) continue;
    layerPose_.Clear();
    const AnimationClip* cur = l.states[l.current.state].clip.get();
    if (l.next.state < 0) {
      if (cur) binder_.Sample(*cur, ClipLocalTime(cur, l.current.time), layerPose_);
    } else {
      fromPose_.Clear();
      toPose_.Clear();
      const AnimationClip* nxt = l.states[l.next.state].clip.get();
      if (cur) binder_.Sample(*cur, ClipLocalTime(cur, l.current.time), fromPose_);
      if (nxt) binder_.Sample(*nxt, ClipLocalTime(nxt, l.next.time), toPose_);
      const float f = static_cast<float>(l.fadeDuration > 0 ? l.fadeElapsed / l.fadeDuration : 1.0);
      for (size_t b = 0; b < layerPose_.values.size(); ++b) {
        // Bit k of a mask tells whether channel k of that binding is driven. The blend covers
        // channels driven by either side of the fade.
        uint8_t m = fromPose_.mask[b] | toPose_.mask[b];
        for (int k = 0; k < 4; ++k) {
          const uint8_t bit = static_cast<uint8_t>(1u << k);
          if (!(m & bit)) continue;
          // A side that does not drive the channel shows what lies below.
          float below = (accum_.mask[b] & bit) ? accum_.values[b][k]
                                               : ((fromPose_.mask[b] & bit) ? fromPose_.values[b][k] : toPose_.values[b][k]);
          float a = (fromPose_.mask[b] & bit) ? fromPose_.values[b][k] : below;
          float z = (toPose_.mask[b] & bit) ? toPose_.values[b][k] : below;
          // A quarter into the fade, a channel going from 10 to 20 shows 12.5.
          layerPose_.values[b][k] = a + (z - a) * f;
        }
        layerPose_.mask[b] = m;
      }
    }
    for (size_t b = 0; b < layerPose_.values.size(); ++b) {
      for (int k = 0; k < 4; ++k) {
        const uint8_t bit = static_cast<uint8_t>(1u << k);
        if (!(layerPose_.mask[b] & bit)) continue;
        // A channel that already has a value moves towards the layer's by its weight: 4 under a 10
        // at weight 0.5 becomes 7. With nothing below there is nothing to mix with, so the layer's
        // value is taken whole.
        if ((accum_.mask[b] & bit) && w < 1.0f)
          accum_.values[b][k] += (layerPose_.values[b][k] - accum_.values[b][k]) * w;
        else
          accum_.values[b][k] = layerPose_.values[b][k];
        accum_.mask[b] |= bit;
      }
    }
  }
  binder_.Write(accum_);

  // Events last, in the order their times were crossed, layer by layer. A
  // receiver may switch the animator off or swap its controller: the rest of
  // this frame's events belong to a run that is over.
  if (pendingEvents_.empty()) return;
  // Taken into a local list because a receiver may reset or advance this animator, which clears
  // pendingEvents_ during the loop.
  std::vector<CrossedEvent> events;
  events.swap(pendingEvents_);
  Ref<Animator> self(this);
  const uint64_t run = runId_;
  // An Advance called on an inactive animator still fires its events; only being switched off
  // during the loop ends them.
  const bool wasActive = isActiveAndEnabled();
  for (const CrossedEvent& e : events) {
    // The reference to self is tested first, since a receiver may have destroyed the animator and
    // the other tests read its members.
    if (!self || runId_ != run || (wasActive && !isActiveAndEnabled()) || !gameObject()) break;
    const AnimationClip* clip = e.clip.get();
    // A receiver may also have unloaded the clip or changed its event list, so both are checked
    // again for each event.
    if (!clip || e.index >= clip->events().size()) continue;
    FireAnimationEvent(*gameObject(), *clip, clip->events()[e.index], eventWarned_);
  }
}

// ---------------------------------------------------------------- hooks

void Animator::Awake() { EnsureBuilt(); }

void Animator::OnEnable() {
  EnsureBuilt();
  if (auto* sys = AnimationSystem::Current()) sys->Add(this);
}

void Animator::OnDisable() {
  if (auto* sys = AnimationSystem::Current()) sys->Remove(this);
  // Resetting returns parameters and states to their defaults, so the next enable starts from the
  // default state. It also raises the run number, which ends any event loop under way.
  if (!keepAnimatorStateOnDisable) ResetRuntime();
}

void Animator::OnAnimationPhase(float deltaTime, float unscaledDeltaTime) {
  Advance(updateMode == AnimatorUpdateMode::UnscaledTime ? unscaledDeltaTime : deltaTime);
}

// Leaves the animation system here as well; removing a component that is no longer registered does
// nothing.
void Animator::OnDestroy() {
  if (auto* sys = AnimationSystem::Current()) sys->Remove(this);
}

}  // namespace platform
