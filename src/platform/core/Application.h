#pragma once
// Application and device facts, folders, quitting and opening URLs.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

enum class RuntimePlatform { Android, IPhonePlayer, LinuxPlayer };
enum class NetworkReachability { NotReachable = 0, ReachableViaCarrierDataNetwork = 1, ReachableViaLocalAreaNetwork = 2 };
enum class SystemLanguage { English, Arabic, Chinese, French, German, Japanese, Korean, Portuguese, Russian, Spanish, Vietnamese, Unknown };

class Application {
 public:
  // The writable data folder of the game (preferences, progress, caches).
  static std::filesystem::path persistentDataPath();
  // The read-only data folder (resources/).
  static std::filesystem::path streamingAssetsPath();

  static RuntimePlatform platform();
  static bool isMobilePlatform();
  static std::string version();
  static std::string identifier();  // bundle id
  static std::string productName();
  static std::string companyName();

  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);

  // Ends the game after the current frame (pause, then quit hooks). With an
  // exit code, the process ends with that code (the first non-zero code asked
  // for is kept); without one, it ends with the code asked for so far (0).
  static void Quit();
  static void Quit(int exitCode);
  static int exitCode();
  static bool isFocused();

  static NetworkReachability internetReachability();
  static void SetInternetReachability(NetworkReachability r);  // simulation and tests

  // Opens a URL with the desktop's handler, without a shell; every URL is
  // also recorded so that headless runs and tests can see it.
  static bool OpenURL(const std::string& url);
  static const std::vector<std::string>& openedURLs();
  // The environment a child process of the game (the link opener) gets: `environment`
  // ("NAME=value" entries, null-terminated) without the game's own "LUMAFOX_"
  // variables, which carry the deployment's token and keys.
  static std::vector<std::string> ChildEnvironment(char* const* environment);

  // From the environment (LANG / LC_ALL / LC_MESSAGES).
  static SystemLanguage systemLanguage();
};

class SystemInfo {
 public:
  static std::string deviceModel();
  static std::string operatingSystem();
  static int systemMemorySize();  // MB
  // A salted SHA-256 of the machine id: stable for this machine and app,
  // never the raw machine id. Empty (and an error logged) when the digest
  // cannot be computed.
  static std::string deviceUniqueIdentifier();
};

}  // namespace platform
