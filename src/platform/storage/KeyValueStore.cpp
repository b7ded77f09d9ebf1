/*
 * Keeps typed preferences in a map and carries changes to an SQLite table in batches. Opening a
 * file loads its rows into values_, and getters answer from that map without touching the
 * database. Set and Delete change values_ at once and also record the change in pending_, which
 * Flush writes in one transaction. A null db_ marks a store that lives in memory, either by
 * request or because OpenFile could not use the file.
 */
#include "platform/storage/KeyValueStore.h"

#include "platform/storage/SqliteFile.h"

#include <sqlite3.h>

#include <iostream>
#include <system_error>

namespace platform {
namespace {

// Type tags in the "type" column; never renumber, files on players' devices use them.
enum : int { kTypeString = 0, kTypeInt = 1, kTypeFloat = 2 };


void LogError(const std::string& what) { std::cerr << "[KeyValueStore] " << what << '\n'; }

std::string DbError(sqlite3* db) { return SqliteError(db); }

// A prepared statement closed on scope exit.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    // A failed prepare leaves the statement null, which the bool operator reports;
    // sqlite3_finalize on null is a no-op, so the destructor needs no check.
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  explicit operator bool() const { return stmt_ != nullptr; }
  sqlite3_stmt* get() const { return stmt_; }

  void BindText(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the caller's buffer need
    // not outlive the bind.
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  // Runs to completion and resets for the next use.
  bool Run() {
    int rc = sqlite3_step(stmt_);
    // The result was taken before this reset. A statement that has been stepped must be reset
    // before SQLite accepts new bindings, and Flush reuses one statement for many keys.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    return rc == SQLITE_DONE;
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

bool Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

KeyValueStore::KeyValueStore(sqlite3* db) : db_(db) {}

// The last chance to save: if this flush fails it is logged and the pending changes go with the
// object. Closing a null connection is a no-op, so a memory store takes the same path.
KeyValueStore::~KeyValueStore() {
  Flush();
  sqlite3_close(db_);
}

std::unique_ptr<KeyValueStore> KeyValueStore::InMemory() {
  return std::unique_ptr<KeyValueStore>(new KeyValueStore(nullptr));
}

std::unique_ptr<KeyValueStore> KeyValueStore::OpenFile(const std::filesystem::path& path,
                                                       std::chrono::milliseconds lockWait) {
  std::error_code ec;
  // A failure here is logged but does not stop the opening; OpenSqliteFile then decides whether
  // the file can be used.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) LogError("cannot create folder for " + path.string() + ": " + ec.message());

  // The second pass exists for one case: the first found a damaged file and moved it aside, so the
  // same path now opens as a new, empty database.
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string error;
    sqlite3* db = OpenSqliteFile(path, lockWait, error);
    if (!db) {
      LogError(error);
      break;
    }
    std::unique_ptr<KeyValueStore> store(new KeyValueStore(db));
    if (store->LoadAll()) return store;
    // The code and the message belong to the connection, so both are read before it is closed.
    const int rc = sqlite3_extended_errcode(db);
    const std::string why = DbError(db);
    store->values_.clear();
    sqlite3_close(db);
    // The connection is already closed; without this the store's destructor would close it a
    // second time.
    store->db_ = nullptr;
    if (IsBusyCode(rc)) {
      // Another process holds the file: it is not damaged, and nothing in it may be lost.
      LogError(path.string() + " is held by another process for longer than " + std::to_string(lockWait.count()) +
               " ms; the file is left as it is");
      break;
    }
    // Damage on the second pass ends the loop too, so one call moves at most one file aside.
    if (!IsDamagedFileCode(rc) || attempt > 0) {
      LogError("cannot read " + path.string() + ": " + why + "; the file is left as it is");
      break;
    }
    const std::filesystem::path aside = MoveDamagedFileAside(path, error);
    if (aside.empty()) {
      LogError("cannot read " + path.string() + " (" + why + ") and " + error);
      break;
    }
    LogError("the store " + path.string() + " is damaged (" + why + "); it was moved to " + aside.string() +
             " and a fresh store is started");
  }
  LogError("keeping values in memory only; nothing will be saved to " + path.string());
  return InMemory();
}

// Fills values_ from the table, creating the table first so that a new file loads as an empty
// store. Returns false on any SQLite error, even after some rows were read; OpenFile then takes
// the error code from the connection.
bool KeyValueStore::LoadAll() {
  if (!Exec(db_, kKeyValueSchema)) return false;
  Statement select(db_, "SELECT key, type, value FROM key_values");
  if (!select) return false;
  int rc;
  while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
    sqlite3_stmt* s = select.get();
    const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    if (!key) continue;
    // The length comes from SQLite rather than from a terminating zero, so a key with a zero byte
    // inside keeps its full length. The same holds for string values below.
    std::string k(key, static_cast<size_t>(sqlite3_column_bytes(s, 0)));
    switch (sqlite3_column_int(s, 1)) {
      case kTypeString: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
        values_[k] = std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(s, 2)));
        break;
      }
      case kTypeInt:
        values_[k] = static_cast<int32_t>(sqlite3_column_int(s, 2));
        break;
      case kTypeFloat:
        values_[k] = static_cast<float>(sqlite3_column_double(s, 2));
        break;
      default:
        break;  // a type this build does not know: leave the row alone
    }
  }
  return rc == SQLITE_DONE;
}

const KeyValueStore::Value* KeyValueStore::FindValue(std::string_view key) const {
  // The map's std::less<> comparator lets find take the string_view directly, without building a
  // std::string.
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

bool KeyValueStore::Contains(std::string_view key) const { return FindValue(key) != nullptr; }

void KeyValueStore::Set(std::string_view key, Value value) {
  // This insert copies the value and the next one moves it, so their order matters.
  values_.insert_or_assign(std::string(key), value);
  pending_.insert_or_assign(std::string(key), std::move(value));
}

void KeyValueStore::Delete(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
  // The delete is recorded even when values_ lacks the key, because the table may still hold a row
  // that LoadAll skipped for its unknown type.
  pending_.insert_or_assign(std::string(key), std::nullopt);
}

void KeyValueStore::DeleteAll() {
  values_.clear();
  // Earlier changes are moot once the table is emptied. Those made afterwards collect in pending_
  // again: set a, DeleteAll, set b makes Flush empty the table and then write b alone.
  pending_.clear();
  clearAll_ = true;
}

void KeyValueStore::SetString(std::string_view key, std::string value) {
  Set(key, std::move(value));
}
void KeyValueStore::SetInt(std::string_view key, int32_t value) { Set(key, value); }
void KeyValueStore::SetFloat(std::string_view key, float value) { Set(key, value); }

std::string KeyValueStore::GetString(std::string_view key, std::string_view fallback) const {
  const Value* v = FindValue(key);
  // A missing key and a value of another type both end in the fallback: after SetInt("x", 5),
  // GetString("x", "none") gives "none".
  const auto* s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? *s : std::string(fallback);
}

int32_t KeyValueStore::GetInt(std::string_view key, int32_t fallback) const {
  const Value* v = FindValue(key);
  const auto* i = v ? std::get_if<int32_t>(v) : nullptr;
  return i ? *i : fallback;
}

float KeyValueStore::GetFloat(std::string_view key, float fallback) const {
  const Value* v = FindValue(key);
  const auto* f = v ? std::get_if<float>(v) : nullptr;
  return f ? *f : fallback;
}

std::vector<std::string> KeyValueStore::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(values_.size());
  for (const auto& [k, v] : values_) keys.push_back(k);
  return keys;
}

void KeyValueStore::Flush() {
  if (!HasUnflushedChanges()) return;
  if (!db_) {
    // Nothing to write to; the values live on in memory.
    pending_.clear();
    // Cleared together with pending_ so that HasUnflushedChanges turns false; otherwise a memory
    // store would report changes forever.
    clearAll_ = false;
    return;
  }
  // IMMEDIATE takes the write lock up front, so waiting for another process happens here, before
  // any row is touched. On failure the changes stay in pending_.
  if (!Exec(db_, "BEGIN IMMEDIATE")) {
    LogError("flush failed to start: " + DbError(db_));
    return;
  }
  bool ok = true;
  // Emptying the table must come before the loop, or it would wipe the rows just written.
  if (clearAll_) ok = Exec(db_, "DELETE FROM key_values");

  Statement upsert(db_,
                   "INSERT INTO key_values (key, type, value) VALUES (?1, ?2, ?3) "
                   "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value");
  Statement remove(db_, "DELETE FROM key_values WHERE key = ?1");
  ok = ok && upsert && remove;

  for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
    const auto& [key, change] = *it;
    if (!change) {
      remove.BindText(1, key);
      ok = remove.Run();
      continue;
    }
    upsert.BindText(1, key);
    // The tag stored with each value must match the case that LoadAll reads it back with. The last
    // branch takes float as the one remaining alternative of Value.
    if (const auto* s = std::get_if<std::string>(&*change)) {
      sqlite3_bind_int(upsert.get(), 2, kTypeString);
      upsert.BindText(3, *s);
    } else if (const auto* i = std::get_if<int32_t>(&*change)) {
      sqlite3_bind_int(upsert.get(), 2, kTypeInt);
      sqlite3_bind_int(upsert.get(), 3, *i);
    } else {
      sqlite3_bind_int(upsert.get(), 2, kTypeFloat);
      sqlite3_bind_double(upsert.get(), 3, static_cast<double>(std::get<float>(*change)));
    }
    ok = upsert.Run();
  }

  // The record of changes is dropped after COMMIT succeeds, not before, so a failed flush can be
  // repeated in full.
  if (ok && Exec(db_, "COMMIT")) {
    pending_.clear();
    clearAll_ = false;
    return;
  }
  LogError("flush failed: " + DbError(db_));
  // Ends the failed transaction; left open, it would make the next BEGIN fail. The message is
  // logged first because this call replaces the connection's last error.
  Exec(db_, "ROLLBACK");
}

}  // namespace platform
