#pragma once
// The static helpers through which the game reaches files and the network:
// whole-record files in the persistent data folder, reads of the read-only
// data files, the builder of every backend request, JSON bodies, the clock,
// Base64, dates and digests.
#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Logger.h"
#include "foundation/UtilsGeometry.h"
#include "foundation/records/RecordCodec.h"
#include "foundation/records/RecordJson.h"
#include "platform/core/Routine.h"
#include "platform/net/Http.h"

namespace platform {
class FontBundle;
class Texture2D;
}  // namespace platform

namespace LumaFox {

// The file, request and geometry helpers share one name, as game code expects.
class Utils : public UtilsGeometry {
 public:
  static constexpr const char* DATE_TIME_FORMAT = "MM/dd/yyyy HH:mm:ss";
  static constexpr const char* SHORT_DATE_FORMAT = "MM/dd/yyyy";
  static constexpr const char* SAVE_ERROR_TAG = "[Exception Catched]";
  using DateTime = std::chrono::sys_time<std::chrono::milliseconds>;

  // ---------------------------------------------------------------- record files

  // Writes `data` as a whole-record file. The record goes to a temporary file
  // in the same folder, which is flushed and renamed over the target, so the
  // file afterwards holds exactly the new record and a failed save leaves the
  // old file untouched. `directoryPath` empty or blank: the persistent data
  // folder. Failures are logged with the tag "[Exception Catched]"; false.
  template <class T>
  static bool SaveFile(const T& data, const std::string& fileName, const std::string& directoryPath = "") {
    try {
      return WriteRecordFile(Records::EncodeRecordFile(data), fileName, directoryPath);
    } catch (const std::exception& e) {
      Logger::Error(e.what(), SAVE_ERROR_TAG);
      return false;
    }
  }

  // The record in the persistent data folder's `fileName`; none when the file
  // holds a null graph. Unlike every other helper, failures go to the caller:
  // a missing, unreadable or truncated file, or a record of another type,
  // throws Records::RecordFileError.
  template <class T>
  static std::optional<T> LoadFile(const std::string& fileName) {
    return LoadFileFullPath<T>(PersistentFile(fileName));
  }
  template <class T>
  static std::optional<T> LoadFileFullPath(const std::filesystem::path& path) {
    auto bytes = ReadRecordFile(path);
    return Records::DecodeRecordFile<T>(bytes);
  }
  // The whole-record read from memory; throws like LoadFile.
  template <class T>
  static std::optional<T> ConvertByteArrayToSerializeObject(std::span<const uint8_t> bytes) {
    return Records::DecodeRecordFile<T>(bytes);
  }

  static bool IsSaveFileExist(const std::string& fileName);
  // True when a file existed and was deleted; errors are logged ("[LumaFox]").
  static bool DeleteSaveFile(const std::string& fileName);
  // The file's text, or the empty text when it is missing.
  static std::string LoadTextFile(const std::filesystem::path& path);
  // The file's bytes, or none when it is missing.
  static std::optional<std::vector<uint8_t>> LoadDataFile(const std::filesystem::path& path);

  // A file of `folder` named by outside input (a server's reply). None, with an
  // error logged, when the name is empty, holds a path separator or a NUL, or
  // is "." or "..": such a name could leave the folder.
  static std::optional<std::filesystem::path> FileInFolder(const std::filesystem::path& folder, std::string_view fileName);

  // ---------------------------------------------------------------- read-only data

  using TextCallback = std::function<void(const std::string&)>;
  using DataCallback = std::function<void(const std::vector<uint8_t>&)>;

  // Routines: the file at the read-only data folder combined with `dataPath`,
  // fetched through the HTTP client. A missing file reaches the callback as
  // empty content. Failures in the callback are logged ("[LumaFox]").
  static platform::Routine GetStreamingAssetText(std::string dataPath, TextCallback callback);
  static platform::Routine GetStreamingAssetData(std::string dataPath, DataCallback callback);

  // `dataPath` is a complete location (a path or an address), read as one whole
  // record; the callback runs only when that succeeds, otherwise the failure is
  // logged ("[LumaFox]").
  template <class T>
  static platform::Routine GetStreamingAssetData(std::string dataPath, std::function<void(const T&)> callback) {
    auto op = platform::Http::Send(LocalRequest(dataPath));
    co_await op;
    try {
      std::optional<T> record = ConvertByteArrayToSerializeObject<T>(op->response.body);
      if (!record) throw Records::RecordFileError(dataPath + " holds no record");
      if (callback) callback(*record);
    } catch (const std::exception& e) {
      Logger::Error(e.what(), Logger::TAG);
    }
  }

  // The read-only data folder combined with `dataPath`.
  static std::filesystem::path StreamingAssetPath(std::string_view dataPath);

  static constexpr const char* BUNDLE_TAG = "[AssetBundle]";
  using BundleCallback = std::function<void(platform::FontBundle*)>;
  // Routine: loads the bundle at the read-only data folder combined with
  // `dataPath` at once (not over the network), calls back with it (none when
  // it cannot be loaded), waits a frame and ends. Failures in the load or the
  // callback are logged with the tag "[AssetBundle]".
  static platform::Routine GetStreamingAssetBundle(std::string dataPath, BundleCallback callback);

  // ---------------------------------------------------------------- textures from the web

  static constexpr int TEXTURE_TIMEOUT = 20;
  static constexpr uint64_t MAX_TEXTURE_BYTES = 4u * 1024u * 1024u;
  using TextureCallback = std::function<void(platform::Texture2D*)>;
  // Routine: downloads an image (a 20 s time-out, at most 4 MiB, redirects to
  // any web host without backend headers) and calls back with a new texture,
  // which the callback then owns. A network or HTTP error logs "[Load Texture
  // Error]" with the error ("[LumaFox]"); bytes that are not a PNG or JPEG image
  // of at most 4096 x 4096 pixels log an error; in both cases no callback.
  static platform::Routine GetTextureFromURL(std::string url, TextureCallback callback);

  // ---------------------------------------------------------------- requests

  // A configured, unsent request. `method` is "GET", "POST" or "PUT". A token,
  // even an empty one, goes in the header "Lumafox-Token"; a non-empty body is
  // uploaded with the content type "application/json". The reply is collected
  // in memory; `timeout` whole seconds, 0 for none.
  static platform::HttpRequest GetRequest(const std::string& URL, std::string_view method,
                                          const std::optional<std::string>& token = std::nullopt,
                                          std::span<const uint8_t> bodyRaw = {}, int timeout = 5);

  // The UTF-8 bytes (no byte-order mark) of the record's compact JSON.
  template <class T>
  static std::vector<uint8_t> GetBodyRawFromSerializeClass(const T& data) {
    const std::string text = Records::ToJsonText(data);
    return std::vector<uint8_t>(text.begin(), text.end());
  }

  // ---------------------------------------------------------------- clock and text

  // Milliseconds since 1970-01-01 00:00:00 UTC from the engine's clock, the fraction cut off.
  static int64_t GetTimeStamp();
  // Standard Base64 decoded, read as UTF-8. Text that is not Base64 logs an error and gives "".
  static std::string DecodeBase64(std::string_view text);
  static std::string EncodeBase64(std::string_view text);

  // "h:mm:ss" from an hour on, "m:ss" below; negative times count as 0.
  static std::string GetTimeString(double totalSeconds);
  static DateTime ConvertTimestampToDateTime(double seconds);
  static std::string ConvertDateTimeToString(DateTime time);
  static bool TryParseDateTimeExact(std::string_view text, DateTime& out);
  static std::string ConvertDateTimeToShortDateString(DateTime time);
  static bool TryParseShortDateString(std::string_view text, DateTime& out);
  static std::string getTwoDigits(int value);

  // 32 lower-case hexadecimal digits; "" (and an error) for a file that cannot
  // be read: never the digest of nothing.
  static std::string GetMD5(const std::filesystem::path& filePath);
  static std::string EncodeMd5(std::string_view text);

 private:
  static std::filesystem::path PersistentFile(const std::string& fileName);
  static bool WriteRecordFile(const std::vector<uint8_t>& bytes, const std::string& fileName,
                              const std::string& directoryPath);
  static std::vector<uint8_t> ReadRecordFile(const std::filesystem::path& path);
  static platform::HttpRequest LocalRequest(const std::string& location);
};

}  // namespace LumaFox
