// Loaders of animation files under resources/. FORMAT.md next to this file
// says the same with examples.
//
// Clips: "<path>.anim.json", loaded as Resources::Load<AnimationClip>("<path>").
//   {
//     "name": "Walk",            optional; default: the file name without ".anim.json"
//     "wrapMode": "Loop",        "Loop" or "Clamp" (default): what happens past the end
//     "length": 1.0,             optional seconds; default: the latest key or event time
//     "frameRate": 60,           optional; informational
//     "tracks": [
//       { "path": "Body/Arm",    optional; a descendant of the animated object by names; "" = the object
//         "component": "SpriteRenderer",   optional; the component type that holds the property
//         "property": "position",          see below
//         "interpolation": "linear",       optional default of the keys below
//         "keys": [ { "time": 0.0, "value": [0, 0, 0] },
//                   { "time": 0.5, "value": [0, 1, 0], "interpolation": "EaseOutQuad" },
//                   { "time": 1.0, "value": [0, 0, 0] } ] }
//     ],
//     "events": [ { "time": 0.9, "function": "OnDeadEndEvent" },
//                 { "time": 0.5, "function": "Shake", "int": 2 } ]    or "float": 0.5, or "string": "x"
//   }
//   Properties: "position", "rotation" (local Euler degrees), "scale" (all local, 3 values),
//   "active" (true/false), one channel with ".x", ".y", ".z"; and what other modules
//   register (AnimatableProperties): "color" (4 values), "alpha", "material.<float name>", ...
//   A key's value is a number, true/false, or a list of 1 to 4 numbers; every key of a
//   track has the same count. A key's "interpolation" shapes the way to the next key:
//   "linear", "constant" (holds until the next key) or an ease name of Easing.h
//   ("EaseOutQuad", "OutBack", ...).
//   An event calls the named bindable method (Registry) on every component of the
//   animated object that has it, with the optional argument.
//
// Controllers: "<path>.controller.json", loaded as Resources::Load<AnimatorController>("<path>").
//   {
//     "parameters": [ { "name": "IsWalking", "type": "Bool", "default": false },
//                     { "name": "idle", "type": "Trigger" },
//                     { "name": "speed", "type": "Float", "default": 1.0 },
//                     { "name": "level", "type": "Int", "default": 0 } ],
//     "layers": [
//       { "name": "Base Layer",
//         "weight": 1.0,                    optional default weight (the first layer is always 1)
//         "defaultState": "Idle",           optional; default: the first state
//         "states": [ { "name": "Idle", "clip": "Anim/Hero/Idle" },     clip: a resource path
//                     { "name": "Walk", "clip": "Anim/Hero/Walk", "speed": 1.0, "speedParameter": "speed" },
//                     { "name": "Empty" } ],                            no clip: plays nothing for 1 s
//         "transitions": [
//           { "from": "Idle", "to": "Walk", "conditions": [ { "parameter": "IsWalking", "mode": "If" } ] },
//           { "from": "Any State", "to": "Die", "conditions": [ { "parameter": "die", "mode": "If" } ] },
//           { "from": "Die", "to": "Dead", "hasExitTime": true, "exitTime": 1.0 },
//           { "from": "Walk", "to": "Idle", "duration": 0.1,
//             "conditions": [ { "parameter": "speed", "mode": "Less", "threshold": 0.1 } ] } ] } ]
//   }
//   Condition modes: "If", "IfNot" (bool or trigger), "Greater", "Less", "Equals", "NotEqual"
//   (float or int against "threshold"). Transition options: "hasExitTime" (false), "exitTime"
//   (1.0, normalised), "duration" (0: switch at once), "fixedDuration" (true: seconds; false:
//   share of the source state's length), "offset" (normalised start in the destination),
//   "canTransitionToSelf" (false; "Any State" only). A transition needs conditions or an exit time.
//
// A faulty element is reported with the file and skipped; a file that is not JSON yields none.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/storage/Files.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"

namespace platform {

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Reports a problem together with the file it was found in.
class Reporter {
 public:
  explicit Reporter(std::string where) : where_(std::move(where)) {}
  void operator()(const std::string& problem) { Log::Error(where_ + ": " + problem); }

 private:
  std::string where_;
};

bool ReadValue(const Json& j, float* out, int& dims) {
  if (j.is_boolean()) {
    out[0] = j.get<bool>() ? 1.0f : 0.0f;
    dims = 1;
    return true;
  }
  if (j.is_number()) {
    out[0] = j.get<float>();
    dims = 1;
    return true;
  }
  if (j.is_array() && !j.empty() && j.size() <= 4) {
    for (size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_number()) return false;
      out[i] = j[i].get<float>();
    }
    dims = static_cast<int>(j.size());
    return true;
  }
  return false;
}

bool ReadInterpolation(const std::string& name, KeyInterpolation& interp, Ease& ease) {
  std::string n = Lower(name);
  if (n == "linear") {
    interp = KeyInterpolation::Linear;
    return true;
  }
  if (n == "constant") {
    interp = KeyInterpolation::Constant;
    return true;
  }
  if (auto e = EaseFromName(name)) {
    interp = KeyInterpolation::Eased;
    ease = *e;
    return true;
  }
  return false;
}

float Number(const Json& j, const char* key, float fallback) {
  auto it = j.find(key);
  return it != j.end() && it->is_number() ? it->get<float>() : fallback;
}

bool Flag(const Json& j, const char* key, bool fallback) {
  auto it = j.find(key);
  return it != j.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

std::string Text(const Json& j, const char* key, const std::string& fallback = std::string()) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : fallback;
}

std::optional<Json> ParseFile(const std::filesystem::path& file) {
  auto text = ReadFileText(file);
  if (!text) return std::nullopt;
  try {
    return Json::parse(*text);
  } catch (const std::exception& e) {
    Log::Error(file.string() + ": not valid JSON: " + e.what());
    return std::nullopt;
  }
}

}  // namespace

std::unique_ptr<AnimationClip> AnimationClip::FromJson(const Json& json, const std::string& where) {
  Reporter report(where);
  if (!json.is_object()) {
    report("a clip file holds one JSON object");
    return nullptr;
  }
  auto clip = std::make_unique<AnimationClip>();
  clip->name = Text(json, "name");
  std::string wrap = Lower(Text(json, "wrapMode", "Clamp"));
  if (wrap == "loop") {
    clip->wrapMode = WrapMode::Loop;
  } else if (wrap != "clamp") {
    report("unknown wrapMode \"" + Text(json, "wrapMode") + "\"; using Clamp");
  }
  clip->frameRate = Number(json, "frameRate", 60.0f);
  if (json.contains("length")) clip->SetLength(std::max(0.0f, Number(json, "length", 0.0f)));

  if (auto tracks = json.find("tracks"); tracks != json.end() && tracks->is_array()) {
    for (size_t ti = 0; ti < tracks->size(); ++ti) {
      const Json& t = (*tracks)[ti];
      std::string label = "track " + std::to_string(ti);
      std::string property = t.is_object() ? Text(t, "property") : std::string();
      if (property.empty()) {
        report(label + " has no \"property\"; skipped");
        continue;
      }
      label += " (\"" + property + "\")";
      KeyInterpolation trackInterp = KeyInterpolation::Linear;
      Ease trackEase = Ease::Linear;
      if (std::string n = Text(t, "interpolation"); !n.empty() && !ReadInterpolation(n, trackInterp, trackEase))
        report(label + ": unknown interpolation \"" + n + "\"; using linear");
      auto keys = t.find("keys");
      if (keys == t.end() || !keys->is_array() || keys->empty()) {
        report(label + " has no keys; skipped");
        continue;
      }
      AnimationTrack* track = nullptr;
      for (size_t ki = 0; ki < keys->size(); ++ki) {
        const Json& k = (*keys)[ki];
        float v[4] = {0, 0, 0, 0};
        int dims = 0;
        if (!k.is_object() || !k.contains("time") || !k["time"].is_number() || !k.contains("value") ||
            !ReadValue(k["value"], v, dims)) {
          report(label + ": key " + std::to_string(ki) + " needs a \"time\" and a \"value\"; skipped");
          continue;
        }
        if (!track) track = &clip->AddTrack(Text(t, "path"), property, dims, Text(t, "component"));
        if (dims != track->dims()) {
          report(label + ": key " + std::to_string(ki) + " has " + std::to_string(dims) + " values, not " +
                 std::to_string(track->dims()) + "; skipped");
          continue;
        }
        KeyInterpolation interp = trackInterp;
        Ease ease = trackEase;
        if (std::string n = Text(k, "interpolation"); !n.empty() && !ReadInterpolation(n, interp, ease))
          report(label + ": key " + std::to_string(ki) + ": unknown interpolation \"" + n + "\"; using linear");
        Keyframe& key = track->AddKey(k["time"].get<float>(), v, interp);
        key.ease = ease;
      }
    }
  }

  if (auto events = json.find("events"); events != json.end() && events->is_array()) {
    for (size_t ei = 0; ei < events->size(); ++ei) {
      const Json& e = (*events)[ei];
      std::string fn = e.is_object() ? Text(e, "function") : std::string();
      if (fn.empty() || !e.contains("time") || !e["time"].is_number()) {
        report("event " + std::to_string(ei) + " needs a \"time\" and a \"function\"; skipped");
        continue;
      }
      MethodArg arg;
      if (e.contains("int") && e["int"].is_number())
        arg = static_cast<int>(e["int"].get<double>());
      else if (e.contains("float") && e["float"].is_number())
        arg = e["float"].get<float>();
      else if (e.contains("string") && e["string"].is_string())
        arg = e["string"].get<std::string>();
      clip->AddEvent(e["time"].get<float>(), fn, arg);
    }
  }
  return clip;
}

std::unique_ptr<AnimatorController> AnimatorController::FromJson(const Json& json, const std::string& where) {
  Reporter report(where);
  if (!json.is_object()) {
    report("a controller file holds one JSON object");
    return nullptr;
  }
  auto c = std::make_unique<AnimatorController>();

  if (auto params = json.find("parameters"); params != json.end() && params->is_array()) {
    for (size_t pi = 0; pi < params->size(); ++pi) {
      const Json& p = (*params)[pi];
      std::string n = p.is_object() ? Text(p, "name") : std::string();
      std::string type = Lower(p.is_object() ? Text(p, "type") : std::string());
      AnimatorControllerParameterType t;
      if (type == "float") t = AnimatorControllerParameterType::Float;
      else if (type == "int" || type == "integer") t = AnimatorControllerParameterType::Int;
      else if (type == "bool") t = AnimatorControllerParameterType::Bool;
      else if (type == "trigger") t = AnimatorControllerParameterType::Trigger;
      else {
        report("parameter " + std::to_string(pi) + " needs a \"name\" and a \"type\" (Float, Int, Bool, Trigger); skipped");
        continue;
      }
      if (n.empty() || c->FindParameter(n) >= 0) {
        report("parameter " + std::to_string(pi) + ": missing or repeated name; skipped");
        continue;
      }
      auto& param = c->AddParameter(n, t);
      if (auto d = p.find("default"); d != p.end()) {
        if (d->is_boolean()) param.defaultBool = d->get<bool>();
        if (d->is_number()) {
          param.defaultFloat = d->get<float>();
          param.defaultInt = static_cast<int>(d->get<double>());
        }
      }
    }
  }

  auto layers = json.find("layers");
  if (layers == json.end() || !layers->is_array() || layers->empty()) {
    report("a controller needs \"layers\"");
    return c;
  }
  for (size_t li = 0; li < layers->size(); ++li) {
    const Json& l = (*layers)[li];
    if (!l.is_object()) {
      report("layer " + std::to_string(li) + " is not an object; skipped");
      continue;
    }
    auto& layer = c->AddLayer(Text(l, "name", li == 0 ? "Base Layer" : "Layer " + std::to_string(li)));
    layer.defaultWeight = std::clamp(Number(l, "weight", li == 0 ? 1.0f : 0.0f), 0.0f, 1.0f);
    layer.defaultState = Text(l, "defaultState");
    std::string lw = "layer \"" + layer.name + "\"";
    if (auto states = l.find("states"); states != l.end() && states->is_array()) {
      for (size_t si = 0; si < states->size(); ++si) {
        const Json& s = (*states)[si];
        std::string sn = s.is_object() ? Text(s, "name") : std::string();
        if (sn.empty() || layer.FindState(sn) >= 0) {
          report(lw + ": state " + std::to_string(si) + ": missing or repeated name; skipped");
          continue;
        }
        AnimationClip* clip = nullptr;
        if (std::string path = Text(s, "clip"); !path.empty()) {
          clip = Resources::Load<AnimationClip>(path);
          if (!clip) report(lw + ": state \"" + sn + "\": clip \"" + path + "\" not found; the state plays nothing");
        }
        auto& state = layer.AddState(sn, clip);
        state.speed = Number(s, "speed", 1.0f);
        state.speedParameter = Text(s, "speedParameter");
      }
    }
    if (layer.states.empty()) report(lw + " has no states");
    if (!layer.defaultState.empty() && layer.FindState(layer.defaultState) < 0) {
      report(lw + ": no default state \"" + layer.defaultState + "\"; using the first");
      layer.defaultState.clear();
    }
    if (auto transitions = l.find("transitions"); transitions != l.end() && transitions->is_array()) {
      for (size_t ti = 0; ti < transitions->size(); ++ti) {
        const Json& t = (*transitions)[ti];
        std::string tw = lw + ": transition " + std::to_string(ti);
        std::string from = t.is_object() ? Text(t, "from") : std::string();
        std::string to = t.is_object() ? Text(t, "to") : std::string();
        bool any = from == "Any State";
        if (from.empty() || to.empty() || (!any && layer.FindState(from) < 0) || layer.FindState(to) < 0) {
          report(tw + " needs a \"from\" (a state or \"Any State\") and a \"to\" state of this layer; skipped");
          continue;
        }
        AnimatorStateTransition tr;
        tr.from = any ? std::string() : from;
        tr.to = to;
        bool ok = true;
        if (auto conds = t.find("conditions"); conds != t.end() && conds->is_array()) {
          for (const Json& cj : *conds) {
            std::string p = cj.is_object() ? Text(cj, "parameter") : std::string();
            std::string m = cj.is_object() ? Text(cj, "mode") : std::string();
            AnimatorCondition cond;
            cond.parameter = p;
            cond.threshold = cj.is_object() ? Number(cj, "threshold", 0.0f) : 0.0f;
            if (m == "If") cond.mode = AnimatorConditionMode::If;
            else if (m == "IfNot") cond.mode = AnimatorConditionMode::IfNot;
            else if (m == "Greater") cond.mode = AnimatorConditionMode::Greater;
            else if (m == "Less") cond.mode = AnimatorConditionMode::Less;
            else if (m == "Equals") cond.mode = AnimatorConditionMode::Equals;
            else if (m == "NotEqual") cond.mode = AnimatorConditionMode::NotEqual;
            else ok = false;
            int pi = c->FindParameter(p);
            bool boolMode = cond.mode == AnimatorConditionMode::If || cond.mode == AnimatorConditionMode::IfNot;
            bool boolParam = pi >= 0 && (c->parameters()[pi].type == AnimatorControllerParameterType::Bool ||
                                         c->parameters()[pi].type == AnimatorControllerParameterType::Trigger);
            if (!ok || pi < 0 || boolMode != boolParam) {
              report(tw + ": condition on \"" + p + "\" with mode \"" + m + "\" does not fit a parameter; skipped");
              ok = false;
              break;
            }
            tr.conditions.push_back(cond);
          }
        }
        if (!ok) continue;
        tr.hasExitTime = Flag(t, "hasExitTime", false);
        tr.exitTime = std::max(0.0f, Number(t, "exitTime", 1.0f));
        tr.duration = std::max(0.0f, Number(t, "duration", 0.0f));
        tr.hasFixedDuration = Flag(t, "fixedDuration", true);
        tr.offset = std::clamp(Number(t, "offset", 0.0f), 0.0f, 1.0f);
        tr.canTransitionToSelf = Flag(t, "canTransitionToSelf", false);
        if (any && tr.hasExitTime) {
          report(tw + ": an \"Any State\" transition has no exit time; ignored");
          tr.hasExitTime = false;
        }
        if (!tr.hasExitTime && tr.conditions.empty()) {
          report(tw + " has neither conditions nor an exit time; skipped");
          continue;
        }
        layer.transitions.push_back(std::move(tr));
      }
    }
  }
  return c;
}

namespace {

const bool kRegisterLoaders = [] {
  ResourceLoaders::Get().Add(
      typeid(AnimationClip),
      {{".anim.json"}, [](const std::filesystem::path& file, const std::string&) -> std::unique_ptr<Object> {
         auto json = ParseFile(file);
         if (!json) return nullptr;
         return AnimationClip::FromJson(*json, file.string());
       }});
  ResourceLoaders::Get().Add(
      typeid(AnimatorController),
      {{".controller.json"}, [](const std::filesystem::path& file, const std::string&) -> std::unique_ptr<Object> {
         auto json = ParseFile(file);
         if (!json) return nullptr;
         return AnimatorController::FromJson(*json, file.string());
       }});
  return true;
}();

}  // namespace

}  // namespace platform
