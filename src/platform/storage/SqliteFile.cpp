#include "platform/storage/SqliteFile.h"

#include <sqlite3.h>

#include <system_error>
#include <thread>

namespace platform {
namespace {

// Waits for another connection's lock in steps of a millisecond up to the bound. The
// library's own wait backs off to 100 ms steps, which lets a process that writes in a
// tight loop take the lock again and again before a waiting one looks.
int WaitForLock(void* boundMs, int attempts) {
  if (attempts >= static_cast<int>(reinterpret_cast<intptr_t>(boundMs))) return 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return 1;
}

}  // namespace

sqlite3* OpenSqliteFile(const std::filesystem::path& path, std::chrono::milliseconds lockWait, std::string& error) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    error = "cannot open " + path.string() + ": " + SqliteError(db);
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_handler(db, WaitForLock, reinterpret_cast<void*>(static_cast<intptr_t>(lockWait.count())));
  return db;
}

std::string SqliteError(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

bool IsDamagedFileCode(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool IsBusyCode(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

std::filesystem::path MoveDamagedFileAside(const std::filesystem::path& path, std::string& error) {
  std::error_code ec;
  std::filesystem::path aside = path;
  aside += ".corrupt";
  for (int n = 2; std::filesystem::exists(aside, ec) && n < 1000; ++n) {
    aside = path;
    aside += ".corrupt-" + std::to_string(n);
  }
  std::filesystem::rename(path, aside, ec);
  if (ec) {
    error = "cannot move " + path.string() + " aside: " + ec.message();
    return {};
  }
  // The rollback journal of the damaged file belongs to it: it goes along.
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    std::filesystem::path extra = path;
    extra += suffix;
    if (!std::filesystem::exists(extra, ec)) continue;
    std::filesystem::path extraAside = aside;
    extraAside += suffix;
    std::filesystem::rename(extra, extraAside, ec);
    if (ec) std::filesystem::remove(extra, ec);
  }
  return aside;
}

}  // namespace platform
