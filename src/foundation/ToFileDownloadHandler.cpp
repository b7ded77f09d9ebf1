#include "foundation/ToFileDownloadHandler.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "foundation/Logger.h"
#include "foundation/Utils.h"

namespace LumaFox {

ToFileDownloadHandler::ToFileDownloadHandler(size_t receiveBufferSize, std::string path)
    : filepath(std::move(path)), bufferSize_(receiveBufferSize), tempPath_(filepath + ".download") {
  // A temporary left by an earlier, interrupted download is simply replaced.
  auto stream = std::make_unique<std::ofstream>(tempPath_, std::ios::binary | std::ios::trunc);
  if (!stream->is_open()) {
    Logger::Error("Cannot create file " + tempPath_.string() + ": " + std::strerror(errno), TAG);
    tempPath_.clear();
    return;
  }
  fileStream = std::move(stream);
  Logger::Warning("Create new file : " + filepath, TAG);
}

ToFileDownloadHandler::~ToFileDownloadHandler() {
  // Neither completed nor cancelled (the request never ended): drop the temporary.
  if (!finished_) RemoveTemporary();
}

std::shared_ptr<ToFileDownloadHandler> ToFileDownloadHandler::InFolder(const std::filesystem::path& folder,
                                                                       std::string_view fileName,
                                                                       size_t receiveBufferSize) {
  auto path = Utils::FileInFolder(folder, fileName);
  if (!path) return nullptr;
  return std::make_shared<ToFileDownloadHandler>(receiveBufferSize, path->string());
}

bool ToFileDownloadHandler::ReceiveData(std::span<const uint8_t> chunk) {
  if (chunk.empty() || !fileStream) return false;
  received += static_cast<int32_t>(chunk.size());
  if (canceled) return true;
  fileStream->write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
  if (!*fileStream) {
    Logger::Error("Cannot write " + tempPath_.string(), TAG);
    Cancel();
    return false;
  }
  return true;
}

void ToFileDownloadHandler::CompleteContent() {
  if (finished_) return;
  finished_ = true;
  if (!fileStream || canceled) return;
  fileStream->close();
  if (fileStream->fail()) {
    Logger::Error("Cannot write " + tempPath_.string(), TAG);
    RemoveTemporary();
    return;
  }
  std::error_code ec;
  if (std::filesystem::exists(filepath, ec)) Logger::Warning("Delete old file : " + filepath, TAG);
  std::filesystem::rename(tempPath_, filepath, ec);
  if (ec) {
    Logger::Error("Cannot replace file " + filepath + ": " + ec.message(), TAG);
    RemoveTemporary();
    return;
  }
  tempPath_.clear();
  Logger::Warning("File completed : " + filepath, TAG);
}

void ToFileDownloadHandler::Cancel() {
  canceled = true;
  finished_ = true;
  if (fileStream && fileStream->is_open()) fileStream->close();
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
