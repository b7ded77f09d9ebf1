// The HTTP client over the scripted transport: delivery in the frame, rules,
// error kinds, time-outs, aborts, routines, offline devices, downloads.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/net/Http.h"
#include "support/TestEngine.h"

using namespace platform;
using Reply = FakeHttpTransport::Reply;

namespace {

// Member order matters here: members are initialised as declared, and the lambda that builds the
// engine's options reads `fake`. With `t` first, it would copy a pointer that does not exist yet.
// The shared pointer stays here so a test can add rules and read back the requests.
struct FakeEngine {
  std::shared_ptr<FakeHttpTransport> fake = std::make_shared<FakeHttpTransport>();
  testing_support::TestEngine t{[this] {
    EngineOptions o;
    o.httpTransport = fake;
    return o;
  }()};
};

// Sets the address and leaves the other fields at their defaults, so a test states just what it
// depends on.
HttpRequest Get(std::string url) {
  HttpRequest r;
  r.url = std::move(url);
  return r;
}

// A file that cannot be opened reads as an empty string, because the iterator is at its end from
// the start. Binary mode keeps line ends as they are on disk.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Counts the direct entries, folders included, without descending. A folder that does not exist
// throws.
size_t FilesIn(const std::filesystem::path& dir) {
  size_t n = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

}  // namespace

TEST(HttpFake, CompletesInTheNextFramesPlatformPhaseNeverInsideSend) {
  FakeEngine f;
  f.fake->On("http://api.test/hello", Reply::Ok("hi").WithHeader("X-Reply", "yes"));
  // -1 stands for "not called", a value no frame count takes.
  int calledInFrame = -1;
  HttpRequest req = Get("http://api.test/hello");
  req.method = HttpMethod::Post;
  req.SetHeader("Lumafox-Token", "t0k");
  req.body = {'{', '}'};
  auto op = Http::Send(req, [&](HttpOperation&) { calledInFrame = Time::frameCount(); });
  // Checked before a frame has run: neither the result nor the callback may come from inside Send.
  EXPECT_FALSE(op->isDone);
  EXPECT_EQ(calledInFrame, -1);
  f.t.Step();
  ASSERT_TRUE(op->isDone);
  // The callback reads the frame count itself, so 1 proves it ran during the first stepped frame
  // and not after it.
  EXPECT_EQ(calledInFrame, 1);
  EXPECT_EQ(op->response.statusCode, 200);
  EXPECT_EQ(op->response.error, HttpError::None);
  EXPECT_EQ(op->response.text(), "hi");
  // The rule set "X-Reply" and the lookup uses lower case, so header names must match without
  // regard to case.
  EXPECT_EQ(op->response.GetHeader("x-reply"), "yes");

  ASSERT_EQ(f.fake->requests().size(), 1u);
  const HttpRequest& seen = f.fake->requests()[0];
  EXPECT_EQ(seen.method, HttpMethod::Post);
  EXPECT_EQ(seen.GetHeader("Lumafox-Token"), "t0k");
  EXPECT_EQ(seen.bodyText(), "{}");
}

TEST(HttpFake, DelaysCountFramesAfterTheFirstPossibleOne) {
  for (int delay : {0, 1, 4}) {
    // A new engine for each delay, so that rules and frame counts start afresh.
    FakeEngine f;
    f.fake->On("http://x/", Reply::Ok("late").After(delay));
    auto op = Http::Send(Get("http://x/"));
    // For delay 4 the reply is still out after four frames and arrives in the fifth. For delay 0
    // this steps no frames, and the check below is made straight after Send.
    f.t.Step(delay);
    EXPECT_FALSE(op->isDone) << "delay " << delay;
    f.t.Step();
    EXPECT_TRUE(op->isDone) << "delay " << delay;
  }
}

TEST(HttpFake, NewestMatchingRuleAnswersAndCountedRulesExpire) {
  FakeEngine f;
  f.fake->On(FakeHttpTransport::UrlStartsWith("http://api.test/"), Reply::Ok("general"));
  // The last argument limits the rule to one answer. It wins the first request as the newer match;
  // the second request to the same address then falls back to the prefix rule.
  f.fake->On("http://api.test/a", Reply::Status(500), 1);
  // This rule looks at the method instead of the address. The request to /b also matches the
  // prefix rule, so the reply "put" shows that the newer one is asked first.
  f.fake->On([](const HttpRequest& r) { return r.method == HttpMethod::Put; }, Reply::Ok("put"));

  auto first = Http::Send(Get("http://api.test/a"));
  // The frame in between lets the first request finish with the counted rule before the second is
  // sent.
  f.t.Step();
  auto second = Http::Send(Get("http://api.test/a"));
  HttpRequest put = Get("http://api.test/b");
  put.method = HttpMethod::Put;
  auto third = Http::Send(put);
  auto unmatched = Http::Send(Get("http://elsewhere/"));
  f.t.Step();

  EXPECT_EQ(first->response.statusCode, 500);
  EXPECT_EQ(second->response.text(), "general");
  EXPECT_EQ(third->response.text(), "put");
  // Without a matching rule the fake answers as if the host could not be reached, so a mistyped
  // address shows up as an error and not as an empty success.
  EXPECT_EQ(unmatched->response.error, HttpError::ConnectionError);
  // The log holds both requests to the address, whichever rule answered them.
  EXPECT_EQ(f.fake->RequestsTo("http://api.test/a").size(), 2u);
}

TEST(HttpFake, RepliesMapToErrorKinds) {
  struct Case {
    Reply reply;
    HttpError error;
    std::string text;
  };
  // A status of 404 or 500 gives the HTTP status line as error text, not the body: "missing" does
  // not appear there. A failed transfer passes on the text given to Fail. 204 succeeds although it
  // has no body.
  const Case cases[] = {
      {Reply::Status(200, "ok"), HttpError::None, ""},
      {Reply::Status(204), HttpError::None, ""},
      {Reply::Status(404, "missing"), HttpError::ProtocolError, "HTTP/1.1 404 Not Found"},
      {Reply::Status(500), HttpError::ProtocolError, "HTTP/1.1 500 Internal Server Error"},
      {Reply::Fail(HttpError::ConnectionError, "Cannot connect to destination host"), HttpError::ConnectionError,
       "Cannot connect to destination host"},
      {Reply::Fail(HttpError::Timeout, "Request timeout"), HttpError::Timeout, "Request timeout"},
  };
  for (const auto& c : cases) {
    FakeEngine f;
    f.fake->On("http://x/", c.reply);
    auto op = Http::Send(Get("http://x/"));
    f.t.Step();
    ASSERT_TRUE(op->isDone);
    EXPECT_EQ(op->response.error, c.error) << c.reply.status;
    EXPECT_EQ(op->response.errorText, c.text) << c.reply.status;
    // The two predicates split the failures: a reply with an error status is an HTTP error, while
    // a lost connection or a time-out is a network error. A success is neither.
    EXPECT_EQ(op->response.isHttpError(), c.error == HttpError::ProtocolError);
    EXPECT_EQ(op->response.isNetworkError(),
              c.error == HttpError::ConnectionError || c.error == HttpError::Timeout);
  }
  // A protocol error keeps the server's body.
  FakeEngine f;
  f.fake->On("http://x/", Reply::Status(404, "missing"));
  auto op = Http::Send(Get("http://x/"));
  f.t.Step();
  EXPECT_EQ(op->response.text(), "missing");
}

TEST(HttpFake, AHangingRequestEndsAtItsTimeOutOnTheEngineClock) {
  FakeEngine f;
  f.fake->On("http://slow/", Reply::Hang());
  HttpRequest req = Get("http://slow/");
  // The limit is compared with engine time. Two steps of 0.1 give 0.2, still below 0.3; the third
  // reaches it, so the test needs no real waiting.
  req.timeoutSeconds = 0.3;
  auto timed = Http::Send(req);
  // Keeps the default time-out and must still be open after a hundred more frames.
  auto forever = Http::Send(Get("http://slow/"));
  f.t.Step(2, 0.1f);
  EXPECT_FALSE(timed->isDone);
  f.t.Step(1, 0.1f);
  ASSERT_TRUE(timed->isDone);
  EXPECT_EQ(timed->response.error, HttpError::Timeout);
  EXPECT_EQ(timed->response.errorText, "Request timeout");
  f.t.Step(100);
  EXPECT_FALSE(forever->isDone);
}

TEST(HttpFake, AbortCompletesOnceInTheNextFrameAsAbortedConnection) {
  FakeEngine f;
  f.fake->On("http://slow/", Reply::Hang());
  int calls = 0;
  auto op = Http::Send(Get("http://slow/"), [&](HttpOperation&) { ++calls; });
  // One frame first, so the abort hits a request that is already under way.
  f.t.Step();
  op->Abort();
  // The second abort must change nothing; the count of one callback below depends on it.
  op->Abort();
  EXPECT_FALSE(op->isDone);
  // The transport lets go of the request at once, while the caller hears of it in the next frame.
  // Between the two, the operation is neither active nor done.
  EXPECT_EQ(f.fake->activeCount(), 0u);
  // Three frames rather than one, so a repeated callback would have time to show.
  f.t.Step(3);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(op->response.error, HttpError::ConnectionError);
  EXPECT_EQ(op->response.errorText, "Request aborted");
}

TEST(HttpFake, ACallbackThatThrowsIsLoggedAndTheFrameGoesOn) {
  FakeEngine f;
  f.fake->On("http://x/", Reply::Ok("a"));
  LogCapture cap;
  // Keeps the expected error out of the test output; the capture still receives it. The switch is
  // static and outlasts this engine, so it is turned back on below.
  Log::SetStderrEnabled(false);
  // The returned operation is dropped at once. The request still completes and calls back, so a
  // caller need not hold on to it.
  Http::Send(Get("http://x/"), [](HttpOperation&) { throw std::runtime_error("boom"); });
  // Sent after the throwing one and due in the same frame, so it finishes only if the exception
  // stops at its own callback.
  auto second = Http::Send(Get("http://x/"));
  f.t.Step();
  Log::SetStderrEnabled(true);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "boom"));
  EXPECT_TRUE(second->isDone);
}

namespace {
class Fetcher : public MonoBehaviour {
 public:
  std::string result;
  int resumedInFrame = -1;
  // The address is taken by value: the routine suspends and outlives the argument, and a reference
  // would dangle after the first wait.
  Routine Fetch(std::string url) {
    auto op = Http::Send(Get(url));
    // Suspends until the operation is done. The response is read after this point, through the
    // `op` kept alive by the routine.
    co_await op;
    result = op->response.text();
    resumedInFrame = Time::frameCount();
  }
};
}  // namespace

TEST(HttpFake, RoutinesAwaitTheOperation) {
  FakeEngine f;
  f.fake->On("http://x/", Reply::Ok("body").After(2));
  auto* fetcher = GameObject::Create("fetcher")->AddComponent<Fetcher>();
  fetcher->StartCoroutine(fetcher->Fetch("http://x/"));
  // A delay of 2 means the reply comes in frame 3, so after two frames the routine is still
  // waiting.
  f.t.Step(2);
  EXPECT_EQ(fetcher->result, "");
  f.t.Step();
  EXPECT_EQ(fetcher->result, "body");
  // Completion and resumption fall in the same frame; the routine does not lose one in between.
  EXPECT_EQ(fetcher->resumedInFrame, 3);
}

TEST(HttpFake, AnUnreachableDeviceFailsRequestsWithoutTouchingTheWire) {
  FakeEngine f;
  f.fake->On("http://x/", Reply::Ok("never"));
  // The rule above would answer this address, so the error can only come from the reachability
  // check made before the transport is asked.
  Application::SetInternetReachability(NetworkReachability::NotReachable);
  auto op = Http::Send(Get("http://x/"));
  f.t.Step();
  EXPECT_EQ(op->response.error, HttpError::ConnectionError);
  EXPECT_TRUE(f.fake->requests().empty());
}

TEST(HttpFake, FileDownloadsReplaceTheTargetOnlyOnSuccess) {
  FakeEngine f;
  const auto dir = f.t.dir() / "cache";
  std::filesystem::create_directories(dir);
  const auto target = dir / "image.png";
  // The temporary stream closes at the end of the statement, so "old" is on disk before the first
  // request.
  std::ofstream(target) << "old";

  f.fake->On("http://cdn/ok", Reply::Ok("new bytes").InChunks(3));
  f.fake->On("http://cdn/500", Reply::Status(500, "server page"));
  f.fake->On("http://cdn/down", Reply::Fail(HttpError::ConnectionError, "reset"));

  // Two ways to fail: a complete reply with an error page, whose text must not reach the file, and
  // a connection that breaks.
  for (const char* failing : {"http://cdn/500", "http://cdn/down"}) {
    HttpRequest req = Get(failing);
    req.downloadPath = target;
    auto op = Http::Send(req);
    f.t.Step();
    EXPECT_FALSE(op->response.succeeded()) << failing;
    EXPECT_EQ(ReadAll(target), "old") << failing;
    EXPECT_EQ(FilesIn(dir), 1u) << "no temporary file is left behind";
  }

  HttpRequest req = Get("http://cdn/ok");
  req.downloadPath = target;
  auto op = Http::Send(req);
  f.t.Step();
  EXPECT_TRUE(op->response.succeeded());
  // The bytes went to the file, so the response holds no second copy.
  EXPECT_TRUE(op->response.body.empty());
  EXPECT_EQ(ReadAll(target), "new bytes");
  EXPECT_EQ(FilesIn(dir), 1u);

  HttpRequest nowhere = Get("http://cdn/ok");
  // The server's reply is good but the folder is missing, so the failure is reported as a data
  // processing error and not as a network one.
  nowhere.downloadPath = f.t.dir() / "missing-folder" / "x.png";
  auto bad = Http::Send(nowhere);
  f.t.Step();
  EXPECT_EQ(bad->response.error, HttpError::DataProcessingError);
}

namespace {
struct RecordingHandler : DownloadHandler {
  std::vector<std::string> chunks;
  size_t limit = 0;
  bool refuse = false;
  int completed = 0, discarded = 0;
  bool ReceiveData(std::span<const uint8_t> c) override {
    // A refused chunk is not recorded; returning false tells the client to stop.
    if (refuse) return false;
    // Copies the bytes, since a span does not own what it points to.
    chunks.emplace_back(c.begin(), c.end());
    return true;
  }
  void CompleteContent() override { ++completed; }
  void Discard() override { ++discarded; }
  size_t MaxChunkSize() const override { return limit; }
};
}  // namespace

TEST(HttpFake, DownloadHandlersGetChunksAndExactlyOneEnding) {
  FakeEngine f;
  f.fake->On("http://cdn/a", Reply::Ok("abcdefg").InChunks(4));
  f.fake->On("http://cdn/404", Reply::Status(404, "nope"));

  auto handler = std::make_shared<RecordingHandler>();
  handler->limit = 3;
  HttpRequest req = Get("http://cdn/a");
  req.downloadHandler = handler;
  Http::Send(req);
  f.t.Step();
  // The transport delivers "abcd" and "efg". The limit of 3 cuts the first into "abc" and "d"; the
  // remainder is not joined with the next chunk, and "efg" fits whole.
  EXPECT_EQ(handler->chunks, (std::vector<std::string>{"abc", "d", "efg"}));
  EXPECT_EQ(handler->completed, 1);
  EXPECT_EQ(handler->discarded, 0);

  auto refusing = std::make_shared<RecordingHandler>();
  refusing->refuse = true;
  req.downloadHandler = refusing;
  auto op = Http::Send(req);
  f.t.Step();
  EXPECT_EQ(op->response.error, HttpError::DataProcessingError);
  // A handler that refuses data is still told to discard, once, and gets no completion.
  EXPECT_EQ(refusing->discarded, 1);
  EXPECT_EQ(refusing->completed, 0);

  auto onError = std::make_shared<RecordingHandler>();
  req = Get("http://cdn/404");
  req.downloadHandler = onError;
  Http::Send(req);
  f.t.Step();
  // An error status also ends in a discard, so a handler can treat CompleteContent as the sign of
  // a good download.
  EXPECT_EQ(onError->discarded, 1);
  EXPECT_EQ(onError->completed, 0);
}

TEST(HttpFake, FileAddressesServeOnlyTheReadOnlyDataFolder) {
  auto fake = std::make_shared<FakeHttpTransport>();
  // The process id keeps test runs at the same time out of each other's folders.
  const auto root = std::filesystem::temp_directory_path() / ("lumafox-net-res-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "Config");
  std::ofstream(root / "Config" / "note.txt") << "inside";
  // This file really exists beside the root, so the error for the ".." address below shows a
  // refusal and not just a missing file.
  std::ofstream(root.parent_path() / ("lumafox-net-outside-" + std::to_string(::getpid()))) << "outside";
  {
    EngineOptions o;
    o.httpTransport = fake;
    o.resourcesDir = root;
    // Lives in its own block, so the engine is gone before the folders it reads are removed.
    testing_support::TestEngine t(o);
    struct Case {
      std::string url;
      HttpError error;
      std::string body;
    };
    const Case cases[] = {
        {Http::FileUrl(root / "Config" / "note.txt"), HttpError::None, "inside"},
        {Http::FileUrl(root / "Config" / "absent.txt"), HttpError::ConnectionError, ""},
        {Http::FileUrl(root / ".." / ("lumafox-net-outside-" + std::to_string(::getpid()))),
         HttpError::ConnectionError, ""},
        {"file://relative/path", HttpError::ConnectionError, ""},
    };
    for (const auto& c : cases) {
      auto op = Http::Send(Get(c.url));
      t.Step();
      ASSERT_TRUE(op->isDone) << c.url;
      EXPECT_EQ(op->response.error, c.error) << c.url;
      EXPECT_EQ(op->response.text(), c.body) << c.url;
    }
    // File addresses are answered without the transport, even though one is set.
    EXPECT_TRUE(fake->requests().empty());
  }
  std::filesystem::remove_all(root);
  std::filesystem::remove(root.parent_path() / ("lumafox-net-outside-" + std::to_string(::getpid())));
}
