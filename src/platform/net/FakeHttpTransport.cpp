/*
 * Stands in for the network under the HTTP client, with no sockets involved. Begin records the
 * request, picks its reply from the rules at once and parks it in pending_ with the step it is due
 * in. Step then counts frames, feeds due bodies to their sinks and reports what ended, either by
 * reply or by time-out. Sinks may call Begin or Abort while Step is running, so Step walks a list
 * taken out of pending_ and merges the two afterwards.
 */
#include "platform/net/FakeHttpTransport.h"

#include <algorithm>

namespace platform {

FakeHttpTransport::Reply FakeHttpTransport::Reply::Ok(std::string body, long status) {
  Reply r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

FakeHttpTransport::Reply FakeHttpTransport::Reply::Status(long status, std::string body) {
  return Ok(std::move(body), status);
}

FakeHttpTransport::Reply FakeHttpTransport::Reply::Fail(HttpError error, std::string errorText) {
  Reply r;
  r.status = 0;
  r.error = error;
  r.errorText = std::move(errorText);
  return r;
}

FakeHttpTransport::Reply FakeHttpTransport::Reply::Hang() {
  Reply r;
  r.hang = true;
  return r;
}

FakeHttpTransport::Matcher FakeHttpTransport::UrlIs(std::string url) {
  return [url = std::move(url)](const HttpRequest& r) { return r.url == url; };
}

FakeHttpTransport::Matcher FakeHttpTransport::UrlStartsWith(std::string prefix) {
  return [prefix = std::move(prefix)](const HttpRequest& r) { return r.url.starts_with(prefix); };
}

FakeHttpTransport& FakeHttpTransport::On(std::string url, Reply reply, int times) {
  return On(UrlIs(std::move(url)), std::move(reply), times);
}

FakeHttpTransport& FakeHttpTransport::On(Matcher match, Reply reply, int times) {
  return On(std::move(match), [reply = std::move(reply)](const HttpRequest&) { return reply; }, times);
}

FakeHttpTransport& FakeHttpTransport::On(Matcher match, Responder responder, int times) {
  rules_.push_back({std::move(match), std::move(responder), times});
  return *this;
}

std::vector<HttpRequest> FakeHttpTransport::RequestsTo(std::string_view url) const {
  std::vector<HttpRequest> out;
  for (const auto& r : requests_)
    if (r.url == url) out.push_back(r);
  return out;
}

FakeHttpTransport::Reply FakeHttpTransport::Answer(const HttpRequest& request) {
  // Walks from the back because On appends, so a later rule overrides an earlier one for the same
  // request.
  for (auto it = rules_.rbegin(); it != rules_.rend(); ++it) {
    if (it->remaining == 0 || !it->match(request)) continue;
    Reply reply = it->respond(request);
    // With times = 2 the count goes 2, 1, 0; the rule is then passed over and an older match can
    // answer again. A negative count is left alone and so does not run out.
    if (it->remaining > 0) --it->remaining;
    return reply;
  }
  return fallback_;
}

void FakeHttpTransport::Begin(uint64_t id, const HttpRequest& request, DataSink sink, double nowSeconds) {
  requests_.push_back(request);
  Reply reply = Answer(request);
  // Begun at step 4 with delayFrames 2, the reply is due at step 7, the third Step from now; a
  // negative delay counts as none.
  const int64_t due = steps_ + 1 + std::max(0, reply.delayFrames);
  pending_.push_back({id, std::move(reply), std::move(sink), nowSeconds, request.timeoutSeconds, due});
}

void FakeHttpTransport::Abort(uint64_t id) {
  std::erase_if(pending_, [id](const Pending& p) { return p.id == id; });
  // During a step the transfers being walked are no longer in pending_, where the erase looks, so
  // the id is also noted for the loop in Step.
  if (stepping_) abortedInStep_.push_back(id);
}

void FakeHttpTransport::Step(double nowSeconds, std::vector<Finished>& finished) {
  ++steps_;
  // Sinks may begin or abort requests: work on what was pending at the start.
  std::vector<Pending> current = std::move(pending_);
  pending_.clear();
  std::vector<Pending> keep;
  stepping_ = true;
  for (auto& p : current) {
    if (std::find(abortedInStep_.begin(), abortedInStep_.end(), p.id) != abortedInStep_.end()) continue;
    // The small tolerance absorbs rounding: ten frames of 0.1 s add up to slightly less than 1.0.
    const bool timedOut = p.timeout > 0 && nowSeconds - p.startedAt >= p.timeout - 1e-9;
    const bool due = !p.reply.hang && steps_ >= p.dueStep;
    if (!timedOut && !due) {
      keep.push_back(std::move(p));
      continue;
    }
    HttpResponse r;
    // A reply due in the very step its time-out expires still wins.
    if (timedOut && !due) {
      r.error = HttpError::Timeout;
      r.errorText = "Request timeout";
      finished.push_back({p.id, std::move(r)});
      continue;
    }
    r.statusCode = p.reply.status;
    r.headers = p.reply.headers;
    r.error = p.reply.error;
    r.errorText = p.reply.errorText;
    // As over the wire, a redirect's own body is not handed on.
    if (r.error == HttpError::None && p.sink && !IsRedirectStatus(r.statusCode)) {
      const std::string& body = p.reply.body;
      // A 10-byte body with chunkSize 4 arrives as 4, 4 and 2 bytes; an empty body makes no sink
      // call.
      const size_t chunk = p.reply.chunkSize ? p.reply.chunkSize : std::max<size_t>(body.size(), 1);
      for (size_t at = 0; at < body.size(); at += chunk) {
        size_t n = std::min(chunk, body.size() - at);
        if (!p.sink(r.statusCode, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(body.data()) + at, n))) {
          r.error = HttpError::DataProcessingError;
          r.errorText = "The download handler refused the data";
          break;
        }
      }
    }
    finished.push_back({p.id, std::move(r)});
  }
  stepping_ = false;
  abortedInStep_.clear();
  // Requests begun by sinks during this step were added to pending_.
  for (auto& p : pending_) keep.push_back(std::move(p));
  pending_ = std::move(keep);
}

}  // namespace platform
