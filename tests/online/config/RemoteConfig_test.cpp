// Remote game configuration: the backend's document, the cached "save.bin"
// and the built-in "Config/data.bin", in that order, against a loopback
// backend (and the scripted transport where time-outs need a manual clock).
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/DefaultGameConfig.h"
#include "foundation/OfflineData.h"
#include "foundation/Utils.h"
#include "online/backend/DeviceInfo.h"
#include "online/backend/GameInfo.h"
#include "online/config/RemoteConfig.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/storage/Files.h"
#include "support/FakeBackend.h"
#include "support/TestEngine.h"

using namespace LumaFox;
using testing_support::FakeBackend;

namespace {

constexpr const char* kConfigPath = "game/config";
constexpr const char* kDocPath = "configs/v7.json";
constexpr const char* kProxyPath = "game/proxy";

// Copied during static initialisation, before an engine exists. The tests compare it with what the
// built-in file delivers.
const std::vector<std::string> kShippedLevels = *DefaultGameConfig().levelsData;

// The reviewLevel of 8 differs from the built-in file's 5, so a delivered record shows which
// source it came from. Other keys are left out to let the defaults show through.
std::string Document(const std::string& cfgId, const std::vector<std::string>& levels = {"Maze_1", "PullThePin_2"}) {
  platform::Json doc = {{"cfgId", cfgId}, {"reviewLevel", 8}, {"levelsData", levels}};
  return doc.dump();
}

// The one level matters: a cached record without levels is treated as unreadable, and the built-in
// file would be delivered instead.
GameConfig CachedConfig(const std::string& cfgId) {
  GameConfig c;
  c.cfgId = cfgId;
  c.levelsData = std::vector<std::string>{"Cached_1"};
  return c;
}

// The engine, a host for the routines, the build's settings and a fresh loader.
struct Harness {
  // Only a reference, so the engine must outlive the harness. The fixtures declare the engine
  // first and the harness after it, which destroys them in the right order.
  testing_support::TestEngine& t;
  GameInfo info;
  RemoteConfig config;
  platform::MonoBehaviour* host = nullptr;
  std::vector<GameConfig> delivered;

  // DeviceInfo is shared by the whole process, so it is reset before the user id is set. The id,
  // token and build number given here are the values the request checks expect to see on the wire.
  explicit Harness(testing_support::TestEngine& engine) : t(engine) {
    SDK::DeviceInfo::Instance()->Reset();
    SDK::DeviceInfo::Instance()->lxUID = "uid-1";
    info.remoteConfigAPI = kConfigPath;
    info.lumafoxToken = "t0k";
    info.buildNumber = "42";
    host = platform::GameObject::Create("Host")->AddComponent<platform::MonoBehaviour>();
  }
  ~Harness() { SDK::DeviceInfo::Instance()->Reset(); }

  // The callback captures this harness, so a routine holding it must not run on after the harness
  // is gone. It stores copies, which stay valid after the loader has moved on.
  RemoteConfig::ConfigCallback Collect() {
    return [this](const GameConfig& c) { delivered.push_back(c); };
  }
  // Runs a routine to its end with zero-length frames (the clock stands still).
  bool Run(platform::Routine routine, int maxFrames = 3000) {
    // Real sockets need wall time although the engine's clock does not move. While a request is in
    // flight the loop therefore waits on the transport after each frame, otherwise the frame
    // budget could be spent before the reply arrives. A false result means the routine was still
    // running when the budget ran out.
    platform::RoutineHandle h = host->StartCoroutine(std::move(routine));
    for (int i = 0; i < maxFrames && h.IsRunning(); ++i) {
      t.Step(1, 0.0f);
      if (auto* http = platform::Http::System(); http && http->inFlight() > 0) http->transport().WaitForActivity(10);
    }
    return !h.IsRunning();
  }
  bool Load() { return Run(config.StartLoadingConfig(info, Collect())); }

  std::string StoredUrl() const { return OfflineData::GetString(RemoteConfig::CONFIG_URL_KEY, "<none>"); }
  // Empty both when there is no file and when the file cannot be loaded. A test that uses -> on
  // the result relies on a cache being there.
  std::optional<GameConfig> Cache() const {
    if (!Utils::IsSaveFileExist(RemoteConfig::CONFIG_FILE)) return std::nullopt;
    return Utils::LoadFile<GameConfig>(RemoteConfig::CONFIG_FILE);
  }
  // The file is saved before its URL, and a failed save leaves this function before the URL is
  // stored. The assertion returns from this helper only, not from the test that called it.
  void PrimeCache(const std::string& cfgId, const std::string& url) {
    ASSERT_TRUE(Utils::SaveFile(CachedConfig(cfgId), RemoteConfig::CONFIG_FILE));
    OfflineData::SetString(RemoteConfig::CONFIG_URL_KEY, url);
  }
};

// A loopback backend: the configuration endpoint, the document host and the proxy.
class RemoteConfigTest : public ::testing::Test {
 protected:
  // The order of these members matters: destruction runs backwards, so the harness goes first,
  // then the engine, and the backend last, after the engine that talks to it.
  FakeBackend backend;
  testing_support::TestEngine t;
  Harness h{t};

  void SetUp() override {
    h.info.SetBackendAddress(backend.BaseUrl());
    std::string base = backend.BaseUrl();
    base.pop_back();  // the proxy path begins with "/"
    h.config.PROXY_URL = base + RemoteConfig::PROXY_PATH;
    // The same number as info.buildNumber, so a cache counts as written by this build. Tests that
    // need an updated game store another value, such as "41".
    OfflineData::SetString(RemoteConfig::BUILD_NUMBER_KEY, "42");
  }
  std::string DocUrl() const { return backend.Url(kDocPath); }
  // The endpoint does not return the configuration itself. Its "message" holds the address of the
  // document, which the loader fetches in a second request.
  void BackendNames(const std::string& url) {
    backend.On(kConfigPath, FakeBackend::Reply::Ok(platform::Json{{"message", url}}.dump()));
  }
};

// The full path in one pass: ask the endpoint, fetch the document it names, deliver the record
// once, then cache it together with the URL it came from.
TEST_F(RemoteConfigTest, TheBackendsDocumentIsDeliveredAndCachedUnderItsUrl) {
  BackendNames(DocUrl());
  backend.On(kDocPath, FakeBackend::Reply::Ok(Document("remote-7")));

  ASSERT_TRUE(h.Load());

  ASSERT_EQ(h.delivered.size(), 1u);
  EXPECT_EQ(h.delivered[0].cfgId, "remote-7");
  EXPECT_EQ(h.delivered[0].reviewLevel, 8);
  EXPECT_EQ(h.delivered[0].pushNotificationMinLevel, 15) << "a key the document lacks keeps its default";
  // Cache() is an optional, so this comparison also fails when no file was written.
  EXPECT_EQ(h.Cache(), h.delivered[0]);
  EXPECT_EQ(h.StoredUrl(), DocUrl());
  EXPECT_TRUE(h.config.isOnlineConfigLoaded);
  // The flag must drop at the end of a load, because a load started while it is set ends without
  // doing anything.
  EXPECT_FALSE(h.config.isRequestingConfig);

  // The question: POST with the token and the body keys in declaration order.
  auto asked = backend.RequestsTo(kConfigPath);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].method, "POST");
  EXPECT_EQ(asked[0].Header("Lumafox-Token"), "t0k");
  EXPECT_EQ(asked[0].Header("Content-Type"), "application/json");
  const platform::Json body = platform::Json::parse(asked[0].body);
  // Collected by iteration because comparing JSON objects would not show the order. Sorted keys
  // would come out as buildNumber, bundleId, lxUid, platform, so this list also proves that the
  // order of insertion is kept.
  std::vector<std::string> keys;
  for (auto it = body.begin(); it != body.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"bundleId", "lxUid", "platform", "buildNumber"}));
  EXPECT_EQ(body["bundleId"], platform::Application::identifier());
  EXPECT_EQ(body["lxUid"], "uid-1");
  EXPECT_EQ(body["platform"], "Android");
  // GameInfo holds the build number as the text "42", but the body carries it as a number.
  EXPECT_EQ(body["buildNumber"], 42);

  // The document is a plain GET without the backend's header.
  auto fetched = backend.RequestsTo(kDocPath);
  ASSERT_EQ(fetched.size(), 1u);
  EXPECT_EQ(fetched[0].method, "GET");
  EXPECT_FALSE(fetched[0].Header("Lumafox-Token"));
}

TEST_F(RemoteConfigTest, AnUnchangedUrlDeliversTheCacheWithoutFetchingEvenOnANewBuild) {
  h.PrimeCache("cached", DocUrl());
  // Stored build 41 against the running 42 would rule the cache out if the question had failed.
  // Here the backend names the URL the cache was stored under, and that match decides.
  OfflineData::SetString(RemoteConfig::BUILD_NUMBER_KEY, "41");
  BackendNames(DocUrl());

  ASSERT_TRUE(h.Load());

  ASSERT_EQ(h.delivered.size(), 1u);
  EXPECT_EQ(h.delivered[0].cfgId, "cached");
  EXPECT_EQ(backend.CountTo(kDocPath), 0u);
  EXPECT_TRUE(h.config.isOnlineConfigLoaded);
}

// These replies are readable objects that name no document. That counts as an answer, so the
// online flag is set and the built-in file replaces even a good cache, unlike the unreadable
// replies of the next test.
TEST_F(RemoteConfigTest, AReplyNamingNoDocumentDeliversTheBuiltInFileAndCachesItWithoutUrl) {
  struct Case {
    const char* name;
    FakeBackend::Reply reply;
  };
  const std::vector<Case> cases = {
      {"empty message", FakeBackend::Reply::Ok(R"({"message": ""})")},
      {"message without http", FakeBackend::Reply::Ok(R"({"message": "no document today"})")},
      {"no message", FakeBackend::Reply::Ok("{}")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h.delivered.clear();
    // The round before left the flag set. Without clearing it the check at the end of this round
    // would prove nothing.
    h.config.isOnlineConfigLoaded = false;
    h.PrimeCache("cached", DocUrl());
    backend.On(kConfigPath, c.reply);

    ASSERT_TRUE(h.Load());

    ASSERT_EQ(h.delivered.size(), 1u);
    EXPECT_EQ(h.delivered[0].cfgId, "localConfig");
    EXPECT_EQ(h.delivered[0].levelsData, kShippedLevels);
    EXPECT_EQ(h.Cache(), h.delivered[0]) << "the built-in file replaces the cache";
    // An empty URL cannot equal one the backend names later, so the next named document is fetched
    // and not mistaken for the cached one.
    EXPECT_EQ(h.StoredUrl(), "");
    EXPECT_TRUE(h.config.isOnlineConfigLoaded);
  }
}

TEST_F(RemoteConfigTest, AReplyThatCannotBeReadKeepsTheBackendsCachedConfiguration) {
  // Three of these bodies contain a URL but not as the "message" of a valid object, so a loader
  // that merely searched the text for "http" would be caught out.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"a captive portal's page", "<html><body>Sign in to the hotel network</body></html>"},
      {"invalid JSON", R"({"message": "http://x/doc")"},
      {"message of the wrong type", R"({"message": 7})"},
      {"an array", R"(["http://x/doc"])"},
      {"a bare text", R"("http://x/doc")"},
      {"empty", ""},
  };
  for (const auto& [name, body] : cases) {
    SCOPED_TRACE(name);
    h.delivered.clear();
    h.config.isOnlineConfigLoaded = false;
    h.PrimeCache("from-backend", DocUrl());
    backend.ClearRequests();
    backend.On(kConfigPath, FakeBackend::Reply::Ok(body));
    platform::LogCapture log;

    ASSERT_TRUE(h.Load());

    ASSERT_EQ(h.delivered.size(), 1u);
    EXPECT_EQ(h.delivered[0].cfgId, "from-backend") << "the cache, not the built-in file";
    EXPECT_EQ(h.Cache()->cfgId, "from-backend") << "the cache is not replaced";
    EXPECT_EQ(h.StoredUrl(), DocUrl());
    EXPECT_EQ(backend.CountTo(kDocPath), 0u);
    EXPECT_FALSE(h.config.isOnlineConfigLoaded) << "the backend was not really heard; a later check asks again";
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "[RemoteConfig]"));
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, backend.Url(kConfigPath))) << "the line names the reply";
  }
  // Only a readable document replaces the cache.
  BackendNames(backend.Url("configs/v8.json"));
  backend.On("configs/v8.json", FakeBackend::Reply::Ok(Document("v8")));
  h.delivered.clear();
  ASSERT_TRUE(h.Load());
  ASSERT_EQ(h.delivered.size(), 1u);
  EXPECT_EQ(h.delivered[0].cfgId, "v8");
  EXPECT_EQ(h.Cache()->cfgId, "v8");
}

// Two things are crossed here: how the question fails, and whether the stored build equals the
// running 42. A match delivers the cache. "41" or an empty value delivers the built-in file, since
// a cache from another build may not fit this one.
TEST_F(RemoteConfigTest, AFailedQuestionFallsBackToTheCacheUnlessTheBuildChanged) {
  struct Case {
    const char* name;
    bool refused;                // no connection at all, else the reply below
    FakeBackend::Reply reply;
    const char* storedBuild;
    const char* expectCfg;
    // A 202 is a completed exchange, so it falls back without a "[LumaFox]" error line. A refused
    // connection, a 500 and a dropped reply do log one.
    bool logsError;
  };
  const std::vector<Case> cases = {
      {"no connection", true, FakeBackend::Reply::Ok(), "42", "cached", true},
      {"no connection, new build", true, FakeBackend::Reply::Ok(), "41", "localConfig", true},
      {"server error", false, FakeBackend::Reply::Status(500), "42", "cached", true},
      {"broken reply", false, FakeBackend::Reply::Drop(), "42", "cached", true},
      {"other status", false, FakeBackend::Reply::Status(202, R"({"message": "http://elsewhere/doc"})"), "42",
       "cached", false},
      {"other status, new build", false, FakeBackend::Reply::Status(202), "", "localConfig", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h.delivered.clear();
    // Primed anew in each round, because a round that ends with the built-in file overwrites both
    // the cache and its URL.
    h.PrimeCache("cached", "http://old/doc");
    OfflineData::SetString(RemoteConfig::BUILD_NUMBER_KEY, c.storedBuild);
    h.info.SetBackendAddress(c.refused ? backend.RefusedBaseUrl() : backend.BaseUrl());
    backend.On(kConfigPath, c.reply);
    platform::LogCapture log;

    ASSERT_TRUE(h.Load());

    ASSERT_EQ(h.delivered.size(), 1u);
    EXPECT_EQ(h.delivered[0].cfgId, c.expectCfg);
    EXPECT_EQ(log.Contains(platform::LogLevel::Error, "[LumaFox]"), c.logsError);
    EXPECT_FALSE(h.config.isOnlineConfigLoaded) << "the backend named no document";
  }
}

TEST_F(RemoteConfigTest, AFailedDocumentHostIsRetriedOnceThroughTheProxy) {
  // The document lives on a host that refuses connections; the proxy has it.
  const std::string docUrl = backend.RefusedBaseUrl() + "configs/v8.json?x=1&y=a b";
  BackendNames(docUrl);
  backend.On(kProxyPath, FakeBackend::Reply::Ok(Document("via-proxy")));
  platform::LogCapture log;

  ASSERT_TRUE(h.Load());

  ASSERT_EQ(h.delivered.size(), 1u);
  EXPECT_EQ(h.delivered[0].cfgId, "via-proxy");
  EXPECT_EQ(h.StoredUrl(), docUrl) << "cached under the document's own URL";
  EXPECT_EQ(h.Cache()->cfgId, "via-proxy");
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, " - url: " + docUrl));

  auto proxied = backend.RequestsTo(kProxyPath);
  ASSERT_EQ(proxied.size(), 1u);
  EXPECT_EQ(proxied[0].method, "GET");
  EXPECT_FALSE(proxied[0].Header("Lumafox-Token"));
  EXPECT_EQ(proxied[0].query, "link=" + RemoteConfig::PercentEncode(docUrl));
  // Reserved characters are escaped one by one: ":" becomes %3A, "/" becomes %2F, and a space
  // becomes %20, not "+". The "~" is unreserved and stays as it is.
  EXPECT_EQ(RemoteConfig::PercentEncode("http://h:1/a b?x=1&y=~"), "http%3A%2F%2Fh%3A1%2Fa%20b%3Fx%3D1%26y%3D~");
}

// The whole chain of fallbacks: the document host refuses, the proxy answers 502, and the cache is
// delivered.
TEST_F(RemoteConfigTest, WhenTheProxyFailsTooTheCacheOrTheBuiltInFileIsDelivered) {
  BackendNames(backend.RefusedBaseUrl() + "doc.json");
  backend.On(kProxyPath, FakeBackend::Reply::Status(502));
  h.PrimeCache("cached", "http://old/doc");
  platform::LogCapture log;

  ASSERT_TRUE(h.Load());

  ASSERT_EQ(h.delivered.size(), 1u);
  EXPECT_EQ(h.delivered[0].cfgId, "cached");
  // The old URL has to stay with the old record. If the new one were stored here, the next load
  // would see an unchanged URL and deliver the old cache as if it were the new document.
  EXPECT_EQ(h.StoredUrl(), "http://old/doc");
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "[ProxyRetry-RemoteConfig]"));
  EXPECT_EQ(backend.CountTo(kProxyPath), 1u) << "one try only";
}

// A document has to parse and hold a non-empty list of levels before it counts. A missing, empty,
// null or wrongly typed list is handled like text that is no JSON: an error is logged, and the
// cache and its URL stay untouched.
TEST_F(RemoteConfigTest, ADocumentWithoutLevelsIsNeitherCachedNorDelivered) {
  const std::vector<std::string> documents = {
      R"({"cfgId": "no-levels"})",
      R"({"cfgId": "empty-levels", "levelsData": []})",
      R"({"cfgId": "null-levels", "levelsData": null})",
      R"({"cfgId": "wrong-kind", "levelsData": "PullThePin_1"})",
      "not json at all",
  };
  for (const std::string& doc : documents) {
    SCOPED_TRACE(doc);
    h.delivered.clear();
    h.PrimeCache("cached", "http://old/doc");
    BackendNames(DocUrl());
    backend.On(kDocPath, FakeBackend::Reply::Ok(doc));
    platform::LogCapture log;

    ASSERT_TRUE(h.Load());

    ASSERT_EQ(h.delivered.size(), 1u);
    EXPECT_EQ(h.delivered[0].cfgId, "cached");
    EXPECT_EQ(h.Cache()->cfgId, "cached");
    EXPECT_EQ(h.StoredUrl(), "http://old/doc");
    EXPECT_FALSE(h.config.isOnlineConfigLoaded);
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "[RemoteConfig]"));
  }
  // Without a cache the built-in file stands in.
  Utils::DeleteSaveFile(RemoteConfig::CONFIG_FILE);
  h.delivered.clear();
  ASSERT_TRUE(h.Load());
  ASSERT_EQ(h.delivered.size(), 1u);
  EXPECT_EQ(h.delivered[0].levelsData, kShippedLevels);
}

TEST_F(RemoteConfigTest, ASecondLoadWhileOneRunsEndsAtOnceWithoutCallingBack) {
  BackendNames(DocUrl());
  backend.On(kDocPath, FakeBackend::Reply::Ok(Document("remote-7")));
  int second = 0;
  // Starting the routine runs it up to its first wait, so the requesting flag is already set on
  // the next line without a frame having passed.
  platform::RoutineHandle first = h.host->StartCoroutine(h.config.StartLoadingConfig(h.info, h.Collect()));
  EXPECT_TRUE(h.config.isRequestingConfig);
  // A budget of one frame proves that the second load returns at once and does not wait for the
  // first to finish.
  EXPECT_TRUE(h.Run(h.config.StartLoadingConfig(h.info, [&](const GameConfig&) { ++second; }), 1));
  // Waiting on the first routine from inside Run lets Run's loop keep the network going for it.
  // The handle is passed as a parameter because a coroutine keeps its parameters in its own frame,
  // while the captures of this temporary lambda would be gone after the first suspension.
  ASSERT_TRUE(h.Run([](platform::RoutineHandle r) -> platform::Routine {
    co_await platform::Until([r] { return !r.IsRunning(); });
  }(first)));
  EXPECT_EQ(second, 0);
  EXPECT_EQ(h.delivered.size(), 1u);
  EXPECT_EQ(backend.CountTo(kConfigPath), 1u);

  // Once the backend was heard, checking again does nothing.
  ASSERT_TRUE(h.Run(h.config.StartCheckingNewConfig(h.info, h.Collect())));
  EXPECT_EQ(h.delivered.size(), 1u);
  EXPECT_EQ(backend.CountTo(kConfigPath), 1u);
}

// The offline start delivers the built-in file but leaves isOnlineConfigLoaded unset, so a second
// check asks again. The caller's callback therefore has to cope with a second record replacing the
// first.
TEST_F(RemoteConfigTest, AfterAnOfflineStartCheckingAgainDeliversTheBackendsRecordToo) {
  h.info.SetBackendAddress(backend.RefusedBaseUrl());
  ASSERT_TRUE(h.Run(h.config.StartCheckingNewConfig(h.info, h.Collect())));
  ASSERT_EQ(h.delivered.size(), 1u);
  EXPECT_EQ(h.delivered[0].cfgId, "localConfig");

  h.info.SetBackendAddress(backend.BaseUrl());
  BackendNames(DocUrl());
  backend.On(kDocPath, FakeBackend::Reply::Ok(Document("remote-7")));
  ASSERT_TRUE(h.Run(h.config.StartCheckingNewConfig(h.info, h.Collect())));
  ASSERT_EQ(h.delivered.size(), 2u);
  EXPECT_EQ(h.delivered[1].cfgId, "remote-7");
}

// ---------------------------------------------------------------- offline sources

TEST_F(RemoteConfigTest, OfflineTheCacheIsDeliveredOrTheBuiltInFileWhenForced) {
  h.PrimeCache("cached", "http://old/doc");
  // Unforced, the cache is delivered and its URL kept. The forced call below ignores the same
  // cache, then overwrites it with the built-in record and clears the URL.
  ASSERT_TRUE(h.Run(h.config.LoadOfflineConfig(h.Collect(), false)));
  ASSERT_EQ(h.delivered.size(), 1u);
  EXPECT_EQ(h.delivered[0].cfgId, "cached");
  EXPECT_EQ(h.StoredUrl(), "http://old/doc");

  ASSERT_TRUE(h.Run(h.config.LoadOfflineConfig(h.Collect(), true)));
  ASSERT_EQ(h.delivered.size(), 2u);
  // A reference into the vector, valid only as long as nothing more is delivered.
  const GameConfig& builtIn = h.delivered[1];
  EXPECT_EQ(builtIn.cfgId, "localConfig");
  EXPECT_EQ(builtIn.levelsData, kShippedLevels);
  EXPECT_EQ(builtIn.debugCode, "");
  EXPECT_EQ(builtIn.reviewLevel, 5);
  EXPECT_EQ(builtIn.pushNotificationMinLevel, 15);
  EXPECT_EQ(builtIn.attMinLevel, 5);
  EXPECT_EQ(h.Cache(), builtIn);
  EXPECT_EQ(h.StoredUrl(), "");
  EXPECT_EQ(backend.Count(), 0u);
}

TEST_F(RemoteConfigTest, AnUnreadableCacheIsDeletedAndTheBuiltInFileDelivered) {
  // The full path lets the cases write raw bytes past Utils::SaveFile, which would only produce
  // well-formed files.
  const std::filesystem::path cache = platform::Application::persistentDataPath() / RemoteConfig::CONFIG_FILE;
  struct Case {
    const char* name;
    // A function and not ready bytes, because the write must happen inside the loop: the round
    // before leaves a good built-in record in the cache.
    std::function<void()> write;
  };
  const std::vector<Case> cases = {
      {"garbage", [&] { platform::WriteFileAtomic(cache, std::string_view("not a record")); }},
      {"truncated", [&] {
         // Half of a valid file starts out correctly, so only the missing rest can give it away.
         auto bytes = Records::EncodeRecordFile(CachedConfig("cached"));
         bytes.resize(bytes.size() / 2);
         platform::WriteFileAtomic(cache, bytes);
       }},
      {"no levels", [&] { Utils::SaveFile(GameConfig{}, RemoteConfig::CONFIG_FILE); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h.delivered.clear();
    c.write();
    platform::LogCapture log;
    ASSERT_TRUE(h.Run(h.config.LoadOfflineConfig(h.Collect(), false)));
    ASSERT_EQ(h.delivered.size(), 1u);
    EXPECT_EQ(h.delivered[0].levelsData, kShippedLevels);
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "[LumaFox]"));
    EXPECT_EQ(h.Cache()->levelsData, kShippedLevels) << "the built-in file is cached in its place";
  }
}

TEST_F(RemoteConfigTest, ACallbackThatThrowsOnTheCacheDeletesItAndGetsTheBuiltInFileToo) {
  h.PrimeCache("cached", "http://old/doc");
  std::vector<std::string> seen;
  // The id is noted before the throw, so the list shows both calls. An exception from the callback
  // is treated like a damaged cache: the file is dropped and the callback runs again with the
  // built-in record.
  auto picky = [&](const GameConfig& c) {
    seen.push_back(c.cfgId);
    if (c.cfgId == "cached") throw std::runtime_error("cannot use it");
  };
  ASSERT_TRUE(h.Run(h.config.LoadOfflineConfig(picky, false)));
  EXPECT_EQ(seen, (std::vector<std::string>{"cached", "localConfig"}));
  EXPECT_EQ(h.Cache()->cfgId, "localConfig");
}

// ---------------------------------------------------------------- time-outs

// The scripted transport keeps time with the engine's manual clock.
class RemoteConfigTimeoutTest : public ::testing::Test {
 protected:
  // Must be declared before the engine, whose initialiser below copies this pointer into its
  // options. The test keeps its own share to script replies and read the requests.
  std::shared_ptr<platform::FakeHttpTransport> fake = std::make_shared<platform::FakeHttpTransport>();
  testing_support::TestEngine t{[this] {
    platform::EngineOptions o;
    o.httpTransport = fake;
    return o;
  }()};
  Harness h{t};
  static constexpr const char* kBase = "http://backend.test/";
  static constexpr const char* kDoc = "http://docs.test/v9.json";

  void SetUp() override {
    h.info.SetBackendAddress(kBase);
    h.config.PROXY_URL = std::string("http://proxy.test") + RemoteConfig::PROXY_PATH;
    OfflineData::SetString(RemoteConfig::BUILD_NUMBER_KEY, "42");
    fake->On(std::string(kBase) + kConfigPath, platform::FakeHttpTransport::Reply::Ok(
                                                   platform::Json{{"message", kDoc}}.dump()));
  }
  // Matched by prefix because the encoded address of the document follows PROXY_URL. Each
  // comparison adds 0 or 1 to the count.
  size_t ProxyRequests() const {
    size_t n = 0;
    for (const auto& r : fake->requests()) n += r.url.starts_with(h.config.PROXY_URL);
    return n;
  }
};

TEST_F(RemoteConfigTimeoutTest, AHangingDocumentHostIsGivenUpAfterTenSecondsThenTheProxyAndTheCache) {
  fake->On(kDoc, platform::FakeHttpTransport::Reply::Hang());
  fake->On(platform::FakeHttpTransport::UrlStartsWith(h.config.PROXY_URL), platform::FakeHttpTransport::Reply::Hang());
  h.PrimeCache("cached", "http://old/doc");
  // Started by hand and not through Load(), which runs zero-length frames and would not bring the
  // clock to a time-out.
  platform::RoutineHandle run = h.host->StartCoroutine(h.config.StartLoadingConfig(h.info, h.Collect()));

  t.Step(5);  // 0.1 s: the question is answered; the document request (sent at 0.02 s) hangs
  ASSERT_EQ(fake->RequestsTo(kDoc).size(), 1u);
  EXPECT_EQ(fake->RequestsTo(kDoc)[0].timeoutSeconds, RemoteConfig::DOCUMENT_TIMEOUT);
  // The request sent at 0.02 s is due at 10.02 s. The two steps stop on either side of that, at
  // 9.6 s and 10.1 s.
  t.Step(1, 9.5f);  // 9.6 s
  EXPECT_EQ(ProxyRequests(), 0u) << "still waiting for the document host";
  t.Step(1, 0.5f);  // 10.1 s: given up, and the proxy asked in the same frame
  ASSERT_EQ(ProxyRequests(), 1u);
  EXPECT_TRUE(h.delivered.empty());

  // The proxy request has ten seconds of its own, counted from 10.1 s and not from the start of
  // the load, so it ends at 20.1 s.
  t.Step(1, 9.5f);  // 19.6 s
  EXPECT_TRUE(h.delivered.empty()) << "still waiting for the proxy";
  t.Step(1, 0.5f);  // 20.1 s
  ASSERT_EQ(h.delivered.size(), 1u);
  EXPECT_EQ(h.delivered[0].cfgId, "cached");
  t.Step(3);
  EXPECT_FALSE(run.IsRunning());
  EXPECT_FALSE(h.config.isRequestingConfig);
}

TEST_F(RemoteConfigTimeoutTest, TheQuestionTimesOutAfterFiveSeconds) {
  fake->On(std::string(kBase) + kConfigPath, platform::FakeHttpTransport::Reply::Hang());
  h.PrimeCache("cached", "http://old/doc");
  h.host->StartCoroutine(h.config.StartLoadingConfig(h.info, h.Collect()));
  // The question goes out at 0 s. At 4.9 s it is still open, and three more steps of 0.1 s reach
  // 5.2 s, past the limit of five.
  t.Step(1, 4.9f);
  EXPECT_TRUE(h.delivered.empty());
  t.Step(3, 0.1f);
  ASSERT_EQ(h.delivered.size(), 1u);
  EXPECT_EQ(h.delivered[0].cfgId, "cached");
  // One request in all: when the question itself fails there is no document address, so neither a
  // document host nor the proxy is asked.
  ASSERT_EQ(fake->requests().size(), 1u);
  EXPECT_EQ(fake->requests()[0].timeoutSeconds, RemoteConfig::REQUEST_TIMEOUT);
}

// The proxy is the deployment's: without one configured nobody else is asked
// for a document whose host failed; with one, that one is asked.
class ProxySettingTest : public RemoteConfigTimeoutTest {
 protected:
  void SetUp() override {
    RemoteConfigTimeoutTest::SetUp();
    // The fresh loader drops the PROXY_URL that the base SetUp assigned, so a proxy address can
    // now come only from the setting in GameInfo.
    h.config = RemoteConfig();  // as in a new process
    // An immediate failure and not a hang, so the test can use Load() with its standing clock.
    fake->On(kDoc, platform::FakeHttpTransport::Reply::Fail(platform::HttpError::ConnectionError, "host down"));
    h.PrimeCache("cached", "http://old/doc");
  }
};

TEST_F(ProxySettingTest, OnlyTheConfiguredProxyIsAskedForAFailedDocument) {
  struct Case {
    const char* name;
    const char* proxyAddress;  // the deployment setting, "" for none
    const char* expectCfg;
  };
  // The round without a proxy comes first because it leaves the primed cache alone, while the
  // second caches the proxy's document in its place.
  const Case cases[] = {
      {"no proxy configured", "", "cached"},
      {"the deployment's proxy", "http://proxy.test/", "via-proxy"},
  };
  fake->On(platform::FakeHttpTransport::UrlStartsWith("http://proxy.test/"),
           platform::FakeHttpTransport::Reply::Ok(Document("via-proxy")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake->ClearRequests();
    h.delivered.clear();
    h.info.SetProxyAddress(c.proxyAddress);
    platform::LogCapture log;

    ASSERT_TRUE(h.Load());

    ASSERT_EQ(h.delivered.size(), 1u);
    EXPECT_EQ(h.delivered[0].cfgId, c.expectCfg);
    std::vector<std::string> urls;
    for (const auto& r : fake->requests()) urls.push_back(r.url);
    // The full list in order: the question, the document, then the proxy if there is one. The
    // setting ends with "/" and PROXY_PATH begins with one, so the joined address must hold only
    // one of them.
    std::vector<std::string> expected{std::string(kBase) + kConfigPath, kDoc};
    if (*c.proxyAddress)
      expected.push_back(std::string("http://proxy.test") + RemoteConfig::PROXY_PATH + RemoteConfig::PercentEncode(kDoc));
    EXPECT_EQ(urls, expected);
    // Even with nobody to ask, the proxy step logs its error before the cache is used.
    if (!*c.proxyAddress) {
      EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "[ProxyRetry-RemoteConfig]"));
    }
  }
}

}  // namespace
