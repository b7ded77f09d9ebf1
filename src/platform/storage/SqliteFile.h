#pragma once
// What the SQLite-backed stores share: opening a file with a bounded wait for
// another process's lock, telling a damaged file from a busy one, and keeping a
// damaged file aside under a name of its own.
//
// A busy file is never a damaged file: only SQLITE_CORRUPT and SQLITE_NOTADB
// count as damage. A lock that outlasts the wait fails the one operation.
#include <chrono>
#include <filesystem>
#include <string>

struct sqlite3;

namespace platform {

// How long an operation waits for another process's lock before it fails.
inline constexpr std::chrono::milliseconds kDefaultLockWait{2000};

// The one table of the preference store and of the local cloud file.
inline constexpr const char* kKeyValueSchema =
    "CREATE TABLE IF NOT EXISTS key_values ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type INTEGER NOT NULL,"
    " value NOT NULL"
    ") WITHOUT ROWID";

// Opens (and creates) the file for reading and writing, with the lock wait set.
// Null on failure, with `error` saying why.
sqlite3* OpenSqliteFile(const std::filesystem::path& path, std::chrono::milliseconds lockWait, std::string& error);

// The connection's last error as text.
std::string SqliteError(sqlite3* db);

// True when `rc` (a primary or extended result code) says the file is damaged.
bool IsDamagedFileCode(int rc);
// True when `rc` says another connection holds the lock.
bool IsBusyCode(int rc);

// Moves a damaged file (and the journal that belongs to it) aside as
// "<name>.corrupt", or "<name>.corrupt-2", ... when that name is taken.
// Returns where it went; empty when it could not be moved.
std::filesystem::path MoveDamagedFileAside(const std::filesystem::path& path, std::string& error);

}  // namespace platform
