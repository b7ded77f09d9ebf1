/*
 * Reads, replaces, removes and sets aside whole files through POSIX calls and std::filesystem.
 * WriteFileAtomic depends on its order: fill a temporary file, flush it, close it, rename it over
 * the target, then flush the folder. A process killed before the rename leaves its temporary file
 * behind; IsAtomicWriteTemporary recognises such a file by name and RemoveStaleTemporaryFiles
 * deletes it once its writer is gone. Failures are returned as false or an empty optional, with a
 * log line or error text in some functions.
 */
#include "platform/storage/Files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <iostream>
#include <system_error>

namespace platform {
namespace {

void LogError(const std::string& what) { std::cerr << "[Files] " << what << '\n'; }

// write() may take fewer bytes than offered, so the loop moves on by what was accepted. A signal
// that interrupts the call is no failure. On false, errno still holds the cause for the caller.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Creates a new temporary file beside the target; returns its descriptor, or -1.
int CreateTemporary(const std::filesystem::path& target, std::filesystem::path& tempPath) {
  // Atomic, so threads writing the same target at once get different names; the process id in the
  // name separates processes.
  static std::atomic<uint32_t> counter{0};
  // A bare file name has an empty parent, which cannot be opened as a folder. The temporary file
  // must share the target's folder because rename() does not work across file systems.
  const std::filesystem::path folder =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  for (int attempt = 0; attempt < 16; ++attempt) {
    tempPath = folder / ("." + target.filename().string() + ".tmp." + std::to_string(::getpid()) +
                         "." + std::to_string(counter.fetch_add(1)));
    // 0666 under the process's umask: the same mode a plain new file would get.
    int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // O_EXCL refuses a name that exists, such as a leftover of an earlier process with the same
    // id. Only that case tries the next number; other errors return at once with errno set.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Makes the rename itself durable; best effort, as some file systems refuse it.
void SyncFolder(const std::filesystem::path& target) {
  const std::filesystem::path folder =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool WriteFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> data) {
  std::filesystem::path tempPath;
  int fd = CreateTemporary(path, tempPath);
  if (fd < 0) {
    LogError("cannot create a temporary file for " + path.string() + ": " + std::strerror(errno));
    return false;
  }
  bool ok = WriteAll(fd, data.data(), data.size()) && ::fsync(fd) == 0;
  // Saved before close(), which may overwrite errno, so the message names the failed write or
  // flush.
  int savedErrno = errno;
  // close() stands first so that it runs even after a failed write; its own failure also counts,
  // since some file systems report write errors only then.
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(tempPath.c_str(), path.c_str()) != 0) {
    savedErrno = errno;
    ok = false;
  }
  if (!ok) {
    LogError("cannot write " + path.string() + ": " + std::strerror(savedErrno));
    ::unlink(tempPath.c_str());
    return false;
  }
  // The new content is already in place, so trouble here does not turn the result into a failure.
  SyncFolder(path);
  return true;
}

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view text) {
  // Views the same bytes without a copy; the length comes from the view, so embedded zeros are
  // written and no terminator is added.
  return WriteFileAtomic(
      path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::optional<std::vector<uint8_t>> ReadFileBytes(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  // Checked on the open descriptor rather than the path, so the file tested is the one read. A
  // folder can be opened for reading and is turned away here.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::vector<uint8_t> out;
  // The size is only a hint to avoid regrowth; the loop reads until end of file, even if the
  // length changes meanwhile.
  out.reserve(static_cast<size_t>(st.st_size));
  uint8_t buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    out.insert(out.end(), buffer, buffer + n);
  }
  ::close(fd);
  return out;
}

std::optional<std::string> ReadFileText(const std::filesystem::path& path) {
  auto bytes = ReadFileBytes(path);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

bool FileExists(const std::filesystem::path& path) {
  // With an error code the check does not throw on a file system error; it yields false.
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

bool RemoveFile(const std::filesystem::path& path) {
  std::error_code ec;
  // Does not follow symbolic links: a link is removed itself, and a dangling one still counts as
  // present.
  const auto status = std::filesystem::symlink_status(path, ec);
  // Tested before ec, because a missing file may set ec too and yet counts as success.
  if (status.type() == std::filesystem::file_type::not_found) return true;
  if (ec || status.type() == std::filesystem::file_type::directory) return false;
  // Its return value is not needed: false without an error means the file vanished in between,
  // which is the wanted outcome.
  std::filesystem::remove(path, ec);
  return !ec;
}

bool CreateDirectories(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  // The outcome decides, not the error above, so a folder that already existed or that another
  // process just made is a success.
  return std::filesystem::is_directory(path, ec);
}

std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& path, std::string_view reason,
                                               std::string* error) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
  const std::string base = path.filename().string() + "." + std::string(reason) + "-" + stamp;
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  // The first try uses the plain name, later ones "-2" up to "-999".
  for (int n = 1; n < 1000; ++n) {
    const std::filesystem::path aside = folder / (n == 1 ? base : base + "-" + std::to_string(n));
    // link() never replaces an existing file, so an earlier copy kept aside survives.
    if (::link(path.c_str(), aside.c_str()) == 0) {
      // Until this succeeds the file has both names, so a crash in between loses nothing. If it
      // fails, the new name is taken away again and the file stays where it was.
      if (::unlink(path.c_str()) != 0) {
        const int saved = errno;
        ::unlink(aside.c_str());
        if (error) *error = "cannot move " + path.string() + " aside: " + std::strerror(saved);
        return std::nullopt;
      }
      SyncFolder(path);
      return aside;
    }
    if (errno == EEXIST) continue;
    if (errno == EPERM || errno == EXDEV || errno == ENOTSUP || errno == EMLINK) {
      // No hard links here: a plain rename, after checking that the name is free.
      std::error_code ec;
      if (std::filesystem::exists(aside, ec)) continue;
      if (::rename(path.c_str(), aside.c_str()) == 0) {
        SyncFolder(path);
        return aside;
      }
    }
    // Also reached when the fallback rename failed; errno is then the rename's.
    if (error) *error = "cannot move " + path.string() + " aside: " + std::strerror(errno);
    return std::nullopt;
  }
  if (error) *error = "cannot move " + path.string() + " aside: no free name";
  return std::nullopt;
}

bool IsAtomicWriteTemporary(std::string_view name, long* pid) {
  // ".<target>.tmp.<pid>.<n>"
  if (name.size() < 2 || name[0] != '.') return false;
  // Parsed from the right, since the target name may hold dots itself. In ".game.bin.tmp.4321.7"
  // the last dot is at 18 and the one before the id at 13, with ".tmp" at 9 to 12.
  const size_t lastDot = name.rfind('.');
  if (lastDot == std::string_view::npos || lastDot + 1 >= name.size()) return false;
  const size_t pidDot = name.rfind('.', lastDot - 1);
  if (pidDot == std::string_view::npos || pidDot + 1 >= lastDot) return false;
  constexpr std::string_view kTmp = ".tmp";
  // The extra 1 keeps ".tmp" from sharing the leading dot: ".tmp.12.3" is refused.
  if (pidDot < kTmp.size() + 1 || name.substr(pidDot - kTmp.size(), kTmp.size()) != kTmp) return false;
  auto allDigits = [](std::string_view text) {
    for (char c : text)
      if (c < '0' || c > '9') return false;
    return !text.empty();
  };
  const std::string_view pidText = name.substr(pidDot + 1, lastDot - pidDot - 1);
  // Checked first because from_chars would accept a minus sign and stop quietly at trailing
  // letters.
  if (!allDigits(pidText) || !allDigits(name.substr(lastDot + 1))) return false;
  long value = 0;
  auto [ptr, ec] = std::from_chars(pidText.data(), pidText.data() + pidText.size(), value);
  // An id too large for long is refused, and so is 0, which kill() would take as the caller's
  // process group.
  if (ec != std::errc() || value <= 0) return false;
  if (pid) *pid = value;
  return true;
}

std::vector<std::filesystem::path> RemoveStaleTemporaryFiles(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> removed;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return removed;
  for (const auto& entry : it) {
    long pid = 0;
    const std::string name = entry.path().filename().string();
    if (!IsAtomicWriteTemporary(name, &pid)) continue;
    std::error_code typeEc;
    if (!entry.is_regular_file(typeEc)) continue;
    // A writer that still runs may be about to rename its file.
    if (pid == static_cast<long>(::getpid())) continue;
    // Signal 0 delivers nothing and only tests whether the process exists; EPERM means it does,
    // under another user. If an unrelated process has since got the same id, the file is merely
    // kept until a later call.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) continue;
    if (::unlink(entry.path().c_str()) == 0) {
      removed.push_back(entry.path());
    } else {
      LogError("cannot remove the stale temporary file " + entry.path().string() + ": " + std::strerror(errno));
    }
  }
  return removed;
}

}  // namespace platform
