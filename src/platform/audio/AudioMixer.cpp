/*
 * Turns mixer levels in decibels into the gain a source is multiplied by, and builds the group
 * tree from code or from JSON. The mixer owns its groups in one flat list whose first entry is the
 * master; the tree exists only as parent pointers. SetFloat and ClearFloat store a level, and
 * gain() works out the product up the tree on each call, so a change needs no further update.
 */
#include "platform/storage/Files.h"
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Resources.h"

namespace platform {

namespace {

const auto kRegisterMixer = Register<AudioMixer>("AudioMixer");
const auto kRegisterGroup = Register<AudioMixerGroup>("AudioMixerGroup");

// The lambda runs once while statics are set up, so that the loader is in place for later loads;
// its bool result only gives the initialiser a value.
const bool kRegisterLoader = [] {
  ResourceLoaders::Get().Add(
      typeid(AudioMixer),
      {{".mixer.json"}, [](const std::filesystem::path& file, const std::string&) -> std::unique_ptr<Object> {
         auto text = ReadFileText(file);
         if (!text) return nullptr;
         Json json;
         try {
           json = Json::parse(*text);
         } catch (const std::exception& e) {
           Log::Error(file.string() + ": not valid JSON: " + e.what());
           return nullptr;
         }
         return AudioMixer::FromJson(json, file.string());
       }});
  return true;
}();

}  // namespace

// 0 dB gives 1, -20 dB gives 0.1, and +40 dB is first cut to +20, giving 10. Exactly -80 dB gives
// 0, not 0.0001.
float AudioMixer::DecibelsToGain(float decibels) {
  if (!(decibels > kMinDecibels)) return 0.0f;  // NaN counts as silence too
  return std::pow(10.0f, std::min(decibels, kMaxDecibels) / 20.0f);
}

// A gain of 0.5 gives about -6 dB, and 0.00001 (-100 dB) is raised to -80. Zero, negative and NaN
// gains return early, before the logarithm.
float AudioMixer::GainToDecibels(float gain) {
  if (!(gain > 0.0f)) return kMinDecibels;
  return std::clamp(20.0f * std::log10(gain), kMinDecibels, kMaxDecibels);
}

std::string AudioMixerGroup::path() const { return parent_ ? parent_->path() + "/" + name : name; }

// Multiplies up to the group without a parent: a group at -20 dB under a master at -20 dB gives
// 0.1 x 0.1 = 0.01.
float AudioMixerGroup::gain() const {
  float g = AudioMixer::DecibelsToGain(volumeDb_);
  return parent_ ? g * parent_->gain() : g;
}

AudioMixer::AudioMixer() = default;
AudioMixer::~AudioMixer() = default;

// Groups with no exposed name are passed over, so an empty name finds nothing. When two groups
// share a name, the one added first wins.
AudioMixerGroup* AudioMixer::FindExposed(const std::string& exposedName) const {
  for (auto& g : groups_)
    if (!g->exposed_.empty() && g->exposed_ == exposedName) return g.get();
  return nullptr;
}

bool AudioMixer::SetFloat(const std::string& exposedName, float decibels) {
  AudioMixerGroup* g = FindExposed(exposedName);
  if (!g) return false;
  // NaN is tested first because std::clamp would let it through.
  g->volumeDb_ = std::isnan(decibels) ? kMinDecibels : std::clamp(decibels, kMinDecibels, kMaxDecibels);
  return true;
}

bool AudioMixer::GetFloat(const std::string& exposedName, float& decibels) const {
  AudioMixerGroup* g = FindExposed(exposedName);
  if (!g) return false;
  decibels = g->volumeDb_;
  return true;
}

bool AudioMixer::ClearFloat(const std::string& exposedName) {
  AudioMixerGroup* g = FindExposed(exposedName);
  if (!g) return false;
  g->volumeDb_ = g->defaultDb_;
  return true;
}

AudioMixerGroup* AudioMixer::FindGroup(const std::string& groupName) const {
  for (auto& g : groups_)
    if (g->name == groupName) return g.get();
  return nullptr;
}

// Matches anywhere in the path, so "Master" also returns the groups below it, and an empty text
// returns every group.
std::vector<AudioMixerGroup*> AudioMixer::FindMatchingGroups(const std::string& subPath) const {
  std::vector<AudioMixerGroup*> out;
  for (auto& g : groups_)
    if (g->path().find(subPath) != std::string::npos) out.push_back(g.get());
  return out;
}

AudioMixerGroup* AudioMixer::AddGroup(std::string groupName, AudioMixerGroup* parent, std::string exposedVolume,
                                      float volumeDecibels) {
  auto g = std::make_unique<AudioMixerGroup>();
  g->name = std::move(groupName);
  g->mixer_ = this;
  // For the first group the list is still empty, so master() is null and the group becomes the
  // root.
  g->parent_ = parent ? parent : master();
  g->exposed_ = std::move(exposedVolume);
  g->volumeDb_ = g->defaultDb_ = std::clamp(volumeDecibels, kMinDecibels, kMaxDecibels);
  groups_.push_back(std::move(g));
  return groups_.back().get();
}

std::unique_ptr<AudioMixer> AudioMixer::CreateStandard() {
  auto m = std::make_unique<AudioMixer>();
  m->name = "Mixer";
  AudioMixerGroup* master = m->AddGroup("Master", nullptr, "MasterVolume");
  m->AddGroup("Music", master, "MusicVolume");
  m->AddGroup("SFX", master, "SFXVolume");
  m->AddGroup("Ambience", master, "AmbienceVolume");
  return m;
}

std::unique_ptr<AudioMixer> AudioMixer::FromJson(const Json& json, const std::string& where) {
  auto m = std::make_unique<AudioMixer>();
  // find is only asked of an object; the test below relies on the same check coming first.
  auto groups = json.is_object() ? json.find("groups") : json.end();
  if (!json.is_object() || groups == json.end() || !groups->is_array() || groups->empty()) {
    Log::Error(where + ": a mixer needs \"groups\"; using a lone master group");
    m->AddGroup("Master");
    return m;
  }
  for (size_t i = 0; i < groups->size(); ++i) {
    const Json& g = (*groups)[i];
    std::string n = g.is_object() && g.contains("name") && g["name"].is_string() ? g["name"].get<std::string>() : "";
    // Names must be unique because parents and sources look groups up by name.
    if (n.empty() || m->FindGroup(n)) {
      Log::Error(where + ": group " + std::to_string(i) + ": missing or repeated name; skipped");
      continue;
    }
    AudioMixerGroup* parent = nullptr;
    if (auto p = g.find("parent"); p != g.end() && p->is_string()) {
      // Only groups already added can be found, so a parent must stand earlier in the file, which
      // also rules out cycles. An unknown parent is logged and the group goes under the master.
      parent = m->FindGroup(p->get<std::string>());
      if (!parent) Log::Error(where + ": group \"" + n + "\": no parent \"" + p->get<std::string>() + "\" above it");
    }
    float db = g.contains("volume") && g["volume"].is_number() ? g["volume"].get<float>() : 0.0f;
    std::string exposed = g.contains("exposed") && g["exposed"].is_string() ? g["exposed"].get<std::string>() : "";
    m->AddGroup(n, parent, exposed, db);
  }
  // Reached when every entry was skipped; the mixer still gets a master.
  if (m->groups().empty()) m->AddGroup("Master");
  return m;
}

}  // namespace platform
