#pragma once
// The persistent key-value store behind the game's preferences: strings, 32-bit integers
// and floats by key, kept in memory and written to an SQLite file on Flush() (the engine
// flushes on pause and quit; the destructor flushes too).
//
// Values are typed: a getter of another type than the stored value returns its default.
// A file that SQLite reports as damaged is moved aside as "<name>.corrupt" (or
// "<name>.corrupt-2", ...) and the store starts empty. A file held by another process
// longer than the lock wait, or unreadable for any other reason, is left exactly as it is:
// the store then works in memory only for this run, so nothing in the file is lost.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;

namespace platform {

class KeyValueStore {
 public:
  static std::unique_ptr<KeyValueStore> OpenFile(const std::filesystem::path& path,
                                                 std::chrono::milliseconds lockWait = std::chrono::milliseconds(2000));
  static std::unique_ptr<KeyValueStore> InMemory();

  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  bool Contains(std::string_view key) const;
  void Delete(std::string_view key);
  void DeleteAll();

  void SetString(std::string_view key, std::string value);
  std::string GetString(std::string_view key, std::string_view fallback = {}) const;
  void SetInt(std::string_view key, int32_t value);
  int32_t GetInt(std::string_view key, int32_t fallback = 0) const;
  void SetFloat(std::string_view key, float value);
  float GetFloat(std::string_view key, float fallback = 0.0f) const;

  // Every key, in byte order.
  std::vector<std::string> Keys() const;

  // Writes the sets and deletes since the last flush in one transaction. On failure the
  // changes stay pending for the next flush, and the failure is logged.
  void Flush();
  bool HasUnflushedChanges() const { return clearAll_ || !pending_.empty(); }
  // False for InMemory() and for a file store that fell back to memory.
  bool IsPersistent() const { return db_ != nullptr; }

 private:
  using Value = std::variant<std::string, int32_t, float>;

  explicit KeyValueStore(sqlite3* db);
  void Set(std::string_view key, Value value);
  const Value* FindValue(std::string_view key) const;
  bool LoadAll();

  sqlite3* db_ = nullptr;
  std::map<std::string, Value, std::less<>> values_;
  // Changes since the last flush: a value to write, or nullopt to delete.
  std::map<std::string, std::optional<Value>, std::less<>> pending_;
  // DeleteAll() since the last flush: the table is emptied before pending_ is written.
  bool clearAll_ = false;
};

}  // namespace platform
