// The HTTP client against a hostile or broken server: replies that hang, drip,
// never end or redirect elsewhere, over a loopback server. Each test waits for
// the operation with a wall-clock bound, never for a count of frames.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/core/Log.h"
#include "platform/net/Http.h"
#include "support/TestEngine.h"

using namespace platform;

namespace {

// A loopback server that records what reached it.
class Server {
 public:
  // A copy of the request, because the reference a handler gets isn't valid after the handler
  // ends.
  struct Seen {
    std::string method, path, body;
    httplib::Headers headers;
  };

  // Works in an order that leaves the object usable on return: routes, then the port, then the
  // listening thread, then a wait until the server runs. Binding before the thread starts fixes
  // port_ before Url can be called. The routes callback receives this object too, so its handlers
  // can wait for shutdown.
  explicit Server(const std::function<void(httplib::Server&, Server&)>& routes = {}) {
    auto record = [this](const httplib::Request& req, httplib::Response& res) {
      Record(req);
      res.set_content("landed", "text/plain");
    };
    server_.Get("/land", record);
    server_.Post("/land", record);
    if (routes) routes(server_, *this);
    port_ = server_.bind_to_any_port("127.0.0.1");
    // listen_after_bind blocks until the server is stopped, hence the thread of its own.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  // Wakes handlers parked in WaitForClose before stopping; otherwise the join would last until
  // their own limit ran out.
  ~Server() {
    {
      // The flag changes under the lock so that a waiter between testing it and going to sleep
      // can't miss the wake-up. The scope ends before the notify, leaving the mutex free for the
      // woken threads.
      std::lock_guard lock(mutex_);
      closing_ = true;
    }
    wake_.notify_all();
    server_.stop();
    thread_.join();
  }

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  void Record(const httplib::Request& req) {
    std::lock_guard lock(mutex_);
    seen_.push_back({req.method, req.path, req.body, req.headers});
  }
  // Returns a copy, so the caller can walk it without the lock while server threads go on
  // recording.
  std::vector<Seen> seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  // Waits (up to `limit`) until the server is closing; true when it is.
  bool WaitForClose(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // The predicate covers spurious wake-ups and a close that came before the wait began; on
    // time-out the current flag is returned.
    return wake_.wait_for(lock, limit, [this] { return closing_; });
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  // Guards closing_ and seen_, which server threads and the test thread share.
  std::mutex mutex_;
  std::condition_variable wake_;
  bool closing_ = false;
  std::vector<Seen> seen_;
};

// Steps frames until the operation is done, for at most `limit` of wall-clock time.
bool RunUntilDone(testing_support::TestEngine& t, const HttpOperation& op,
                  std::chrono::seconds limit = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!op.isDone && std::chrono::steady_clock::now() < deadline) {
    t.Step(1, 0.0f);
    // Waits in the transport instead of spinning through frames; skipped when the step has just
    // finished the operation.
    if (!op.isDone) Http::System()->transport().WaitForActivity(10);
  }
  return op.isDone;
}

constexpr size_t kHuge = 5u * 1024u * 1024u;  // past the default limit of 4 MiB

}  // namespace

TEST(HostileReplies, EachEndsInAClearFailureOrWhereItShould) {
  // Declared before the server whose handlers refer to it, so it is destroyed after that one. Both
  // use the same address; the port alone makes them different origins.
  Server other;  // another origin
  Server server([&other](httplib::Server& s, Server& self) {
    s.Get("/hang", [&self](const httplib::Request&, httplib::Response& res) {
      // Holds the reply back past the client's time-out, yet returns as soon as the server closes,
      // so shutdown isn't delayed.
      self.WaitForClose(std::chrono::seconds(30));
      res.set_content("late", "text/plain");
    });
    s.Get("/slow", [&self](const httplib::Request&, httplib::Response& res) {
      // One byte now and then, for longer than any time-out here.
      res.set_chunked_content_provider("text/plain", [&self](size_t, httplib::DataSink& sink) {
        // The wait also sets the pace, about one byte per 100 ms. A 0.5 s time-out that restarted
        // at each byte would never expire, so this case needs one that spans the whole request.
        // Returning false ends the reply.
        if (self.WaitForClose(std::chrono::milliseconds(100))) return false;
        return sink.write("x", 1);
      });
    });
    s.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
      // set_content announces the length in a header, unlike the chunked reply of the next route.
      res.set_content(std::string(kHuge, 'h'), "application/octet-stream");
    });
    s.Get("/huge-unannounced", [](const httplib::Request&, httplib::Response& res) {
      // The handler returns before the body is produced, so the count lives on the heap, shared by
      // successive calls of the provider.
      auto sent = std::make_shared<size_t>(0);
      res.set_chunked_content_provider("application/octet-stream", [sent](size_t, httplib::DataSink& sink) {
        // 80 chunks of 64 KiB make 5 MiB; the 65th is the first to exceed the 4 MiB limit.
        if (*sent >= kHuge) {
          sink.done();
          return true;
        }
        const std::string chunk(64 * 1024, 'u');
        *sent += chunk.size();
        return sink.write(chunk.data(), chunk.size());
      });
    });
    auto toOther = [&other](const httplib::Request&, httplib::Response& res) { res.set_redirect(other.Url("/land"), 302); };
    s.Get("/to-other", toOther);
    s.Post("/to-other", toOther);
    // Clients commonly follow a 302 or 303 after a POST with a GET and drop the body, while 307
    // keeps both method and body. The cases therefore expect a refusal for the first two and a
    // resend for the third.
    s.Post("/post-302", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/land", 302); });
    s.Post("/post-303", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/land", 303); });
    s.Post("/post-307", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/land", 307); });
    s.Get("/same-302", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/land", 302); });
    // Points back at itself, so the chain ends just by the client's own limit.
    s.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop", 302); });
    s.Get("/forbidden", [](const httplib::Request&, httplib::Response& res) {
      res.status = 403;
      res.set_content("<html>no</html>", "text/html");
    });
  });

  struct Case {
    const char* name;
    HttpMethod method;
    std::string path;
    RedirectPolicy redirects;
    double timeout;
    HttpError error;
    const char* errorText;     // part of the error text ("" for success)
    int landedHere;            // requests that reached this server's "/land"
    int landedThere;           // ... and the other origin's
  };
  // The landing counts matter for refusals: 0 on both servers shows that the follow-up request was
  // never sent, not merely reported as an error. The backend GET and the image GET share a route
  // and differ in policy, which decides whether the other origin is contacted.
  const Case cases[] = {
      {"hang", HttpMethod::Get, "/hang", RedirectPolicy::SameOrigin, 0.3, HttpError::Timeout, "timeout", 0, 0},
      {"slow", HttpMethod::Get, "/slow", RedirectPolicy::SameOrigin, 0.5, HttpError::Timeout, "timeout", 0, 0},
      {"huge", HttpMethod::Get, "/huge", RedirectPolicy::SameOrigin, 5, HttpError::DataProcessingError,
       "larger than 4194304 bytes", 0, 0},
      {"huge without a length", HttpMethod::Get, "/huge-unannounced", RedirectPolicy::SameOrigin, 5,
       HttpError::DataProcessingError, "larger than 4194304 bytes", 0, 0},
      {"backend GET to another host", HttpMethod::Get, "/to-other", RedirectPolicy::SameOrigin, 5,
       HttpError::ProtocolError, "another origin", 0, 0},
      {"backend POST to another host", HttpMethod::Post, "/to-other", RedirectPolicy::SameOrigin, 5,
       HttpError::ProtocolError, "Redirect refused", 0, 0},
      {"image GET to another host", HttpMethod::Get, "/to-other", RedirectPolicy::AnyHost, 5, HttpError::None, "", 0,
       1},
      {"GET on its own origin", HttpMethod::Get, "/same-302", RedirectPolicy::SameOrigin, 5, HttpError::None, "", 1, 0},
      {"POST redirected by 302", HttpMethod::Post, "/post-302", RedirectPolicy::SameOrigin, 5,
       HttpError::ProtocolError, "without its body", 0, 0},
      {"POST redirected by 303", HttpMethod::Post, "/post-303", RedirectPolicy::SameOrigin, 5,
       HttpError::ProtocolError, "without its body", 0, 0},
      {"POST redirected by 307", HttpMethod::Post, "/post-307", RedirectPolicy::SameOrigin, 5, HttpError::None, "", 1,
       0},
      {"redirect loop", HttpMethod::Get, "/loop", RedirectPolicy::SameOrigin, 5, HttpError::ProtocolError,
       "more than 5 redirects", 0, 0},
      {"no redirects at all", HttpMethod::Get, "/same-302", RedirectPolicy::None, 5, HttpError::ProtocolError,
       "follows no redirect", 0, 0},
      {"4xx", HttpMethod::Get, "/forbidden", RedirectPolicy::SameOrigin, 5, HttpError::ProtocolError, "403", 0, 0},
  };

  testing_support::TestEngine t;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The servers outlive the cases and keep adding to their records, so each case counts from
    // where the previous one stopped.
    const size_t hereBefore = server.seen().size(), thereBefore = other.seen().size();
    HttpRequest req;
    req.method = c.method;
    req.url = server.Url(c.path);
    req.timeoutSeconds = c.timeout;
    req.redirects = c.redirects;
    req.SetHeader("Lumafox-Token", "secret-token");
    if (c.method == HttpMethod::Post) {
      req.body = {'{', '"', 'a', '"', ':', '1', '}'};
      req.SetHeader("Content-Type", "application/json");
    }
    auto op = Http::Send(req);
    // The checks below read the outcome, which an unfinished operation doesn't have yet.
    ASSERT_TRUE(RunUntilDone(t, *op));
    EXPECT_EQ(op->response.error, c.error) << op->response.errorText;
    if (*c.errorText) EXPECT_NE(op->response.errorText.find(c.errorText), std::string::npos) << op->response.errorText;
    if (c.error == HttpError::None) {
      EXPECT_EQ(op->response.statusCode, 200);
      EXPECT_EQ(op->response.text(), "landed");
    }
    // Holds for failures as well: an oversized reply must not leave more than the limit in memory.
    EXPECT_LE(op->response.body.size(), kDefaultMaxResponseBytes);

    const auto here = server.seen(), there = other.seen();
    ASSERT_EQ(here.size() - hereBefore, static_cast<size_t>(c.landedHere));
    ASSERT_EQ(there.size() - thereBefore, static_cast<size_t>(c.landedThere));
    // For the 307 case this shows the POST arriving with its JSON body; for a GET both bodies are
    // empty.
    for (size_t i = hereBefore; i < here.size(); ++i) {
      // Resent on its own origin: the same method, body and token.
      EXPECT_EQ(here[i].method, HttpMethodName(c.method));
      EXPECT_EQ(here[i].body, std::string(req.body.begin(), req.body.end()));
      EXPECT_EQ(here[i].headers.count("Lumafox-Token"), 1u);
    }
    for (size_t i = thereBefore; i < there.size(); ++i)
      EXPECT_EQ(there[i].headers.count("Lumafox-Token"), 0u) << "the token never leaves its origin";
  }
}

TEST(HostileReplies, ATimeOutIsLoggedWithItsRequestButNoSecrets) {
  Server server([](httplib::Server& s, Server& self) {
    s.Get("/hang", [&self](const httplib::Request&, httplib::Response& res) {
      self.WaitForClose(std::chrono::seconds(30));
      res.set_content("late", "text/plain");
    });
  });
  testing_support::TestEngine t;
  Log::SetStderrEnabled(false);
  // Created before the request is sent, so that it sees what the operation logs.
  LogCapture cap;
  HttpRequest req;
  req.url = "http://user:password@" + server.Url("/hang?key=query-secret").substr(7);
  req.timeoutSeconds = 0.3;
  auto op = Http::Send(req);
  // The result is kept and asserted later: a failed ASSERT leaves the function and would skip
  // switching stderr back on.
  const bool done = RunUntilDone(t, *op);
  Log::SetStderrEnabled(true);
  ASSERT_TRUE(done);
  EXPECT_EQ(op->response.error, HttpError::Timeout);
  // The expected address has neither the credentials nor the query, but still names the method,
  // host, port and path.
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "HTTP: GET " + server.Url("/hang") + " timed out after 0.3 s"));
  EXPECT_FALSE(cap.Contains("query-secret"));
  EXPECT_FALSE(cap.Contains("password"));
}

TEST(HostileReplies, ARequestWithoutATimeOutGetsTheDefault) {
  testing_support::TestEngine t;
  HttpRequest req;
  req.url = "http://127.0.0.1:1/";
  auto op = Http::Send(req);
  // The defaults are read from the operation's own request, directly after Send and before a frame
  // has run.
  EXPECT_EQ(op->request.timeoutSeconds, kDefaultTimeoutSeconds);
  EXPECT_EQ(op->request.maxResponseBytes, kDefaultMaxResponseBytes);
  // Whether the connection succeeds is left open; the operation just has to end.
  ASSERT_TRUE(RunUntilDone(t, *op));
}

TEST(HostileReplies, ARedirectsBodyNeverReachesTheDownloadFile) {
  Server server([](httplib::Server& s, Server&) {
    s.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
      // The redirect carries a body of its own, different from the final one, so the file shows
      // which of them was written.
      res.set_redirect("/land", 302);
      res.set_content("redirect page", "text/html");
    });
  });
  testing_support::TestEngine t;
  HttpRequest req;
  req.url = server.Url("/moved");
  req.timeoutSeconds = 5;
  req.downloadPath = t.dir() / "image.bin";
  auto op = Http::Send(req);
  ASSERT_TRUE(RunUntilDone(t, *op));
  EXPECT_EQ(op->response.error, HttpError::None) << op->response.errorText;
  std::ifstream in(req.downloadPath, std::ios::binary);
  // Compares the whole file, so redirect text ahead of or after the final body would fail too.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "landed");
}
