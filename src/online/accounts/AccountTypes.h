#pragma once
// The enumerations of the account service, stored as 32-bit integers.
#include <cstdint>

namespace LumaFox {

enum class SignInState : int32_t {
  UNKNOWN = 0,      // not signed in, or the last attempt failed
  GUEST = 1,        // playing without an account (also while the services are unavailable)
  FACEBOOK = 2,     // the social network
  GOOGLE_PLAY = 3,  // platform game services (no back end supports it)
  APPLE = 4,        // Apple ID (iOS back end)
  GOOGLE = 5,       // the phone platform's account
  ANONYMOUS = 6,    // an anonymous account of the authentication service
};

// The state's name as written in code ("GOOGLE").
const char* SignInStateName(SignInState state);

enum class ProcessResult : int32_t { UNKNOWN = 0, SUCCESS = 1, FAILURE = 2, FAILURE_CONFLICT = 3 };

enum class DataConflictType : int32_t { NONE = -1, LOCAL_REMOTE = 0, ACCOUNT_ACCOUNT = 1 };

}  // namespace LumaFox
