// Input from outside that must not cost the game its memory or its data: a
// crafted record file, hostile images from the web, downloads whose rename
// fails, very long downloads; and digests that never fail.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <fstream>

#include "foundation/ToFileDownloadHandler.h"
#include "foundation/Utils.h"
#include "foundation/records/Nrbf.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/render/ImageIO.h"
#include "platform/render/Texture.h"
#include "platform/text/FontBundle.h"
#include "platform/util/Digest.h"
#include "support/TestEngine.h"

using namespace LumaFox;
using Bytes = std::vector<uint8_t>;
using Reply = platform::FakeHttpTransport::Reply;

namespace {

// Silences stderr for one scope, which also holds when an ASSERT returns early. The destructor
// switches it on outright instead of restoring the earlier state, so a nested one would end the
// silence of the outer one.
struct QuietLog {
  QuietLog() { platform::Log::SetStderrEnabled(false); }
  ~QuietLog() { platform::Log::SetStderrEnabled(true); }
};

// Appends the value lowest byte first. The cast to unsigned makes the shifts work on the plain bit
// pattern: -1 becomes ff ff ff ff, and 1 << 20 becomes 00 00 10 00.
void I32(Bytes& b, int32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}
// PNG stores its integers highest byte first, the reverse of I32, so the two helpers cannot be
// swapped.
void U32Be(Bytes& b, uint32_t v) {
  for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The start of a PNG file: its signature and a header chunk of these sizes.
Bytes PngHeader(uint32_t width, uint32_t height) {
  Bytes b = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
  // The length counts only the chunk's data, not its name or checksum: two sizes of 4 bytes and
  // the 5 bytes after them make 13.
  U32Be(b, 13);
  for (char c : std::string("IHDR")) b.push_back(static_cast<uint8_t>(c));
  U32Be(b, width);
  U32Be(b, height);
  // Eight bits per channel, RGBA, then the standard compression, filter and no interlacing, so
  // only the sizes can make this header unusual.
  b.insert(b.end(), {8, 6, 0, 0, 0});
  U32Be(b, 0);  // the checksum is not what is tested
  return b;
}

// Encodes one flat opaque colour into a complete PNG, unlike PngHeader, which stops before any
// pixel data.
Bytes RealPng(int width, int height) {
  platform::ImageData image;
  image.width = width;
  image.height = height;
  // The cast comes before the multiplication, so the pixel count is worked out in size_t and not
  // in int.
  image.pixels.assign(static_cast<size_t>(width) * height, platform::Color32(10, 20, 30, 255));
  const std::string png = platform::EncodePng(image);
  return Bytes(png.begin(), png.end());
}

// Built from a range and not from a C string, so zero bytes inside an image do not cut the reply
// body short.
std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

}  // namespace

// ---------------------------------------------------------------- record files

TEST(HostileRecordFiles, NullRunsCannotBuildMoreThanTheFilesBudget) {
  // 60 arrays of a million nulls each, one null run apiece: well under a
  // kilobyte that once asked for gigabytes.
  Bytes file = {0};
  I32(file, 1);
  I32(file, -1);
  I32(file, 1);
  I32(file, 0);
  for (int32_t id = 1; id <= 60; ++id) {
    file.push_back(16);  // an array of objects
    I32(file, id);
    I32(file, 1 << 20);
    file.push_back(14);  // a run of nulls
    I32(file, 1 << 20);
  }
  file.push_back(11);
  // The sum is 17 bytes of header, 60 times 14 bytes and one last byte: 858 bytes that ask for
  // 62914560 values.
  ASSERT_LT(file.size(), 1024u);
  try {
    Records::nrbf::Read(file);
    FAIL() << "the file was read whole";
  } catch (const Records::RecordFileError& e) {
    // Each array alone stays at 1048576, so the refusal shows that the budget is counted over the
    // whole file and not per array.
    EXPECT_NE(std::string(e.what()).find("more than 1048576 values"), std::string::npos) << e.what();
  }

  // One such array is still within the budget.
  Bytes one(file.begin(), file.begin() + 17 + 14);
  // The slice keeps the 17 header bytes and the first 14-byte array but loses the final byte,
  // which has to be added again. This array uses the budget exactly, so the limit itself is still
  // allowed.
  one.push_back(11);
  const Records::nrbf::Graph graph = Records::nrbf::Read(one);
  EXPECT_EQ(graph.objects.size(), 1u);
}

// ---------------------------------------------------------------- digests

TEST(Digests, Md5MatchesTheReferenceAndNeverFails) {
  const std::pair<const char*, const char*> reference[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (auto [text, hex] : reference) EXPECT_EQ(Utils::EncodeMd5(text), hex) << '"' << text << '"';

  // Every length around the block and padding boundaries, against the crypto library.
  std::string text;
  // The text grows by one letter at the end of each turn, so its size equals length at the check.
  // MD5 works in blocks of 64 bytes and keeps 8 for the length, so padding spills into another
  // block from 56, 120 and 184 bytes; 200 passes all three.
  for (int length = 0; length <= 200; ++length) {
    uint8_t want[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // A crypto library may refuse MD5, for instance under a restricted policy. The comparison is
    // then skipped, and the fixed table above still covers EncodeMd5.
    if (EVP_Digest(text.data(), text.size(), want, &size, EVP_md5(), nullptr) == 1 && size == 16) {
      EXPECT_EQ(Utils::EncodeMd5(text), platform::ToHexLower(std::span<const uint8_t>(want, 16))) << length;
    }
    text.push_back(static_cast<char>('a' + length % 26));
  }
  EXPECT_NE(Utils::EncodeMd5("Level_1"), Utils::EncodeMd5("Level_2"));
}

// ---------------------------------------------------------------- downloads into files

namespace {

// The order of the members matters: fake must exist before t, because the lambda that builds the
// engine's options reads it.
struct Downloads {
  std::shared_ptr<platform::FakeHttpTransport> fake = std::make_shared<platform::FakeHttpTransport>();
  testing_support::TestEngine t{[this] {
    platform::EngineOptions o;
    o.httpTransport = fake;
    return o;
  }()};
};

}  // namespace

TEST(HostileDownloads, AFailedRenameFailsTheDownloadAndLeavesNoTemporary) {
  Downloads d;
  d.fake->On("http://cdn/image", Reply::Ok("new image"));
  // The target is a folder with something in it: nothing can be renamed over it.
  const auto target = d.t.dir() / "image.png";
  std::filesystem::create_directories(target / "inside");
  QuietLog quiet;
  platform::LogCapture cap;
  // The test keeps its own share of the handler, so its state can still be asked after the request
  // is over.
  auto h = std::make_shared<ToFileDownloadHandler>(64, target.string());
  platform::HttpRequest r;
  r.url = "http://cdn/image";
  r.downloadHandler = h;
  auto op = platform::Http::Send(r);
  d.t.Step();
  ASSERT_TRUE(op->isDone);
  EXPECT_FALSE(op->response.succeeded());
  // The transport itself answered with success, so this error can only come from the handler's
  // finishing step, reported back through the response.
  EXPECT_EQ(op->response.error, platform::HttpError::DataProcessingError);
  EXPECT_NE(op->response.errorText.find("Cannot replace file"), std::string::npos) << op->response.errorText;
  EXPECT_FALSE(h->succeeded());
  EXPECT_TRUE(cap.Contains(platform::LogLevel::Error, "[ToFileDownloadHandler]"));
  EXPECT_FALSE(std::filesystem::exists(target.string() + ".download"));
  // The failed replacement must also leave what stood at the target untouched.
  EXPECT_TRUE(std::filesystem::is_directory(target / "inside"));
}

TEST(HostileDownloads, TheByteCounterDoesNotWrapPastTwoGigabytes) {
  Downloads d;
  ToFileDownloadHandler h(1 << 20, (d.t.dir() / "big.bin").string());
  h.Cancel();  // counted from here on, not written
  // One buffer of 1 MiB is passed in again and again, so the test counts gigabytes without holding
  // them.
  const Bytes chunk(1 << 20, 7);
  // 2100 chunks make 2202009600 bytes, above the 2147483647 a signed 32-bit counter can hold. The
  // type is 64 bits wide so that the expected product below does not overflow either.
  const int64_t chunks = 2100;
  for (int64_t i = 0; i < chunks; ++i) ASSERT_TRUE(h.ReceiveData(chunk));
  EXPECT_EQ(h.received, chunks * (1 << 20));
  EXPECT_GT(h.received, int64_t{INT32_MAX});
}

// ---------------------------------------------------------------- images

TEST(HostileImages, OnlySmallPngAndJpegReachTheDecoder) {
  struct Case {
    const char* name;
    Bytes bytes;
    bool accepted;
    const char* why;  // part of the reason when refused
  };
  // 19 bytes that a decoder guessing the format takes for a headerless
  // 65535 x 65535 image.
  const Bytes tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 32, 0, 0};
  Bytes bmp = {'B', 'M'};
  bmp.resize(64, 0);
  // The 4097 x 16 and 16 x 5000 images have only 65552 and 80000 pixels, so they are refused for
  // one long side and not for their area. An empty reason matches any message, so those rows only
  // demand a refusal.
  const Case cases[] = {
      {"a small PNG", RealPng(8, 4), true, ""},
      {"a headerless TGA", tga, false, "not a PNG or JPEG"},
      {"a BMP", bmp, false, "not a PNG or JPEG"},
      {"text", Bytes{'<', 'h', 't', 'm', 'l', '>'}, false, "not a PNG or JPEG"},
      {"nothing", Bytes{}, false, "no image data"},
      {"a PNG of 100000 x 100000", PngHeader(100000, 100000), false, ""},
      {"a PNG of 4097 x 16", PngHeader(4097, 16), false, ""},
      {"a PNG of 16 x 5000", PngHeader(16, 5000), false, ""},
      {"a PNG of 0 x 16", PngHeader(0, 16), false, ""},
      {"a JPEG signature and garbage", Bytes{0xff, 0xd8, 0xff, 0xe0, 0, 0x10, 'J', 'F', 'I', 'F', 0, 1}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ImageInfo info;
    std::string why;
    // The header check and the decoder are asked separately and must agree, so a caller that skips
    // ReadImageInfo is refused as well.
    EXPECT_EQ(platform::ReadImageInfo(c.bytes.data(), c.bytes.size(), info, &why), c.accepted) << why;
    platform::ImageData image;
    std::string decodeWhy;
    EXPECT_EQ(platform::DecodeImage(c.bytes.data(), c.bytes.size(), image, &decodeWhy), c.accepted) << decodeWhy;
    if (c.accepted) {
      EXPECT_EQ(image.width, 8);
      EXPECT_EQ(image.height, 4);
    } else {
      EXPECT_TRUE(image.pixels.empty());
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
  }
}

namespace {

// Adds nothing of its own; it is there because a coroutine is started on a component.
class Host : public platform::MonoBehaviour {};

}  // namespace

TEST(HostileImages, TexturesFromTheWebAreCheckedAndBounded) {
  Downloads d;
  Host* host = platform::GameObject::Create("host")->AddComponent<Host>();
  d.fake->On("http://cdn/ok.png", Reply::Ok(Text(RealPng(8, 4))));
  d.fake->On("http://cdn/tga", Reply::Ok(Text({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 32, 0, 0})));
  d.fake->On("http://cdn/giant.png", Reply::Ok(Text(PngHeader(60000, 60000))));
  d.fake->On("http://cdn/404", Reply::Status(404, "<html>missing</html>"));
  d.fake->On("http://cdn/hang", Reply::Hang());
  // One byte over the limit, the smallest body that must be refused.
  d.fake->On("http://cdn/huge", Reply::Ok(std::string(Utils::MAX_TEXTURE_BYTES + 1, 'x')));

  struct Case {
    const char* url;
    bool texture;
    const char* logged;  // part of the error line when there is none
  };
  const Case cases[] = {
      {"http://cdn/ok.png", true, ""},
      {"http://cdn/tga", false, "not a PNG or JPEG"},
      {"http://cdn/giant.png", false, "is no usable image"},
      {"http://cdn/404", false, "[Load Texture Error]HTTP/1.1 404 Not Found"},
      {"http://cdn/hang", false, "[Load Texture Error]Request timeout"},
      {"http://cdn/huge", false, "larger than 4194304 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    QuietLog quiet;
    platform::LogCapture cap;
    bool called = false;
    platform::Texture2D* got = nullptr;
    // The callback writes to locals of this loop turn by reference, so the coroutine has to be
    // finished before the turn ends.
    host->StartCoroutine(Utils::GetTextureFromURL(c.url, [&](platform::Texture2D* t) {
      called = true;
      got = t;
    }));
    // Past the download's own time-out, in simulated time.
    for (int i = 0; i < 30; ++i) d.t.Step(1, 1.0f);
    EXPECT_EQ(platform::Http::System()->inFlight(), 0u);
    // On failure the callback is not called at all, not even with null; the error line is the only
    // sign.
    EXPECT_EQ(called, c.texture);
    if (c.texture) {
      ASSERT_NE(got, nullptr);
      EXPECT_EQ(got->width(), 8);
      EXPECT_EQ(got->height(), 4);
      // The texture handed to the callback is the receiver's to destroy.
      platform::Destroy(got);
    } else {
      EXPECT_TRUE(cap.Contains(platform::LogLevel::Error, c.logged));
    }
  }
  const auto sent = d.fake->RequestsTo("http://cdn/ok.png");
  // Exactly one request also shows that a good download is not repeated.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].timeoutSeconds, Utils::TEXTURE_TIMEOUT);
  EXPECT_EQ(sent[0].redirects, platform::RedirectPolicy::AnyHost);
  // The request may be redirected to any host, so it must not carry the game's token header.
  EXPECT_FALSE(sent[0].GetHeader("Lumafox-Token"));
}

TEST(StreamingAssetBundles, ABundleIsLoadedAtOnceAndAMissingOneIsNone) {
  testing_support::TestEngine t;
  Host* host = platform::GameObject::Create("host")->AddComponent<Host>();
  std::vector<platform::FontBundle*> got;
  bool missingCalled = false;
  // A pointer that is neither null nor valid, and is never dereferenced: the null check at the end
  // can pass only if the callback really overwrote it.
  platform::FontBundle* missing = reinterpret_cast<platform::FontBundle*>(1);
  host->StartCoroutine(Utils::GetStreamingAssetBundle("Fonts/JA", [&](platform::FontBundle* b) { got.push_back(b); }));
  // Nothing has stepped the engine yet, so the callback must have run inside StartCoroutine
  // itself.
  ASSERT_EQ(got.size(), 1u) << "the bundle is loaded at once, not over the network";
  EXPECT_NE(got[0], nullptr);
  {
    QuietLog quiet;
    platform::LogCapture cap;
    host->StartCoroutine(Utils::GetStreamingAssetBundle("Fonts/NOPE", [&](platform::FontBundle* b) {
      missingCalled = true;
      missing = b;
    }));
    EXPECT_TRUE(cap.Contains(platform::LogLevel::Error, "[AssetBundle]"));
  }
  // Unlike GetTextureFromURL, a failure here still calls back, with null, so callers must check
  // the pointer.
  EXPECT_TRUE(missingCalled);
  EXPECT_EQ(missing, nullptr);
  // Gives the coroutines two more steps while the locals they captured are still alive; t is
  // declared first and so is destroyed after them.
  t.Step(2);
}
