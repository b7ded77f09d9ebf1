/*
 * Answers the game's questions about its process, settings and device, mostly by forwarding to the
 * current engine. E() dereferences Engine::Current() unchecked, so the Application calls that use
 * it need a live engine. Frame rate, exit code, reachability and opened URLs live in the engine's
 * app state, not here. The rest comes from the operating system: environment variables, uname,
 * sysconf and the machine id files.
 */
#include "platform/core/Application.h"

#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string_view>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/util/Digest.h"

extern char** environ;

namespace platform {

namespace {
Engine& E() { return *Engine::Current(); }
}  // namespace

std::filesystem::path Application::persistentDataPath() { return E().dataDir(); }
std::filesystem::path Application::streamingAssetsPath() { return E().resourcesDir(); }

// Any other setting, an empty one included, counts as Android, and therefore as mobile in
// isMobilePlatform.
RuntimePlatform Application::platform() {
  const std::string& p = E().settings().platform;
  if (p == "IPhonePlayer" || p == "iOS") return RuntimePlatform::IPhonePlayer;
  if (p == "Linux" || p == "LinuxPlayer") return RuntimePlatform::LinuxPlayer;
  return RuntimePlatform::Android;
}

bool Application::isMobilePlatform() { return platform() != RuntimePlatform::LinuxPlayer; }
std::string Application::version() { return E().settings().version; }
std::string Application::identifier() { return E().settings().bundleId; }
std::string Application::productName() { return E().settings().productName; }
std::string Application::companyName() { return E().settings().companyName; }

int Application::targetFrameRate() { return E().app().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { E().app().targetFrameRate = fps; }

void Application::Quit() { E().RequestQuit(); }
void Application::Quit(int exitCode) {
  // The first failure wins: Quit(3) followed by Quit(5) or Quit(0) still ends with 3.
  if (exitCode != 0 && E().app().exitCode == 0) E().app().exitCode = exitCode;
  E().RequestQuit();
}
int Application::exitCode() { return E().app().exitCode; }
bool Application::isFocused() { return !E().paused(); }

NetworkReachability Application::internetReachability() {
  return static_cast<NetworkReachability>(E().app().reachability);
}
void Application::SetInternetReachability(NetworkReachability r) { E().app().reachability = static_cast<int>(r); }

// Records and logs every URL, and starts a handler only when openUrlsForReal is set. True then
// means that the handler process was started, not that a page was shown.
bool Application::OpenURL(const std::string& url) {
  auto& app = E().app();
  app.openedUrls.push_back(url);
  Log::Info("OpenURL " + url);
  if (!app.openUrlsForReal) return true;
  // The URL is passed as one argument to the handler: no shell ever sees it.
  pid_t pid = 0;
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  // The handler and whatever it starts never see the deployment's secrets.
  std::vector<std::string> env = ChildEnvironment(environ);
  // These pointers lead into the strings of `env`, which must stay alive and unchanged until the
  // spawn call returns. The closing null marks the end of the list.
  std::vector<char*> envp;
  envp.reserve(env.size() + 1);
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), envp.data());
  // posix_spawnp returns the error number itself rather than setting errno.
  if (rc != 0) {
    Log::Error("OpenURL: no desktop handler could be started");
    return false;
  }
  return true;
}

const std::vector<std::string>& Application::openedURLs() { return E().app().openedUrls; }

// Copies the entries ("NAME=value") except those whose name begins with the game's prefix; the
// prefix elsewhere in an entry does not matter. A null environment gives an empty list.
std::vector<std::string> Application::ChildEnvironment(char* const* environment) {
  std::vector<std::string> out;
  if (!environment) return out;
  constexpr std::string_view kGamePrefix = "LUMAFOX_";
  for (char* const* entry = environment; *entry; ++entry) {
    std::string_view text(*entry);
    if (text.substr(0, kGamePrefix.size()) == kGamePrefix) continue;
    out.emplace_back(text);
  }
  return out;
}

SystemLanguage Application::systemLanguage() {
  const char* vars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::string lang;
  // The first variable that is set and not empty decides, in the usual order of precedence for
  // locales.
  for (const char* v : vars)
    if (const char* val = std::getenv(v); val && *val) {
      lang = val;
      break;
    }
  // Only the two-letter language counts: "pt_BR.UTF-8" becomes "pt" and gives Portuguese.
  std::string code = lang.substr(0, 2);
  static const std::pair<const char*, SystemLanguage> table[] = {
      {"en", SystemLanguage::English},  {"ar", SystemLanguage::Arabic},     {"zh", SystemLanguage::Chinese},
      {"fr", SystemLanguage::French},   {"de", SystemLanguage::German},     {"ja", SystemLanguage::Japanese},
      {"ko", SystemLanguage::Korean},   {"pt", SystemLanguage::Portuguese}, {"ru", SystemLanguage::Russian},
      {"es", SystemLanguage::Spanish},  {"vi", SystemLanguage::Vietnamese},
  };
  for (auto& [c, l] : table)
    if (code == c) return l;
  // No locale at all, or the neutral "C", "C.UTF-8" and "POSIX", means English; a real language
  // outside the table, such as "it_IT", gives Unknown.
  return lang.empty() || lang == "C" || lang.rfind("C.", 0) == 0 || lang == "POSIX" ? SystemLanguage::English
                                                                                  : SystemLanguage::Unknown;
}

std::string SystemInfo::deviceModel() {
  struct utsname u {};
  if (uname(&u) == 0) return std::string("Linux ") + u.machine;
  return "Linux";
}

std::string SystemInfo::operatingSystem() {
  struct utsname u {};
  if (uname(&u) == 0) return std::string(u.sysname) + " " + u.release;
  return "Linux";
}

int SystemInfo::systemMemorySize() {
  // A positive size in the engine's options overrides the measured one. The null check lets this
  // run without an engine.
  if (Engine* e = Engine::Current(); e && e->options().systemMemoryMB > 0) return e->options().systemMemoryMB;
  long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
  // sysconf reports failure as -1; the caller then gets 0 for an unknown size.
  if (pages <= 0 || size <= 0) return 0;
  // Widened before multiplying, since the byte count can exceed a 32-bit long. 2097152 pages of
  // 4096 bytes give 8192 MB.
  return static_cast<int>(static_cast<long long>(pages) * size / (1024 * 1024));
}

std::string SystemInfo::deviceUniqueIdentifier() {
  std::string machine;
  for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::ifstream in(path);
    // The second path is read only when the first is missing or its first line is empty.
    if (in && std::getline(in, machine) && !machine.empty()) break;
  }
  if (machine.empty()) machine = "no-machine-id";
  // The hash covers the application's identifier as well, so two applications on one machine get
  // different ids. Changing the fixed text, the identifier or their order changes the id of every
  // device.
  std::string salted = "lumafox-device:" + Application::identifier() + ":" + machine;
  const auto digest = Sha256(salted);
  if (!digest) {
    // Neither the raw machine id nor a made-up value stands in for it.
    Log::Error("The device id cannot be computed: SHA-256 is not available from the crypto library");
    // Callers must be ready for an empty id.
    return {};
  }
  return ToHexLower(*digest);
}

}  // namespace platform
