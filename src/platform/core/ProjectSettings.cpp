/*
 * Builds project settings by laying the values of a JSON file over the constructor's defaults, and
 * answers layer queries from the current engine's settings. Load reads the layers before the
 * collision pairs, because a pair may name a layer that the same file defines. Layer numbers run
 * from 0 to 31 and double as bit positions in 32-bit masks.
 */
#include "platform/core/ProjectSettings.h"

#include <fstream>

#include "platform/core/Engine.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"

namespace platform {

ProjectSettings::ProjectSettings() {
  layers[0] = "Default";
  layers[1] = "TransparentFX";
  layers[2] = "Ignore Raycast";
  layers[4] = "Water";
  layers[5] = "UI";
  // All bits set means that every layer collides with every other until a pair is cleared.
  collisionMatrix.fill(0xffffffffu);
}

ProjectSettings ProjectSettings::Load(const std::filesystem::path& file) {
  ProjectSettings s;
  std::ifstream in(file);
  if (!in) return s;
  Json j;
  try {
    j = Json::parse(in);
  } catch (const std::exception& e) {
    Log::Error(file.string() + ": not valid JSON, using default project settings: " + e.what());
    return s;
  }
  // Each current value is passed as the fallback, so a key absent from the file leaves its default
  // in place.
  s.productName = j.value("productName", s.productName);
  s.companyName = j.value("companyName", s.companyName);
  s.bundleId = j.value("bundleId", s.bundleId);
  s.version = j.value("version", s.version);
  s.platform = j.value("platform", s.platform);
  s.targetFrameRate = j.value("targetFrameRate", s.targetFrameRate);
  s.fixedDeltaTime = j.value("fixedDeltaTime", s.fixedDeltaTime);
  if (j.contains("layers") && j["layers"].is_object()) {
    for (auto& [k, v] : j["layers"].items()) {
      // A key that is not a number leaves -1 here, which the range check below reports as a bad
      // entry.
      int index = -1;
      try {
        index = std::stoi(k);
      } catch (...) {
      }
      if (index >= 0 && index < 32 && v.is_string())
        s.layers[index] = v.get<std::string>();
      else
        Log::Error(file.string() + ": bad layer entry \"" + k + "\"");
    }
  }
  if (j.contains("tags") && j["tags"].is_array())
    for (auto& t : j["tags"])
      if (t.is_string() && std::find(s.tags.begin(), s.tags.end(), t.get<std::string>()) == s.tags.end())
        s.tags.push_back(t.get<std::string>());
  // "ignoreCollisions": [["Water", "Character"], ...] clears both matrix bits.
  if (j.contains("ignoreCollisions") && j["ignoreCollisions"].is_array()) {
    auto layerOf = [&](const Json& n) {
      if (n.is_number_integer()) return n.get<int>();
      if (n.is_string())
        for (int i = 0; i < 32; ++i)
          if (s.layers[i] == n.get<std::string>()) return i;
      return -1;
    };
    for (auto& pair : j["ignoreCollisions"]) {
      if (!pair.is_array() || pair.size() != 2) continue;
      int a = layerOf(pair[0]), b = layerOf(pair[1]);
      if (a < 0 || b < 0) {
        Log::Error(file.string() + ": ignoreCollisions names an unknown layer: " + pair.dump());
        continue;
      }
      // The matrix is kept symmetric by clearing both directions: for layers 4 and 8, row 4 loses
      // bit 8 and row 8 loses bit 4.
      s.collisionMatrix[a] &= ~(1u << b);
      s.collisionMatrix[b] &= ~(1u << a);
    }
  }
  if (j.contains("sceneOrder") && j["sceneOrder"].is_array())
    for (auto& n : j["sceneOrder"])
      if (n.is_string()) s.sceneOrder.push_back(n.get<std::string>());
  return s;
}

int LayerMask::NameToLayer(const std::string& name) {
  Engine* e = Engine::Current();
  if (!e) return -1;
  auto& layers = e->settings().layers;
  // Unnamed layers are skipped, so an empty name finds nothing; with duplicate names the lowest
  // index wins.
  for (int i = 0; i < 32; ++i)
    if (!layers[i].empty() && layers[i] == name) return i;
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  Engine* e = Engine::Current();
  if (!e || layer < 0 || layer >= 32) return {};
  return e->settings().layers[layer];
}

uint32_t LayerMask::GetMask(std::initializer_list<std::string> names) {
  uint32_t mask = 0;
  for (auto& n : names) {
    int l = NameToLayer(n);
    // Unknown names add no bit. With the default names, "Default" and "UI" give 1 | 32 = 33.
    if (l >= 0) mask |= 1u << l;
  }
  return mask;
}

}  // namespace platform
