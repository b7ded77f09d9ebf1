// The device identity: facts gathered once, the user id made or loaded, and
// the registration request to the loopback backend.
#include <gtest/gtest.h>

#include <regex>

#include "BackendFixture.h"
#include "foundation/OfflineData.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"

using LumaFox::OfflineData;
using LumaFox::SDK::DeviceInfo;

namespace {

// DeviceInfo is one object for the whole process, which the base fixture resets around each test.
// A test first sets what the native library will answer, then calls Init, because the facts are
// gathered at that point. Registration is a separate routine that talks to the loopback backend.
class DeviceInfoTest : public backend_test::BackendTest {
 protected:
  DeviceInfo& device() { return *DeviceInfo::Instance(); }
  // Runs the registration routine to its end.
  void Register(bool force = false) {
    // The routine needs frames to move on, and Settle steps them until the backend has answered.
    // The force flag decides whether the id in the reply replaces the device's own.
    t->routines().Start(nullptr, device().RequestingLXUID(*gameInfo, force));
    Settle();
  }
};

// Checks the layout and lower-case digits only. The version and variant digits are tested
// separately, at positions 14 and 19 of the text.
const std::regex kUuid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");

TEST_F(DeviceInfoTest, NameBasedIdIsTheVersionThreeFormOfTheDigest) {
  // MD5("abc") = 900150983cd24fb0d6963f7d28e17f72; bytes 6 and 8 get the version and variant bits.
  EXPECT_EQ(DeviceInfo::GenerateUID("abc"), "90015098-3cd2-3fb0-9696-3f7d28e17f72");
  // In the example above, byte 6 of the digest goes from 4f to 3f and byte 8 from d6 to 96.
  // Whatever the input, position 14 must then be 3, and position 19 one of 8, 9, a or b, since its
  // top two bits are fixed to 10.
  for (const char* id : {"38400000-8cf0-11bd-b23e-10b96e40000d", "x", "another advertising id"}) {
    const std::string uid = DeviceInfo::GenerateUID(id);
    ASSERT_TRUE(std::regex_match(uid, kUuid)) << uid;
    EXPECT_EQ(uid[14], '3') << uid;
    EXPECT_NE(std::string("89ab").find(uid[19]), std::string::npos) << uid;
  }
}

TEST_F(DeviceInfoTest, ANewInstallMakesItsIdFromTheAdvertisingIdOrAtRandom) {
  struct Case {
    std::string advertisingId;
    int limited;
  };
  for (const Case& c : {Case{"", 1}, Case{"38400000-8cf0-11bd-b23e-10b96e40000d", 0}}) {
    SCOPED_TRACE("advertising id \"" + c.advertisingId + "\"");
    // Reset clears the object in memory and the two ClearKey calls clear what was saved. Without
    // both, the second round would find the id of the first and no longer count as a new install.
    device().Reset();
    OfflineData::ClearKey("LXUID");
    OfflineData::ClearKey("need_authen");
    native->advertisingId = c.advertisingId;
    int called = 0;
    device().Init([&] { ++called; });

    // No frame has been stepped, so Init calls back before it returns.
    EXPECT_EQ(called, 1);
    EXPECT_EQ(device().LimitedAdTrackingInteger(), c.limited);
    ASSERT_TRUE(std::regex_match(device().LXUID(), kUuid)) << device().LXUID();
    // The same advertising id gives the same user id each time, while an install without one gets
    // a random id, told by the version digit 4.
    if (!c.advertisingId.empty()) EXPECT_EQ(device().LXUID(), DeviceInfo::GenerateUID(c.advertisingId));
    else EXPECT_EQ(device().LXUID()[14], '4') << "a random id";
    EXPECT_EQ(OfflineData::GetString("LXUID"), device().LXUID());
    EXPECT_TRUE(OfflineData::GetBool("need_authen"));
    EXPECT_TRUE(device().ShouldTrackFirstOpen());
    EXPECT_TRUE(device().ShouldReAuthen());
  }
}

TEST_F(DeviceInfoTest, FactsComeFromThePlatformAndTheNativeLibrary) {
  native->country = "vn";
  native->advertisingId = "ad-1";
  device().Init();
  EXPECT_EQ(device().Platform(), "Android");
  // The library answered "vn"; the country is kept in capitals.
  EXPECT_EQ(device().Country(), "VN");
  EXPECT_EQ(device().AdvertisingID(), "ad-1");
  EXPECT_EQ(device().DeviceModel(), platform::SystemInfo::deviceModel());
  EXPECT_EQ(device().OsVersion(), platform::SystemInfo::operatingSystem());
  // The salted hash, never the machine id itself.
  EXPECT_EQ(device().DeveloperDeviceID(), platform::SystemInfo::deviceUniqueIdentifier());
  EXPECT_EQ(device().DeveloperDeviceID().size(), 64u);
}

TEST_F(DeviceInfoTest, AStoredIdIsKeptAndTheRegistrationFollowsThePreference) {
  // A saved id wins over the advertising id set below and is not a first open. Whether a
  // registration is due depends on the saved flag alone, so both values are tried.
  for (bool needAuthen : {false, true}) {
    SCOPED_TRACE(needAuthen ? "need_authen set" : "need_authen clear");
    device().Reset();
    OfflineData::SetString("LXUID", "stored-id");
    OfflineData::SetBool("need_authen", needAuthen);
    native->advertisingId = "ad-1";
    device().Init();
    EXPECT_EQ(device().LXUID(), "stored-id");
    EXPECT_FALSE(device().ShouldTrackFirstOpen());
    EXPECT_EQ(device().ShouldReAuthen(), needAuthen);
  }
}

TEST_F(DeviceInfoTest, InitGathersOnceAndASecondCallStillCallsBack) {
  int called = 0;
  device().Init([&] { ++called; });
  const std::string id = device().LXUID();
  // The count is noted after the first Init, so any further question to the library by the second
  // one would show.
  const int countryCalls = native->countryCalls;
  device().Init([&] { ++called; });
  EXPECT_EQ(called, 2) << "a second caller is not left waiting";
  EXPECT_EQ(native->countryCalls, countryCalls) << "the facts are gathered once";
  EXPECT_EQ(device().LXUID(), id);
}

TEST_F(DeviceInfoTest, NativeFailuresLeaveEmptyFactsAndTheStartGoesOn) {
  native->countryThrows = true;
  native->advertisingIdThrows = true;
  // Must exist before Init, since it is there that the errors are logged.
  platform::LogCapture log;
  int called = 0;
  device().Init([&] { ++called; });
  EXPECT_EQ(called, 1);
  EXPECT_EQ(device().AdvertisingID(), "");
  EXPECT_EQ(device().LimitedAdTrackingInteger(), 1);
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "[DeviceInfo]no country service"));
  // Both errors appear, so the failure of the first question does not keep the second from being
  // asked. A missing advertising id then counts as limited tracking, and a user id is made all the
  // same.
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "no advertising service"));
  EXPECT_FALSE(device().LXUID().empty());
}

TEST_F(DeviceInfoTest, AnEmptyCountryIsAskedForAgain) {
  native->country = "";
  EXPECT_EQ(device().Country(), "") << "before Init";
  device().Init();
  const int calls = native->countryCalls;
  native->country = "de";
  // The getter itself asks the library again while the country is empty, without another Init.
  // Once it has "DE" it stops asking, as the unchanged count below shows.
  EXPECT_EQ(device().Country(), "DE");
  EXPECT_EQ(native->countryCalls, calls + 1);
  EXPECT_EQ(device().Country(), "DE");
  EXPECT_EQ(native->countryCalls, calls + 1) << "a known country is kept";
}

TEST_F(DeviceInfoTest, RegistrationPostsTheDeviceFactsInOrder) {
  native->country = "vn";
  native->advertisingId = "ad-1";
  device().Init();
  Register();

  auto seen = backend.RequestsTo("player/auth/v2");
  ASSERT_EQ(seen.size(), 1u);
  const auto& r = seen[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.Header("Lumafox-Token"), TOKEN);
  EXPECT_EQ(r.Header("Content-Type"), "application/json");
  // The body is compared as text, so the order of the fields matters and an empty facebookId has
  // to be sent, not left out. Model and system version go through the JSON writer because they may
  // hold characters that need escaping.
  const std::string expected = "{\"advertisingId\":\"ad-1\",\"developerDeviceId\":\"" + device().DeveloperDeviceID() +
                               "\",\"bundleId\":\"com.lumafox.game\",\"platform\":\"Android\",\"country\":\"VN\","
                               "\"device\":" + platform::Json(device().DeviceModel()).dump() +
                               ",\"osVersion\":" + platform::Json(device().OsVersion()).dump() + ",\"lxUid\":\"" +
                               device().LXUID() + "\",\"facebookId\":\"\"}";
  EXPECT_EQ(r.body, expected);
  EXPECT_FALSE(device().IsRequestingLXUID());
}

TEST_F(DeviceInfoTest, OnlyAForcedRegistrationTakesTheIdOfTheReply) {
  // The backend gives the same reply both times, so the force flag is the one thing that differs
  // between the two registrations.
  backend.On("player/auth/v2", testing_support::FakeBackend::Reply::Ok("{\"lxuid\":\"from-server\"}"));
  device().Init();
  const std::string own = device().LXUID();

  platform::LogCapture log;
  Register(false);
  EXPECT_EQ(device().LXUID(), own);
  EXPECT_TRUE(log.Contains(platform::LogLevel::Info, "200 Authen response")) << "a registration is not an error";
  EXPECT_FALSE(log.Contains(platform::LogLevel::Error, "Authen response"));
  EXPECT_FALSE(log.Contains("from-server")) << "the reply carries the user's id and is never logged";

  Register(true);
  EXPECT_EQ(device().LXUID(), "from-server");
  // The new id must be saved as well as held in memory, or the next start would go back to the old
  // one.
  EXPECT_EQ(OfflineData::GetString("LXUID"), "from-server");
  EXPECT_TRUE(device().ShouldReAuthen()) << "the registration stays due";
}

TEST_F(DeviceInfoTest, FailuresAreLoggedAndOtherStatusesAreQuiet) {
  using Reply = testing_support::FakeBackend::Reply;
  device().Init();
  struct Case {
    Reply reply;
    bool errorLine;
  };
  // A server error and a dropped connection log an error line. A 201 is neither an error nor a
  // reply to read, so it leaves no line and its id is ignored.
  for (const Case& c : {Case{Reply::Status(500, "boom"), true}, Case{Reply::Drop(), true},
                        Case{Reply::Status(201, "{\"lxuid\":\"x\"}"), false}}) {
    backend.On("player/auth/v2", c.reply);
    // Made anew for each case, so a line logged by an earlier one is not counted.
    platform::LogCapture log;
    // Forced, because an unforced registration would not take the id in any case and the check for
    // "x" would prove nothing.
    Register(true);
    SCOPED_TRACE(c.reply.status);
    EXPECT_EQ(log.Contains(platform::LogLevel::Error, " - Authen Error with message: "), c.errorLine);
    EXPECT_FALSE(log.Contains("Authen response"));
    EXPECT_NE(device().LXUID(), "x") << "no reply is read but a 200";
    EXPECT_FALSE(device().IsRequestingLXUID());
  }
}

TEST_F(DeviceInfoTest, ARunningRegistrationTurnsAwayASecondOne) {
  backend.On("player/auth/v2", testing_support::FakeBackend::Reply::Hang());
  device().Init();
  t->routines().Start(nullptr, device().RequestingLXUID(*gameInfo, false));
  // The second routine may start only once the first request has reached the backend and is being
  // held there.
  ASSERT_TRUE(backend.WaitForRequests(t, 1));
  EXPECT_TRUE(device().IsRequestingLXUID());
  t->routines().Start(nullptr, device().RequestingLXUID(*gameInfo, false));
  // Frames of zero length let the second routine run while no time passes for the first.
  t.Step(3, 0.0f);
  // Has to come before Settle, which waits for the outstanding reply.
  backend.ReleaseHung();
  Settle();
  EXPECT_EQ(backend.CountTo("player/auth/v2"), 1u);
  EXPECT_FALSE(device().IsRequestingLXUID());
}

TEST_F(DeviceInfoTest, WithoutABackendAddressNothingIsSent) {
  gameInfo->SetBackendAddress("");
  device().Init();
  Register();
  EXPECT_EQ(backend.Count(), 0u);
  // The flag must be down even when nothing was sent. If it stayed up, later registrations would
  // be turned away as in the test above.
  EXPECT_FALSE(device().IsRequestingLXUID());
}

}  // namespace
