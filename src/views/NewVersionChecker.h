#pragma once
// Whether the store holds a newer build than this one: asks the backend
// ("rc/build") once per process until a check succeeds. The in-game view
// reads the answer when a level begins and offers the update view once per
// finding.
#include <string>
#include <tuple>

#include "foundation/Singleton.h"
#include "foundation/records/RecordFields.h"
#include "platform/core/Routine.h"
#include "platform/net/HttpTypes.h"

namespace LumaFox {
class GameInfo;
}

// The request body.
struct VersionData {
  std::string bundleId;
  std::string platform;

  VersionData() = default;
  VersionData(std::string bundle, std::string platformName)
      : bundleId(std::move(bundle)), platform(std::move(platformName)) {}

  static constexpr const char* kRecordType = "VersionData";
  static constexpr auto Fields() {
    using R = VersionData;
    using LumaFox::Records::MakeField;
    return std::make_tuple(MakeField("bundleId", &R::bundleId), MakeField("platform", &R::platform));
  }
};

class NewVersionChecker : public LumaFox::Utilities::SingletonMonoBehavior<NewVersionChecker> {
 public:
  static constexpr const char* UPDATER_API = "rc/build";
  static constexpr const char* TAG = "[NewVersionChecker]";
  static constexpr int REQUEST_TIMEOUT = 5;

  // A check succeeded in this process.
  bool isNewVersionChecked = false;
  // The running check; empty when none runs.
  platform::RoutineHandle checkingCoroutine;
  // The store has a newer build.
  bool hasNewBuildVersion = false;

  // Starts a check unless one runs or one has succeeded.
  void StartCheckingNewVersion(const LumaFox::GameInfo& gameInfo);
  bool IsChecking() const { return checkingCoroutine.IsRunning(); }
  bool HasNewVersionOnStore() const { return hasNewBuildVersion; }
  void ResetChecker() { hasNewBuildVersion = false; }

 private:
  static platform::Routine CheckRoutine(platform::Ref<NewVersionChecker> self, platform::HttpRequest request,
                                        std::string buildNumber);
  // Sets the answer from a reply; a failed or unreadable one leaves the checker idle.
  void ReadReply(const platform::HttpResponse& response, const std::string& buildNumber);
};
