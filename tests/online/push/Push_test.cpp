// Push registration against a loopback backend, the install-attribution
// connection rules, and the small native glue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Logger.h"
#include "foundation/events/BasicEvent.h"
#include "online/backend/DeviceInfo.h"
#include "online/backend/GameInfo.h"
#include "online/backend/LumaFoxSDK.h"
#include "online/push/FireBaseMgr.h"
#include "online/push/LumafoxTenjin.h"
#include "online/push/NativeBridgeGlue.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Resources.h"
#include "support/FakeBackend.h"
#include "support/TestEngine.h"

using namespace LumaFox;
using testing_support::FakeBackend;

namespace {

constexpr const char* kPushPath = "player/push/registration";

// The country code is lower case on purpose: the registration body must carry it as "VN".
class Country final : public SDK::NativeSupportLibrary {
 public:
  std::string GetCountryCode() override { return "vn"; }
  std::string GetAdvertisingId() override { return ""; }
  bool IsAppInstalled(const std::string&) override { return false; }
};

// The fixture gives the component a backend address and token through info, but leaves SetupInfo
// to the tests, since its timing is part of what they check.
class PushTest : public ::testing::Test {
 protected:
  FakeBackend backend;
  testing_support::TestEngine t;
  GameInfo info;
  FireBaseMgr* push = nullptr;

  void SetUp() override {
    SDK::DeviceInfo::Instance()->Reset();
    SDK::LumaFoxSDK::SetNative(std::make_shared<Country>());
    info.SetBackendAddress(backend.BaseUrl());
    info.lumafoxToken = "t0k";
    push = platform::GameObject::Create("FireBaseMgr")->AddComponent<FireBaseMgr>();
  }
  void TearDown() override {
    // The native library is held statically, so it is taken out again before other tests run.
    SDK::LumaFoxSDK::SetNative(nullptr);
    SDK::DeviceInfo::Instance()->Reset();
  }
  // Runs a routine on the push component and returns whether it ended within maxFrames. The count
  // is of frames, not time; the wait on the transport gives a request in flight time to be
  // answered.
  bool Run(platform::Routine routine, int maxFrames = 500) {
    platform::RoutineHandle h = push->StartCoroutine(std::move(routine));
    for (int i = 0; i < maxFrames && h.IsRunning(); ++i) {
      t.Step(1, 0.0f);
      if (auto* http = platform::Http::System(); http && http->inFlight() > 0) http->transport().WaitForActivity(10);
    }
    return !h.IsRunning();
  }
};

// The registration's lines are information lines: written in debug builds,
// never in release builds, where a test must not wait for them.
constexpr bool kInfoLines = Logger::kDebugLines;

TEST_F(PushTest, SetupKeepsTheFirstUserId) {
  platform::LogCapture log;
  push->SetupInfo(info, "uid-1");
  GameInfo other;
  other.SetBackendAddress("http://elsewhere.test/");
  push->SetupInfo(other, "uid-2");
  EXPECT_TRUE(push->isSetUp);
  EXPECT_EQ(push->lxuid, "uid-1");
  // Comparing with kInfoLines checks both builds: the line must be there when debug lines are on
  // and must be absent when they are off.
  EXPECT_EQ(log.Contains("[FIREBASE]"), kInfoLines);
  EXPECT_EQ(log.Contains("Setting Up done"), kInfoLines);
  EXPECT_EQ(log.Count(platform::LogLevel::Error), 0u);
}

TEST_F(PushTest, TheRegistrationWaitsForSetupAndATokenThenPostsTheBody) {
  // Started before SetupInfo on purpose: the routine has to keep waiting by itself, first for the
  // setup and then for the token.
  platform::RoutineHandle h = push->StartCoroutine(push->StartRegisterPN());
  t.Step(10);
  push->SetupInfo(info, "uid-1");
  t.Step(10);
  EXPECT_TRUE(h.IsRunning()) << "no token yet";
  EXPECT_EQ(backend.Count(), 0u);

  push->token = "push-token-1";
  platform::LogCapture log;
  // The routine is already running, so this loop steps it on; Run would start a second
  // registration.
  for (int i = 0; i < 500 && h.IsRunning(); ++i) {
    t.Step(1, 0.0f);
    platform::Http::System()->transport().WaitForActivity(10);
  }
  ASSERT_FALSE(h.IsRunning());
  EXPECT_EQ(log.Contains("Register Successful"), kInfoLines);

  auto sent = backend.RequestsTo(kPushPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(sent[0].Header("Lumafox-Token"), "t0k");
  EXPECT_EQ(sent[0].Header("Content-Type"), "application/json");
  // The body is compared as serialized text, so an extra field fails the test as surely as a
  // missing or wrong one.
  EXPECT_EQ(sent[0].body, platform::Json({{"token", "push-token-1"},
                                          {"platform", "FCM"},
                                          {"lxUid", "uid-1"},
                                          {"bundleId", platform::Application::identifier()},
                                          {"country", "VN"}})
                              .dump());
}

TEST_F(PushTest, TheOutcomeIsLogged) {
  struct Case {
    const char* name;
    FakeBackend::Reply reply;
    const char* line;
  };
  // Only the default Ok reply counts as success; 201 gets the line for other statuses although it
  // is in the 2xx range. The last case checks just the prefix, because the reason for a broken
  // connection is not fixed.
  const std::vector<Case> cases = {
      {"ok", FakeBackend::Reply::Ok(), "Register Successful"},
      {"other status", FakeBackend::Reply::Status(201), "Response code: 201"},
      {"server error", FakeBackend::Reply::Status(500), "Requesting failed: HTTP/1.1 500"},
      {"broken connection", FakeBackend::Reply::Drop(), "Requesting failed: "},
  };
  push->SetupInfo(info, "uid-1");
  push->token = "tok";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend.On(kPushPath, c.reply);
    // A fresh capture for each case keeps a line logged by an earlier one from satisfying this
    // check.
    platform::LogCapture log;
    ASSERT_TRUE(Run(push->StartRegisterPN()));
    EXPECT_EQ(log.Contains(c.line), kInfoLines);
    EXPECT_EQ(log.Count(platform::LogLevel::Error), 0u) << "an outcome is information, not an error";
  }
  // Four cases make four requests: a failure is not retried, and an earlier success does not stop
  // a later registration.
  EXPECT_EQ(backend.CountTo(kPushPath), cases.size());
}

// ---------------------------------------------------------------- attribution

class RecordingAttribution final : public AttributionService {
 public:
  // One list for all three methods keeps the order between them, which separate counters would
  // lose.
  std::vector<std::string> calls;
  void GetInstance(const std::string& apiKey) override { calls.push_back("instance " + apiKey); }
  void Connect() override { calls.push_back("connect"); }
  void SubscribeAdImpressions() override { calls.push_back("subscribe"); }
};

class AttributionTest : public ::testing::Test {
 protected:
  testing_support::TestEngine t;
  // Shared with LumafoxTenjin through SetService, so the test can read the calls while the
  // component makes them.
  std::shared_ptr<RecordingAttribution> sdk = std::make_shared<RecordingAttribution>();
  LumafoxTenjin* tenjin = nullptr;

  void SetUp() override {
    LumafoxTenjin::SetService(sdk);
    GameInfo* info = GameInfo::Load();
    ASSERT_NE(info, nullptr);
    info->SetBackendAddress("http://backend.test/");
    tenjin = platform::GameObject::Create("LumafoxTenjin")->AddComponent<LumafoxTenjin>();
    tenjin->attributionAPIKey = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
  }
  void TearDown() override { LumafoxTenjin::SetService(nullptr); }
  // Each test sets this before its first Init, because whether Init connects depends on it.
  void Online(bool online) {
    platform::Application::SetInternetReachability(online ? platform::NetworkReachability::ReachableViaLocalAreaNetwork
                                                          : platform::NetworkReachability::NotReachable);
  }
};

TEST_F(AttributionTest, AnOnlineStartConnectsAndSubscribesOnce) {
  Online(true);
  tenjin->Init();
  tenjin->Init();
  const std::string key = "instance ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
  // The instance is fetched anew before each action, so the key appears twice. The second Init
  // adds nothing; otherwise the list would be longer than these four entries.
  EXPECT_EQ(sdk->calls, (std::vector<std::string>{key, "connect", key, "subscribe"}));
  sdk->calls.clear();
  tenjin->OnApplicationPause(true);
  EXPECT_TRUE(sdk->calls.empty());
  tenjin->OnApplicationPause(false);
  // A resume connects again but does not repeat the subscription.
  EXPECT_EQ(sdk->calls, (std::vector<std::string>{key, "connect"}));
}

TEST_F(AttributionTest, AnOfflineStartConnectsOnTheFirstOnlineResumeWithoutSubscribing) {
  Online(false);
  tenjin->Init();
  // The flag is set even though nothing was connected, which is why the Init after going online
  // has no effect and the connection is left to the resume.
  EXPECT_TRUE(tenjin->hasInitialized);
  EXPECT_TRUE(sdk->calls.empty());
  tenjin->OnApplicationPause(false);
  EXPECT_TRUE(sdk->calls.empty()) << "still offline";

  Online(true);
  tenjin->Init();
  EXPECT_TRUE(sdk->calls.empty()) << "later starts do nothing";
  tenjin->OnApplicationPause(false);
  EXPECT_EQ(sdk->calls, (std::vector<std::string>{"instance ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", "connect"}));
  // Subscribing belongs to an online Init, so connecting on a resume leaves this false.
  EXPECT_FALSE(tenjin->isSubscribed);
}

// ---------------------------------------------------------------- native glue

class TapRecorder : public platform::MonoBehaviour {
 public:
  int taps = 0;
  void OnTap() { ++taps; }
};
// An EventBinding names its method by string, so OnTap has to be registered under that name to be
// found.
const auto kRegisterTapRecorder = platform::Register<TapRecorder>("Tests.TapRecorder").Method("OnTap", &TapRecorder::OnTap);

struct Finished final : ILumaFoxAdguardInitCallback {
  int calls = 0;
  void onInitFinished() override { ++calls; }
};

TEST(NativeGlue, ThePluginBridgeReportsItsEndAndThePencilTapRaisesItsChannel) {
  testing_support::TestEngine t;
  Finished done;
  // The callback is passed as a plain pointer and has been called by the time Initialize returns;
  // no frame is stepped before the count is checked.
  LumaFoxAdguardWrapper::Initialize("uid-1", "t0k", &done);
  EXPECT_EQ(done.calls, 1);
  platform::GameObject* host = LumaFoxAdguardWrapper::Host();
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->name, "LumaFoxAdguard");
  auto* wrapper = host->GetComponent<LumaFoxAdguardCallbackWrapper>();
  ASSERT_NE(wrapper, nullptr);
  // The callback is still held after its first report, so a second message from the native side
  // raises the count to 2.
  wrapper->onInitFinished("again");
  EXPECT_EQ(done.calls, 2);
  LumaFoxAdguardWrapper::Initialize("uid-1", "t0k", nullptr);  // no callback wanted: nothing reports
  EXPECT_EQ(done.calls, 2);

  auto owned = std::make_unique<BasicEvent>();
  // The pointer is taken before the move, since owned is empty once the resources hold the event.
  BasicEvent* tap = owned.get();
  platform::Engine::Current()->resources().Put("Tests/PencilTap", typeid(platform::DataAsset), std::move(owned));
  auto* listenerObject = platform::GameObject::Create("Listener");
  // The object stays inactive while the listener is filled in, so the listener becomes active only
  // with its event and its binding in place.
  listenerObject->SetActive(false);
  auto* recorder = listenerObject->AddComponent<TapRecorder>();
  auto* listener = listenerObject->AddComponent<BasicEventListener>();
  listener->Event = tap;
  platform::EventBinding binding;
  binding.target = recorder;
  binding.method = "OnTap";
  listener->Response.bindings.push_back(binding);
  listenerObject->SetActive(true);

  auto* relay = platform::GameObject::Create("Relay")->AddComponent<LXHelperCallback>();
  relay->OnApplePencil("ignored");  // no channel set: nothing happens
  relay->ApplePencilTap = tap;
  relay->OnApplePencil("{}");
  // Two calls were made but only the one after the channel was set counts, so the total is 1.
  EXPECT_EQ(recorder->taps, 1);
}

}  // namespace
