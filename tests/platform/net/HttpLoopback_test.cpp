// The curl transport against a loopback server: methods, bodies, headers,
// status codes, time-outs and streamed downloads. Frames are stepped until the
// operation is done; between frames the test waits only for network activity.
#include <gtest/gtest.h>
#include <httplib.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/net/Http.h"
#include "support/TestEngine.h"

using namespace platform;

namespace {

// A real HTTP server on its own thread. Handlers run outside the test's thread, so `mutex_` guards
// what both sides touch: `seen_` and `release_`.
class LoopbackServer {
 public:
  // A copy of the latest /echo request; each new one overwrites it.
  struct Seen {
    std::string method, path, body;
    httplib::Headers headers;
  };

  LoopbackServer() {
    server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("X-Reply", "yes");
      res.set_content("hello", "text/plain");
    });
    // Serves POST and PUT alike. The reply names the number of bytes received, so the client can
    // check the length without asking the server object.
    auto echo = [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      seen_ = {req.method, req.path, req.body, req.headers};
      res.set_content("got " + std::to_string(req.body.size()), "text/plain");
    };
    server_.Post("/echo", echo);
    server_.Put("/echo", echo);
    server_.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.matches[1]);
      // A 204 reply must not carry a body.
      if (res.status != 204) res.set_content("status page", "text/plain");
    });
    server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(BigBody(), "application/octet-stream");
    });
    server_.Get("/hang", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      // Waiting gives up the lock, so the destructor can set the flag. The predicate covers early
      // wake-ups and a flag set before the wait; the ten seconds bound the hold if nobody releases
      // it.
      released_.wait_for(lock, std::chrono::seconds(10), [this] { return release_; });
      res.set_content("late", "text/plain");
    });
    // The system picks a free port, so runs side by side do not collide. It is bound before the
    // thread starts, and Url needs the number.
    port_ = server_.bind_to_any_port("127.0.0.1");
    // The loop below keeps the constructor from returning until the server is running, so a test
    // can connect at once.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  // Order matters: a handler held in /hang is released first, otherwise stopping could wait up to
  // ten seconds for it. The join comes last, because destroying a joinable thread ends the
  // process.
  ~LoopbackServer() {
    {
      std::lock_guard lock(mutex_);
      release_ = true;
    }
    released_.notify_all();
    server_.stop();
    thread_.join();
  }

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // Returns a copy made under the lock, so a later request cannot change it while the test reads.
  Seen seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  // 300 * 1024 = 307200 bytes of repeating letters: index 25 is 'z' and index 26 is 'a' again.
  // Handler and test both compute it, so the two sides need no shared file.
  static std::string BigBody() {
    std::string s(300 * 1024, '\0');
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>('a' + i % 26);
    return s;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
  Seen seen_;
};

// Accepts one connection and keeps the raw request bytes: what went over the
// wire, headers with empty values included (the loopback server drops those).
class RawCaptureServer {
 public:
  RawCaptureServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and bind picks a free one; getsockname reads back which.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener_, 1);
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started after listen, so a client that connects before the thread reaches accept waits in
    // the queue.
    thread_ = std::thread([this] { Serve(); });
  }
  // On Linux, shutting down a listening socket makes a blocked accept return an error. Serve then
  // leaves, and the join can finish even if no client ever came.
  ~RawCaptureServer() {
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/raw"; }
  // Empty until Serve has read the request.
  std::string request() {
    std::lock_guard lock(mutex_);
    return raw_;
  }

 private:
  void Serve() {
    int conn = ::accept(listener_, nullptr, nullptr);
    if (conn < 0) return;
    std::string data;
    char buf[4096];
    // npos means the length is not known yet, so the loop keeps reading until the headers are in.
    size_t wanted = std::string::npos;
    while (data.size() < wanted) {
      ssize_t n = ::recv(conn, buf, sizeof buf, 0);
      // Zero means the client closed, a negative value is an error. Whatever arrived until then is
      // still stored.
      if (n <= 0) break;
      data.append(buf, static_cast<size_t>(n));
      // Searches everything received so far, since the blank line may be split between two reads.
      // The total is worked out once.
      if (auto end = data.find("\r\n\r\n"); end != std::string::npos && wanted == std::string::npos) {
        size_t length = 0;
        // A match beyond the headers belongs to the body and does not count. Without the header
        // the length stays 0; 16 is the length of the name with its colon and space.
        if (auto at = data.find("Content-Length: "); at != std::string::npos && at < end)
          length = std::stoul(data.substr(at + 16));
        // With the blank line starting at byte 96 and a body of 2, the loop reads until it has 96
        // + 4 + 2 = 102 bytes.
        wanted = end + 4 + length;
      }
    }
    {
      // Stored before the reply is sent: once the client has its answer, request() is sure to
      // return the full text.
      std::lock_guard lock(mutex_);
      raw_ = data;
    }
    // The send below leaves out the array's closing zero byte, which is not part of the reply.
    const char reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
    ::send(conn, reply, sizeof reply - 1, 0);
    ::close(conn);
  }
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::string raw_;
};

// Steps frames until the operation is done, at most `maxFrames` frames.
bool RunUntilDone(testing_support::TestEngine& t, const HttpOperation& op, int maxFrames = 500) {
  auto& transport = Http::System()->transport();
  for (int i = 0; i < maxFrames && !op.isDone; ++i) {
    t.Step();
    // Skipped after the frame that finishes the operation. Without this wait, the frames could be
    // used up before the server has had time to answer.
    if (!op.isDone) transport.WaitForActivity(10);
  }
  return op.isDone;
}

HttpRequest Request(HttpMethod method, std::string url) {
  HttpRequest r;
  r.method = method;
  r.url = std::move(url);
  // A stalled server then ends the operation with a time-out, and the test gets an error to
  // report.
  r.timeoutSeconds = 5;
  return r;
}

}  // namespace

TEST(HttpLoopback, GetReturnsStatusBodyAndHeaders) {
  // Declared before the engine and so destroyed after it: the client side is gone when the server
  // stops.
  LoopbackServer server;
  testing_support::TestEngine t;
  // No transport is set in the options here, so this also checks that curl is the default.
  EXPECT_STREQ(Http::System()->transport().Name(), "curl");
  auto op = Http::Send(Request(HttpMethod::Get, server.Url("/hello")));
  ASSERT_TRUE(RunUntilDone(t, *op));
  EXPECT_EQ(op->response.error, HttpError::None) << op->response.errorText;
  EXPECT_EQ(op->response.statusCode, 200);
  EXPECT_EQ(op->response.text(), "hello");
  EXPECT_EQ(op->response.GetHeader("x-reply"), "yes");
}

TEST(HttpLoopback, UploadsSendExactlyTheBodyAndHeadersGiven) {
  LoopbackServer server;
  testing_support::TestEngine t;
  // The keys are out of alphabetical order and the last two-byte sequence is one UTF-8 letter, so
  // sorting or re-encoding would show. The text is 16 bytes long, and the reply must say "got 16".
  const std::string json = "{\"b\":1,\"a\":\"\xC3\xA9\"}";

  HttpRequest post = Request(HttpMethod::Post, server.Url("/echo"));
  post.body.assign(json.begin(), json.end());
  post.SetHeader("Content-Type", "application/json");
  post.SetHeader("Lumafox-Token", "t0k");
  auto op = Http::Send(post);
  ASSERT_TRUE(RunUntilDone(t, *op));
  EXPECT_EQ(op->response.text(), "got " + std::to_string(json.size()));
  auto seen = server.seen();
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.body, json);
  EXPECT_EQ(seen.headers.find("Lumafox-Token")->second, "t0k");
  EXPECT_EQ(seen.headers.find("Content-Type")->second, "application/json");
  // libcurl can add an Expect header to uploads by itself; none may reach the server.
  EXPECT_EQ(seen.headers.count("Expect"), 0u);

  // By default libcurl labels a POST as form data. Coming after the JSON request, this one also
  // shows that no header is carried over from the request before.
  auto bare = Http::Send(Request(HttpMethod::Post, server.Url("/echo")));
  ASSERT_TRUE(RunUntilDone(t, *bare));
  seen = server.seen();
  EXPECT_EQ(seen.body, "");
  EXPECT_EQ(seen.headers.count("Content-Type"), 0u) << "no body, no content type";
  EXPECT_EQ(seen.headers.count("Lumafox-Token"), 0u);

  HttpRequest put = Request(HttpMethod::Put, server.Url("/echo"));
  put.body = {'x', 'y'};
  auto putOp = Http::Send(put);
  ASSERT_TRUE(RunUntilDone(t, *putOp));
  EXPECT_EQ(server.seen().method, "PUT");
  EXPECT_EQ(server.seen().body, "xy");
}

TEST(HttpLoopback, AHeaderWithAnEmptyValueIsStillSent) {
  RawCaptureServer raw;
  testing_support::TestEngine t;
  HttpRequest post = Request(HttpMethod::Post, raw.Url());
  // In a libcurl header list, a name with a colon and nothing after it removes the header. An
  // empty value needs a form of its own, which this test guards.
  post.SetHeader("Lumafox-Token", "");
  post.body = {'{', '}'};
  auto op = Http::Send(post);
  ASSERT_TRUE(RunUntilDone(t, *op));
  EXPECT_EQ(op->response.text(), "ok");
  const std::string wire = raw.request();
  EXPECT_TRUE(wire.starts_with("POST /raw HTTP/1.1\r\n")) << wire;
  EXPECT_NE(wire.find("\r\nLumafox-Token:\r\n"), std::string::npos) << wire;
  // A body without a given type must not get one from the library.
  EXPECT_EQ(wire.find("Content-Type"), std::string::npos) << wire;
  // The body follows the blank line directly, and nothing comes after it.
  EXPECT_TRUE(wire.ends_with("\r\n\r\n{}")) << wire;
}

TEST(HttpLoopback, StatusCodesMapToErrorKinds) {
  LoopbackServer server;
  testing_support::TestEngine t;
  const std::pair<int, HttpError> cases[] = {
      {200, HttpError::None}, {204, HttpError::None}, {404, HttpError::ProtocolError}, {500, HttpError::ProtocolError}};
  for (auto [status, error] : cases) {
    auto op = Http::Send(Request(HttpMethod::Get, server.Url("/status/" + std::to_string(status))));
    ASSERT_TRUE(RunUntilDone(t, *op)) << status;
    EXPECT_EQ(op->response.statusCode, status);
    EXPECT_EQ(op->response.error, error) << status;
    // The server's page must survive an error status, so a caller can show or parse it.
    if (error == HttpError::ProtocolError) {
      EXPECT_EQ(op->response.text(), "status page");
    }
  }
  auto op = Http::Send(Request(HttpMethod::Get, server.Url("/status/404")));
  ASSERT_TRUE(RunUntilDone(t, *op));
  // The text is the status line, not the page's body.
  EXPECT_EQ(op->response.errorText, "HTTP/1.1 404 Not Found");
}

TEST(HttpLoopback, AServerThatHangsEndsInATimeOut) {
  LoopbackServer server;
  testing_support::TestEngine t;
  HttpRequest req = Request(HttpMethod::Get, server.Url("/hang"));
  // Far below the ten seconds the handler may hold, so the client's limit ends the request first.
  req.timeoutSeconds = 0.3;
  auto op = Http::Send(req);
  ASSERT_TRUE(RunUntilDone(t, *op));
  EXPECT_EQ(op->response.error, HttpError::Timeout);
  EXPECT_EQ(op->response.errorText, "Request timeout");
}

TEST(HttpLoopback, AbortStopsARunningTransfer) {
  LoopbackServer server;
  testing_support::TestEngine t;
  auto op = Http::Send(Request(HttpMethod::Get, server.Url("/hang")));
  // One frame gets the transfer going before it is aborted.
  t.Step();
  op->Abort();
  // The transport drops the transfer within Abort; the operation itself is done one frame later.
  EXPECT_EQ(Http::System()->transport().activeCount(), 0u);
  t.Step();
  ASSERT_TRUE(op->isDone);
  EXPECT_EQ(op->response.errorText, "Request aborted");
}

TEST(HttpLoopback, RefusedAddressesAreConnectionErrors) {
  testing_support::TestEngine t;
  // Port 1 normally has no listener, which gives a refused connection. The other two use schemes
  // that must fail in the same way as an unreachable host.
  for (const char* url : {"http://127.0.0.1:1/", "ftp://127.0.0.1/file", "gopher://127.0.0.1/"}) {
    auto op = Http::Send(Request(HttpMethod::Get, url));
    ASSERT_TRUE(RunUntilDone(t, *op)) << url;
    EXPECT_EQ(op->response.error, HttpError::ConnectionError) << url;
  }
}

TEST(HttpLoopback, StreamsALargeBodyIntoAFile) {
  LoopbackServer server;
  testing_support::TestEngine t;
  HttpRequest req = Request(HttpMethod::Get, server.Url("/big"));
  req.downloadPath = t.dir() / "big.bin";
  auto op = Http::Send(req);
  ASSERT_TRUE(RunUntilDone(t, *op));
  EXPECT_EQ(op->response.error, HttpError::None) << op->response.errorText;
  std::ifstream in(req.downloadPath, std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), {});
  // Compares the whole content, so a lost, repeated or swapped piece shows, not just a wrong size.
  EXPECT_EQ(got, LoopbackServer::BigBody());
}
