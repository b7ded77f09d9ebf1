#pragma once
// A loopback stand-in for the maker's backend: an HTTP server on 127.0.0.1
// that records every request (method, path, query, headers, body) and answers
// per path with a scripted reply: a status and body, after a delay, never
// (a hang, until released), or with a broken connection. RefusedBaseUrl()
// names a port where connections are refused. Nothing leaves the machine.
//
//   testing_support::FakeBackend backend;          // before the TestEngine
//   backend.On("player/auth/v2", FakeBackend::Reply::Ok("{}"));
//   gameInfo->SetBackendAddress(backend.BaseUrl());
//   ... start the request ...
//   backend.Settle(t);                              // frames until replies are in
//   backend.RequestsTo("player/auth/v2")[0].JsonBody()["lxUid"]
//
// Settle and WaitForRequests step frames of zero length, so a manual clock
// does not move while the test waits for the network; between frames they
// wait only for network activity, never for a fixed time.
//
// A developer's shell may hold the settings of a real deployment
// ("LUMAFOX_BACKEND_ADDRESS", the token, ...), which the game reads over its
// settings file. Constructing the backend clears them for the test process,
// and so for every game binary the test starts.
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "online/backend/GameInfo.h"
#include "platform/core/Json.h"
#include "platform/net/Http.h"
#include "support/TestEngine.h"

namespace testing_support {

class FakeBackend {
 public:
  // One request as the server saw it. `path` has no leading "/" and no query.
  struct Request {
    std::string method;
    std::string path;
    std::string query;  // the raw text after "?", or ""
    std::multimap<std::string, std::string> headers;  // names lower-cased
    std::string body;

    std::optional<std::string> Header(std::string name) const {
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      auto it = headers.find(name);
      if (it == headers.end()) return std::nullopt;
      return it->second;
    }
    // The body as JSON; a null value when it is not JSON.
    platform::Json JsonBody() const { return platform::Json::parse(body, nullptr, false); }
  };

  struct Reply {
    enum class Kind { Answer, Hang, Drop };
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    int delayMilliseconds = 0;  // the server waits this long before answering
    Kind kind = Kind::Answer;

    static Reply Ok(std::string body = "{}") { return Status(200, std::move(body)); }
    static Reply Status(int status, std::string body = "") {
      Reply r;
      r.status = status;
      r.body = std::move(body);
      return r;
    }
    // No answer until ReleaseHung() or the backend's end.
    static Reply Hang() {
      Reply r;
      r.kind = Kind::Hang;
      return r;
    }
    // The connection breaks in the middle of the reply: a network error.
    static Reply Drop() {
      Reply r;
      r.kind = Kind::Drop;
      return r;
    }
    Reply& After(int milliseconds) {
      delayMilliseconds = milliseconds;
      return *this;
    }
  };

  FakeBackend() {
    ClearDeploymentEnvironment();
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); };
    server_.Get(".*", handler);
    server_.Post(".*", handler);
    server_.Put(".*", handler);
    server_.Delete(".*", handler);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~FakeBackend() {
    ReleaseHung();
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
    }
    released_.notify_all();
    server_.stop();
    thread_.join();
    if (refusedSocket_ >= 0) ::close(refusedSocket_);
  }
  FakeBackend(const FakeBackend&) = delete;
  FakeBackend& operator=(const FakeBackend&) = delete;

  // Removes the deployment settings from the environment (see above).
  static void ClearDeploymentEnvironment() {
    for (const char* variable : LumaFox::GameInfo::DEPLOYMENT_VARIABLES) ::unsetenv(variable);
  }

  // "http://127.0.0.1:<port>/": every backend path is appended to it.
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  // The address of `path` (with or without a leading "/").
  std::string Url(std::string_view path) const { return BaseUrl() + Normal(path); }

  // A base address on a port that is held but not listening, so every
  // connection to it is refused at once.
  std::string RefusedBaseUrl() {
    std::lock_guard lock(mutex_);
    if (refusedSocket_ < 0) {
      refusedSocket_ = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in addr{};
      addr.sin_family = AF_INET;
      addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      ::bind(refusedSocket_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
      socklen_t len = sizeof addr;
      ::getsockname(refusedSocket_, reinterpret_cast<sockaddr*>(&addr), &len);
      refusedPort_ = ntohs(addr.sin_port);
    }
    return "http://127.0.0.1:" + std::to_string(refusedPort_) + "/";
  }

  // Scripts the reply for `path` (no query). The newest script of a path
  // answers; with `times` >= 0 it is used that many times, then the one
  // before it (or the default) answers again.
  void On(std::string_view path, Reply reply, int times = -1) {
    std::lock_guard lock(mutex_);
    scripts_.push_back({Normal(path), std::move(reply), times});
  }
  // The answer for paths without a script; by default 200 with "{}".
  void SetDefault(Reply reply) {
    std::lock_guard lock(mutex_);
    default_ = std::move(reply);
  }
  // Answers every request held by a hang (with the hang's status and body).
  void ReleaseHung() {
    {
      std::lock_guard lock(mutex_);
      ++releaseGeneration_;
    }
    released_.notify_all();
  }

  // Every request seen, in arrival order.
  std::vector<Request> Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  std::vector<Request> RequestsTo(std::string_view path) const {
    const std::string want = Normal(path);
    std::vector<Request> out;
    std::lock_guard lock(mutex_);
    for (const auto& r : requests_)
      if (r.path == want) out.push_back(r);
    return out;
  }
  size_t Count() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
  }
  size_t CountTo(std::string_view path) const { return RequestsTo(path).size(); }
  // Requests being held by a hang right now.
  size_t HungCount() const {
    std::lock_guard lock(mutex_);
    return hung_;
  }
  void ClearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
  }

  // Steps zero-length frames until the engine has no request in flight (the
  // replies are delivered), at most `maxFrames` frames. Requests held by a
  // hang never end, so Settle then gives up and returns false.
  static bool Settle(TestEngine& t, int maxFrames = 1000) {
    for (int i = 0; i < maxFrames; ++i) {
      t.Step(1, 0.0f);
      auto* http = platform::Http::System();
      if (!http || http->inFlight() == 0) return true;
      http->transport().WaitForActivity(10);
    }
    return false;
  }
  // Steps zero-length frames until the server has seen `count` requests in all.
  bool WaitForRequests(TestEngine& t, size_t count, int maxFrames = 1000) {
    for (int i = 0; i < maxFrames; ++i) {
      if (Count() >= count) return true;
      t.Step(1, 0.0f);
      if (Count() >= count) return true;
      if (auto* http = platform::Http::System()) http->transport().WaitForActivity(10);
    }
    return Count() >= count;
  }

 private:
  struct Script {
    std::string path;
    Reply reply;
    int remaining;
  };

  static std::string Normal(std::string_view path) {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (auto q = path.find('?'); q != std::string_view::npos) path = path.substr(0, q);
    return std::string(path);
  }

  Reply Pick(const std::string& path) {
    for (auto it = scripts_.rbegin(); it != scripts_.rend(); ++it) {
      if (it->path != path || it->remaining == 0) continue;
      if (it->remaining > 0) --it->remaining;
      return it->reply;
    }
    return default_;
  }

  void Handle(const httplib::Request& req, httplib::Response& res) {
    Request seen;
    seen.method = req.method;
    seen.path = Normal(req.path);
    if (auto q = req.target.find('?'); q != std::string::npos) seen.query = req.target.substr(q + 1);
    for (const auto& [name, value] : req.headers) {
      std::string lower = name;
      std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
      seen.headers.emplace(std::move(lower), value);
    }
    seen.body = req.body;

    std::unique_lock lock(mutex_);
    requests_.push_back(std::move(seen));
    Reply reply = Pick(requests_.back().path);
    if (reply.kind == Reply::Kind::Hang) {
      ++hung_;
      const int generation = releaseGeneration_;
      released_.wait(lock, [&] { return closing_ || releaseGeneration_ != generation; });
      --hung_;
    }
    if (reply.delayMilliseconds > 0)
      released_.wait_for(lock, std::chrono::milliseconds(reply.delayMilliseconds), [&] { return closing_; });
    lock.unlock();

    if (reply.kind == Reply::Kind::Drop) {
      // Promise a body and break off before any of it is sent.
      res.set_content_provider(
          64, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
      return;
    }
    res.status = reply.status;
    if (!reply.body.empty()) res.set_content(reply.body, reply.contentType);
  }

  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  int releaseGeneration_ = 0;
  bool closing_ = false;
  size_t hung_ = 0;
  std::vector<Script> scripts_;
  Reply default_ = Reply::Ok("{}");
  std::vector<Request> requests_;
  int refusedSocket_ = -1;
  int refusedPort_ = 0;
};

}  // namespace testing_support
