#pragma once
// A scripted transport for tests: rules match requests by URL or predicate and
// answer with canned replies, after a number of frames, with failures or not
// at all; every request made is recorded in order.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/HttpTransport.h"

namespace platform {

class FakeHttpTransport final : public HttpTransport {
 public:
  struct Reply {
    long status = 200;
    HttpHeaders headers;
    std::string body;
    HttpError error = HttpError::None;  // a transport failure (status usually 0)
    std::string errorText;
    int delayFrames = 0;   // extra frames after the first one the reply could arrive in
    bool hang = false;     // never answers: only the request's time-out or an abort ends it
    size_t chunkSize = 0;  // the body arrives in chunks of this size (0: one chunk)

    static Reply Ok(std::string body, long status = 200);
    static Reply Status(long status, std::string body = "");
    static Reply Fail(HttpError error, std::string errorText = "");
    static Reply Hang();
    Reply& After(int frames) {
      delayFrames = frames;
      return *this;
    }
    Reply& WithHeader(std::string name, std::string value) {
      headers.emplace_back(std::move(name), std::move(value));
      return *this;
    }
    Reply& InChunks(size_t size) {
      chunkSize = size;
      return *this;
    }
  };
  using Matcher = std::function<bool(const HttpRequest&)>;
  using Responder = std::function<Reply(const HttpRequest&)>;

  static Matcher UrlIs(std::string url);
  static Matcher UrlStartsWith(std::string prefix);

  // The newest matching rule answers. A rule with `times` >= 0 expires after
  // answering that many requests.
  FakeHttpTransport& On(std::string url, Reply reply, int times = -1);
  FakeHttpTransport& On(Matcher match, Reply reply, int times = -1);
  FakeHttpTransport& On(Matcher match, Responder responder, int times = -1);
  // The answer when no rule matches; by default a connection error.
  void SetFallback(Reply reply) { fallback_ = std::move(reply); }
  void ClearRules() { rules_.clear(); }

  // Every request begun, in order.
  const std::vector<HttpRequest>& requests() const { return requests_; }
  std::vector<HttpRequest> RequestsTo(std::string_view url) const;
  void ClearRequests() { requests_.clear(); }

  const char* Name() const override { return "fake"; }
  void Begin(uint64_t id, const HttpRequest& request, DataSink sink, double nowSeconds) override;
  void Abort(uint64_t id) override;
  void Step(double nowSeconds, std::vector<Finished>& finished) override;
  size_t activeCount() const override { return pending_.size(); }

 private:
  struct Rule {
    Matcher match;
    Responder respond;
    int remaining;
  };
  struct Pending {
    uint64_t id;
    Reply reply;
    DataSink sink;
    double startedAt;
    double timeout;
    int64_t dueStep;
  };
  Reply Answer(const HttpRequest& request);

  std::vector<Rule> rules_;
  Reply fallback_ = Reply::Fail(HttpError::ConnectionError, "Cannot connect to destination host");
  std::vector<HttpRequest> requests_;
  std::vector<Pending> pending_;
  std::vector<uint64_t> abortedInStep_;
  bool stepping_ = false;
  int64_t steps_ = 0;
};

}  // namespace platform
