#pragma once
// A download handler that streams a body into a file. The body goes to a
// temporary file beside the target, which replaces the target only when the
// download completes; a failed or cancelled download keeps the old file.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/net/HttpTypes.h"

namespace LumaFox {

class ToFileDownloadHandler : public platform::DownloadHandler {
 public:
  static constexpr const char* TAG = "[ToFileDownloadHandler]";

  // `receiveBufferSize` is the largest chunk the handler takes at once.
  ToFileDownloadHandler(size_t receiveBufferSize, std::string filepath);
  ~ToFileDownloadHandler() override;
  ToFileDownloadHandler(const ToFileDownloadHandler&) = delete;
  ToFileDownloadHandler& operator=(const ToFileDownloadHandler&) = delete;

  // A handler for `fileName` inside `folder`; none (and an error logged) when
  // the name, which comes from a server, could leave the folder.
  static std::shared_ptr<ToFileDownloadHandler> InFolder(const std::filesystem::path& folder, std::string_view fileName,
                                                         size_t receiveBufferSize = 64 * 1024);

  struct FileCloser {
    void operator()(std::FILE* f) const {
      if (f) std::fclose(f);
    }
  };

  int64_t expected = -1;  // nothing sets it: the length is never known up front
  int64_t received = 0;   // 64-bit: a long download never wraps to a negative count
  std::string filepath;
  std::unique_ptr<std::FILE, FileCloser> fileStream;  // none when the file could not be created
  bool canceled = false;

  bool ReceiveData(std::span<const uint8_t> chunk) override;
  // Flushes the file to disk and renames it over the target; a failure
  // (writing, flushing, renaming) is logged and kept in error().
  void CompleteContent() override;
  std::string CompletionError() const override { return error_; }
  // True once CompleteContent put the new file in place.
  bool succeeded() const { return succeeded_; }
  const std::string& error() const { return error_; }
  // The request failed: what arrived is dropped, as by Cancel.
  void Discard() override { Cancel(); }
  float GetProgress() const override;
  size_t MaxChunkSize() const override { return bufferSize_; }

  // Stops writing and deletes what was written; the old file stays.
  void Cancel();
  const std::filesystem::path& temporaryPath() const { return tempPath_; }

 private:
  void RemoveTemporary();
  void FailCompletion(const std::string& why);
  size_t bufferSize_;
  std::string error_;
  bool succeeded_ = false;
  bool created_ = false;  // the temporary file was created
  std::filesystem::path tempPath_;
  bool finished_ = false;
};

}  // namespace LumaFox
