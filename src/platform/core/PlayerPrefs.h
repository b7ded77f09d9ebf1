#pragma once
// The game's persistent key-value store (strings, 32-bit ints and floats),
// kept in the data folder and written out on pause and quit.
#include <cstdint>
#include <string>

namespace platform {

class PlayerPrefs {
 public:
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  static void SetString(const std::string& key, const std::string& value);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static void SetInt(const std::string& key, int32_t value);
  static int32_t GetInt(const std::string& key, int32_t defaultValue = 0);
  static void SetFloat(const std::string& key, float value);
  static float GetFloat(const std::string& key, float defaultValue = 0.0f);
  static void Save();
};

}  // namespace platform
