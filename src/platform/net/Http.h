#pragma once
// The engine's HTTP client. Requests go out through the engine's transport
// (curl unless EngineOptions::httpTransport says otherwise), which is stepped
// once per frame on the main thread; completions are delivered in the next
// platform-events phase (phase 1), never inside Send.
//
// Every request has a time-out (kDefaultTimeoutSeconds unless it sets one)
// and every reply a size limit (kDefaultMaxResponseBytes unless it sets one).
// Redirects are followed by this client as the request's RedirectPolicy
// allows; a refused one completes as a protocol error "Redirect refused: ...".
// A time-out is logged with the request's method and address.
//
//   auto op = Http::Send(request, [](HttpOperation& op) { ... op.response ... });
//   co_await op;  // from a routine
//
// A stream (Http::Stream, for event streams and other long replies) hands each
// chunk of a successful reply's body to the caller as it arrives, in the
// platform-events phase, and keeps none of it; an error reply's body is kept
// in `response.body` as usual. A stream has no size limit, and its time-out
// counts from the latest data instead of the start: it ends with a time-out
// after that long a silence. Abort ends it; it then completes as aborted.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Routine.h"
#include "platform/net/HttpTransport.h"
#include "platform/net/HttpTypes.h"

namespace platform {

// One request in flight; done once `response` is final.
class HttpOperation : public AsyncOperation {
 public:
  HttpRequest request;
  HttpResponse response;
  uint64_t id() const { return id_; }
  // Stops the transfer at once; the operation then completes with a
  // connection error "Request aborted" in the next platform-events phase.
  void Abort();

 private:
  friend class HttpSystem;
  uint64_t id_ = 0;
};

class HttpSystem final : public EngineSystem {
 public:
  explicit HttpSystem(Engine& engine);
  ~HttpSystem() override;

  const char* SystemName() const override { return "net"; }
  void OnPlatformEvents() override;
  int order() const override { return -100; }

  std::shared_ptr<HttpOperation> Send(HttpRequest request, std::function<void(HttpOperation&)> onDone = {});
  // `onData` returning false stops the stream with a data-processing error.
  std::shared_ptr<HttpOperation> Stream(HttpRequest request, std::function<bool(std::span<const uint8_t>)> onData,
                                        std::function<void(HttpOperation&)> onDone = {});
  void Abort(uint64_t id);
  HttpTransport& transport() { return *transport_; }
  size_t inFlight() const { return pending_.size(); }

  struct BodyTarget;

 private:
  struct Pending {
    std::shared_ptr<HttpOperation> op;
    std::shared_ptr<BodyTarget> target;
    bool inTransport = false;
    bool streamed = false;              // a stream: idle time-out, no size limit
    int hops = 0;                       // redirects followed
    std::shared_ptr<HttpRequest> hop;   // the request of the latest redirect, if any
  };
  std::shared_ptr<HttpOperation> Start(HttpRequest request, std::function<void(HttpOperation&)> onDone,
                                       std::function<bool(std::span<const uint8_t>)> onStreamData);
  void BeginTransfer(uint64_t id, Pending& p, const HttpRequest& request);
  void Finish(uint64_t id, HttpResponse response);
  void ServeLocalFile(Pending& pending);

  Engine& engine_;
  std::shared_ptr<HttpTransport> transport_;
  std::unordered_map<uint64_t, Pending> pending_;
  // Completions decided outside the transport (offline, file reads, aborts),
  // delivered with the next step's.
  std::vector<HttpTransport::Finished> local_;
  std::vector<uint64_t> localFiles_;
};

// Shorthand over the current engine's HTTP system.
class Http {
 public:
  static std::shared_ptr<HttpOperation> Send(HttpRequest request, std::function<void(HttpOperation&)> onDone = {});
  static std::shared_ptr<HttpOperation> Stream(HttpRequest request, std::function<bool(std::span<const uint8_t>)> onData,
                                               std::function<void(HttpOperation&)> onDone = {});
  static HttpSystem* System();
  // Local files (read-only data) are fetched as "file://" followed by the path.
  static std::string FileUrl(const std::filesystem::path& path);
};

}  // namespace platform
