/*
 * Streams a download body into a temporary file and renames it over the target at the end. The
 * constructor opens the temporary, ReceiveData appends chunks, and then CompleteContent or Cancel
 * closes it and sets finished_. That flag makes a later CompleteContent do nothing and tells the
 * destructor that no cleanup is left. tempPath_ is non-empty only while there may be a temporary
 * that this object has to delete.
 */
#include "foundation/ToFileDownloadHandler.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "foundation/Logger.h"
#include "foundation/Utils.h"

namespace LumaFox {

// tempPath_ reads the member filepath, which is declared before it and so is already set; the
// argument has been moved from by then.
ToFileDownloadHandler::ToFileDownloadHandler(size_t receiveBufferSize, std::string path)
    : filepath(std::move(path)), bufferSize_(receiveBufferSize), tempPath_(filepath + ".download") {
  // A temporary left by an earlier, interrupted download is simply replaced.
  fileStream.reset(std::fopen(tempPath_.c_str(), "wb"));
  if (!fileStream) {
    Logger::Error("Cannot create file " + tempPath_.string() + ": " + std::strerror(errno), TAG);
    // Forgetting the path keeps RemoveTemporary from deleting something this handler did not
    // create.
    tempPath_.clear();
    return;
  }
  created_ = true;
  Logger::Warning("Create new file : " + filepath, TAG);
}

ToFileDownloadHandler::~ToFileDownloadHandler() {
  // Neither completed nor cancelled (the request never ended): drop the temporary.
  if (!finished_) {
    fileStream.reset();
    RemoveTemporary();
  }
}

std::shared_ptr<ToFileDownloadHandler> ToFileDownloadHandler::InFolder(const std::filesystem::path& folder,
                                                                       std::string_view fileName,
                                                                       size_t receiveBufferSize) {
  auto path = Utils::FileInFolder(folder, fileName);
  if (!path) return nullptr;
  return std::make_shared<ToFileDownloadHandler>(receiveBufferSize, path->string());
}

bool ToFileDownloadHandler::ReceiveData(std::span<const uint8_t> chunk) {
  if (chunk.empty() || !created_) return false;
  received += static_cast<int64_t>(chunk.size());
  // After a cancel, chunks are still counted and accepted, but their bytes are dropped.
  if (canceled || !fileStream) return true;
  if (std::fwrite(chunk.data(), 1, chunk.size(), fileStream.get()) != chunk.size()) {
    Logger::Error("Cannot write " + tempPath_.string() + ": " + std::strerror(errno), TAG);
    Cancel();
    return false;
  }
  return true;
}

void ToFileDownloadHandler::FailCompletion(const std::string& why) {
  error_ = why;
  Logger::Error(why, TAG);
  RemoveTemporary();
}

void ToFileDownloadHandler::CompleteContent() {
  if (finished_) return;
  finished_ = true;
  // A stream missing without a cancel means the constructor could not open the file.
  if (!fileStream || canceled) {
    if (!canceled) error_ = "Cannot write " + filepath + ": the file could not be created";
    return;
  }
  // The bytes reach the disk before the name points at them, so a crash
  // leaves either the old file or the whole new one.
  std::FILE* f = fileStream.get();
  bool written = std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0;
  // Saved now because fclose may change errno before the message is built.
  const int writeErrno = errno;
  // fclose stands first so that the file is closed even when the flush failed, and release keeps
  // the unique_ptr from closing it again.
  written = std::fclose(fileStream.release()) == 0 && written;
  if (!written) {
    FailCompletion("Cannot write " + tempPath_.string() + ": " + std::strerror(writeErrno));
    return;
  }
  std::error_code ec;
  if (std::filesystem::exists(filepath, ec)) Logger::Warning("Delete old file : " + filepath, TAG);
  std::filesystem::rename(tempPath_, filepath, ec);
  if (ec) {
    FailCompletion("Cannot replace file " + filepath + ": " + ec.message());
    return;
  }
  // The temporary now bears the target's name, so a later Cancel finds nothing to delete and the
  // finished file stays.
  tempPath_.clear();
  succeeded_ = true;
  Logger::Warning("File completed : " + filepath, TAG);
}

void ToFileDownloadHandler::Cancel() {
  canceled = true;
  finished_ = true;
  fileStream.reset();
  RemoveTemporary();
  Logger::Warning("File cancel : " + filepath, TAG);
}

void ToFileDownloadHandler::RemoveTemporary() {
  if (tempPath_.empty()) return;
  std::error_code ec;
  std::filesystem::remove(tempPath_, ec);
  if (ec) Logger::Error("Cannot delete file: " + tempPath_.string() + "." + ec.message(), TAG);
  tempPath_.clear();
}

float ToFileDownloadHandler::GetProgress() const {
  // The length is never known, so this stays 0; a zero length would divide by zero.
  return expected > 0 ? static_cast<float>(received) / static_cast<float>(expected) : 0.0f;
}

}  // namespace LumaFox
