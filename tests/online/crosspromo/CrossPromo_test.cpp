// Cross-promotion against a loopback backend: the campaign fetch and its
// stored fallback, image downloads into "CrossPromoData", the default
// campaign of the build, the rotation over a tile, impressions and taps, and
// the tile's sprite-sheet animation.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "foundation/OfflineData.h"
#include "online/backend/DeviceInfo.h"
#include "online/backend/GameInfo.h"
#include "online/backend/LumaFoxSDK.h"
#include "online/backend/TrackingManager.h"
#include "online/crosspromo/CrossPromo.h"
#include "online/crosspromo/CrossPromoButton.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/render/Texture.h"
#include "platform/storage/Files.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/FakeBackend.h"
#include "support/TestEngine.h"

using namespace LumaFox;
using testing_support::FakeBackend;

namespace {

constexpr const char* kFetchPath = "player/promo/fetch/v2";
// A little over one cell time: one frame of the tile per engine frame.
constexpr float kFrameStep = 0.051f;

// A native library that reports some apps as installed.
class InstalledApps final : public SDK::NativeSupportLibrary {
 public:
  // Tests fill this set through the fixture's shared pointer after the library is registered, and
  // the lookups see the change because they read the set on each call.
  std::set<std::string> installed;
  std::string GetCountryCode() override { return "DE"; }
  std::string GetAdvertisingId() override { return ""; }
  bool IsAppInstalled(const std::string& bundleID) override { return installed.count(bundleID) > 0; }
};

// Only the size matters to the tests. Two sheets of the same size are expected to encode to the
// same bytes, which lets a downloaded file be compared with a new call.
std::string Png(int w, int h) {
  platform::Texture2D texture(w, h);
  return texture.EncodeToPNG();
}

struct Campaign {
  // The defaults keep the lists in the tests short. An empty bundle is replaced in Reply() by one
  // made from the id, so "a" becomes "co.other.a".
  Campaign(std::string id_, std::string image_, std::string resolution_ = "128x128", std::string bundle_ = "")
      : id(std::move(id_)), image(std::move(image_)), resolution(std::move(resolution_)), bundle(std::move(bundle_)) {}
  std::string id;
  std::string image;  // backend path of the image, "" for none
  std::string resolution;
  std::string bundle;
};

class CrossPromoTest : public ::testing::Test {
 protected:
  // The backend is declared before the engine so that it is destroyed after it and can still be
  // reached while the engine shuts down.
  FakeBackend backend;
  testing_support::TestEngine t;
  GameInfo info;
  std::shared_ptr<InstalledApps> native = std::make_shared<InstalledApps>();
  CrossPromo* promo = nullptr;
  CrossPromoButton* tile = nullptr;
  platform::GameObject* replacement = nullptr;

  // Builds the manager and one tile by hand. The image, name and normal panel are children of the
  // tile and disappear with it. The replacement stands outside, because it has to be visible just
  // when the tile is hidden.
  void SetUp() override {
    SDK::DeviceInfo::Instance()->Reset();
    SDK::DeviceInfo::Instance()->lxUID = "uid-1";
    SDK::LumaFoxSDK::SetNative(native);
    info.SetBackendAddress(backend.BaseUrl());
    info.lumafoxToken = "t0k";
    promo = platform::GameObject::Create("CrossPromo")->AddComponent<CrossPromo>();
    ASSERT_EQ(CrossPromo::Instance(), promo);

    platform::GameObject* tileObject = platform::GameObject::Create("Tile", "RectTransform");
    auto* imageObject = platform::GameObject::Create("Image", "RectTransform");
    imageObject->transform()->SetParent(tileObject->transform(), false);
    auto* nameObject = platform::GameObject::Create("Name", "RectTransform");
    nameObject->transform()->SetParent(tileObject->transform(), false);
    auto* normal = platform::GameObject::Create("Normal");
    normal->transform()->SetParent(tileObject->transform(), false);
    replacement = platform::GameObject::Create("Replacement");
    tile = tileObject->AddComponent<CrossPromoButton>();
    tile->image = imageObject->AddComponent<platform::RawImage>();
    tile->GameName = nameObject->AddComponent<platform::Text>();
    tile->normalPanel = normal;
    tile->replacementObject = replacement;
  }
  void TearDown() override {
    // The native library and DeviceInfo belong to the process, not to the engine, so they would
    // carry over into the next test.
    SDK::LumaFoxSDK::SetNative(nullptr);
    SDK::DeviceInfo::Instance()->Reset();
  }

  // Scripts the reply of campaigns and the images they name.
  std::string Reply(const std::vector<Campaign>& campaigns, int w = 512, int h = 256) {
    platform::Json list = platform::Json::array();
    for (const Campaign& c : campaigns) {
      list.push_back({{"imageLink", c.image.empty() ? "" : backend.Url(c.image)},
                      {"clickedLink", backend.Url("click/" + c.id)},
                      {"name", "Game " + c.id},
                      {"impressionLink", backend.Url("imp/" + c.id)},
                      {"campaignId", c.id},
                      {"bundleId", c.bundle.empty() ? "co.other." + c.id : c.bundle},
                      {"appId", ""},
                      {"resolution", c.resolution}});
      if (!c.image.empty()) backend.On(c.image, FakeBackend::Reply::Ok(Png(w, h)));
    }
    return list.dump();
  }
  // Starts a fetch itself, then runs frames until it is over, waiting on the transport while
  // requests are in flight because the engine's clock stands still. False means it was still
  // fetching when the frames ran out.
  bool Fetch(int maxFrames = 2000) {
    promo->CheckCrossPromoLink(info);
    for (int i = 0; i < maxFrames && promo->IsFetching(); ++i) {
      t.Step(1, 0.0f);
      if (auto* http = platform::Http::System(); http && http->inFlight() > 0) http->transport().WaitForActivity(10);
    }
    return !promo->IsFetching();
  }
  // The routine is run on the manager itself. It loads what ships with the build, so the loop
  // needs no waiting on the network.
  bool LoadDefault() {
    platform::RoutineHandle h = promo->StartCoroutine(promo->LoadDefaultData());
    for (int i = 0; i < 100 && h.IsRunning(); ++i) t.Step(1, 0.0f);
    return !h.IsRunning();
  }
  static std::filesystem::path File(int index) { return CrossPromo::PromoFolder() / CrossPromo::PromoFileName(index); }
  std::vector<std::string> XPromoEvents(const std::string& name) {
    std::vector<std::string> values;
    for (const auto& e : SDK::TrackingManager::Instance()->GetXPromoQueue())
      if (e.eventName == name) values.push_back(e.value);
    return values;
  }
};

TEST_F(CrossPromoTest, TheFetchKeepsCampaignsOfAppsNotInstalledAndDownloadsTheirImages) {
  // Has to be set before the fetch, since that is when campaigns of installed apps are sorted out.
  native->installed = {"co.installed.b"};
  const std::string reply = Reply({{"a", "img/a.png"}, {"b", "img/b.png", "128x128", "co.installed.b"}, {"c", "img/c.png"}});
  backend.On(kFetchPath, FakeBackend::Reply::Ok(reply));

  ASSERT_TRUE(Fetch());

  ASSERT_EQ(promo->campaigns().size(), 2u);
  EXPECT_EQ(promo->campaigns()[0].response.campaignId, "a");
  EXPECT_EQ(promo->campaigns()[1].response.campaignId, "c");
  // The reply is stored word for word, so the text still contains campaign "b" although the list
  // in memory does not.
  EXPECT_EQ(OfflineData::GetString(CrossPromo::PROMO_SAVE, ""), reply);
  EXPECT_EQ(platform::ReadFileText(File(0)), Png(512, 256));
  EXPECT_EQ(platform::ReadFileText(File(1)), Png(512, 256)) << "the second kept campaign is position 1";
  EXPECT_EQ(CrossPromo::PromoFileName(0), "data.bin");
  EXPECT_EQ(CrossPromo::PromoFileName(2), "data2.bin");
  EXPECT_TRUE(promo->HasTexture(0)) << "the first image is preloaded";
  EXPECT_FALSE(promo->HasTexture(1));
  EXPECT_EQ(backend.CountTo("img/b.png"), 0u);

  auto asked = backend.RequestsTo(kFetchPath);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].method, "POST");
  EXPECT_EQ(asked[0].Header("Lumafox-Token"), "t0k");
  // Compared as text, so the order of the keys counts as well as their values.
  EXPECT_EQ(asked[0].body, platform::Json({{"lxUid", "uid-1"}, {"platform", "Android"},
                                           {"bundleId", platform::Application::identifier()}})
                               .dump());
  auto image = backend.RequestsTo("img/a.png");
  ASSERT_EQ(image.size(), 1u);
  EXPECT_EQ(image[0].method, "GET");
  EXPECT_FALSE(image[0].Header("Lumafox-Token"));
}

TEST_F(CrossPromoTest, ASecondFetchWhileOneRunsIsIgnored) {
  backend.On(kFetchPath, FakeBackend::Reply::Ok(Reply({{"a", "img/a.png"}})));
  promo->CheckCrossPromoLink(info);
  // Fetch() below makes a third call. None of the three is separated from the others by a frame,
  // and together they must produce one request.
  promo->CheckCrossPromoLink(info);
  ASSERT_TRUE(Fetch());
  EXPECT_EQ(backend.CountTo(kFetchPath), 1u);
}

TEST_F(CrossPromoTest, TheStoredReplyStandsInWhenTheBackendGivesNone) {
  // Built once outside the loop, which also scripts the stored campaign's image for the rounds
  // that fall back to it.
  const std::string stored = Reply({{"s", "img/s.png"}});
  struct Case {
    const char* name;
    bool refused;
    FakeBackend::Reply reply;
    // The line runs between no answer and a bad one. A refused connection, a 500 or a 204 brings
    // back the stored list, while a 200 counts as the backend's answer even if it is empty or
    // broken, and leaves no campaigns.
    bool expectStored;  // the stored campaign, else none
  };
  const std::vector<Case> cases = {
      {"no connection", true, FakeBackend::Reply::Ok(), true},
      {"server error", false, FakeBackend::Reply::Status(500), true},
      {"other status", false, FakeBackend::Reply::Status(204), true},
      {"empty list", false, FakeBackend::Reply::Ok("[]"), false},
      {"reply not parsable", false, FakeBackend::Reply::Ok("{broken"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written again in each round, because a reply that arrives is stored under the same key.
    OfflineData::SetString(CrossPromo::PROMO_SAVE, stored);
    info.SetBackendAddress(c.refused ? backend.RefusedBaseUrl() : backend.BaseUrl());
    backend.On(kFetchPath, c.reply);
    ASSERT_TRUE(Fetch());
    ASSERT_EQ(promo->campaigns().size(), c.expectStored ? 1u : 0u);
    if (c.expectStored) {
      EXPECT_EQ(promo->campaigns()[0].response.campaignId, "s");
    }
  }
  // A stored reply that does not parse is dropped from storage.
  OfflineData::SetString(CrossPromo::PROMO_SAVE, "[{\"name\": 5}]");
  info.SetBackendAddress(backend.RefusedBaseUrl());
  platform::LogCapture log;
  ASSERT_TRUE(Fetch());
  EXPECT_TRUE(promo->campaigns().empty());
  EXPECT_FALSE(OfflineData::ContainsKey(CrossPromo::PROMO_SAVE));
  EXPECT_TRUE(log.Contains("[CROSSPROMOTE]"));
}

TEST_F(CrossPromoTest, TheCellSizeComesFromTheResolutionAndTheGridFromTheImage) {
  struct Case {
    const char* resolution;
    int w, h;
    int cell;
    platform::Vector2 grid;
  };
  // The number before the "x" gives the cell size, and the grid is the image divided by it:
  // 512/128 = 4 columns and 256/128 = 2 rows. Text that gives no positive number gets 256 here, so
  // 512/256 = 2 and 256/256 = 1. "64x" needs no second number: 128/64 = 2 and 64/64 = 1.
  const std::vector<Case> cases = {
      {"128x128", 512, 256, 128, {4, 2}},
      {"128", 512, 256, 128, {4, 2}},
      {"", 512, 256, 256, {2, 1}},
      {"abcx128", 512, 256, 256, {2, 1}},
      {"0x0", 512, 256, 256, {2, 1}},  // refused: no cell of no size
      {"-64x64", 512, 256, 256, {2, 1}},
      {"64x", 128, 64, 64, {2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resolution);
    backend.On(kFetchPath, FakeBackend::Reply::Ok(Reply({{"a", "img/a.png", c.resolution}}, c.w, c.h)));
    ASSERT_TRUE(Fetch());
    ASSERT_EQ(promo->campaigns().size(), 1u);
    const auto& data = promo->campaigns()[0];
    EXPECT_EQ(data.cellSize, c.cell);
    EXPECT_EQ(data.textureSize, platform::Vector2(static_cast<float>(c.w), static_cast<float>(c.h)));
    EXPECT_EQ(promo->GetGridSize(0), c.grid);
  }
}

TEST_F(CrossPromoTest, ACampaignWithoutItsOwnImageLeavesNoStaleFileBehind) {
  // Files of an older list at positions 0 and 1.
  ASSERT_TRUE(platform::WriteFileAtomic(File(0), Png(64, 64)));
  ASSERT_TRUE(platform::WriteFileAtomic(File(1), Png(64, 64)));
  backend.On(kFetchPath, FakeBackend::Reply::Ok(Reply({{"a", ""}, {"b", "img/missing.png"}, {"c", "img/c.png"}})));
  backend.On("img/missing.png", FakeBackend::Reply::Status(404));

  ASSERT_TRUE(Fetch());

  ASSERT_EQ(promo->campaigns().size(), 3u);
  EXPECT_FALSE(std::filesystem::exists(File(0))) << "no image link";
  EXPECT_FALSE(std::filesystem::exists(File(1))) << "failed download";
  EXPECT_TRUE(std::filesystem::exists(File(2)));
  EXPECT_FALSE(promo->HasTexture(0)) << "an older list's image is not shown for this campaign";
  promo->SetEnableCP(true);
  // The first turn falls to campaign "a", which has no image. The tile stays hidden although the
  // file of "c" is ready, and no impression is reported for something the player did not see.
  promo->UpdateButton(tile, false);
  EXPECT_FALSE(tile->hasContent());
  EXPECT_FALSE(tile->gameObject()->activeSelf());
  EXPECT_TRUE(XPromoEvents("impression_cross_promo").empty());
}

TEST_F(CrossPromoTest, TheRotationShowsEachReadyCampaignInTurnAndReportsIt) {
  backend.On(kFetchPath,
             FakeBackend::Reply::Ok(Reply({{"a", "img/a.png"}, {"b", "img/b.png"}, {"c", "img/c.png"}})));
  ASSERT_TRUE(Fetch());
  promo->SetEnableCP(true);

  std::vector<int> shown;
  // Four calls over three campaigns show the wrap: 0, 1, 2 and back to 0. Each call to
  // UpdateButton is one turn and one impression.
  for (int call = 0; call < 4; ++call) {
    promo->UpdateButton(tile, false);
    shown.push_back(tile->index());
    int held = 0;
    // Adds one for each sheet in memory. Holding no more than two keeps the memory bounded however
    // long the list is.
    for (int i = 0; i < 3; ++i) held += promo->HasTexture(i);
    EXPECT_LE(held, 2) << "only the shown sheet and the next one are held";
    EXPECT_TRUE(promo->HasTexture(tile->index()));
  }
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 0}));
  EXPECT_EQ(XPromoEvents("impression_cross_promo"), (std::vector<std::string>{"a", "b", "c", "a"}));
  // The impression requests go out in the background, so they must have arrived before the
  // backend's counts mean anything.
  ASSERT_TRUE(FakeBackend::Settle(t));
  EXPECT_EQ(backend.CountTo("imp/a"), 2u);
  EXPECT_EQ(backend.CountTo("imp/b"), 1u);
  EXPECT_FALSE(backend.RequestsTo("imp/a")[0].Header("Lumafox-Token"));
  EXPECT_EQ(tile->GameName->text(), "Game a");
}

TEST_F(CrossPromoTest, WithoutReadyCampaignsTheTileShowsTheBuiltInDefaultOrHides) {
  // The only campaign offered is for an app the player already has, so the fetch succeeds but
  // leaves an empty list.
  native->installed = {"co.only.installed"};
  backend.On(kFetchPath, FakeBackend::Reply::Ok(Reply({{"a", "img/a.png", "128x128", "co.only.installed"}})));
  ASSERT_TRUE(Fetch());
  EXPECT_FALSE(promo->HasCrossPromo());
  promo->SetEnableCP(true);

  // The choice falls through in order: a ready campaign, else the default campaign, else the
  // replacement object in place of the tile.
  promo->UpdateButton(tile, false);
  EXPECT_FALSE(tile->gameObject()->activeSelf()) << "no default campaign loaded yet";
  EXPECT_TRUE(replacement->activeSelf());

  ASSERT_TRUE(LoadDefault());
  ASSERT_TRUE(promo->HasDefaultCrossPromo());
  // Index -1 stands for the default campaign, outside the numbering of the fetched list.
  EXPECT_EQ(promo->GetGameName(-1), "Pin Rescue");
  EXPECT_EQ(promo->GetGridSize(-1), platform::Vector2(4, 2));
  promo->UpdateButton(tile, false);
  EXPECT_TRUE(tile->gameObject()->activeSelf());
  EXPECT_FALSE(replacement->activeSelf());
  EXPECT_EQ(tile->index(), -1);
  EXPECT_TRUE(XPromoEvents("impression_cross_promo").empty()) << "the default campaign is never reported";

  // Switching the feature off wins over a loaded default: the tile loses its content as well as
  // its visibility.
  promo->SetEnableCP(false);
  promo->UpdateButton(tile, false);
  EXPECT_FALSE(tile->gameObject()->activeSelf());
  EXPECT_FALSE(tile->hasContent());
}

TEST_F(CrossPromoTest, ATapReportsTheClickAndOpensTheStorePage) {
  // The second campaign has an empty id, to show that the store link then carries no referrer at
  // all.
  backend.On(kFetchPath, FakeBackend::Reply::Ok(Reply({{"a", "img/a.png"}, {"", "img/b.png", "128x128", "co.plain"}})));
  ASSERT_TRUE(Fetch());
  ASSERT_TRUE(LoadDefault());

  promo->OnCrossPromoTap(0);
  promo->OnCrossPromoTap(1);
  promo->OnCrossPromoTap(-1);
  // The referrer is encoded twice: the "=" in "campaign_id=a" becomes %3D, and then its "%"
  // becomes %25, which gives %253D. The default campaign opens its page without a referrer.
  EXPECT_EQ(platform::Application::openedURLs(),
            (std::vector<std::string>{"market://details?id=co.other.a&referrer=campaign_id%253Da",
                                      "market://details?id=co.plain", "market://details?id=co.lumafox.pinrescue"}));
  // Two entries for three taps. The campaign without an id is reported with an empty value, and
  // the default one is not reported.
  EXPECT_EQ(XPromoEvents("clicked_cross_promo"), (std::vector<std::string>{"a", ""}));
  ASSERT_TRUE(FakeBackend::Settle(t));
  auto clicks = backend.RequestsTo("click/a");
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].method, "GET");
  EXPECT_FALSE(clicks[0].Header("Lumafox-Token"));

  // The tile's button taps through to the same report.
  promo->SetEnableCP(true);
  promo->UpdateButton(tile, false);
  tile->OnButtonPressed();
  // The list of opened addresses keeps growing, so the last entry is the one this tap added.
  EXPECT_EQ(platform::Application::openedURLs().back(), "market://details?id=co.other.a&referrer=campaign_id%253Da");
}

TEST_F(CrossPromoTest, LookupsClampTheIndexAndAnEmptyListYieldsNothing) {
  // With no campaigns there is nothing to clamp to, so lookups return a null texture, a zero size
  // and an empty name, and a tap does nothing.
  EXPECT_EQ(promo->GetTexture(0), nullptr);
  EXPECT_EQ(promo->GetGridSize(3), platform::Vector2(0, 0));
  EXPECT_EQ(promo->GetGameName(1), "");
  EXPECT_FALSE(promo->HasTexture(0));
  promo->OnCrossPromoTap(0);
  EXPECT_TRUE(platform::Application::openedURLs().empty()) << "nothing opens for a missing campaign";

  backend.On(kFetchPath, FakeBackend::Reply::Ok(Reply({{"a", "img/a.png"}, {"b", "img/b.png"}})));
  ASSERT_TRUE(Fetch());
  // With two campaigns the valid range is 0 to 1, so 7 becomes 1 and -5 becomes 0. HasTexture does
  // not clamp: for 5 it answers false and not for the last campaign.
  EXPECT_EQ(promo->GetGameName(7), "Game b");
  EXPECT_EQ(promo->GetGameName(-5), "Game a");
  EXPECT_EQ(promo->GetTexture(-3), promo->GetTexture(0));
  EXPECT_FALSE(promo->HasTexture(5));
  promo->DisposeCPData();
  EXPECT_FALSE(promo->HasCrossPromo());
}

// ---------------------------------------------------------------- the tile

TEST_F(CrossPromoTest, TheTileLoopsThroughTheCellsFromTheTopLeft) {
  backend.On(kFetchPath, FakeBackend::Reply::Ok(Reply({{"a", "img/a.png", "128x128"}})));  // 4 x 2 cells
  ASSERT_TRUE(Fetch());
  promo->SetEnableCP(true);
  promo->UpdateButton(tile, false);
  ASSERT_TRUE(tile->hasContent());
  EXPECT_EQ(tile->crossPromoCol(), 4);
  EXPECT_EQ(tile->crossPromoRow(), 2);
  EXPECT_EQ(tile->image->texture(), promo->GetTexture(0));

  struct Frame {
    int frame;
    // Holds the scale in x and y, then the offset in x and y. With 4 x 2 cells the scale is 1/4
    // and 1/2. Frame 3 is column 3 of the top row, offset (0.75, 0.5), and frame 4 starts the
    // lower row at (0, 0).
    platform::Vector4 st;
  };
  // Texture rows run bottom-up, so the top row has the offset 0.5.
  const std::vector<Frame> expected = {{0, {0.25f, 0.5f, 0.0f, 0.5f}},  {1, {0.25f, 0.5f, 0.25f, 0.5f}},
                                       {3, {0.25f, 0.5f, 0.75f, 0.5f}}, {4, {0.25f, 0.5f, 0.0f, 0.0f}},
                                       {7, {0.25f, 0.5f, 0.75f, 0.0f}}, {0, {0.25f, 0.5f, 0.0f, 0.5f}}};
  EXPECT_EQ(tile->textureST(), expected[0].st);
  int at = 0;
  for (size_t i = 1; i < expected.size(); ++i) {
    // A frame that does not lie ahead is reached by going round: from 7 to 0 the target is 0 + 8 =
    // 8, which is one step, and the remainder below brings the counter back to 0.
    const int target = expected[i].frame > at ? expected[i].frame : expected[i].frame + 8;
    for (; at < target; ++at) t.Step(1, kFrameStep);
    at %= 8;
    EXPECT_EQ(tile->crossPromoFrame(), expected[i].frame);
    EXPECT_EQ(tile->textureST(), expected[i].st) << "frame " << expected[i].frame;
    // The image must use the same values as textureST(). They are only put in another order here,
    // size before position.
    const platform::Rect uv = tile->image->uvRect();
    EXPECT_EQ(platform::Vector4(uv.width, uv.height, uv.x, uv.y), expected[i].st);
  }
}

TEST_F(CrossPromoTest, ASheetSmallerThanOneCellShowsWhole) {
  // A whole-number division of 100 by 256 gives 0 cells, so the grid has to be held at 1 x 1 or
  // the tile would have nothing to divide its sheet by.
  backend.On(kFetchPath, FakeBackend::Reply::Ok(Reply({{"a", "img/a.png", "256x256"}}, 100, 100)));
  ASSERT_TRUE(Fetch());
  promo->SetEnableCP(true);
  promo->UpdateButton(tile, false);
  EXPECT_EQ(tile->crossPromoCol(), 1);
  EXPECT_EQ(tile->crossPromoRow(), 1);
  EXPECT_EQ(tile->crossPromoScale(), platform::Vector2(1, 1));
  // With a single cell the animation wraps onto itself, so the frame stays 0 however much time
  // passes.
  t.Step(5, kFrameStep);
  EXPECT_EQ(tile->crossPromoFrame(), 0);
  EXPECT_EQ(tile->textureST(), platform::Vector4(1, 1, 0, 0));
}

TEST_F(CrossPromoTest, ATileWhoseSheetWasDestroyedDrawsNothing) {
  backend.On(kFetchPath, FakeBackend::Reply::Ok(Reply({{"a", "img/a.png"}})));
  ASSERT_TRUE(Fetch());
  promo->SetEnableCP(true);
  promo->UpdateButton(tile, false);
  ASSERT_TRUE(tile->image->enabled());

  // Destroys the sheet while the tile still shows it. The tile is not told, and must drop the
  // texture and switch its image off during the following frames.
  promo->DisposeCPData();
  t.Step(2, kFrameStep);
  EXPECT_FALSE(tile->image->enabled());
  EXPECT_EQ(tile->image->texture(), nullptr);

  // Content shown again draws again.
  ASSERT_TRUE(LoadDefault());
  promo->UpdateButton(tile, false);
  EXPECT_TRUE(tile->image->enabled());
  EXPECT_EQ(tile->image->texture(), promo->GetTexture(-1));
}

}  // namespace

// ---------------------------------------------------------------- no backend

// A build without a backend address sends no fetch (its path alone would be
// taken for a host name); the stored reply stands in as when offline.
TEST(CrossPromoWithoutBackend, NothingIsSentAndTheStoredReplyStandsIn) {
  auto transport = std::make_shared<platform::FakeHttpTransport>();
  // A request sent by mistake would get a valid empty list and leave no campaigns, so the checks
  // on the stored campaign would fail as well as the one on the requests.
  transport->SetFallback(platform::FakeHttpTransport::Reply::Ok("[]"));
  platform::EngineOptions options;
  options.httpTransport = transport;
  testing_support::TestEngine t(options);
  SDK::DeviceInfo::Instance()->Reset();
  SDK::DeviceInfo::Instance()->lxUID = "uid-1";
  GameInfo info;
  info.lumafoxToken = "t0k";
  ASSERT_FALSE(info.HasBackend());
  // Only two keys are given, so this also shows that a campaign with the other keys missing is
  // accepted.
  OfflineData::SetString(CrossPromo::PROMO_SAVE, R"([{"name": "Stored", "campaignId": "s"}])");
  auto* promo = platform::GameObject::Create("CrossPromo")->AddComponent<CrossPromo>();
  platform::LogCapture log;

  promo->CheckCrossPromoLink(info);
  for (int i = 0; i < 100 && promo->IsFetching(); ++i) t.Step(1, 0.0f);

  EXPECT_FALSE(promo->IsFetching());
  // The text after << is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(transport->requests().empty()) << transport->requests().front().url;
  ASSERT_EQ(promo->campaigns().size(), 1u);
  EXPECT_EQ(promo->campaigns()[0].response.campaignId, "s");
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "[CrossPromo]"));
  // This test has no fixture to clean up after it, so the shared user id is cleared by hand.
  SDK::DeviceInfo::Instance()->Reset();
}
