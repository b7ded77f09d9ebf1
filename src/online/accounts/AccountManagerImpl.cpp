/*
 * Obtains sign-in credentials from the provider SDKs for the account manager, which finds the
 * outcome in processResult and the credential in credential. A login sets processResult to
 * UNKNOWN, starts an SDK request, and waits until the request's callback writes SUCCESS or
 * FAILURE. Callbacks hold only a weak handle to the object, so a late answer after its destruction
 * does nothing. The base class handles the social network and its friends, and fails the other
 * providers; the Android and iOS classes supply platform and Apple sign-in. Init has to come
 * first, because it stores the manager that later steps consult.
 */
#include "online/accounts/AccountManagerImpl.h"

#include <stdexcept>

#include "online/accounts/AccountManager.h"
#include "platform/core/Log.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/util/Digest.h"

namespace LumaFox {

using platform::cloud::Credential;
using platform::cloud::SignInProviders;
using platform::cloud::TaskOutcome;
using platform::cloud::TaskStatus;

namespace {
// Digits, letters, "-" and "_": the URL-safe alphabet.
constexpr char kNonceCharset[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-_";
// GenerateRandomString uses any byte below 64 as an index, so the alphabet needs exactly 64
// characters; a shorter one would let the index reach the terminating zero or beyond.
static_assert(sizeof(kNonceCharset) - 1 == 64);
}  // namespace

// ---------------------------------------------------------------- base

void AccountManagerImpl::Init(AccountManager* manager) {
  accountManager = manager;
  auto& social = SignInProviders::SocialNetwork();
  if (social.IsInitialized()) {
    social.ActivateApp();
  } else {
    // The completion fetches the SDK again and captures nothing, so it stays valid even if this
    // object is destroyed before the SDK answers.
    social.Init([] {
      auto& sdk = SignInProviders::SocialNetwork();
      if (sdk.IsInitialized())
        sdk.ActivateApp();
      else
        platform::Log::Info("Failed to initialize the social network SDK");
    });
  }
}

void AccountManagerImpl::Logout(SignInState signInState) {
  if (signInState == SignInState::FACEBOOK) SignInProviders::SocialNetwork().LogOut();
}

// The shared answer for providers a platform does not support. Clearing the credential keeps one
// from an earlier attempt from being taken for this one's.
platform::Routine AccountManagerImpl::Fail() {
  processResult = ProcessResult::FAILURE;
  credential.reset();
  co_await platform::NextFrame{};
}

platform::Routine AccountManagerImpl::LoginGoogle(bool) { return Fail(); }
platform::Routine AccountManagerImpl::LoginGooglePlay() { return Fail(); }
platform::Routine AccountManagerImpl::LoginApple(bool) { return Fail(); }

// Reuses the SDK's current session when it is complete, otherwise starts a login. The token lives
// in shared storage because the SDK's callback may run after this coroutine's frame is gone.
platform::Routine AccountManagerImpl::LoginFacebook() {
  processResult = ProcessResult::UNKNOWN;
  facebookUserId.clear();
  credential.reset();
  auto token = std::make_shared<std::string>();
  std::vector<std::string> permissions{"public_profile", "email"};
  // Without a manager the friends permission is requested too, as if allowFriends were true.
  if (!accountManager || accountManager->allowFriends) permissions.emplace_back("user_friends");
  auto& social = SignInProviders::SocialNetwork();
  auto reuse = social.IsLoggedIn() ? social.CurrentAccessToken() : std::nullopt;
  // Both the token and the user id must be present for reuse; a token with an empty user id goes
  // through LogIn instead.
  if (reuse && !reuse->token.empty() && !reuse->userId.empty()) {
    *token = reuse->token;
    facebookUserId = reuse->userId;
    processResult = ProcessResult::SUCCESS;
  } else {
    std::weak_ptr<AccountManagerImpl*> self = self_;
    social.LogIn(permissions, [self, token] {
      auto alive = self.lock();
      if (!alive) return;
      AccountManagerImpl* me = *alive;
      auto& sdk = SignInProviders::SocialNetwork();
      auto now = sdk.IsLoggedIn() ? sdk.CurrentAccessToken() : std::nullopt;
      // Success is judged by the SDK's state after the dialog: a login that leaves no session or
      // an empty token counts as FAILURE.
      if (now && !now->token.empty()) {
        *token = now->token;
        me->facebookUserId = now->userId;
        me->processResult = ProcessResult::SUCCESS;
      } else {
        me->processResult = ProcessResult::FAILURE;
      }
    });
  }
  // On the reuse path the result is already SUCCESS, so this wait has nothing to wait for.
  co_await platform::While{[this] { return processResult == ProcessResult::UNKNOWN; }};
  if (!token->empty()) credential = Credential{platform::cloud::kProviderFacebook, {}, *token, {}};
}

// Uses its own result variable instead of processResult, so a friend query does not disturb the
// state of a sign-in. It sends one request and follows no further pages, so at most
// FACEBOOK_FRIEND_LIMIT friends are asked for.
platform::Routine AccountManagerImpl::GetFacebookFriends(std::function<void(ProcessResult)> callback) {
  // Filled aside: a failed query keeps the list the last one gave.
  auto result = std::make_shared<ProcessResult>(ProcessResult::UNKNOWN);
  auto ids = std::make_shared<std::vector<std::string>>();
  SignInProviders::SocialNetwork().GraphRequest(
      "/me/friends?fields=id&limit=" + std::to_string(FACEBOOK_FRIEND_LIMIT),
      [result, ids](const std::string& error, const std::string& raw) {
        if (!error.empty() || raw.empty()) {
          if (!error.empty()) platform::Log::Error("Social network friend query failed: " + error);
          *result = ProcessResult::FAILURE;
          return;
        }
        // With exceptions turned off, malformed text yields a discarded value, which is not an
        // object and so ends in the failure branch below.
        const platform::Json doc = platform::Json::parse(raw, nullptr, false);
        auto data = doc.is_object() ? doc.find("data") : doc.end();
        if (!doc.is_object() || data == doc.end() || !data->is_array()) {
          platform::Log::Error("Social network friend reply has no \"data\" list");
          *result = ProcessResult::FAILURE;
          return;
        }
        // One bad entry fails the whole reply. With three entries, the second lacking an id, one
        // id has been collected, but the result is FAILURE and facebookFriendIds stays as it was.
        // An empty list is a success and empties it.
        for (const platform::Json& e : *data) {
          auto id = e.is_object() ? e.find("id") : e.end();
          if (!e.is_object() || id == e.end() || !id->is_string()) {
            platform::Log::Error("Social network friend reply has an entry without \"id\"");
            *result = ProcessResult::FAILURE;
            return;
          }
          ids->push_back(id->get<std::string>());
        }
        *result = ProcessResult::SUCCESS;
      });
  platform::While pending([result] { return *result == ProcessResult::UNKNOWN; });
  co_await pending;
  if (*result == ProcessResult::SUCCESS) facebookFriendIds = std::move(*ids);
  if (callback) callback(*result);
}

// Draws 16 random bytes at a time and keeps those below 64, giving each character equal odds.
// Bytes 10, 200, 63 yield "A", nothing, "_". About a quarter are kept, so 32 characters take
// around eight batches. A length of zero or less throws.
std::string AccountManagerImpl::GenerateRandomString(int length) {
  if (length <= 0) throw std::invalid_argument("Expected nonce to have positive length");
  std::string out;
  int remaining = length;
  while (remaining > 0) {
    for (uint8_t b : platform::RandomBytes(16)) {
      if (remaining == 0) break;
      if (b < 64) {
        out += kNonceCharset[b];
        --remaining;
      }
    }
  }
  return out;
}

// Gives 64 lowercase hex digits, or an empty string when the digest cannot be computed; LoginApple
// treats the empty string as a failed sign-in.
std::string AccountManagerImpl::GenerateSHA256NonceFromRawNonce(const std::string& rawNonce) {
  const auto digest = platform::Sha256(rawNonce);
  return digest ? platform::ToHexLower(*digest) : std::string();
}

// ---------------------------------------------------------------- Android

void AccountManagerAndroidImpl::Init(AccountManager* manager) {
  AccountManagerImpl::Init(manager);
  googleSignInConfiguration.requestIdToken = true;
  googleSignInConfiguration.useGameSignIn = false;
  // The client id is copied here once, so the manager's googleWebClientID must be set before Init;
  // later changes do not reach the sign-in.
  googleSignInConfiguration.webClientId = manager ? manager->googleWebClientID : std::string();
}

void AccountManagerAndroidImpl::Logout(SignInState signInState) {
  AccountManagerImpl::Logout(signInState);
  if (signInState == SignInState::GOOGLE) SignInProviders::Platform().SignOut();
}

// A silent attempt that fails or is cancelled falls through to the interactive one, so silent
// means "try quietly first", not "never show anything".
platform::Routine AccountManagerAndroidImpl::LoginGoogle(bool silent) {
  if (silent) {
    co_await PlatformSignIn(true);
    if (processResult == ProcessResult::SUCCESS) co_return;
  }
  co_await PlatformSignIn(false);
}

// One attempt, silent or interactive. Cancelled and faulted requests both end as FAILURE and
// differ only in the log.
platform::Routine AccountManagerAndroidImpl::PlatformSignIn(bool silent) {
  processResult = ProcessResult::UNKNOWN;
  credential.reset();
  auto idToken = std::make_shared<std::string>();
  auto& sdk = SignInProviders::Platform();
  sdk.Configure(googleSignInConfiguration);
  std::weak_ptr<AccountManagerImpl*> self = self_;
  auto done = [self, idToken, silent](const TaskOutcome& o, const std::string& token) {
    auto alive = self.lock();
    if (!alive) return;
    AccountManagerImpl* me = *alive;
    if (o.status == TaskStatus::Cancelled) {
      platform::Log::Error(silent ? "Silent platform sign-in was cancelled" : "Platform sign-in was cancelled");
      me->processResult = ProcessResult::FAILURE;
    } else if (o.status == TaskStatus::Faulted) {
      platform::Log::Error("Platform sign-in failed: " + o.error);
      me->processResult = ProcessResult::FAILURE;
    } else {
      *idToken = token;
      me->processResult = ProcessResult::SUCCESS;
    }
  };
  if (silent)
    sdk.SignInSilently(done);
  else
    sdk.SignIn(done);
  co_await platform::While{[this] { return processResult == ProcessResult::UNKNOWN; }};
  // The credential is set only for a non-empty token, so callers must check it as well as
  // processResult.
  if (!idToken->empty()) credential = Credential{platform::cloud::kProviderGoogle, *idToken, {}, {}};
}

// ---------------------------------------------------------------- iOS

void AccountManagerIosImpl::Init(AccountManager* manager) { AccountManagerImpl::Init(manager); }

void AccountManagerIosImpl::Update() { SignInProviders::Apple().Update(); }

std::string AccountManagerIosImpl::GetCachedDisplayName(SignInState state) {
  return state == SignInState::APPLE ? platform::PlayerPrefs::GetString(AppleDisplayNameKey, "") : std::string();
}

void AccountManagerIosImpl::SetCachedDisplayName(SignInState state, const std::string& displayName) {
  // An empty name is ignored so that it cannot erase the one already stored.
  if (state == SignInState::APPLE && !displayName.empty())
    platform::PlayerPrefs::SetString(AppleDisplayNameKey, displayName);
}

// A silent call goes through up to three stages: it asks Apple whether the saved user id is still
// authorized, then tries a quick login, then the full sign-in. A call that is not silent goes
// straight to the last.
platform::Routine AccountManagerIosImpl::LoginApple(bool silent) {
  processResult = ProcessResult::UNKNOWN;
  credential.reset();
  const std::string savedId = platform::PlayerPrefs::GetString(AppleUserIdKey, "");
  if (silent && !savedId.empty()) {
    std::weak_ptr<AccountManagerImpl*> self = self_;
    SignInProviders::Apple().GetCredentialState(
        savedId, [self](platform::cloud::AppleSignInBridge::CredentialState state,
                        const std::optional<platform::cloud::AppleSignInBridge::Error>& error) {
          auto alive = self.lock();
          if (!alive) return;
          if (error) {
            platform::Log::Warning("Error while trying to get credential state " + error->codeName + " " + error->text);
            (*alive)->processResult = ProcessResult::FAILURE;
            return;
          }
          (*alive)->processResult = state == platform::cloud::AppleSignInBridge::CredentialState::Authorized
                                        ? ProcessResult::SUCCESS
                                        : ProcessResult::FAILURE;
        });
    co_await platform::While{[this] { return processResult == ProcessResult::UNKNOWN; }};
    const auto user = accountManager ? accountManager->GetFirebaseUser() : std::nullopt;
    if (processResult == ProcessResult::SUCCESS && user) {
      // Only the user this Apple account signed in stays: its provider data must show it.
      bool sameAccount = false;
      for (const auto& p : user->providerData)
        if (p.providerId == platform::cloud::kProviderApple && p.uid == savedId) sameAccount = true;
      // Here SUCCESS comes with no credential: the user already signed in to the service simply
      // stays.
      if (sameAccount) co_return;
    }
  }
  // From here the saved id returns only when AppleRequest completes. After a failed attempt the
  // next silent call finds no id and skips the state check.
  platform::PlayerPrefs::DeleteKey(AppleUserIdKey);
  std::string rawNonce = GenerateRandomString(32);
  std::string nonce = GenerateSHA256NonceFromRawNonce(rawNonce);
  if (nonce.empty()) {
    // Without a digest there is no nonce to bind the credential to: no sign-in.
    platform::Log::Error("Apple sign-in: the nonce digest cannot be computed");
    // Must be set explicitly, since the state check above may have left SUCCESS behind.
    processResult = ProcessResult::FAILURE;
    co_return;
  }
  if (silent) {
    co_await AppleRequest(true, rawNonce, nonce);
    if (processResult == ProcessResult::SUCCESS) co_return;
  }
  co_await AppleRequest(false, rawNonce, nonce);
}

// The strings are taken by value so that the coroutine owns them across its wait; rawNonce is
// needed again afterwards.
platform::Routine AccountManagerIosImpl::AppleRequest(bool quick, std::string rawNonce, std::string nonce) {
  processResult = ProcessResult::UNKNOWN;
  credential.reset();
  auto delivered = std::make_shared<std::optional<platform::cloud::AppleSignInBridge::AppleCredential>>();
  std::weak_ptr<AccountManagerImpl*> self = self_;
  auto done = [self, delivered, quick](const std::optional<platform::cloud::AppleSignInBridge::AppleCredential>& c,
                                       const std::optional<platform::cloud::AppleSignInBridge::Error>& error) {
    auto alive = self.lock();
    if (!alive) return;
    if (error || !c) {
      const std::string what = error ? error->codeName + " " + error->text : std::string("no credential");
      platform::Log::Warning(std::string(quick ? "Quick Login Failed " : "Sign in with Apple failed ") + what);
      (*alive)->processResult = ProcessResult::FAILURE;
      return;
    }
    *delivered = c;
    (*alive)->processResult = ProcessResult::SUCCESS;
  };
  if (quick)
    SignInProviders::Apple().QuickLogin(nonce, done);
  else
    SignInProviders::Apple().SignIn(nonce, done);
  co_await platform::While{[this] { return processResult == ProcessResult::UNKNOWN; }};
  if (processResult != ProcessResult::SUCCESS || !*delivered) co_return;
  const auto& c = **delivered;
  if (c.identityToken.empty()) {
    // A success without an identity token cannot sign in.
    processResult = ProcessResult::FAILURE;
    co_return;
  }
  // Apple sends the name only on the first authorization, so a later sign-in without one keeps the
  // stored name.
  if (!c.fullName.empty()) platform::PlayerPrefs::SetString(AppleDisplayNameKey, c.fullName);
  // The request carried the hashed nonce, while the credential carries the raw one, so the
  // authentication service can hash it and compare it with the nonce inside the identity token.
  credential = Credential{platform::cloud::kProviderApple, c.identityToken, c.authorizationCode, rawNonce};
  // Saved only once a credential exists; the next silent LoginApple starts from this id.
  platform::PlayerPrefs::SetString(AppleUserIdKey, c.userId);
}

}  // namespace LumaFox
