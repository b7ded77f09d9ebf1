/*
 * Resolves each clip's tracks to component properties once, then moves values through a Pose:
 * DefaultPose fills it, Sample overlays a clip, Write pushes it to the components. All three index
 * one shared binding table, so BindClip has to run before a clip is sampled, and a pose has to be
 * sized after the last binding was added. The free functions handle time: CollectCrossedEvents
 * lists the events in a span, FireAnimationEvent calls one on its receivers, and ClipLocalTime
 * folds a running time into the clip.
 */
#include "platform/anim/PoseBinder.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Transform.h"

namespace platform {

namespace {
// A frame never fires more than this many rounds of a looping clip's events:
// a tiny clip in a huge frame would otherwise call its events without end.
constexpr double kMaxLoopsPerAdvance = 1000.0;
}  // namespace

// Both go together, because the track entries hold indices into `bindings_`. `warned_` stays, so
// binding again does not repeat old messages.
void PoseBinder::Reset() {
  bindings_.clear();
  clips_.clear();
}

void PoseBinder::Warn(const std::string& message) {
  if (warned_.insert(message).second) Log::Warning(message);
}

void PoseBinder::BindClip(GameObject& root, const AnimationClip& clip) {
  // Clips are known by address: one bound earlier keeps its bindings, whatever root is passed now,
  // until Reset.
  if (clips_.count(&clip)) return;
  std::vector<TrackBinding>& tracks = clips_[&clip];
  for (const AnimationTrack& track : clip.tracks()) {
    TrackBinding tb;
    GameObject* go = &root;
    if (!track.path.empty()) {
      Transform* t = root.transform()->Find(track.path);
      go = t ? t->gameObject() : nullptr;
    }
    if (!go) {
      Warn("Animation clip \"" + clip.name + "\": no object at path \"" + track.path + "\" under \"" + root.name +
           "\"");
      // A failed track still gets an entry, with binding -1, because Sample pairs entries with the
      // clip's tracks by position.
      tracks.push_back(tb);
      continue;
    }
    auto resolved = AnimatableProperties::Resolve(*go, track.component, track.property);
    if (!resolved) {
      Warn("Animation clip \"" + clip.name + "\": \"" + go->name + "\" has no animatable property \"" +
           (track.component.empty() ? "" : track.component + ".") + track.property + "\"");
      tracks.push_back(tb);
      continue;
    }
    const AnimatableProperty* prop = resolved->property;
    tb.first = resolved->channel >= 0 ? resolved->channel : 0;
    // The smaller width wins, so a track with more values than the property cannot spill past its
    // channels.
    tb.count = resolved->channel >= 0 ? 1 : std::min(track.dims(), prop->dims);
    // Write keeps the undriven channels by reading them first, which needs a getter.
    if (tb.count < prop->dims && !prop->get) {
      Warn("Animation clip \"" + clip.name + "\": \"" + track.property +
           "\" drives part of a property that cannot be read back; skipped");
      tracks.push_back(tb);
      continue;
    }
    // One bit per driven channel: first 1 and count 2 give (4 - 1) << 1 = 6, channels 1 and 2.
    uint8_t bits = static_cast<uint8_t>(((1u << tb.count) - 1u) << tb.first);
    int index = -1;
    // Tracks of different clips that drive the same property share one binding, so they land in
    // the same pose slot.
    for (size_t i = 0; i < bindings_.size(); ++i)
      if (bindings_[i].component.get() == resolved->component && bindings_[i].property == prop) index = static_cast<int>(i);
    if (index < 0) {
      Binding b;
      b.component = resolved->component;
      b.property = prop;
      // Read only when the binding is created; a later clip on the same property keeps these
      // defaults.
      if (prop->get) {
        prop->get(*resolved->component, b.defaults.data());
        b.hasDefaults = true;
      }
      bindings_.push_back(std::move(b));
      index = static_cast<int>(bindings_.size() - 1);
    }
    bindings_[index].channels |= bits;
    tb.binding = index;
    tracks.push_back(tb);
  }
}

void PoseBinder::DefaultPose(Pose& out) const {
  out.Resize(bindings_.size());
  for (size_t i = 0; i < bindings_.size(); ++i) {
    if (!bindings_[i].hasDefaults) continue;
    out.values[i] = bindings_[i].defaults;
    // Only driven channels are marked, so a clip moving just x leaves y and z to other code.
    out.mask[i] = bindings_[i].channels;
  }
}

void PoseBinder::Sample(const AnimationClip& clip, float localTime, Pose& pose) const {
  auto it = clips_.find(&clip);
  if (it == clips_.end()) return;
  const std::vector<TrackBinding>& tracks = it->second;
  float v[4];
  for (size_t i = 0; i < tracks.size() && i < clip.tracks().size(); ++i) {
    const TrackBinding& tb = tracks[i];
    // Skips failed tracks, and bindings added after this pose was sized.
    if (tb.binding < 0 || static_cast<size_t>(tb.binding) >= pose.values.size()) continue;
    clip.tracks()[i].Sample(localTime, v);
    for (int k = 0; k < tb.count; ++k) {
      pose.values[tb.binding][tb.first + k] = v[k];
      pose.mask[tb.binding] |= static_cast<uint8_t>(1u << (tb.first + k));
    }
  }
}

void PoseBinder::Write(const Pose& pose) const {
  for (size_t i = 0; i < bindings_.size() && i < pose.values.size(); ++i) {
    const Binding& b = bindings_[i];
    uint8_t mask = pose.mask[i] & b.channels;
    if (!mask) continue;
    Component* c = b.component.get();
    if (!c || c->IsDestroyPending()) continue;
    float out[4] = {0, 0, 0, 0};
    if (b.property->get) {
      b.property->get(*c, out);
      bool same = true;
      for (int k = 0; k < b.property->dims; ++k) {
        if (!(mask & (1u << k))) continue;
        float want = pose.values[i][k];
        // Blending can leave a bool between 0 and 1: 0.6 becomes 1, while exactly 0.5 becomes 0.
        if (b.property->isBool) want = want > 0.5f ? 1.0f : 0.0f;
        if (out[k] != want) same = false;
        out[k] = want;
      }
      if (same) continue;
    } else {
      // BindClip refuses partial tracks on unreadable properties, so every channel here is driven.
      // With nothing to compare against, the value is set each time.
      for (int k = 0; k < b.property->dims; ++k) out[k] = pose.values[i][k];
    }
    b.property->set(*c, out);
  }
}

void CollectCrossedEvents(const AnimationClip& clip, double from, double to, bool includeFrom,
                          std::vector<CrossedEvent>& out) {
  const auto& events = clip.events();
  if (events.empty() || to < from) return;
  const double length = clip.length();
  // The start is normally left out, so an event exactly on the border of two advances fires in the
  // first one only.
  auto crossed = [&](double u) { return (includeFrom ? u >= from : u > from) && u <= to; };
  if (!clip.isLooping() || length <= 0.0) {
    for (size_t i = 0; i < events.size(); ++i) {
      // An event placed past the end is pulled back to it: at 2.5 in a clip of length 2 it fires
      // at 2.
      double u = std::min<double>(events[i].time, std::max(length, 0.0));
      if (crossed(u)) out.push_back({Ref<AnimationClip>(&clip), i});
    }
    return;
  }
  // Round k of a looping clip covers [k * length, (k + 1) * length]: an event
  // at the end of one round and one at the start of the next both fire when
  // the boundary is crossed, the end one first.
  double first = std::floor(from / length);
  double last = std::floor(to / length);
  // Drops the oldest rounds and keeps those nearest to `to`.
  if (last - first > kMaxLoopsPerAdvance) first = last - kMaxLoopsPerAdvance;
  // With length 2, a span from 1.5 to 4.5 visits rounds 0 to 2; an event at 0.5 gives 0.5, 2.5 and
  // 4.5, and the last two fire.
  for (double k = first; k <= last; k += 1.0) {
    for (size_t i = 0; i < events.size(); ++i) {
      double u = k * length + std::min<double>(events[i].time, length);
      if (crossed(u)) out.push_back({Ref<AnimationClip>(&clip), i});
    }
  }
}

void FireAnimationEvent(GameObject& target, const AnimationClip& clip, const AnimationEvent& event,
                        std::set<std::string>& warned) {
  // Receivers may add or destroy components while we walk them.
  std::vector<Ref<Component>> receivers;
  for (auto& c : target.components()) receivers.emplace_back(c.get());
  bool received = false;
  for (auto& ref : receivers) {
    Component* c = ref.get();
    if (!c || c->IsDestroyPending()) continue;
    const MethodInfo* m = Registry::Get().FindMethod(*c, event.functionName);
    if (!m) continue;
    // Set before the call, so a method that throws still counts as a receiver and the remaining
    // components still get the event.
    received = true;
    try {
      m->call(c, event.parameter);
    } catch (const std::exception& e) {
      Log::Error("Animation event \"" + event.functionName + "\" failed: " + e.what(), c);
    }
  }
  if (!received) {
    // The target is not part of the key: a second object lacking the same receiver stays silent.
    std::string key = clip.name + "|" + event.functionName;
    if (warned.insert(key).second)
      Log::Warning("Animation event \"" + event.functionName + "\" of clip \"" + clip.name + "\" has no receiver on \"" +
                       target.name + "\"",
                   &target);
  }
}

float ClipLocalTime(const AnimationClip* clip, double unwrapped) {
  if (!clip) return 0.0f;
  double length = clip->length();
  if (length <= 0.0) return 0.0f;
  // With length 2, time 5 samples at 1, and time 4 at 0, the start rather than the end.
  if (clip->isLooping()) return static_cast<float>(std::fmod(std::max(unwrapped, 0.0), length));
  return static_cast<float>(std::clamp(unwrapped, 0.0, length));
}

}  // namespace platform
