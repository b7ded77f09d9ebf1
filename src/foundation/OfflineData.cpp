/*
 * Guards the PlayerPrefs store with typed static accessors. Each setter passes its key through
 * Refused before it writes, while the getters answer an empty key with the default without
 * touching the store. Bools share the integer entries, so SetBool and SetInt on one key overwrite
 * each other.
 */
#include "foundation/OfflineData.h"

#include "foundation/Logger.h"
#include "platform/core/PlayerPrefs.h"

namespace LumaFox {

using platform::PlayerPrefs;

namespace {
// True means the caller must skip the write; the log line names the setter that was called.
bool Refused(const std::string& key, const char* setter) {
  if (!key.empty()) return false;
  Logger::Error(std::string("LumaFoxOfflineData - ") + setter + ": Key can't null", Logger::TAG);
  return true;
}
}  // namespace

bool OfflineData::ContainsKey(const std::string& key) { return PlayerPrefs::HasKey(key); }
void OfflineData::ClearKey(const std::string& key) { PlayerPrefs::DeleteKey(key); }

std::string OfflineData::GetString(const std::string& key, const std::string& defaultValue) {
  return key.empty() ? defaultValue : PlayerPrefs::GetString(key, defaultValue);
}
void OfflineData::SetString(const std::string& key, const std::string& value) {
  if (!Refused(key, "SetString")) PlayerPrefs::SetString(key, value);
}

int32_t OfflineData::GetInt(const std::string& key, int32_t defaultValue) {
  return key.empty() ? defaultValue : PlayerPrefs::GetInt(key, defaultValue);
}
void OfflineData::SetInt(const std::string& key, int32_t value) {
  if (!Refused(key, "SetInt")) PlayerPrefs::SetInt(key, value);
}

float OfflineData::GetFloat(const std::string& key, float defaultValue) {
  return key.empty() ? defaultValue : PlayerPrefs::GetFloat(key, defaultValue);
}
void OfflineData::SetFloat(const std::string& key, float value) {
  if (!Refused(key, "SetFloat")) PlayerPrefs::SetFloat(key, value);
}

bool OfflineData::GetBool(const std::string& key, bool defaultValue) {
  if (key.empty()) return defaultValue;
  // The default travels as 1 or 0 so that a missing key gives it back. A stored integer other than
  // 1, such as 2, reads as false.
  return PlayerPrefs::GetInt(key, defaultValue ? 1 : 0) == 1;
}
void OfflineData::SetBool(const std::string& key, bool value) {
  if (!Refused(key, "SetBool")) PlayerPrefs::SetInt(key, value ? 1 : 0);
}

}  // namespace LumaFox
