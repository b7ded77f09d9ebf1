#pragma once
// Whether the store holds a newer build than this one. The in-game view reads
// the answer when a level begins and offers the update view once per finding.
// The backend question itself ("rc/build") comes with the backend client;
// until then no check runs and the answer stays "no newer build".
#include "foundation/Singleton.h"
#include "platform/core/Routine.h"

class NewVersionChecker : public LumaFox::Utilities::SingletonMonoBehavior<NewVersionChecker> {
 public:
  static constexpr const char* UPDATER_API = "rc/build";
  static constexpr const char* TAG = "[NewVersionChecker]";

  // A check succeeded in this process.
  bool isNewVersionChecked = false;
  // The running check; empty when none runs.
  platform::RoutineHandle checkingCoroutine;
  // The store has a newer build.
  bool hasNewBuildVersion = false;

  bool IsChecking() const { return checkingCoroutine.IsRunning(); }
  bool HasNewVersionOnStore() const { return hasNewBuildVersion; }
  void ResetChecker() { hasNewBuildVersion = false; }
};
