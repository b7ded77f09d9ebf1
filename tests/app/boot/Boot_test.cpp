// The start-up of the boot scene, in-process on a manual clock: the offline
// road through the built-in configuration, the online road against a loopback
// backend, the splash's minimum time, the build number written at the end,
// the install time and the conversion value of the first day.
#include <cmath>
#include <filesystem>
#include <limits>
#include <unistd.h>
#include <string>
#include <vector>

#include "app/DefaultGameConfig.h"
#include "app/boot/BootFixture.h"
#include "foundation/Utils.h"
#include "online/ads/MaxMediation.h"
#include "online/config/RemoteConfig.h"
#include "platform/core/Application.h"
#include "platform/core/Json.h"
#include "lumafox_paths.h"

namespace boot_tests {
namespace {

using LumaFox::OfflineData;
using LumaFox::SDK::SaveString;
using testing_support::FakeBackend;

// Boots the real scene frame by frame and checks what has happened by a given moment: which
// configuration was applied, when the splash gives way, what was stored and which events were
// queued. Offline tests put stored values in place, call LoadBoot and step the clock. Online tests
// register replies with the loopback backend first and also wait for real network traffic, because
// replies do not follow game time. Values and replies meant for the start-up have to be ready
// before LoadBoot, since it begins in the next frame.
constexpr const char* kDocPath = "configs/boot.json";

// Taken from DefaultGameConfig so that the tests follow the list when it changes. The optional is
// dereferenced during static initialisation, so the default configuration must always carry
// levels.
const std::vector<std::string> kBuiltInLevels = *DefaultGameConfig().levelsData;

size_t IndexOf(const std::vector<std::string>& names, const std::string& name) {
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return i;
  // A missing name gives the size, one past the last index, so a result below the size means that
  // the name was found. The online test waits for an event in this way.
  return names.size();
}

// ================================================================ offline

class OfflineBootTest : public BootFixture {};

TEST_F(OfflineBootTest, TheSplashCoversTheBuiltInConfigurationForThreeSecondsThenTheFirstLevelRuns) {
  LoadBoot();
  // The frame rate is already set when loading returns, before the first frame.
  EXPECT_EQ(platform::Application::targetFrameRate(), LumaFox::Boot::BOOT_FRAME_RATE);
  t.Step(1, kDt);
  EXPECT_TRUE(SplashShown());
  EXPECT_TRUE(Queued("loading_start").has_value());
  EXPECT_TRUE(boot->IsNewInstall());

  // Just short of the three seconds. The configuration is applied by now, so it is the splash's
  // minimum time alone that holds the view back.
  StepTo(2.9f);
  EXPECT_TRUE(SplashShown());
  EXPECT_EQ(InGameView(), nullptr) << "the in-game view waits for the splash's minimum time";
  GameApplication* app = GameApplication::Instance();
  ASSERT_TRUE(app->IsRemoteConfigLoaded()) << "the built-in configuration came long before";
  EXPECT_EQ(app->Levels().Names(), kBuiltInLevels) << "the configuration is the level list";
  EXPECT_EQ(LumaFox::SDK::TrackingManager::Instance()->cfgId, "localConfig");
  // The default text tells a preference that was never written from one that was.
  EXPECT_EQ(OfflineData::GetString(SaveString::CFGID, "<none>"), "localConfig");

  ASSERT_TRUE(StepUntil([&] { return InGameView() != nullptr; }));
  EXPECT_GE(Now(), LumaFox::Boot::SPLASH_SECONDS);
  EXPECT_TRUE(SplashShown()) << "the view is pushed under the splash";
  // A start-up broken off here leaves no number behind, and the next one then passes over the
  // cached configuration, as BuildNumberTest shows.
  EXPECT_FALSE(OfflineData::ContainsKey(SaveString::BUILD_NUMBER)) << "written only when booting ends";

  ASSERT_TRUE(StepUntil([&] { return Booted(); }));
  EXPECT_FALSE(SplashShown());
  EXPECT_EQ(OfflineData::GetString(SaveString::BUILD_NUMBER, "<none>"), gameInfo->buildNumber);
  auto loadingEnd = Queued("loading_end");
  ASSERT_TRUE(loadingEnd.has_value());
  // The event's value is the loading time in seconds, written as text. The clock began with the
  // boot, so it must also match the current time within two frames, 2/64 = about 0.03 seconds.
  EXPECT_GE(std::stof(loadingEnd->value), LumaFox::Boot::SPLASH_SECONDS);
  EXPECT_NEAR(std::stof(loadingEnd->value), Now(), 2 * kDt);
  EXPECT_TRUE(log.Contains("Register App For Network Attribution"));

  ASSERT_TRUE(StepUntil([&] { return InGameView()->state == GameView::State::RUN; }));
  EXPECT_EQ(InGameView()->levelName, "PullThePin_1");
  EXPECT_EQ(platform::Application::targetFrameRate(), 60) << "the in-game view raised the frame rate";

  LumaFox::MaxMediation* ads = LumaFox::MaxMediation::Instance();
  // This event comes after the wait for the ads, so once it is queued the ad state can be read
  // without more stepping.
  ASSERT_TRUE(StepUntil([&] { return Queued("sound_mode").has_value(); }));
  EXPECT_TRUE(ads->IsInitialized());
  EXPECT_TRUE(ads->shouldShowBanner) << "the banner is asked for once the ads run";
  // For this event the level field carries the device's LXUID, not a level.
  EXPECT_EQ(Queued("sound_mode")->level, LumaFox::SDK::DeviceInfo::Instance()->LXUID());

  const std::vector<std::string> events = QueuedEvents();
  // Neighbouring comparisons share a name, so the four of them fix one order: open, loading_start,
  // first_open, loading_end, level_attempts_1.
  EXPECT_LT(IndexOf(events, "open"), IndexOf(events, "loading_start"));
  EXPECT_LT(IndexOf(events, "loading_start"), IndexOf(events, "first_open"));
  EXPECT_LT(IndexOf(events, "first_open"), IndexOf(events, "loading_end"));
  EXPECT_LT(IndexOf(events, "loading_end"), IndexOf(events, "level_attempts_1"));
  EXPECT_EQ(backend.Count(), 0u) << "an offline device sends nothing";
}

TEST_F(OfflineBootTest, ASoundModeChangeAfterBootingIsReportedOnce) {
  LoadBoot();
  // The start-up reports the sound mode once itself; waiting for that keeps it out of the count
  // taken next.
  ASSERT_TRUE(StepUntil([&] { return Queued("sound_mode").has_value(); }));
  const size_t before = QueuedEvents().size();
  boot->OnSoundModeChanged("silent");
  // Three frames leave room for a repeated report to show up, which the count of before + 1 then
  // rules out.
  t.Step(3, kDt);
  const auto& queue = LumaFox::SDK::TrackingManager::Instance()->GetQueue();
  ASSERT_EQ(queue.size(), before + 1);
  EXPECT_EQ(queue.back().eventName, "sound_mode");
  EXPECT_EQ(queue.back().value, "silent");
  EXPECT_EQ(queue.back().level, LumaFox::SDK::DeviceInfo::Instance()->LXUID());
  EXPECT_EQ(boot->SoundMode(), "silent");
}

// The cached configuration is trusted only when the last finished start-up
// was of this build; otherwise the built-in file is read again.
struct CacheCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  // Free text that appears only in failure messages.
  const char* what;
  const char* storedBuildNumber;  // nullptr: none stored
  bool sameBuild;                 // store the asset's own build number instead
  // Tells the source: localConfig is the built-in file, cached-9 the cached one.
  const char* expectedCfgId;
};

class BuildNumberTest : public BootFixture, public ::testing::WithParamInterface<CacheCase> {};

TEST_P(BuildNumberTest, TheCachedConfigurationNeedsTheBuildOfTheLastFinishedStartUp) {
  const CacheCase& c = GetParam();
  LumaFox::GameConfig cached;
  // The id and the level differ from the built-in ones, so the source that was used can be told
  // from the cfgId.
  cached.cfgId = "cached-9";
  cached.levelsData = std::vector<std::string>{"TestWin_3"};
  // The cache file is present in all three cases; only the stored build number decides whether it
  // is used.
  ASSERT_TRUE(LumaFox::Utils::SaveFile(cached, LumaFox::RemoteConfig::CONFIG_FILE));
  // The asset's build number is known only at run time, so the table asks for it with a flag. With
  // neither field set nothing is stored, as after a start-up that was broken off.
  if (c.sameBuild)
    OfflineData::SetString(SaveString::BUILD_NUMBER, gameInfo->buildNumber);
  else if (c.storedBuildNumber)
    OfflineData::SetString(SaveString::BUILD_NUMBER, c.storedBuildNumber);

  LoadBoot();
  ASSERT_TRUE(StepUntil([&] { return GameApplication::Instance()->IsRemoteConfigLoaded(); }));
  EXPECT_EQ(LumaFox::SDK::TrackingManager::Instance()->cfgId, c.expectedCfgId) << c.what;
  ASSERT_TRUE(StepUntil([&] { return Booted(); }));
  // Whatever was stored before, a finished start-up leaves its own build number, which lets the
  // next start of this build use the cache.
  EXPECT_EQ(OfflineData::GetString(SaveString::BUILD_NUMBER), gameInfo->buildNumber) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BuildNumberTest,
    ::testing::Values(CacheCase{"Unfinished", "a start-up that never finished", nullptr, false, "localConfig"},
                      CacheCase{"OtherBuild", "another build", "0", false, "localConfig"},
                      CacheCase{"SameBuild", "this build", nullptr, true, "cached-9"}),
    [](const auto& info) { return std::string(info.param.name); });

// A stored install time counts only when it is a non-zero whole number.
struct InstallCase {
  const char* stored;  // nullptr: none stored
  bool newInstall;
};

class InstallTimeTest : public BootFixture, public ::testing::WithParamInterface<InstallCase> {};

TEST_P(InstallTimeTest, OnlyAReadableInstallTimeMakesAKnownInstall) {
  const InstallCase& c = GetParam();
  if (c.stored) OfflineData::SetString(SaveString::INSTALL_TIME, c.stored);
  LoadBoot();
  t.Step(1, kDt);
  const int64_t now = LumaFox::Utils::GetTimeStamp();  // the clock stands still within a frame
  EXPECT_EQ(boot->IsNewInstall(), c.newInstall) << (c.stored ? c.stored : "(none)");
  // The stored text is converted only when a known install is expected; for words like "soon"
  // std::stoll would throw.
  const int64_t expected = c.newInstall ? now : std::stoll(c.stored);
  EXPECT_EQ(boot->InstallTime(), expected);
  EXPECT_EQ(OfflineData::GetString(SaveString::INSTALL_TIME), std::to_string(expected));
}

// The entry with the trailing x starts with a valid number and must still be refused, so the whole
// text has to be checked and not just its leading digits.
INSTANTIATE_TEST_SUITE_P(Cases, InstallTimeTest,
                         ::testing::Values(InstallCase{nullptr, true}, InstallCase{"", true},
                                           InstallCase{"soon", true}, InstallCase{"0", true},
                                           InstallCase{"1767000000000x", true},
                                           InstallCase{"1767000000000", false}));

// Ad revenue turns into a conversion value only within a day of the install.
struct ConversionCase {
  double hoursSinceInstall;
  float revenue;
  const char* expectedLine;  // nullptr: no report
};

class ConversionValueTest : public BootFixture, public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(ConversionValueTest, RevenueReportsItsBinDuringTheFirstDay) {
  const ConversionCase& c = GetParam();
  // The install is moved into the past by its stored time stamp, not by the clock. Stamps are in
  // milliseconds: 23 hours are 82,800,000.
  const auto installed = LumaFox::Utils::GetTimeStamp() - static_cast<int64_t>(c.hoursSinceInstall * 3600000.0);
  OfflineData::SetString(SaveString::INSTALL_TIME, std::to_string(installed));
  LoadBoot();
  // This frame lets the start-up read the stored install time before the revenue changes.
  t.Step(1, kDt);
  LumaFox::MaxMediation* ads = LumaFox::MaxMediation::Instance();
  // Adding revenue comes first, because the event below passes on the total that GetMaxLTV then
  // returns.
  ads->AddMaxLTV(c.revenue);
  ads->MaxLTVChanged.Invoke(ads->GetMaxLTV());  // as after an ad's revenue report
  t.Step(1, kDt);
  if (c.expectedLine)
    EXPECT_TRUE(log.Contains(c.expectedLine)) << c.hoursSinceInstall << " h";
  else
    EXPECT_FALSE(log.Contains("Update Conversion Value")) << c.hoursSinceInstall << " h";
}

// 0.0095 falls in bin 9, and 0.6 lies above the last bound of 0.55 and takes the last bin, 63. At
// 24 hours there is already no report, so the end of the day is excluded.
INSTANTIATE_TEST_SUITE_P(Cases, ConversionValueTest,
                         ::testing::Values(ConversionCase{23.0, 0.0095f, "Update Conversion Value: 9 0.0095"},
                                           ConversionCase{23.0, 0.6f, "Update Conversion Value: 63 0.6"},
                                           ConversionCase{24.0, 0.0095f, nullptr},
                                           ConversionCase{30.0, 0.0095f, nullptr}));

// The build's resources without the built-in configuration file.
class WithoutBuiltInConfig {
 public:
  WithoutBuiltInConfig() {
    static int counter = 0;
    root_ = std::filesystem::temp_directory_path() /
            ("lumafox-boot-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(root_);
    const std::filesystem::path resources = root_ / "resources";
    // Config exists as an empty folder, so a lookup of the built-in file finds the place but no
    // file.
    std::filesystem::create_directories(resources / "Config");
    for (const auto& entry : std::filesystem::directory_iterator(LUMAFOX_BUILD_RESOURCES)) {
      const std::string name = entry.path().filename().string();
      // The empty Config folder is already there; linking the real one to the same name would fail
      // with an exception.
      if (name == "Config") continue;
      // Text tables are read as files, which must lie inside the resource folder itself.
      if (name == "Localizations")
        std::filesystem::copy(entry.path(), resources / name, std::filesystem::copy_options::recursive);
      else if (entry.is_directory())
        std::filesystem::create_directory_symlink(entry.path(), resources / name);
      else
        std::filesystem::create_symlink(entry.path(), resources / name);
    }
  }
  ~WithoutBuiltInConfig() {
    std::error_code ec;
    // Removes the links without following them. The error code form keeps the destructor from
    // throwing.
    std::filesystem::remove_all(root_, ec);
  }
  std::filesystem::path Resources() const { return root_ / "resources"; }

 private:
  std::filesystem::path root_;
};

TEST(NoConfiguration, WithoutAnyConfigurationTheBuiltInDefaultsArePlayed) {
  // Declared before the engine and so destroyed after it: the folder has to outlast the engine
  // that reads from it.
  WithoutBuiltInConfig folder;
  platform::EngineOptions options;
  options.resourcesDir = folder.Resources();
  testing_support::TestEngine engine(options);
  platform::LogCapture log;
  platform::Log::SetStderrEnabled(false);
  LumaFox::SDK::DeviceInfo::Instance()->Reset();
  // Without a backend address the device is offline, so no remote configuration can step in for
  // the file.
  LumaFox::GameInfo::Load()->SetBackendAddress("");
  OfflineData::SetInt(GameApplication::HAS_AGE, 30);

  ASSERT_NE(platform::SceneManager::LoadScene("Boot"), nullptr);
  platform::Ref<LumaFox::Boot> boot = LumaFox::Boot::Instance();
  // At most 640 frames of 1/64 second, which is ten seconds of game time, so a start-up that hangs
  // ends in the assertion below. The reference is tested before it is used, because it may be
  // null.
  for (int i = 0; i < 64 * 10 && !(boot && boot->IsBootLoaded()); ++i) engine.Step(1, kDt);
  // Switched on before the assertion, since a failed ASSERT leaves the function at once.
  platform::Log::SetStderrEnabled(true);
  ASSERT_TRUE(boot && boot->IsBootLoaded());
  EXPECT_TRUE(log.Contains("No game configuration could be loaded"));
  // The expected list is the same as with the file present, so the file and DefaultGameConfig must
  // be kept in agreement.
  EXPECT_EQ(GameApplication::Instance()->Levels().Names(), kBuiltInLevels);
  EXPECT_EQ(GameApplication::Instance()->GetLevelName(), "PullThePin_1");
  LumaFox::SDK::DeviceInfo::Instance()->Reset();
}

TEST(LtvBins, AValueFallsInTheFirstBinThatHoldsIt) {
  struct Case {
    float value;
    int bin;
  };
  // An upper bound belongs to its own bin: 0.001 is in bin 0, 0.0011 in bin 1. 0.0095 lies above
  // the 0.009 of bin 8 and shares bin 9 with 0.01. A value above 0.55 takes the last bin, and so
  // does NaN, for which no less-than comparison holds.
  const Case cases[] = {{0.0f, 0},   {0.001f, 0},  {0.0011f, 1}, {0.009f, 8},
                        {0.0095f, 9}, {0.01f, 9},  {0.5f, 58},   {0.55f, 63},
                        {0.6f, 63},  {std::numeric_limits<float>::quiet_NaN(), 63}};
  for (const Case& c : cases) EXPECT_EQ(LumaFox::Boot::FindLTVBin(c.value), c.bin) << c.value;
  EXPECT_FLOAT_EQ(LumaFox::Boot::LTV_BIN.front(), 0.001f);
  EXPECT_FLOAT_EQ(LumaFox::Boot::LTV_BIN.back(), 0.55f);
}

TEST(TrackingPermission, AnswersGoToEveryWaitingCallbackOnce) {
  // The callbacks hold this vector by reference, so they must have been answered before it goes
  // out of scope.
  std::vector<LumaFox::AuthorizationTrackingStatus> heard;
  LumaFox::Boot::RegisterAuthorizationStatusCallback([&](LumaFox::AuthorizationTrackingStatus s) { heard.push_back(s); });
  // An empty callback may be registered; the answer below passes it by and still reaches the other
  // one.
  LumaFox::Boot::RegisterAuthorizationStatusCallback({});
  LumaFox::Boot::OnRequestTrackingAuthorizationCompleted("2");
  LumaFox::Boot::OnRequestTrackingAuthorizationCompleted("3");  // nobody waits any more
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], LumaFox::AuthorizationTrackingStatus::DENIED);

  // Registered again, because a callback is dropped once it has been answered.
  LumaFox::Boot::RegisterAuthorizationStatusCallback([&](LumaFox::AuthorizationTrackingStatus s) { heard.push_back(s); });
  LumaFox::Boot::OnRequestTrackingAuthorizationCompleted("yes");
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1], LumaFox::AuthorizationTrackingStatus::NOT_DETERMINED) << "an unreadable answer is 0";
}

// ================================================================ online

class OnlineBootTest : public BootFixture {
 protected:
  static constexpr const char* kToken = "boot-token";

  void SetUp() override {
    // The base SetUp loads the settings asset and empties its backend address, so Online and the
    // token have to come after it.
    BootFixture::SetUp();
    Online();
    gameInfo->lumafoxToken = kToken;
  }
  std::string Document(const std::vector<std::string>& levels, const std::string& debugCode = "") const {
    // Limits of 1000 lie far above the few levels these tests play, so neither is reached.
    return platform::Json{{"cfgId", "remote-7"},
                          {"debugCode", debugCode},
                          {"reviewLevel", 1000},
                          {"pushNotificationMinLevel", 1000},
                          {"levelsData", levels}}
        .dump();
  }
  // The reply to game/config carries no configuration, only the address of the document. A
  // configuration therefore takes two requests, one after the other.
  std::string Names(const std::string& url) const { return platform::Json{{"message", url}}.dump(); }
  void Settle() { ASSERT_TRUE(backend.Settle(t)); }
  // Zero-length frames until the backend holds a hung request.
  bool WaitForHang() {
    for (int i = 0; i < 1000; ++i) {
      if (backend.HungCount() > 0) return true;
      // The zero-length step lets requests go out while the game clock stands still, which the
      // arrival times checked later depend on.
      t.Step(1, 0.0f);
      if (auto* http = platform::Http::System()) http->transport().WaitForActivity(10);
    }
    // One more look, because the last wait may just have brought the request in.
    return backend.HungCount() > 0;
  }
};

TEST_F(OnlineBootTest, TheDeviceRegistersAndTheBackendsConfigurationIsPlayed) {
  const std::vector<std::string> levels{"TestWin_2", "TestWin_3"};
  // The first reply points to the path that the second one serves, so both must be registered
  // before the boot begins to ask.
  backend.On("game/config", FakeBackend::Reply::Ok(Names(backend.Url(kDocPath))));
  backend.On(kDocPath, FakeBackend::Reply::Ok(Document(levels, "4321")));
  LoadBoot();
  ASSERT_TRUE(StepWithNetworkUntil([&] { return Booted(); }));
  ASSERT_TRUE(StepWithNetworkUntil([&] { return InGameView()->state == GameView::State::RUN; }));
  // With the open requests finished, the counts below no longer change under the checks.
  Settle();

  auto auth = backend.RequestsTo("player/auth/v2");
  ASSERT_EQ(auth.size(), 1u);
  EXPECT_EQ(auth[0].method, "POST");
  EXPECT_EQ(auth[0].Header("Lumafox-Token").value_or(""), kToken);
  // Registration and configuration request must carry the same id, the one the device holds.
  const std::string uid = LumaFox::SDK::DeviceInfo::Instance()->LXUID();
  EXPECT_EQ(auth[0].JsonBody().value("lxUid", ""), uid);

  auto asked = backend.RequestsTo("game/config");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].JsonBody().value("lxUid", ""), uid);
  ASSERT_EQ(backend.CountTo(kDocPath), 1u);
  EXPECT_EQ(backend.RequestsTo(kDocPath)[0].method, "GET");
  EXPECT_EQ(backend.CountTo("rc/build"), 1u) << "the new-version check runs when online";

  GameApplication* app = GameApplication::Instance();
  EXPECT_EQ(app->Levels().Names(), levels);
  EXPECT_EQ(InGameView()->levelName, "TestWin_2");
  EXPECT_EQ(app->debugCode, "4321");
  EXPECT_EQ(app->RatingMinLevel, 1000);
  EXPECT_EQ(LumaFox::SDK::TrackingManager::Instance()->cfgId, "remote-7");
  EXPECT_EQ(OfflineData::GetString(SaveString::CFGID), "remote-7");

  EXPECT_TRUE(log.Contains("[GameConfig]: "));
  EXPECT_TRUE(log.Contains("\"debugCode\":\"***\"")) << "the logged configuration hides the debug code";
  // The code from the document must stay out of all log lines, not just the one that prints the
  // configuration.
  for (const auto& line : log.entries()) EXPECT_EQ(line.message.find("4321"), std::string::npos) << line.message;

  // The analytics reach the backend, the start-up's events among them.
  auto sent = [&] {
    // Built anew on each call from the batches received so far, so the wait below notices an event
    // whichever batch brings it.
    std::vector<std::string> names;
    for (const auto& batch : backend.RequestsTo("tracking/events"))
      for (const auto& e : batch.JsonBody().value("subMessages", platform::Json::array()))
        names.push_back(e.value("eventName", ""));
    return names;
  };
  EXPECT_TRUE(StepWithNetworkUntil([&] { return IndexOf(sent(), "loading_end") < sent().size(); }));
  EXPECT_LT(IndexOf(sent(), "loading_start"), IndexOf(sent(), "loading_end"));
}

TEST_F(OnlineBootTest, AnOfflineStartThatFindsTheBackendOnAFocusGainRegistersAndChecksTheConfiguration) {
  // Takes back the address set by this fixture's SetUp, so the start is offline although the
  // replies are ready.
  gameInfo->SetBackendAddress("");
  backend.On("game/config", FakeBackend::Reply::Ok(Names(backend.Url(kDocPath))));
  backend.On(kDocPath, FakeBackend::Reply::Ok(Document({"TestWin_2"})));
  LoadBoot();
  ASSERT_TRUE(StepWithNetworkUntil([&] { return Booted(); }));
  EXPECT_FALSE(boot->IsInternetConnected());
  // Focus is taken away first, so that the next call is a gain. With the address still empty it
  // must not lead to a request.
  t->SetFocused(false);
  t->SetFocused(true);
  EXPECT_EQ(backend.Count(), 0u) << "still no backend address";

  // The address returns before the second gain, which is when the connection is looked at again.
  Online();
  t->SetFocused(false);
  t->SetFocused(true);
  EXPECT_TRUE(boot->IsInternetConnected());
  ASSERT_TRUE(StepWithNetworkUntil([&] { return backend.CountTo(kDocPath) == 1; }));
  Settle();
  EXPECT_EQ(backend.CountTo("player/auth/v2"), 1u);
  EXPECT_EQ(backend.CountTo("rc/build"), 1u);
  // The late configuration's id is taken over, while its level TestWin_2 is not: a list that is
  // already in play is kept.
  EXPECT_EQ(LumaFox::SDK::TrackingManager::Instance()->cfgId, "remote-7");
  EXPECT_EQ(GameApplication::Instance()->Levels().Names(), kBuiltInLevels) << "the level list in play stays";
}

// When the configuration arrives decides how much longer the splash stays.
struct ArrivalCase {
  float arrivesAt;   // seconds after the start
  float pushedAt;    // when the in-game view goes up
  float remain;      // the logged remaining wait
};

class ConfigArrivalTest : public OnlineBootTest, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(ConfigArrivalTest, TheSplashWaitsOnlyForWhatIsLeftOfItsThreeSeconds) {
  const ArrivalCase& c = GetParam();
  // The held reply has its body from the start but goes out only on ReleaseHung, so the test picks
  // the moment when the configuration arrives.
  FakeBackend::Reply held = FakeBackend::Reply::Hang();
  held.body = Names(backend.Url(kDocPath));
  backend.On("game/config", held);
  backend.On(kDocPath, FakeBackend::Reply::Ok(Document({"TestWin_2"})));
  LoadBoot();
  // Game time runs up to the arrival while the request stays unanswered.
  StepTo(c.arrivesAt);
  ASSERT_TRUE(WaitForHang()) << "the configuration request is out";
  ASSERT_FALSE(GameApplication::Instance()->IsRemoteConfigLoaded());
  backend.ReleaseHung();
  Settle();
  ASSERT_TRUE(GameApplication::Instance()->IsRemoteConfigLoaded());
  // Waiting and settling may not have moved the clock by more than a frame, or the remaining time
  // checked below would be off.
  EXPECT_NEAR(Now(), c.arrivesAt, kDt);

  ASSERT_TRUE(StepUntil([&] { return InGameView() != nullptr; }));
  EXPECT_GE(Now(), c.pushedAt);
  // Three frames of slack are 3/64, about 0.05 seconds, for the view to go up once the wait is
  // over.
  EXPECT_LE(Now(), c.pushedAt + 3 * kDt);
  // Without this flag the loop would also pass if the line had never been logged.
  bool logged = false;
  for (const auto& line : log.entries()) {
    const auto at = line.message.find("-------------- Remain : ");
    if (at == std::string::npos) continue;
    logged = true;
    // The text searched for is 24 characters long, so the number starts right behind it.
    EXPECT_NEAR(std::stof(line.message.substr(at + 24)), c.remain, 2 * kDt) << line.message;
  }
  EXPECT_TRUE(logged);
}

// Arriving at 1.2 leaves 3 - 1.2 = 1.8 seconds, so the view goes up at 3.0. Arriving at 4.0 leaves
// 3 - 4 = -1, which means no further wait, and the view goes up at once.
INSTANTIATE_TEST_SUITE_P(Cases, ConfigArrivalTest,
                         ::testing::Values(ArrivalCase{1.2f, 3.0f, 1.8f}, ArrivalCase{4.0f, 4.0f, -1.0f}));

}  // namespace
}  // namespace boot_tests
