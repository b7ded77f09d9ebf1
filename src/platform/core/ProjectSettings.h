#pragma once
// Project-wide settings read from resources/ProjectSettings.json: application
// facts, the 32 named layers, tags, the 2D collision matrix, the fixed step
// and the order of the build's scene list.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

struct ProjectSettings {
  std::string productName = "LumaFox Game";
  std::string companyName = "LumaFox";
  std::string bundleId = "com.lumafox.game";
  std::string version = "1.0.0";
  std::string platform = "Android";
  int targetFrameRate = 60;
  float fixedDeltaTime = 0.02f;
  std::array<std::string, 32> layers{};
  std::vector<std::string> tags{"Untagged", "MainCamera", "Player", "Finish", "EditorOnly", "Respawn", "GameController"};
  // Bit j of collisionMatrix[i] set: layers i and j collide (2D and 3D).
  std::array<uint32_t, 32> collisionMatrix{};
  std::vector<std::string> sceneOrder;  // listed first, in this order

  ProjectSettings();
  // Missing or broken files keep the defaults (and are reported).
  static ProjectSettings Load(const std::filesystem::path& file);
};

// Layer lookups by name against the current engine's settings.
struct LayerMask {
  static int NameToLayer(const std::string& name);
  static std::string LayerToName(int layer);
  static uint32_t GetMask(std::initializer_list<std::string> names);
  static constexpr uint32_t Everything = 0xffffffffu;
};

}  // namespace platform
