#pragma once
// The identity providers' SDKs the sign-in back ends call: the phone
// platform's sign-in, the social network's log-in and graph requests, and the
// iOS Apple ID bridge. None can be reached from this build, so each is
// simulated: it signs in with the account the deployment settings name
// (CloudSettings), or is cancelled when none is set. A debug build can let the
// person choose that account instead (SetAccountChooser): an interactive
// sign-in then asks the chooser, and the provider keeps the account chosen
// for its later silent sign-ins and tokens. Every completion arrives on the
// main thread a frame later. Tests install their own.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cloud/Cloud.h"

namespace platform::cloud {

class PlatformSignIn {
 public:
  struct Configuration {
    std::string webClientId;
    bool requestIdToken = true;
    bool useGameSignIn = false;
  };
  using Callback = std::function<void(const TaskOutcome&, const std::string& idToken)>;
  virtual ~PlatformSignIn() = default;
  virtual void Configure(const Configuration& configuration) = 0;
  virtual void SignInSilently(Callback done) = 0;
  virtual void SignIn(Callback done) = 0;
  virtual void SignOut() = 0;
};

class SocialNetworkLogin {
 public:
  struct AccessToken {
    std::string token;
    std::string userId;
  };
  virtual ~SocialNetworkLogin() = default;
  virtual bool IsInitialized() const = 0;
  virtual void Init(std::function<void()> done) = 0;
  virtual void ActivateApp() = 0;
  virtual bool IsLoggedIn() const = 0;
  virtual std::optional<AccessToken> CurrentAccessToken() const = 0;
  // Ends with `done` whether or not the player logged in (ask IsLoggedIn).
  virtual void LogIn(const std::vector<std::string>& permissions, std::function<void()> done) = 0;
  virtual void LogOut() = 0;
  // A GET of the graph API: the error text (empty on success) and the raw reply.
  virtual void GraphRequest(const std::string& path,
                            std::function<void(const std::string& error, const std::string& raw)> done) = 0;
};

class AppleSignInBridge {
 public:
  enum class CredentialState { Authorized, Revoked, NotFound, Transferred };
  struct AppleCredential {
    std::string userId;
    std::string identityToken;
    std::string authorizationCode;
    std::string fullName;
  };
  struct Error {
    std::string codeName;
    std::string text;
  };
  virtual ~AppleSignInBridge() = default;
  virtual void GetCredentialState(const std::string& userId,
                                  std::function<void(CredentialState, const std::optional<Error>&)> done) = 0;
  using CredentialCallback = std::function<void(const std::optional<AppleCredential>&, const std::optional<Error>&)>;
  virtual void QuickLogin(const std::string& nonce, CredentialCallback done) = 0;
  virtual void SignIn(const std::string& nonce, CredentialCallback done) = 0;
  virtual void Update() = 0;
};

// The providers of this process: the simulated ones over the current
// settings unless a test installed others.
// Asks which account the simulated `provider` ("GOOGLE", "FACEBOOK" or
// "APPLE") signs in with; `configured` is the one the settings name (maybe
// empty). `done` gets the account chosen, or none when the person cancelled.
using AccountChooser = std::function<void(const std::string& provider, const std::string& configured,
                                          std::function<void(std::optional<std::string>)> done)>;

struct SignInProviders {
  static PlatformSignIn& Platform();
  static SocialNetworkLogin& SocialNetwork();
  static AppleSignInBridge& Apple();
  static void Install(std::shared_ptr<PlatformSignIn> platform, std::shared_ptr<SocialNetworkLogin> social,
                      std::shared_ptr<AppleSignInBridge> apple);
  // Resets the providers; the chooser stays.
  static void Reset();
  // Why `provider` ("GOOGLE", "FACEBOOK", "APPLE") cannot sign in on this
  // device (its simulated SDK has no account in the settings and no chooser
  // to ask), for the log and the player; empty when it can.
  static std::string UnavailableReason(const std::string& provider);
  // Empty: the simulated providers take the settings' account without asking.
  static void SetAccountChooser(AccountChooser chooser);
  static bool HasAccountChooser();
};

}  // namespace platform::cloud
