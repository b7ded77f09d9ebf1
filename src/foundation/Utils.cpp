/*
 * Collects stateless helpers for save files, bundled data, web requests, and date, time and text
 * formats. Save file names must pass StaysInFolder before they are joined to a folder, and
 * FileInFolder applies a stricter rule of its own; functions that take a whole path use it as
 * given. The asset and texture functions are coroutines that hand their result to a callback and
 * log the standard exceptions it throws. LocalRequest and GetRequest only build requests and send
 * nothing. FormatDate and ParseDate sit behind the public date functions and share the same
 * layouts.
 */
#include "foundation/Utils.h"

#include <cstdio>
#include <system_error>

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/ImageIO.h"
#include "platform/render/Texture.h"
#include "platform/text/FontBundle.h"
#include "platform/storage/Files.h"
#include "platform/util/Base64.h"
#include "platform/util/Digest.h"

namespace LumaFox {

namespace {

bool IsBlank(std::string_view s) {
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') return false;
  return true;
}

// A name relative to its folder that cannot climb out of it.
bool StaysInFolder(const std::string& fileName) {
  // A NUL would cut the name short once it reaches the system as a C string, so the name checked
  // and the name used would differ.
  if (fileName.empty() || fileName.find('\0') != std::string::npos) return false;
  const std::filesystem::path p(fileName);
  // Joining a folder with an absolute path yields the absolute path alone, so the folder would be
  // lost.
  if (p.is_absolute() || p.has_root_name()) return false;
  // Whole components are compared: "a/../b" is refused, while "a..b" and "a/b" pass.
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}

}  // namespace

// ---------------------------------------------------------------- record files

std::filesystem::path Utils::PersistentFile(const std::string& fileName) {
  if (!StaysInFolder(fileName)) throw Records::RecordFileError("refused file name \"" + fileName + "\"");
  return platform::Application::persistentDataPath() / fileName;
}

bool Utils::WriteRecordFile(const std::vector<uint8_t>& bytes, const std::string& fileName,
                            const std::string& directoryPath) {
  if (!StaysInFolder(fileName)) {
    Logger::Error("Refused file name \"" + fileName + "\"", SAVE_ERROR_TAG);
    return false;
  }
  const std::filesystem::path folder =
      IsBlank(directoryPath) ? platform::Application::persistentDataPath() : std::filesystem::path(directoryPath);
  const std::filesystem::path path = folder / fileName;
  if (!platform::WriteFileAtomic(path, bytes)) {
    Logger::Error("Could not write " + path.string(), SAVE_ERROR_TAG);
    return false;
  }
  return true;
}

std::vector<uint8_t> Utils::ReadRecordFile(const std::filesystem::path& path) {
  auto bytes = platform::ReadFileBytes(path);
  // When the bytes cannot be read this throws, where LoadDataFile returns an empty optional.
  if (!bytes) throw Records::RecordFileError("Could not find file " + path.string());
  return std::move(*bytes);
}

bool Utils::IsSaveFileExist(const std::string& fileName) {
  if (!StaysInFolder(fileName)) return false;
  return platform::FileExists(platform::Application::persistentDataPath() / fileName);
}

bool Utils::DeleteSaveFile(const std::string& fileName) {
  // This call also checks the name before remove sees it. A false result can mean a refused name,
  // a missing file or a failed removal.
  if (!IsSaveFileExist(fileName)) return false;
  std::error_code ec;
  std::filesystem::remove(platform::Application::persistentDataPath() / fileName, ec);
  if (ec) {
    Logger::Error(ec.message(), Logger::TAG);
    return false;
  }
  return true;
}

std::string Utils::LoadTextFile(const std::filesystem::path& path) {
  // A file that cannot be read and an empty one both give an empty string; LoadDataFile tells them
  // apart.
  return platform::ReadFileText(path).value_or(std::string());
}

std::optional<std::vector<uint8_t>> Utils::LoadDataFile(const std::filesystem::path& path) {
  return platform::ReadFileBytes(path);
}

std::optional<std::filesystem::path> Utils::FileInFolder(const std::filesystem::path& folder, std::string_view fileName) {
  // The explicit length 3 puts the NUL into the forbidden set beside both slashes. No separator
  // may appear at all, so "a/b" is refused here although StaysInFolder accepts it.
  const bool ok = !fileName.empty() && fileName != "." && fileName != ".." &&
                  fileName.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
  if (!ok) {
    Logger::Error("Refused file name \"" + std::string(fileName) + "\": it must name a file inside " + folder.string(),
                  Logger::TAG);
    return std::nullopt;
  }
  return folder / std::string(fileName);
}

// ---------------------------------------------------------------- read-only data

std::filesystem::path Utils::StreamingAssetPath(std::string_view dataPath) {
  return platform::Application::streamingAssetsPath() / std::string(dataPath);
}

platform::HttpRequest Utils::LocalRequest(const std::string& location) {
  platform::HttpRequest req;
  // A location with a scheme is already a URL and stays unchanged; a plain path is turned into a
  // file URL.
  req.url = location.find("://") != std::string::npos ? location : platform::Http::FileUrl(location);
  return req;
}

// The callback is held by value because it runs after the wait. It is called whether or not the
// request succeeded, unlike in GetTextureFromURL.
platform::Routine Utils::GetStreamingAssetText(std::string dataPath, TextCallback callback) {
  auto op = platform::Http::Send(LocalRequest(StreamingAssetPath(dataPath).string()));
  co_await op;
  try {
    if (callback) callback(op->response.text());
  } catch (const std::exception& e) {
    Logger::Error(e.what(), Logger::TAG);
  }
}

platform::Routine Utils::GetStreamingAssetData(std::string dataPath, DataCallback callback) {
  auto op = platform::Http::Send(LocalRequest(StreamingAssetPath(dataPath).string()));
  co_await op;
  try {
    if (callback) callback(op->response.body);
  } catch (const std::exception& e) {
    Logger::Error(e.what(), Logger::TAG);
  }
}

platform::Routine Utils::GetStreamingAssetBundle(std::string dataPath, BundleCallback callback) {
  platform::FontBundle* bundle = nullptr;
  try {
    bundle = platform::FontBundle::LoadFromFile(StreamingAssetPath(dataPath));
    if (!bundle) Logger::Error("Cannot load the bundle " + StreamingAssetPath(dataPath).string(), BUNDLE_TAG);
  } catch (const std::exception& e) {
    Logger::Error(e.what(), BUNDLE_TAG);
    bundle = nullptr;
  }
  // A second try keeps the two failures apart: a bundle that does not load still reaches the
  // callback as null, and a throwing callback is not called again.
  try {
    if (callback) callback(bundle);
  } catch (const std::exception& e) {
    Logger::Error(e.what(), BUNDLE_TAG);
  }
  co_await platform::NextFrame{};
}

platform::Routine Utils::GetTextureFromURL(std::string url, TextureCallback callback) {
  platform::HttpRequest request = GetRequest(url, "GET", std::nullopt, {}, TEXTURE_TIMEOUT);
  // GetRequest limits redirects to the same origin for the sake of the token. No token is sent
  // here, so an image may come from another host.
  request.redirects = platform::RedirectPolicy::AnyHost;
  request.maxResponseBytes = MAX_TEXTURE_BYTES;
  auto op = platform::Http::Send(std::move(request));
  co_await op;
  const platform::HttpResponse& response = op->response;
  if (response.isNetworkError() || response.isHttpError()) {
    Logger::Error("[Load Texture Error]" + platform::EscapeForLog(response.errorText), Logger::TAG);
    co_return;
  }
  std::string why;
  platform::ImageInfo info;
  platform::Texture2D* texture = nullptr;
  // The data is examined before a texture is made, so a body rejected at this point leaves nothing
  // to destroy.
  if (platform::ReadImageInfo(response.body.data(), response.body.size(), info, &why)) {
    texture = platform::Texture2D::Create(2, 2);
    if (texture && !texture->LoadImage(response.body)) {
      why = "the image cannot be decoded";
      platform::Destroy(texture);
      texture = nullptr;
    }
  }
  if (!texture) {
    Logger::Error("[Load Texture Error]" + platform::UrlForLog(url) + " is no usable image: " + why, Logger::TAG);
    co_return;
  }
  texture->Apply();
  try {
    if (callback) callback(texture);
  } catch (const std::exception& e) {
    Logger::Error(e.what(), Logger::TAG);
  }
}

// ---------------------------------------------------------------- requests

platform::HttpRequest Utils::GetRequest(const std::string& URL, std::string_view method,
                                        const std::optional<std::string>& token, std::span<const uint8_t> bodyRaw,
                                        int timeout) {
  platform::HttpRequest req;
  req.url = URL;
  if (platform::HeaderNameEquals(method, "POST")) {
    req.method = platform::HttpMethod::Post;
  } else if (platform::HeaderNameEquals(method, "PUT")) {
    req.method = platform::HttpMethod::Put;
  } else {
    if (!platform::HeaderNameEquals(method, "GET"))
      Logger::Error("Unknown request method \"" + std::string(method) + "\"; sending GET", Logger::TAG);
    req.method = platform::HttpMethod::Get;
  }
  if (token) req.SetHeader("Lumafox-Token", *token);
  // The backend's replies never move its requests (and their token) elsewhere.
  req.redirects = platform::RedirectPolicy::SameOrigin;
  // A body is attached whatever the method, and it is always labelled as JSON.
  if (!bodyRaw.empty()) {
    req.body.assign(bodyRaw.begin(), bodyRaw.end());
    req.SetHeader("Content-Type", "application/json");
  }
  req.timeoutSeconds = timeout > 0 ? timeout : 0;
  return req;
}

// ---------------------------------------------------------------- clock and text

int64_t Utils::GetTimeStamp() { return platform::Time::UtcNowMilliseconds(); }

std::string Utils::DecodeBase64(std::string_view text) {
  auto bytes = platform::Base64Decode(text);
  // Invalid input gives an empty string, so only the log line shows that decoding failed.
  if (!bytes) {
    Logger::Error("The text is not valid Base64", Logger::TAG);
    return {};
  }
  return std::string(bytes->begin(), bytes->end());
}

std::string Utils::EncodeBase64(std::string_view text) { return platform::Base64Encode(text); }

std::string Utils::getTwoDigits(int value) {
  return (value >= 0 && value < 10) ? "0" + std::to_string(value) : std::to_string(value);
}

std::string Utils::GetTimeString(double totalSeconds) {
  // Zero, negative and NaN inputs all fail the comparison and end as "0:00"; fractions are cut, so
  // 59.9 shows as "0:59".
  const int64_t whole = totalSeconds > 0 ? static_cast<int64_t>(totalSeconds) : 0;
  const int64_t minutes = whole / 60 % 60, seconds = whole % 60;
  // 3725 seconds give "1:02:05" and 65 give "1:05". Hours do not wrap at 24, so 90000 gives
  // "25:00:00".
  if (whole >= 3600)
    return std::to_string(whole / 3600) + ":" + getTwoDigits(static_cast<int>(minutes)) + ":" +
           getTwoDigits(static_cast<int>(seconds));
  return std::to_string(minutes) + ":" + getTwoDigits(static_cast<int>(seconds));
}

Utils::DateTime Utils::ConvertTimestampToDateTime(double seconds) {
  return DateTime(std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000.0)));
}

namespace {

std::string Pad(int64_t v, int width) {
  std::string s = std::to_string(v < 0 ? -v : v);
  while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
  // The sign is not counted in the width: -5 at width 2 gives "-05".
  return v < 0 ? "-" + s : s;
}

std::string FormatDate(Utils::DateTime time, bool withTime) {
  using namespace std::chrono;
  // Rounding down, not toward zero, keeps times before 1970 in the right day: one millisecond
  // before the epoch is 12/31/1969 23:59:59, with no negative clock part.
  const auto day = floor<days>(time);
  const year_month_day ymd(day);
  std::string out = Pad(static_cast<unsigned>(ymd.month()), 2) + "/" + Pad(static_cast<unsigned>(ymd.day()), 2) + "/" +
                    Pad(static_cast<int>(ymd.year()), 4);
  if (withTime) {
    const hh_mm_ss hms(floor<seconds>(time - day));
    out += " " + Pad(hms.hours().count(), 2) + ":" + Pad(hms.minutes().count(), 2) + ":" + Pad(hms.seconds().count(), 2);
  }
  return out;
}

// Exactly `width` digits at `at`.
bool Digits(std::string_view s, size_t at, size_t width, int& out) {
  if (at + width > s.size()) return false;
  out = 0;
  for (size_t i = at; i < at + width; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}

bool ParseDate(std::string_view s, bool withTime, Utils::DateTime& out) {
  using namespace std::chrono;
  // The fixed length, 10 or 19 characters, is checked first because the code below indexes the
  // separators directly. The result is written only on success.
  if (s.size() != (withTime ? 19u : 10u)) return false;
  int mo, d, y, h = 0, mi = 0, se = 0;
  if (!Digits(s, 0, 2, mo) || s[2] != '/' || !Digits(s, 3, 2, d) || s[5] != '/' || !Digits(s, 6, 4, y)) return false;
  if (withTime && (s[10] != ' ' || !Digits(s, 11, 2, h) || s[13] != ':' || !Digits(s, 14, 2, mi) || s[16] != ':' ||
                   !Digits(s, 17, 2, se)))
    return false;
  const year_month_day ymd{year(y), month(static_cast<unsigned>(mo)), day(static_cast<unsigned>(d))};
  // ok() refuses dates the calendar lacks, such as 02/30/2024, and has to pass before sys_days
  // converts the date.
  if (y < 1 || !ymd.ok() || h > 23 || mi > 59 || se > 59) return false;
  // Without a time part the clock fields are still 0, so the result is midnight. The text holds no
  // milliseconds, so formatting a time and parsing it back loses them.
  out = time_point_cast<milliseconds>(sys_days(ymd) + hours(h) + minutes(mi) + seconds(se));
  return true;
}

}  // namespace

std::string Utils::ConvertDateTimeToString(DateTime time) { return FormatDate(time, true); }
bool Utils::TryParseDateTimeExact(std::string_view text, DateTime& out) { return ParseDate(text, true, out); }
std::string Utils::ConvertDateTimeToShortDateString(DateTime time) { return FormatDate(time, false); }
bool Utils::TryParseShortDateString(std::string_view text, DateTime& out) { return ParseDate(text, false, out); }

std::string Utils::GetMD5(const std::filesystem::path& filePath) {
  auto bytes = platform::ReadFileBytes(filePath);
  // An empty result means the file could not be read, since an empty file still hashes to 32 hex
  // digits.
  if (!bytes) {
    Logger::Error("Could not read " + filePath.string(), Logger::TAG);
    return {};
  }
  return platform::ToHexLower(platform::Md5(*bytes));
}

std::string Utils::EncodeMd5(std::string_view text) { return platform::ToHexLower(platform::Md5(text)); }

}  // namespace LumaFox
