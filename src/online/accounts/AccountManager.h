#pragma once
// The account service: sign-in, the cloud user record and its stores. Until
// the hosted services are built in, its start-up routine ends at once, there
// is no user record and nothing is uploaded, so every caller takes its
// "no account" road.
#include "foundation/Singleton.h"
#include "online/accounts/UserData.h"
#include "platform/core/Routine.h"

namespace LumaFox {

class AccountManager : public Utilities::SingletonPersistent<AccountManager> {
 public:
  // The start-up of the service; the caller waits for it to end.
  platform::Routine Init();

  // True once the hosted services are available (never yet).
  bool HasFirebase() const { return hasFirebase; }
  // The local user record as T; none while there is no user-data store.
  template <class T>
  T* GetUserData() {
    return nullptr;
  }
  // Versions, stores and pushes the user record; nothing without a store.
  void MarkUserDataChanged() {}

  bool hasFirebase = false;
};

}  // namespace LumaFox
