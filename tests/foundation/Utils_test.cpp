// Record files in the persistent data folder, the request builder, the clock,
// Base64, times and dates, digests, and the read-only data routines.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "foundation/Utils.h"
#include "online/backend/GameConfig.h"
#include "online/backend/TrackingEvent.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/net/FakeHttpTransport.h"
#include "support/TestEngine.h"

using namespace LumaFox;
using platform::LogCapture;
using platform::LogLevel;

namespace {

// The folder that SaveFile and LoadFile use when the caller names no other. The tests look into it
// directly to check sizes and leftovers.
std::filesystem::path DataDir() { return platform::Application::persistentDataPath(); }

size_t FileSize(const std::filesystem::path& p) { return static_cast<size_t>(std::filesystem::file_size(p)); }

// Directory iteration has no fixed order, so the names are sorted to compare with a plain list.
std::vector<std::string> Entries(const std::filesystem::path& dir) {
  std::vector<std::string> out;
  for (auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Silences stderr while a test provokes errors. LogCapture still receives the lines, which the
// tests count. The destructor switches the output on without looking at its earlier state, so
// scopes shouldn't be nested.
struct QuietLog {
  QuietLog() { platform::Log::SetStderrEnabled(false); }
  ~QuietLog() { platform::Log::SetStderrEnabled(true); }
};

// The level count sets the size of the encoded record. With 0 the list is still present, just
// empty.
GameConfig Config(std::string id, size_t levels) {
  GameConfig c;
  c.cfgId = std::move(id);
  c.levelsData = std::vector<std::string>();
  for (size_t i = 0; i < levels; ++i) c.levelsData->push_back("PullThePin_" + std::to_string(i));
  return c;
}

}  // namespace

// ---------------------------------------------------------------- record files

TEST(UtilsFiles, SavedRecordsLoadBackFromThePersistentFolder) {
  testing_support::TestEngine t;
  const GameConfig c = Config("saved", 3);
  // A folder made of blanks counts as no folder, so all three saves end up in the persistent one.
  for (const char* dir : {"", " ", " \t "}) {
    ASSERT_TRUE(Utils::SaveFile(c, "save.bin", dir)) << "[" << dir << "]";
    EXPECT_TRUE(Utils::IsSaveFileExist("save.bin"));
    EXPECT_EQ(Utils::LoadFile<GameConfig>("save.bin"), c);
    // Deleting inside the loop makes the next round prove its own save and not find the previous
    // file.
    ASSERT_TRUE(Utils::DeleteSaveFile("save.bin"));
  }
  const auto other = t.dir() / "elsewhere";
  std::filesystem::create_directories(other);
  ASSERT_TRUE(Utils::SaveFile(c, "save.bin", other.string()));
  EXPECT_EQ(Utils::LoadFileFullPath<GameConfig>(other / "save.bin"), c);
  // The explicit folder replaces the persistent one; the record isn't written to both.
  EXPECT_FALSE(Utils::IsSaveFileExist("save.bin"));
}

TEST(UtilsFiles, SavingOverALongerFileLeavesExactlyTheNewRecord) {
  testing_support::TestEngine t;
  const GameConfig big = Config("old", 40);
  const GameConfig small = Config("new", 1);
  ASSERT_TRUE(Utils::SaveFile(big, "save.bin"));
  const size_t bigSize = FileSize(DataDir() / "save.bin");
  ASSERT_TRUE(Utils::SaveFile(small, "save.bin"));
  // The exact size matters: loading alone would also succeed with old bytes behind the message
  // end.
  EXPECT_EQ(FileSize(DataDir() / "save.bin"), Records::EncodeRecordFile(small).size());
  EXPECT_LT(FileSize(DataDir() / "save.bin"), bigSize);
  EXPECT_EQ(Utils::LoadFile<GameConfig>("save.bin"), small);
  EXPECT_EQ(Entries(DataDir()), std::vector<std::string>{"save.bin"}) << "no temporary file is left";

  // A file written in place by an older build keeps a stale tail; it still reads.
  auto bytes = Records::EncodeRecordFile(small);
  const auto tail = Records::EncodeRecordFile(big);
  // Takes the big record from the point where the small one ends. If small had 300 bytes and big
  // 900, bytes 0 to 299 would be the new record and 300 to 899 the old one, so the total equals
  // bigSize. This needs big to be the longer record.
  bytes.insert(bytes.end(), tail.begin() + static_cast<long>(bytes.size()), tail.end());
  // The stream is a temporary, closed at the end of the statement, so the size check below sees
  // all the bytes.
  std::ofstream(DataDir() / "stale.bin", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                 static_cast<std::streamsize>(bytes.size()));
  EXPECT_EQ(FileSize(DataDir() / "stale.bin"), bigSize);
  EXPECT_EQ(Utils::LoadFile<GameConfig>("stale.bin"), small);
}

TEST(UtilsFiles, AFailedSaveIsLoggedAndReportsFalse) {
  testing_support::TestEngine t;
  QuietLog quiet;
  LogCapture cap;
  // SaveFile doesn't create a missing folder and doesn't throw; it logs one error and returns
  // false. The next call fails on its name, which would climb out of the persistent folder.
  EXPECT_FALSE(Utils::SaveFile(Config("x", 1), "save.bin", (t.dir() / "no-such-folder").string()));
  EXPECT_FALSE(Utils::SaveFile(Config("x", 1), "../escape.bin"));
  EXPECT_EQ(cap.Count(LogLevel::Error), 2u);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "[Exception Catched]"));
  EXPECT_FALSE(std::filesystem::exists(t.dir() / "escape.bin"));
  EXPECT_FALSE(std::filesystem::exists(t.dir() / "no-such-folder"));
}

TEST(UtilsFiles, LoadingFailuresGoToTheCaller) {
  testing_support::TestEngine t;
  LogCapture cap;
  EXPECT_FALSE(Utils::IsSaveFileExist("missing.bin"));
  EXPECT_FALSE(Utils::DeleteSaveFile("missing.bin"));
  EXPECT_EQ(cap.entries().size(), 0u) << "deleting a missing file logs nothing";
  // Loading differs from saving: failures are thrown, so a caller has to be ready to catch
  // RecordFileError, also for a file that was never written.
  EXPECT_THROW(Utils::LoadFile<GameConfig>("missing.bin"), Records::RecordFileError);
  EXPECT_THROW(Utils::LoadFile<GameConfig>("../outside.bin"), Records::RecordFileError);

  ASSERT_TRUE(Utils::SaveFile(Config("x", 5), "save.bin"));
  // Half a record stands for a write that was cut off.
  std::filesystem::resize_file(DataDir() / "save.bin", FileSize(DataDir() / "save.bin") / 2);
  EXPECT_THROW(Utils::LoadFile<GameConfig>("save.bin"), Records::RecordFileError);
  EXPECT_THROW(Utils::LoadFile<SDK::TrackingEvents>("save.bin"), Records::RecordFileError);

  // Saved whole again, so the failure below can come only from the type and not from the
  // truncation.
  ASSERT_TRUE(Utils::SaveFile(Config("x", 5), "save.bin"));
  EXPECT_THROW(Utils::LoadFile<SDK::TrackingEvents>("save.bin"), Records::RecordFileError) << "another type";
}

TEST(UtilsFiles, NamesFromOutsideMustStayInTheirFolder) {
  testing_support::TestEngine t;
  QuietLog quiet;
  const std::filesystem::path folder = "/data/CrossPromoData";
  EXPECT_EQ(Utils::FileInFolder(folder, "campaign_7.png"), folder / "campaign_7.png");
  // Two leading dots are fine in a longer name; it is the names "." and ".." themselves that are
  // refused.
  EXPECT_EQ(Utils::FileInFolder(folder, "..hidden.png"), folder / "..hidden.png");
  // The backslash is refused as well, although POSIX allows it in a file name.
  for (const char* bad : {"", ".", "..", "../x.png", "a/b.png", "/etc/passwd", "a\\b.png"}) {
    LogCapture cap;
    EXPECT_EQ(Utils::FileInFolder(folder, bad), std::nullopt) << bad;
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "[LumaFox]")) << bad;
  }
  // The length 3 is given explicitly, because a plain C string would end at the zero byte and pass
  // as "a".
  EXPECT_EQ(Utils::FileInFolder(folder, std::string_view("a\0b", 3)), std::nullopt);
}

// ---------------------------------------------------------------- requests

TEST(UtilsRequests, GetRequestSetsTokenAndBodyOnlyWhenGiven) {
  // No token and an empty token are different cases: nullopt leaves the header out, while "" sends
  // it with an empty value. The content type depends on the body alone.
  struct Case {
    std::optional<std::string> token;
    std::string body;
    bool tokenHeader, contentType;
  };
  const Case cases[] = {
      {std::nullopt, "", false, false},
      {std::nullopt, "{}", false, true},
      {"", "", true, false},
      {"", "{\"a\":1}", true, true},
      {"secret", "{}", true, true},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> body(c.body.begin(), c.body.end());
    platform::HttpRequest r = Utils::GetRequest("https://api.test/player/auth/v2", "POST", c.token, body);
    EXPECT_EQ(r.method, platform::HttpMethod::Post);
    EXPECT_EQ(r.url, "https://api.test/player/auth/v2");
    // The default timeout, as no fifth argument is passed.
    EXPECT_EQ(r.timeoutSeconds, 5);
    EXPECT_EQ(r.GetHeader("Lumafox-Token").has_value(), c.tokenHeader) << c.body;
    if (c.tokenHeader) {
      EXPECT_EQ(r.GetHeader("Lumafox-Token"), c.token);
    }
    EXPECT_EQ(r.GetHeader("Content-Type").has_value(), c.contentType) << c.body;
    if (c.contentType) {
      EXPECT_EQ(r.GetHeader("Content-Type"), "application/json");
    }
    EXPECT_EQ(r.bodyText(), c.body);
    EXPECT_TRUE(r.downloadPath.empty());
    EXPECT_FALSE(r.downloadHandler);
  }
  EXPECT_EQ(Utils::GetRequest("u", "GET").method, platform::HttpMethod::Get);
  EXPECT_EQ(Utils::GetRequest("u", "PUT").method, platform::HttpMethod::Put);
  EXPECT_EQ(Utils::GetRequest("u", "POST", "t", {}, 30).timeoutSeconds, 30);
  // An explicit 0 is kept and not replaced by the default of 5.
  EXPECT_EQ(Utils::GetRequest("u", "GET", std::nullopt, {}, 0).timeoutSeconds, 0);
}

TEST(UtilsRequests, BodiesAreCompactJsonInDeclarationOrder) {
  // The value field is left unset on purpose: its key must still appear in the JSON, with an empty
  // string.
  SDK::TrackingEvent e;
  e.eId = "0b5f3c1e-8d2a-4c6b-9e7f-1a2b3c4d5e6f";
  e.eventName = "completed_level_3";
  e.timeInMs = 1767225600123LL;
  e.id = "session";
  e.cfgId = "cfg";
  e.appVersion = "1.2.0-34";
  e.level = "Maze_\xC3\xA9";
  // The accented letter stays as its two UTF-8 bytes and isn't turned into an escape sequence.
  const std::string want =
      "{\"eId\":\"0b5f3c1e-8d2a-4c6b-9e7f-1a2b3c4d5e6f\",\"eventName\":\"completed_level_3\",\"value\":\"\","
      "\"timeInMs\":1767225600123,\"id\":\"session\",\"cfgId\":\"cfg\",\"appVersion\":\"1.2.0-34\","
      "\"level\":\"Maze_\xC3\xA9\"}";
  const auto body = Utils::GetBodyRawFromSerializeClass(e);
  EXPECT_EQ(std::string(body.begin(), body.end()), want);
  // Guards the three index reads on the next line.
  ASSERT_GE(body.size(), 3u);
  EXPECT_FALSE(body[0] == 0xEF && body[1] == 0xBB && body[2] == 0xBF) << "no byte-order mark";
}

TEST(UtilsRequests, TheBuiltRequestGoesOutAsBuilt) {
  auto fake = std::make_shared<platform::FakeHttpTransport>();
  fake->On("https://api.test/tracking", platform::FakeHttpTransport::Reply::Ok("{}"));
  platform::EngineOptions o;
  // The transport has to be in the options before the engine is built from them.
  o.httpTransport = fake;
  testing_support::TestEngine t(o);
  const SDK::TrackingEvent e;
  auto op = platform::Http::Send(
      Utils::GetRequest("https://api.test/tracking", "POST", "tok", Utils::GetBodyRawFromSerializeClass(e)));
  t.Step();
  ASSERT_TRUE(op->isDone);
  ASSERT_EQ(fake->requests().size(), 1u);
  const auto& sent = fake->requests()[0];
  EXPECT_EQ(sent.method, platform::HttpMethod::Post);
  // Compares the complete header list, so an extra or reordered header fails too.
  EXPECT_EQ(sent.headers, (platform::HttpHeaders{{"Lumafox-Token", "tok"}, {"Content-Type", "application/json"}}));
  EXPECT_EQ(sent.bodyText(), e.ToJson());
}

// ---------------------------------------------------------------- clock and text

TEST(UtilsClock, TimeStampCutsTheFractionOfAMillisecond) {
  testing_support::TestEngine t;
  t.clock()->SetUtc(1000);
  // SetUtc takes milliseconds and Advance takes seconds: 1000 + 999.9 = 1999.9. Cutting gives
  // 1999, where rounding would give 2000.
  t.clock()->Advance(0.9999);
  EXPECT_EQ(Utils::GetTimeStamp(), 1999);
}

TEST(UtilsText, Base64) {
  testing_support::TestEngine t;
  EXPECT_EQ(Utils::DecodeBase64(Utils::EncodeBase64("abc")), "abc");
  // Fixed texts back up the round trip above, which would also pass if both directions shared a
  // mistake.
  EXPECT_EQ(Utils::DecodeBase64("YWJj"), "abc");
  EXPECT_EQ(Utils::EncodeBase64("\xC3\xA9"), "w6k=");
  QuietLog quiet;
  LogCapture cap;
  // Bad input gives an empty string plus one logged error, so the result alone doesn't tell it
  // from an encoded empty text.
  EXPECT_EQ(Utils::DecodeBase64("not base64!"), "");
  EXPECT_EQ(cap.Count(LogLevel::Error), 1u);
}

TEST(UtilsText, TimeStrings) {
  // Hours appear from 3600 seconds on, and the minutes are padded only then. They don't roll over
  // into days: 90061 = 25 * 3600 + 61 gives 25:01:01. Fractions are cut and negative times read as
  // zero.
  const std::pair<double, const char*> cases[] = {
      {0, "0:00"},        {59.9, "0:59"},       {61, "1:01"},         {3599, "59:59"},
      {3600, "1:00:00"},  {3661.5, "1:01:01"},  {90061, "25:01:01"},  {-5, "0:00"},
  };
  for (auto [seconds, text] : cases) EXPECT_EQ(Utils::GetTimeString(seconds), text) << seconds;
  EXPECT_EQ(Utils::getTwoDigits(5), "05");
  EXPECT_EQ(Utils::getTwoDigits(12), "12");
}

TEST(UtilsText, DatesInBothFormats) {
  EXPECT_EQ(Utils::ConvertDateTimeToString(Utils::ConvertTimestampToDateTime(0)), "01/01/1970 00:00:00");
  // Midnight of 1 January 2026 UTC plus 13 h, 5 min and 9.75 s. The fraction is dropped, so the
  // seconds read 09 and not 10.
  const auto t = Utils::ConvertTimestampToDateTime(1767225600 + 13 * 3600 + 5 * 60 + 9.75);
  EXPECT_EQ(Utils::ConvertDateTimeToString(t), "01/01/2026 13:05:09");
  EXPECT_EQ(Utils::ConvertDateTimeToShortDateString(t), "01/01/2026");

  Utils::DateTime parsed;
  // 2024 is a leap year, so this day exists; the same day in 2023 is among the refused texts
  // below.
  ASSERT_TRUE(Utils::TryParseDateTimeExact("02/29/2024 23:59:58", parsed));
  EXPECT_EQ(Utils::ConvertDateTimeToString(parsed), "02/29/2024 23:59:58");
  // A short date carries no time and parses as midnight.
  ASSERT_TRUE(Utils::TryParseShortDateString("12/31/1999", parsed));
  EXPECT_EQ(Utils::ConvertDateTimeToString(parsed), "12/31/1999 00:00:00");

  // Each text breaks one rule: padding, a day the month lacks, month 13, hour 24, minute 60, a
  // trailing blank, wrong separators, no text at all.
  for (const char* bad : {"2/29/2024 23:59:58", "02/29/2023 10:00:00", "13/01/2024 10:00:00", "01/01/2024 24:00:00",
                          "01/01/2024 10:60:00", "01/01/2024 10:00:00 ", "01-01-2024 10:00:00", ""})
    EXPECT_FALSE(Utils::TryParseDateTimeExact(bad, parsed)) << bad;
  // The short form is just as strict about width and real days, and it refuses a time part.
  for (const char* bad : {"1/1/2024", "01/32/2024", "01/01/24", "01/01/2024 00:00:00"})
    EXPECT_FALSE(Utils::TryParseShortDateString(bad, parsed)) << bad;
}

TEST(UtilsText, Md5OfTextAndFiles) {
  testing_support::TestEngine t;
  EXPECT_EQ(Utils::EncodeMd5("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Utils::EncodeMd5(""), "d41d8cd98f00b204e9800998ecf8427e");
  std::ofstream(t.dir() / "f.txt") << "abc";
  EXPECT_EQ(Utils::GetMD5(t.dir() / "f.txt"), "900150983cd24fb0d6963f7d28e17f72");
  QuietLog quiet;
  // An unreadable file gives an empty string, which can't be confused with the digest of an empty
  // file.
  EXPECT_EQ(Utils::GetMD5(t.dir() / "none.txt"), "");
}

// ---------------------------------------------------------------- read-only data

namespace {

// Gives the tests a component to start coroutines on.
class Host : public platform::MonoBehaviour {};

// Writes a small resources folder, then starts an engine that reads from it. The engine sits
// behind a pointer because its options need the finished folder, and because it has to be
// destroyed before that folder is removed.
struct ReadOnlyData {
  std::filesystem::path root = std::filesystem::temp_directory_path() /
                               ("lumafox-utils-res-" + std::to_string(::getpid()));
  std::unique_ptr<testing_support::TestEngine> t;
  Host* host = nullptr;
  ReadOnlyData() {
    std::filesystem::create_directories(root / "Config");
    std::ofstream(root / "Config" / "note.txt") << "hello \xC3\xA9";
    const auto record = Records::EncodeRecordFile(Config("builtin", 2));
    std::ofstream(root / "Config" / "data.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
    // Begins with a letter where a record file has its zero header byte, so decoding fails at
    // once.
    std::ofstream(root / "Config" / "broken.bin") << "not a record";
    platform::EngineOptions o;
    o.resourcesDir = root;
    t = std::make_unique<testing_support::TestEngine>(o);
    // The engine's object owns the component; this pointer is of no use once t is reset.
    host = platform::GameObject::Create("host")->AddComponent<Host>();
  }
  ~ReadOnlyData() {
    t.reset();
    std::filesystem::remove_all(root);
  }
};

}  // namespace

TEST(UtilsReadOnlyData, TextAndBytesReachTheCallbackAndMissingFilesAreEmpty) {
  ReadOnlyData d;
  // Optionals separate a callback that received empty text from one that was never called.
  std::optional<std::string> text, missing;
  std::optional<std::vector<uint8_t>> bytes;
  // The callbacks write to locals by reference, so the steps that run them must happen before this
  // function returns.
  d.host->StartCoroutine(Utils::GetStreamingAssetText("Config/note.txt", [&](const std::string& s) { text = s; }));
  d.host->StartCoroutine(Utils::GetStreamingAssetText("Config/absent.txt", [&](const std::string& s) { missing = s; }));
  d.host->StartCoroutine(
      Utils::GetStreamingAssetData("Config/note.txt", [&](const std::vector<uint8_t>& b) { bytes = b; }));
  d.t->Step(2);
  EXPECT_EQ(text, "hello \xC3\xA9");
  EXPECT_EQ(missing, "");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "hello \xC3\xA9");
}

TEST(UtilsReadOnlyData, RecordsAreDeliveredOnlyWhenTheyRead) {
  ReadOnlyData d;
  QuietLog quiet;
  LogCapture cap;
  std::vector<std::string> got;
  auto collect = [&](const GameConfig& c) { got.push_back(c.cfgId); };
  // The typed form is given a full path here, built with StreamingAssetPath, while the text form
  // takes a path relative to the resources folder.
  d.host->StartCoroutine(
      Utils::GetStreamingAssetData<GameConfig>(Utils::StreamingAssetPath("Config/data.bin").string(), collect));
  d.host->StartCoroutine(
      Utils::GetStreamingAssetData<GameConfig>(Utils::StreamingAssetPath("Config/broken.bin").string(), collect));
  d.host->StartCoroutine(
      Utils::GetStreamingAssetData<GameConfig>(Utils::StreamingAssetPath("Config/absent.bin").string(), collect));
  // An exception from a callback is caught and logged by the routine. It must not escape through
  // Step and end the test.
  d.host->StartCoroutine(Utils::GetStreamingAssetText("Config/note.txt", [](const std::string&) {
    throw std::runtime_error("callback failed");
  }));
  d.t->Step(2);
  // The callback isn't called with a default record for the broken or the absent file; a caller
  // waiting for one has to cope with silence.
  EXPECT_EQ(got, std::vector<std::string>{"builtin"});
  // One error each for the broken record, the absent file and the throwing callback.
  EXPECT_EQ(cap.Count(LogLevel::Error), 3u);
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "[LumaFox]callback failed"));
}
