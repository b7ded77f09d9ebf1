/*
 * Forwards every preference call to the key-value store of the current engine and keeps no state
 * of its own.
 */
#include "platform/core/PlayerPrefs.h"

#include "platform/core/Engine.h"
#include "platform/storage/KeyValueStore.h"

namespace platform {

namespace {
// The engine pointer is dereferenced without a check, so an engine must be current before any
// preference is touched. The store is looked up on each call, which means nothing here goes stale
// when the current engine changes.
KeyValueStore& Store() { return Engine::Current()->preferences(); }
}  // namespace

bool PlayerPrefs::HasKey(const std::string& key) { return Store().Contains(key); }
void PlayerPrefs::DeleteKey(const std::string& key) { Store().Delete(key); }
void PlayerPrefs::DeleteAll() { Store().DeleteAll(); }
void PlayerPrefs::SetString(const std::string& key, const std::string& value) { Store().SetString(key, value); }
std::string PlayerPrefs::GetString(const std::string& key, const std::string& def) { return Store().GetString(key, def); }
void PlayerPrefs::SetInt(const std::string& key, int32_t value) { Store().SetInt(key, value); }
int32_t PlayerPrefs::GetInt(const std::string& key, int32_t def) { return Store().GetInt(key, def); }
void PlayerPrefs::SetFloat(const std::string& key, float value) { Store().SetFloat(key, value); }
float PlayerPrefs::GetFloat(const std::string& key, float def) { return Store().GetFloat(key, def); }
void PlayerPrefs::Save() { Store().Flush(); }

}  // namespace platform
