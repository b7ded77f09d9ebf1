// Cross-promotion against hostile campaign hosts: images that are no PNG or
// JPEG or are far too large, a campaign list past its size limit, and an
// image host that never answers while the other campaigns go on.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/OfflineData.h"
#include "online/backend/DeviceInfo.h"
#include "online/backend/GameInfo.h"
#include "online/crosspromo/CrossPromo.h"
#include "platform/core/GameObject.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/render/Texture.h"
#include "platform/storage/Files.h"
#include "support/FakeBackend.h"
#include "support/TestEngine.h"

using namespace LumaFox;
using testing_support::FakeBackend;

namespace {

// Runs a CrossPromo component against a loopback backend that serves both the campaign list and
// the images it links to. A test scripts the replies by path, starts a fetch, and steps engine
// frames until the fetch ends or a time limit passes. It then compares the campaigns, their
// textures, the image files on disk and the captured log. A campaign's position in the list ties
// these together: the same index names its entry, its texture and its file.
constexpr const char* kFetchPath = "player/promo/fetch/v2";

std::string Png(int w, int h) {
  platform::Texture2D texture(w, h);
  return texture.EncodeToPNG();
}

// The start of a PNG whose header claims these sizes.
std::string PngClaiming(uint32_t w, uint32_t h) {
  std::string b = "\x89PNG\r\n\x1a\n";
  auto be = [&b](uint32_t v) {
    // Writes the highest byte first, as PNG requires: 60000 is 0x0000EA60 and becomes 00 00 EA 60.
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<char>(v >> (8 * i)));
  };
  // The length counts only the chunk's data, without its name or CRC: 4 bytes of width, 4 of
  // height and the 5 below make 13.
  be(13);
  b += "IHDR";
  be(w);
  be(h);
  // The explicit length keeps the zero bytes; built from the bare literal, the string would stop
  // after two bytes.
  b += std::string("\x08\x06\x00\x00\x00", 5);
  be(0);
  return b;
}

// The backend is declared before the engine, so it is destroyed after it and outlives the requests
// the engine may still hold.
class HostileCampaigns : public ::testing::Test {
 protected:
  FakeBackend backend;
  testing_support::TestEngine t;
  GameInfo info;
  CrossPromo* promo = nullptr;

  void SetUp() override {
    // DeviceInfo is one shared instance, so it is reset before and after each test to keep this
    // uid out of the others.
    SDK::DeviceInfo::Instance()->Reset();
    SDK::DeviceInfo::Instance()->lxUID = "uid-1";
    info.SetBackendAddress(backend.BaseUrl());
    info.lumafoxToken = "t0k";
    promo = platform::GameObject::Create("CrossPromo")->AddComponent<CrossPromo>();
  }
  void TearDown() override { SDK::DeviceInfo::Instance()->Reset(); }

  std::string List(const std::vector<std::string>& images) {
    platform::Json list = platform::Json::array();
    for (size_t i = 0; i < images.size(); ++i)
      list.push_back({{"imageLink", backend.Url(images[i])},
                      {"name", "Game " + std::to_string(i)},
                      {"campaignId", "c" + std::to_string(i)},
                      {"bundleId", "co.other." + std::to_string(i)},
                      {"resolution", "64x64"}});
    return list.dump();
  }
  // Steps frames until `done`, for at most `limit` of wall-clock time.
  template <class Done>
  bool WaitFor(Done done, std::chrono::seconds limit = std::chrono::seconds(15)) {
    // The limit is measured on the steady clock, so a change of the system time can neither
    // shorten nor prolong the wait.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      t.Step(1, 0.0f);
      // Waiting on the transport while requests are in flight keeps the loop from spinning through
      // frames with nothing to do.
      if (auto* http = platform::Http::System(); http && http->inFlight() > 0) http->transport().WaitForActivity(10);
    }
    // Asks once more, so a condition met by the last step counts even when the deadline has
    // passed.
    return done();
  }
  // Returns false if the fetch is still running at the time limit. This relies on
  // CheckCrossPromoLink raising IsFetching before it returns; otherwise the wait would end at
  // once.
  bool Fetch() {
    promo->CheckCrossPromoLink(info);
    return WaitFor([this] { return !promo->IsFetching(); });
  }
  static std::filesystem::path File(int index) { return CrossPromo::PromoFolder() / CrossPromo::PromoFileName(index); }
};

}  // namespace

TEST_F(HostileCampaigns, AnImageThatIsNoSmallPngOrJpegIsNeitherDecodedNorKept) {
  struct Case {
    const char* name;
    std::string body;
    const char* logged;
  };
  // The TGA body begins with a zero byte, so it needs its length of 19 to be more than an empty
  // string. The last body is one byte over the limit, and its expected line spells the limit out,
  // so changing MAX_IMAGE_BYTES means changing that text too.
  const Case cases[] = {
      {"a headerless TGA", std::string("\0\0\x02\0\0\0\0\0\0\0\0\0\xff\xff\xff\xff\x20\0\0", 19),
       "not a PNG or JPEG image); removed"},
      {"a PNG claiming 60000 x 60000", PngClaiming(60000, 60000), "); removed"},
      {"a captive portal's page", "<html><body>Sign in to the Wi-Fi</body></html>", "not a PNG or JPEG image); removed"},
      {"an image past its size limit", std::string(CrossPromo::MAX_IMAGE_BYTES + 1, 'x'), "larger than 4194304 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend.On(kFetchPath, FakeBackend::Reply::Ok(List({"img/bad", "img/good"})));
    backend.On("img/bad", FakeBackend::Reply::Ok(c.body));
    backend.On("img/good", FakeBackend::Reply::Ok(Png(128, 64)));
    platform::Log::SetStderrEnabled(false);
    platform::LogCapture cap;
    const bool fetched = Fetch();
    // Restored before the first ASSERT, which leaves the test on failure and would otherwise keep
    // stderr off for later tests.
    platform::Log::SetStderrEnabled(true);
    ASSERT_TRUE(fetched);
    // A refused image does not remove its campaign: both entries stay, and only the first lacks a
    // texture.
    ASSERT_EQ(promo->campaigns().size(), 2u);
    EXPECT_FALSE(promo->HasTexture(0));
    EXPECT_FALSE(std::filesystem::exists(File(0))) << "a file that is no image is not decoded again at the next start";
    EXPECT_TRUE(std::filesystem::exists(File(1)));
    EXPECT_TRUE(cap.Contains(c.logged));
  }
}

TEST_F(HostileCampaigns, ACampaignListPastItsSizeLimitKeepsTheStoredOne) {
  const std::string stored = List({"img/s"});
  OfflineData::SetString(CrossPromo::PROMO_SAVE, stored);
  backend.On("img/s", FakeBackend::Reply::Ok(Png(64, 64)));
  // Brackets around spaces are a valid empty JSON array, so only the size can be the reason to
  // refuse it. With a limit of 2097152 the body has 2097154 bytes.
  std::string huge = "[" + std::string(CrossPromo::MAX_REPLY_BYTES, ' ') + "]";
  backend.On(kFetchPath, FakeBackend::Reply::Ok(huge));
  platform::Log::SetStderrEnabled(false);
  platform::LogCapture cap;
  const bool fetched = Fetch();
  platform::Log::SetStderrEnabled(true);
  ASSERT_TRUE(fetched);
  EXPECT_TRUE(cap.Contains(platform::LogLevel::Error, "[CrossPromo]"));
  EXPECT_TRUE(cap.Contains("larger than 2097152 bytes"));
  ASSERT_EQ(promo->campaigns().size(), 1u);
  EXPECT_EQ(promo->campaigns()[0].response.campaignId, "c0");
  EXPECT_EQ(OfflineData::GetString(CrossPromo::PROMO_SAVE, ""), stored);
}

TEST_F(HostileCampaigns, AnImageHostThatHangsHoldsOnlyItsOwnCampaign) {
  backend.On(kFetchPath, FakeBackend::Reply::Ok(List({"img/first", "img/hangs", "img/last"})));
  backend.On("img/first", FakeBackend::Reply::Ok(Png(128, 64)));
  backend.On("img/hangs", FakeBackend::Reply::Hang());
  backend.On("img/last", FakeBackend::Reply::Ok(Png(128, 64)));
  promo->CheckCrossPromoLink(info);
  // The campaigns after the hanging one are downloaded, and the first is
  // ready to show, while the hang goes on.
  ASSERT_TRUE(WaitFor([this] {
    // HungCount shows that the request for the middle image has arrived and is being held; without
    // it the wait could end before the hang had begun.
    return std::filesystem::exists(File(2)) && promo->HasTexture(0) && backend.HungCount() == 1;
  }));
  EXPECT_TRUE(std::filesystem::exists(File(0)));
  // One unanswered image keeps the whole fetch open, even though the other two campaigns are
  // finished.
  EXPECT_TRUE(promo->IsFetching());
  platform::Log::SetStderrEnabled(false);
  backend.ReleaseHung();  // an empty reply: no image for that campaign
  const bool ended = WaitFor([this] { return !promo->IsFetching(); });
  platform::Log::SetStderrEnabled(true);
  ASSERT_TRUE(ended);
  EXPECT_FALSE(promo->HasTexture(1));
  EXPECT_TRUE(promo->HasTexture(0));
}
