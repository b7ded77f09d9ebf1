// Streamed replies: chunks reach the caller as they arrive, the time-out
// counts from the latest data, no size limit applies to the stream, an error
// reply keeps its body, and an abort closes the connection. Also the event
// stream reader, fed the same text split every possible way.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/net/EventStream.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/net/Http.h"
#include "support/TestEngine.h"

using namespace platform;

namespace {

// "/stream": "one", then "two" once released, then the end. "/ticks": a
// chunk every 50 ms for 1.5 s, then silence until the client goes.
class StreamServer {
 public:
  StreamServer() {
    server_.Get("/stream", [this](const httplib::Request&, httplib::Response& res) {
      // One counter per request. It is shared because the provider is stored and called again for
      // each piece.
      auto step = std::make_shared<int>(0);
      res.set_chunked_content_provider("text/event-stream", [this, step](size_t, httplib::DataSink& sink) {
        // The first call sends "one" and returns; the library then calls again for the next piece.
        if ((*step)++ == 0) return sink.write("one", 3);
        std::unique_lock lock(mutex_);
        // Has no time limit: the stream stays open until Release or the destructor wakes it.
        wake_.wait(lock, [this] { return release_ || stopping_; });
        if (stopping_) return false;
        // Writing can block on a slow client, so the lock is given up first; otherwise Release and
        // closed() would wait too.
        lock.unlock();
        sink.write("two", 3);
        // Ends the chunked body properly, so the client sees a complete reply and not a broken
        // connection.
        sink.done();
        return true;
      });
    });
    server_.Get("/ticks", [this](const httplib::Request&, httplib::Response& res) {
      auto start = std::chrono::steady_clock::now();
      res.set_chunked_content_provider(
          "text/plain",
          [this, start](size_t, httplib::DataSink& sink) {
            std::unique_lock lock(mutex_);
            // A 50 ms pause that the destructor can cut short.
            wake_.wait_for(lock, std::chrono::milliseconds(50), [this] { return stopping_; });
            if (stopping_) return false;
            lock.unlock();
            if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(1500)) {
              // Silence, but a client that left must be noticed.
              return sink.is_writable();
            }
            // One byte per pause gives about 1500 / 50 = 30 bytes at most before the silence.
            return sink.write("t", 1);
          },
          [this](bool) {
            // The library calls this when the provider is finished with, whether it succeeded or
            // not. That makes it the sign that a connection to /ticks has ended.
            std::lock_guard lock(mutex_);
            ++closed_;
          });
    });
    server_.Get("/refused", [](const httplib::Request&, httplib::Response& res) {
      res.status = 401;
      res.set_content(R"({"error":"Permission denied"})", "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  // The flag ends the waits of both streaming handlers. Without it /stream would wait for good and
  // the join would not return.
  ~StreamServer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // The flag stays set, so a release that comes before the handler waits is not lost, and later
  // streams run straight through.
  void Release() {
    {
      std::lock_guard lock(mutex_);
      release_ = true;
    }
    wake_.notify_all();
  }
  // Counts ended /ticks replies; the other addresses do not add to it.
  int closed() {
    std::lock_guard lock(mutex_);
    return closed_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool release_ = false, stopping_ = false;
  int closed_ = 0;
};

// The default is large because StepUntil moves the engine clock faster than real time. At 0.02 per
// step with at least 2 ms of sleep, its 20 seconds allow at most 10000 steps, or 200 seconds of
// engine time, well below 1000.
HttpRequest Get(std::string url, double timeout = 1000) {
  HttpRequest r;
  r.url = std::move(url);
  r.timeoutSeconds = timeout;
  return r;
}

// Steps frames until the condition holds or 20 seconds of real time have passed. The condition is
// asked once more for the result, so it should have no side effects.
template <class F>
bool StepUntil(testing_support::TestEngine& t, F done, float dt = 0.02f) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done() && std::chrono::steady_clock::now() < until) {
    t.Step(1, dt);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

}  // namespace

TEST(HttpStream, ChunksArriveBeforeTheReplyEndsAndNothingIsKept) {
  StreamServer server;
  testing_support::TestEngine t;
  std::string got;
  auto op = Http::Stream(Get(server.Url("/stream")), [&](std::span<const uint8_t> c) {
    got.append(reinterpret_cast<const char*>(c.data()), c.size());
    // True asks for more data; false would stop the stream.
    return true;
  });
  // The server is still holding "two" back, so this can only succeed if the first chunk is passed
  // on before the reply is complete.
  ASSERT_TRUE(StepUntil(t, [&] { return got == "one"; })) << got << " done " << op->isDone << " " << op->response.errorText;
  // Ten idle frames show that the open stream is not taken for a finished one.
  t.Step(10);
  EXPECT_FALSE(op->isDone);
  server.Release();
  ASSERT_TRUE(StepUntil(t, [&] { return op->isDone; }));
  EXPECT_TRUE(op->response.succeeded()) << op->response.errorText;
  EXPECT_EQ(got, "onetwo");
  // The chunks went to the callback, and the response keeps no second copy.
  EXPECT_TRUE(op->response.body.empty());
}

TEST(HttpStream, TheTimeOutCountsFromTheLatestDataAndAnAbortClosesTheConnection) {
  StreamServer server;
  testing_support::TestEngine t;
  size_t bytes = 0;
  // Engine time runs about as fast as the wall clock here (5 ms steps, 2 ms sleeps and the work).
  const double started = Time::realtimeSinceStartup();
  // Data comes for about 1.5 seconds against a limit of 1.0. Counted from the start, the request
  // would end at 1.0; counted from the latest byte, it ends at about 2.5. The checks on bytes and
  // elapsed time tell the two apart.
  auto op = Http::Stream(Get(server.Url("/ticks"), 1.0), [&](std::span<const uint8_t> c) {
    bytes += c.size();
    return true;
  });
  ASSERT_TRUE(StepUntil(t, [&] { return op->isDone; }, 0.005f));
  EXPECT_EQ(op->response.error, HttpError::Timeout);
  EXPECT_GT(bytes, 5u);
  EXPECT_GT(Time::realtimeSinceStartup() - started, 1.2) << "it lived past its time-out while data came";
  // The time-out must also close the connection, which the server notices a little later.
  EXPECT_TRUE(StepUntil(t, [&] { return server.closed() == 1; }));

  // An empty callback is allowed; the stream runs without one.
  auto aborted = Http::Stream(Get(server.Url("/ticks")), {});
  // Waits until the transport holds the transfer, so the abort meets a running one.
  ASSERT_TRUE(StepUntil(t, [&] { return t->GetSystem<HttpSystem>()->transport().activeCount() == 1; }));
  t.Step(5);
  aborted->Abort();
  ASSERT_TRUE(StepUntil(t, [&] { return aborted->isDone; }));
  EXPECT_EQ(aborted->response.errorText, "Request aborted");
  // The count goes from 1 to 2: the first ending belongs to the timed-out stream, the second to
  // this abort.
  EXPECT_TRUE(StepUntil(t, [&] { return server.closed() == 2; })) << "the server sees the client go";
}

TEST(HttpStream, AnErrorReplyKeepsItsBodyAndGivesTheCallerNothing) {
  StreamServer server;
  testing_support::TestEngine t;
  int calls = 0;
  // The expression counts the call and returns true, so a call would be noticed without stopping
  // the stream.
  auto op = Http::Stream(Get(server.Url("/refused")), [&](std::span<const uint8_t>) { return ++calls > 0; });
  ASSERT_TRUE(StepUntil(t, [&] { return op->isDone; }));
  EXPECT_TRUE(op->response.isHttpError());
  EXPECT_EQ(op->response.statusCode, 401);
  // An error page is kept in the response although this is a stream, because the callback expects
  // stream data and must not see it.
  EXPECT_EQ(op->response.text(), R"({"error":"Permission denied"})");
  EXPECT_EQ(calls, 0);
}

TEST(HttpStream, OnTheFakeASilentStreamTimesOutAndAStreamHasNoSizeLimit) {
  auto fake = std::make_shared<FakeHttpTransport>();
  testing_support::TestEngine t{[&] {
    EngineOptions o;
    o.httpTransport = fake;
    return o;
  }()};
  fake->On("http://db/silent", FakeHttpTransport::Reply::Hang());
  fake->On("http://db/long", FakeHttpTransport::Reply::Ok(std::string(100, 'x')).InChunks(7));
  auto silent = Http::Stream(Get("http://db/silent", 0.3), {});
  // Two steps of 0.1 stay below the limit of 0.3, and the third reaches it.
  t.Step(2, 0.1f);
  EXPECT_FALSE(silent->isDone);
  t.Step(1, 0.1f);
  ASSERT_TRUE(silent->isDone);
  EXPECT_EQ(silent->response.error, HttpError::Timeout);
  // The transport gets 0 while the caller asked for 0.3, so the limit that ended this stream was
  // kept outside the transport.
  EXPECT_EQ(fake->requests().back().timeoutSeconds, 0) << "the transport does not time a stream";

  HttpRequest small = Get("http://db/long");
  // Far below the 100 bytes of the reply. The same request goes out twice: as a stream it
  // succeeds, as a plain Send it fails.
  small.maxResponseBytes = 10;
  std::vector<size_t> chunks;
  auto streamed = Http::Stream(small, [&](std::span<const uint8_t> c) {
    chunks.push_back(c.size());
    return true;
  });
  auto kept = Http::Send(small);
  t.Step(2);
  ASSERT_TRUE(streamed->isDone && kept->isDone);
  EXPECT_TRUE(streamed->response.succeeded()) << streamed->response.errorText;
  // 100 bytes in chunks of 7 make 14 full ones, 98 bytes, and a last one of 2.
  EXPECT_EQ(chunks.size(), 15u);
  EXPECT_EQ(kept->response.error, HttpError::DataProcessingError);

  // A caller that refuses the data stops the stream.
  auto refused = Http::Stream(Get("http://db/long"), [](std::span<const uint8_t>) { return false; });
  t.Step(2);
  ASSERT_TRUE(refused->isDone);
  EXPECT_EQ(refused->response.error, HttpError::DataProcessingError);
}

TEST(EventStreamReader, ReadsTheSameEventsHoweverTheTextIsSplit) {
  // Mixes the three line endings: LF, CRLF and a lone CR. It also has a comment, a value without a
  // space after the colon, an event without a name, and extra blank lines at the end that must
  // yield no event.
  const std::string text =
      ": a comment\n"
      "event: put\n"
      "data: {\"a\":1}\n"
      "\n"
      "event: patch\r\n"
      "data:two\r\n"
      "data: lines\r\n"
      "\r\n"
      "id: 7\r"
      "data: no name\r"
      "\r"
      "bogus\n"
      "\n"
      "\n";
  // Two data lines are joined with a line feed, and an event without a name is called "message".
  const std::vector<EventStreamParser::Event> want = {
      {"put", "{\"a\":1}"}, {"patch", "two\nlines"}, {"message", "no name"}};
  for (size_t split = 0; split <= text.size(); ++split) {
    // Both cut points may be equal, which makes the middle piece empty. Some cuts fall between CR
    // and LF, where a parser could take one line end for two.
    for (size_t second = split; second <= text.size(); second += 5) {
      EventStreamParser parser;
      std::vector<EventStreamParser::Event> got;
      std::vector<std::string> problems;
      auto onEvent = [&](const EventStreamParser::Event& e) {
        got.push_back(e);
        return true;
      };
      auto onProblem = [&](const std::string& p) { problems.push_back(p); };
      parser.Feed(std::string_view(text).substr(0, split), onEvent, onProblem);
      parser.Feed(std::string_view(text).substr(split, second - split), onEvent, onProblem);
      parser.Feed(std::string_view(text).substr(second), onEvent, onProblem);
      ASSERT_EQ(got.size(), want.size()) << "split at " << split << " and " << second;
      for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].name, want[i].name);
        EXPECT_EQ(got[i].data, want[i].data);
      }
      // The unknown line is reported exactly once for every split; the comment and the id line are
      // not problems.
      EXPECT_EQ(problems, std::vector<std::string>{"bogus"});
    }
  }
}

TEST(EventStreamReader, StopsWhenAskedAndDropsOversizedEvents) {
  EventStreamParser parser(16);
  std::vector<std::string> got, problems;
  // The second event carries 22 characters against a limit of 16. It is dropped, and reading goes
  // on with "after".
  const std::string text = "data: short\n\ndata: 0123456789012345678901\n\ndata: after\n\ndata: stop\n\ndata: lost\n\n";
  const bool fed = parser.Feed(
      text,
      [&](const EventStreamParser::Event& e) {
        got.push_back(e.data);
        // Returning false at "stop" makes Feed return false too, and "lost" is not delivered.
        // "stop" itself is in the list because it is stored first.
        return e.data != "stop";
      },
      [&](const std::string& p) { problems.push_back(p); });
  EXPECT_FALSE(fed);
  EXPECT_EQ(got, (std::vector<std::string>{"short", "after", "stop"}));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("longer than 16 bytes"), std::string::npos);
}

TEST(HttpStream, ARequestSentFromInsideAStreamHandlerIsStartedAfterTheStep) {
  StreamServer server;
  testing_support::TestEngine t;
  // The handler runs inside the transport's own callbacks; what it sends there
  // must still go out, and its reply come back.
  std::vector<std::shared_ptr<HttpOperation>> sent;
  auto op = Http::Stream(Get(server.Url("/ticks")), [&](std::span<const uint8_t>) {
    // Limited to three, since the handler runs again for each chunk of a stream that keeps
    // ticking.
    if (sent.size() < 3) sent.push_back(Http::Send(Get(server.Url("/refused"))));
    return true;
  });
  // The size is checked first because all_of is true for an empty list, which would end the wait
  // before anything was sent.
  ASSERT_TRUE(StepUntil(t, [&] {
    return sent.size() == 3 && std::all_of(sent.begin(), sent.end(), [](auto& s) { return s->isDone; });
  }));
  for (auto& s : sent) {
    EXPECT_EQ(s->response.statusCode, 401) << s->response.errorText;
    EXPECT_EQ(s->response.text(), R"({"error":"Permission denied"})");
  }
  // The ticking stream may still be open here, so it is ended by hand and its completion awaited.
  op->Abort();
  ASSERT_TRUE(StepUntil(t, [&] { return op->isDone; }));
}
