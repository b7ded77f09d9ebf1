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
  // After CompleteContent: why it could not finish the body ("" when it did).
  // A non-empty text fails the request with a data-processing error.
  virtual std::string CompletionError() const { return {}; }
  // The request failed, timed out, was aborted or answered with an error status.
  virtual void Discard() {}
  virtual float GetProgress() const { return 0.0f; }
  // Largest chunk the handler wants at once; 0 for any size.
  virtual size_t MaxChunkSize() const { return 0; }
};

// Which redirects the client follows for a request. The transport never
// follows one itself: the client decides with DecideRedirect below.
enum class RedirectPolicy {
  SameOrigin,  // only to the same scheme, host and port (backend requests)
  AnyHost,     // to any http or https address (images and links of campaigns)
  None,        // none: a redirect reply is an error
};

// Largest reply body kept by default, and the time-out of a request that sets none.
inline constexpr uint64_t kDefaultMaxResponseBytes = 4u * 1024u * 1024u;
inline constexpr double kDefaultTimeoutSeconds = 30.0;
inline constexpr int kMaxRedirects = 5;

struct HttpRequest {
  HttpMethod method = HttpMethod::Get;
  std::string url;
  HttpHeaders headers;         // sent in this order
  std::vector<uint8_t> body;   // uploaded as is for POST and PUT
  double timeoutSeconds = 0;   // 0 or less: kDefaultTimeoutSeconds (every request has one)
  // Largest body accepted; a longer reply fails with a data-processing error.
  // 0: kDefaultMaxResponseBytes. Read-only data files ("file://") have no limit.
  uint64_t maxResponseBytes = 0;
  RedirectPolicy redirects = RedirectPolicy::SameOrigin;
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

// ---------------------------------------------------------------- addresses

// The parts of an absolute http(s) address. `scheme` and `host` are
// lower-cased; `port` is the explicit port or the scheme's default; `target`
// is the path with its query (at least "/"). User information is dropped.
struct UrlParts {
  std::string scheme, host;
  int port = 0;
  std::string target;
  std::string Origin() const;  // "https://host:443"
};
std::optional<UrlParts> ParseUrl(std::string_view url);
// `url` as it may appear in a log line: no user information, no query (it may
// carry secrets), and non-text bytes escaped.
std::string UrlForLog(std::string_view url);
// Outside bytes made safe for a log line: control characters, bytes that are
// not UTF-8 and the backslash are written as \xNN (\n, \r and \t by name).
std::string EscapeForLog(std::string_view text);

// Statuses that redirect: 301, 302, 303, 307, 308.
bool IsRedirectStatus(long status);

// What the client does with a redirect reply to `request`.
struct RedirectDecision {
  bool follow = false;
  std::string refusal;  // why not, when not followed
  HttpRequest next;     // the request to send, when followed
};
// `hops` is the number of redirects already followed. Backend headers (the
// token, credentials, cookies) never go to another origin or from https to
// http; a POST or PUT is only resent as itself (307, 308), never turned into
// a bodiless GET.
RedirectDecision DecideRedirect(const HttpRequest& request, long status, std::string_view location, int hops);

}  // namespace platform
