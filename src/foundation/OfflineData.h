#pragma once
// Typed access to the persistent key-value store: strings, 32-bit ints and
// floats, and bools stored as 1 or 0. Getters with an empty key return the
// default; setters with an empty key log an error and store nothing.
#include <cstdint>
#include <string>

namespace LumaFox {

class OfflineData {
 public:
  static bool ContainsKey(const std::string& key);
  static void ClearKey(const std::string& key);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static void SetString(const std::string& key, const std::string& value);
  static int32_t GetInt(const std::string& key, int32_t defaultValue = 0);
  static void SetInt(const std::string& key, int32_t value);
  static float GetFloat(const std::string& key, float defaultValue = 0.0f);
  static void SetFloat(const std::string& key, float value);
  static bool GetBool(const std::string& key, bool defaultValue = false);
  static void SetBool(const std::string& key, bool value);
};

}  // namespace LumaFox
