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

  // Ends the game after the current frame (pause, then quit hooks). With a
  // code, the process ends with it (non-zero: the game could not go on);
  // without one, the code asked for before (0 unless one was) stays.
  static void Quit();
  static void Quit(int exitCode);
  // The code the process ends with: the last one given to Quit(int).
  static int exitCode();
  static bool isFocused();

  static NetworkReachability internetReachability();
  static void SetInternetReachability(NetworkReachability r);  // simulation and tests

  // Opens a URL with the desktop's handler, without a shell; every URL is
  // also recorded so that headless runs and tests can see it.
  static bool OpenURL(const std::string& url);
  static const std::vector<std::string>& openedURLs();

  // From the environment (LANG / LC_ALL / LC_MESSAGES).
  static SystemLanguage systemLanguage();
};

class SystemInfo {
 public:
  static std::string deviceModel();
  static std::string operatingSystem();
  static int systemMemorySize();  // MB
  // A salted SHA-256 of the machine id: stable for this machine and app,
  // never the raw machine id.
  static std::string deviceUniqueIdentifier();
};

}  // namespace platform
