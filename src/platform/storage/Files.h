#pragma once
// File helpers for the persistent data folder. Whole-file writes are atomic: readers see
// the old file or the new one, never a half-written one, even if the process dies mid-write.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Writes to a temporary file in the target's folder, flushes it to disk, and renames it
// over the target. The folder must exist. On any failure the temporary file is removed,
// the old file stays as it was, and the result is false.
bool WriteFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> data);
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view text);

// The whole content of a regular file; nullopt when it is missing, not a regular file, or
// cannot be read.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::filesystem::path& path);
std::optional<std::string> ReadFileText(const std::filesystem::path& path);

// True for an existing regular file.
bool FileExists(const std::filesystem::path& path);
// Removes a file. True when no file is left at the path (also when there was none);
// false when it could not be removed or the path is a folder.
bool RemoveFile(const std::filesystem::path& path);
// Creates the folder and its parents. True when the folder exists afterwards.
bool CreateDirectories(const std::filesystem::path& path);

// Keeps a file that cannot be used out of the way without losing it: renames it to
// "<name>.<reason>-<UTC time>" in its folder (for example
// "game.bin.unreadable-20240131-235959", with "-2", "-3"... when that name is taken).
// The new path, or nullopt (with `error` filled) when the file could not be renamed.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& path, std::string_view reason,
                                               std::string* error = nullptr);

// True for the name of a temporary file of WriteFileAtomic: ".<target>.tmp.<pid>.<n>".
// `pid` receives the writer's process id.
bool IsAtomicWriteTemporary(std::string_view fileName, long* pid = nullptr);

// Removes the temporary files that WriteFileAtomic left in `folder` when its process
// died mid-write (a kill or a crash): those of processes that no longer run. A live
// process's files (this one's included) are left alone. Returns the removed paths.
std::vector<std::filesystem::path> RemoveStaleTemporaryFiles(const std::filesystem::path& folder);

}  // namespace platform
