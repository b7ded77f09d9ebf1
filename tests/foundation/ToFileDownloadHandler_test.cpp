// Streaming a download into a file: the old file survives every failure.
#include <gtest/gtest.h>

#include <fstream>

#include "foundation/ToFileDownloadHandler.h"
#include "platform/core/Log.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/net/Http.h"
#include "support/TestEngine.h"

using namespace LumaFox;
using Reply = platform::FakeHttpTransport::Reply;

namespace {

// The members depend on their order: the engine's options read fake, and the folder is made from
// the engine's directory. Moving t above fake would hand the engine a pointer that isn't built
// yet.
struct Downloads {
  std::shared_ptr<platform::FakeHttpTransport> fake = std::make_shared<platform::FakeHttpTransport>();
  testing_support::TestEngine t{[this] {
    platform::EngineOptions o;
    o.httpTransport = fake;
    return o;
  }()};
  std::filesystem::path folder = t.dir() / "CrossPromoData";
  std::filesystem::path file = folder / "campaign.png";
  Downloads() {
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of the statement, so the old content is on disk
    // before a download starts.
    std::ofstream(file) << "old image";
    fake->On("http://cdn/ok", Reply::Ok("new image bytes").InChunks(5));
    fake->On("http://cdn/500", Reply::Status(500, "error page"));
    fake->On("http://cdn/reset", Reply::Fail(platform::HttpError::ConnectionError, "reset"));
    fake->On("http://cdn/slow", Reply::Ok("late bytes").After(3));
  }
  // The handler is shared with the request, so a test can keep its own pointer and inspect the
  // counters afterwards.
  std::shared_ptr<platform::HttpOperation> Get(const std::string& url, std::shared_ptr<ToFileDownloadHandler> h) {
    platform::HttpRequest r;
    r.url = url;
    r.downloadHandler = std::move(h);
    return platform::Http::Send(r);
  }
  std::string Content() const {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Counts whatever lies in the folder, so a partial file left beside the target shows up as 2.
  size_t FilesInFolder() const {
    size_t n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(folder)) ++n;
    return n;
  }
};

}  // namespace

TEST(ToFileDownloadHandler, ACompletedDownloadReplacesTheFile) {
  Downloads d;
  auto h = std::make_shared<ToFileDownloadHandler>(4, d.file.string());
  auto op = d.Get("http://cdn/ok", h);
  EXPECT_EQ(d.Content(), "old image") << "the old file stays until the download completes";
  d.t.Step();
  EXPECT_TRUE(op->response.succeeded());
  EXPECT_EQ(d.Content(), "new image bytes");
  // "new image bytes" is 15 bytes long.
  EXPECT_EQ(h->received, 15);
  EXPECT_EQ(h->expected, -1);
  // With expected still at -1 there is no total to divide by, so progress reads 0 even after a
  // finished download.
  EXPECT_EQ(h->GetProgress(), 0.0f);
  EXPECT_EQ(d.FilesInFolder(), 1u);
}

TEST(ToFileDownloadHandler, AFailedDownloadKeepsTheOldFile) {
  // One reply arrives with an error body, the other breaks at the connection. The text "error
  // page" must not land in the file.
  for (const char* url : {"http://cdn/500", "http://cdn/reset"}) {
    Downloads d;
    auto h = std::make_shared<ToFileDownloadHandler>(4, d.file.string());
    auto op = d.Get(url, h);
    d.t.Step();
    EXPECT_FALSE(op->response.succeeded()) << url;
    // The test never calls Cancel itself; the failure alone leaves the handler cancelled.
    EXPECT_TRUE(h->canceled) << url;
    EXPECT_EQ(d.Content(), "old image") << url;
    EXPECT_EQ(d.FilesInFolder(), 1u) << url;
  }
}

TEST(ToFileDownloadHandler, CancelKeepsTheOldFileAndOnlyCountsLaterData) {
  Downloads d;
  auto h = std::make_shared<ToFileDownloadHandler>(64, d.file.string());
  auto op = d.Get("http://cdn/slow", h);
  d.t.Step();
  // Cancels the handler while the request is still under way. The partial file goes at once, but
  // the request runs on to its end: the 10 bytes of "late bytes" are counted and not written.
  h->Cancel();
  EXPECT_EQ(d.FilesInFolder(), 1u);
  d.t.Step(3);
  ASSERT_TRUE(op->isDone);
  EXPECT_EQ(h->received, 10);
  EXPECT_EQ(d.Content(), "old image");
  EXPECT_EQ(d.FilesInFolder(), 1u);
}

TEST(ToFileDownloadHandler, RefusesChunksWithoutAFile) {
  Downloads d;
  platform::Log::SetStderrEnabled(false);
  platform::LogCapture cap;
  // The parent folder doesn't exist, so the file can't be opened. The constructor logs that and
  // leaves fileStream empty instead of throwing.
  ToFileDownloadHandler h(8, (d.t.dir() / "no-folder" / "x.png").string());
  platform::Log::SetStderrEnabled(true);
  EXPECT_FALSE(h.fileStream);
  EXPECT_TRUE(cap.Contains(platform::LogLevel::Error, "[ToFileDownloadHandler]"));
  const uint8_t chunk[] = {1, 2, 3};
  EXPECT_FALSE(h.ReceiveData(chunk));
  // A refused chunk isn't counted.
  EXPECT_EQ(h.received, 0);

  ToFileDownloadHandler ok(8, (d.folder / "y.png").string());
  // An empty chunk is refused even with an open file, and the next real chunk is still accepted.
  EXPECT_FALSE(ok.ReceiveData({}));
  EXPECT_TRUE(ok.ReceiveData(chunk));
}

TEST(ToFileDownloadHandler, NamesFromARepliesMustStayInTheFolder) {
  Downloads d;
  platform::Log::SetStderrEnabled(false);
  // A name with a subfolder is refused too, although it would stay below the folder.
  for (const char* bad : {"../escape.png", "sub/x.png", "..", ""}) {
    platform::LogCapture cap;
    EXPECT_EQ(ToFileDownloadHandler::InFolder(d.folder, bad), nullptr) << bad;
    EXPECT_EQ(cap.Count(platform::LogLevel::Error), 1u) << bad;
  }
  platform::Log::SetStderrEnabled(true);
  auto h = ToFileDownloadHandler::InFolder(d.folder, "campaign.png");
  ASSERT_TRUE(h);
  EXPECT_EQ(h->filepath, d.file.string());
}
