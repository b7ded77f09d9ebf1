#pragma once
// What the HTTP client sends and what comes back: the request description, the
// reply with its error kind, and the chunk sink that streaming downloads use.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

enum class HttpMethod { Get, Post, Put };

const char* HttpMethodName(HttpMethod method);

// Why a request did not succeed. A reply with a status of 400 or more is a
// protocol error; its body and headers are still kept.
enum class HttpError {
  None,
  ConnectionError,      // no connection, refused, reset, aborted, unreachable
  ProtocolError,        // the server answered with a status of 400 or more
  Timeout,              // the request's time-out passed
  DataProcessingError,  // the download handler refused the data
};

const char* HttpErrorName(HttpError error);

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// Receives a reply's body chunk by chunk while it arrives (on the main thread,
// inside the frame). Exactly one of CompleteContent or Discard ends it.
class DownloadHandler {
 public:
  virtual ~DownloadHandler() = default;
  // False stops the transfer with a data-processing error.
  virtual bool ReceiveData(std::span<const uint8_t> chunk) = 0;
  // The whole body arrived and the request succeeded.
  virtual void CompleteContent() {}
  // The request failed, timed out, was aborted or answered with an error status.
  virtual void Discard() {}
  virtual float GetProgress() const { return 0.0f; }
  // Largest chunk the handler wants at once; 0 for any size.
  virtual size_t MaxChunkSize() const { return 0; }
};

struct HttpRequest {
  HttpMethod method = HttpMethod::Get;
  std::string url;
  HttpHeaders headers;         // sent in this order
  std::vector<uint8_t> body;   // uploaded as is for POST and PUT
  double timeoutSeconds = 0;   // 0: no time-out
  // Non-empty: the body streams into this file (through a temporary file in
  // the same folder, renamed over it only when the request succeeds).
  std::filesystem::path downloadPath;
  // Set: the body goes to this handler instead of memory or a file.
  std::shared_ptr<DownloadHandler> downloadHandler;

  void SetHeader(std::string name, std::string value);
  // The first header of this name (case-insensitive), if any.
  std::optional<std::string> GetHeader(std::string_view name) const;
  std::string bodyText() const { return std::string(body.begin(), body.end()); }
};

struct HttpResponse {
  long statusCode = 0;  // 0 when no reply came
  HttpError error = HttpError::None;
  std::string errorText;
  HttpHeaders headers;        // in arrival order, of the final reply after redirects
  std::vector<uint8_t> body;  // empty when the body went to a file or a handler

  bool succeeded() const { return error == HttpError::None; }
  // No usable reply: connection failure, time-out or refused data.
  bool isNetworkError() const {
    return error == HttpError::ConnectionError || error == HttpError::Timeout ||
           error == HttpError::DataProcessingError;
  }
  bool isHttpError() const { return error == HttpError::ProtocolError; }
  std::optional<std::string> GetHeader(std::string_view name) const;
  std::string text() const { return std::string(body.begin(), body.end()); }
};

// Case-insensitive ASCII comparison, as header names compare.
bool HeaderNameEquals(std::string_view a, std::string_view b);

}  // namespace platform
