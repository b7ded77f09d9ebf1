#pragma once
// The wire under the HTTP client: something that moves requests and replies.
// The engine uses curl; tests swap in the scripted fake. Everything here runs
// on the main thread, from the client's once-per-frame step.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/net/HttpTypes.h"

namespace platform {

class HttpTransport {
 public:
  // Receives body chunks while a transfer runs, with the status of the reply
  // they belong to; false stops it with a data-processing error.
  using DataSink = std::function<bool(long status, std::span<const uint8_t>)>;

  // A transfer that ended. The body went to the sink, so `response.body` is
  // empty. A status of 400 or more with no error is classified by the client.
  struct Finished {
    uint64_t id = 0;
    HttpResponse response;
  };

  virtual ~HttpTransport() = default;
  virtual const char* Name() const = 0;

  // Starts a transfer. `nowSeconds` is the engine's monotonic time. A
  // request's time-out of 0 means none: the client watches that transfer itself.
  virtual void Begin(uint64_t id, const HttpRequest& request, DataSink sink, double nowSeconds) = 0;
  // Drops a transfer without reporting it; unknown ids are ignored.
  virtual void Abort(uint64_t id) = 0;
  // One frame of work: moves data, calls sinks, and appends what ended.
  virtual void Step(double nowSeconds, std::vector<Finished>& finished) = 0;
  // Waits up to `maxMilliseconds` for network activity, returning early when
  // there is some (headless loops and tests between frames).
  virtual void WaitForActivity(int /*maxMilliseconds*/) {}
  virtual size_t activeCount() const = 0;
};

}  // namespace platform
