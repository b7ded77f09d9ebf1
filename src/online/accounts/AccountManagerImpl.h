#pragma once
// The sign-in back ends: each turns a provider's own sign-in into a credential
// of the authentication service. The base class signs in with the social
// network (the other providers fail); the Android back end adds the phone
// platform's account, the iOS back end the Apple ID.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "online/accounts/AccountTypes.h"
#include "platform/cloud/Cloud.h"
#include "platform/cloud/SignInProviders.h"
#include "platform/core/Routine.h"

namespace LumaFox {

class AccountManager;

class AccountManagerImpl {
 public:
  static constexpr int FACEBOOK_FRIEND_LIMIT = 50;

  virtual ~AccountManagerImpl() = default;
  virtual void Init(AccountManager* manager);
  virtual void Logout(SignInState signInState);
  virtual platform::Routine LoginFacebook();
  virtual platform::Routine LoginGoogle(bool silent);
  virtual platform::Routine LoginGooglePlay();
  virtual platform::Routine LoginApple(bool silent);
  virtual void Update() {}
  virtual std::string GetCachedDisplayName(SignInState) { return {}; }
  virtual std::string GetCachedPhotoUrl(SignInState) { return {}; }
  virtual void SetCachedDisplayName(SignInState, const std::string&) {}
  virtual void SetCachedPhotoUrl(SignInState, const std::string&) {}

  // The social network's friends (at most 50), into facebookFriendIds. A
  // failed query leaves the previous list as it was.
  platform::Routine GetFacebookFriends(std::function<void(ProcessResult)> callback);

  const std::string& GetFacebookUserId() const { return facebookUserId; }
  const std::vector<std::string>& GetFacebookFriendIds() const { return facebookFriendIds; }
  ProcessResult GetProcessResult() const { return processResult; }
  const std::optional<platform::cloud::Credential>& GetCredential() const { return credential; }

  // `length` characters of a 64-character URL-safe set from the cryptographic
  // source; throws std::invalid_argument for a length of 0 or less.
  static std::string GenerateRandomString(int length);
  // The lower-case hexadecimal SHA-256 of the raw nonce's UTF-8 bytes.
  static std::string GenerateSHA256NonceFromRawNonce(const std::string& rawNonce);

  AccountManager* accountManager = nullptr;
  ProcessResult processResult = ProcessResult::UNKNOWN;
  std::string facebookUserId;
  std::vector<std::string> facebookFriendIds;
  std::optional<platform::cloud::Credential> credential;

 protected:
  // Sets FAILURE, waits one frame and ends.
  platform::Routine Fail();
  // Keeps late completions from reaching a back end that is gone.
  std::shared_ptr<AccountManagerImpl*> self_ = std::make_shared<AccountManagerImpl*>(this);
};

class AccountManagerAndroidImpl : public AccountManagerImpl {
 public:
  void Init(AccountManager* manager) override;
  void Logout(SignInState signInState) override;
  platform::Routine LoginGoogle(bool silent) override;

  platform::cloud::PlatformSignIn::Configuration googleSignInConfiguration;

 private:
  platform::Routine PlatformSignIn(bool silent);
};

class AccountManagerIosImpl : public AccountManagerImpl {
 public:
  static constexpr const char* AppleDisplayNameKey = "apple_display_name";
  static constexpr const char* AppleUserIdKey = "apple_user_id";

  void Init(AccountManager* manager) override;
  platform::Routine LoginApple(bool silent) override;
  void Update() override;
  std::string GetCachedDisplayName(SignInState state) override;
  void SetCachedDisplayName(SignInState state, const std::string& displayName) override;

 private:
  platform::Routine AppleRequest(bool quick, std::string rawNonce, std::string nonce);
};

}  // namespace LumaFox
