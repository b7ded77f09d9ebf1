/*
 * Plays three identity SDKs inside the process and hands them out through slots that are filled on
 * first use. An interactive sign-in goes through PickAccount, which settles on an account or a
 * cancellation and posts the answer; the provider class then stores the account and reports to its
 * caller. The slots and the chooser are statics of the process without a lock of their own, and
 * the chooser is read afresh at each sign-in, so setting one takes effect for providers that
 * already exist.
 */
#include "platform/cloud/SignInProviders.h"

#include "platform/cloud/CloudSettings.h"
#include "platform/core/Log.h"

namespace platform::cloud {

namespace {

void Later(std::function<void()> fn) { CloudDispatcher::Instance().Post(std::move(fn)); }

// Returned as a mutable reference because SetAccountChooser assigns through it; an empty function
// means there is no chooser.
AccountChooser& Chooser() {
  static AccountChooser chooser;
  return chooser;
}

// The account an interactive sign-in of `provider` uses: the chooser's answer
// when there is a chooser, else `configured`; none: cancelled.
void PickAccount(const char* provider, const std::string& configured,
                 std::function<void(std::optional<std::string>)> done) {
  // Without a chooser an empty account is logged as an error with its reason, then reported to the
  // caller as a plain cancellation.
  if (!Chooser()) {
    if (configured.empty()) Log::Error(SignInProviders::UnavailableReason(provider));
    Later([done, configured] { done(configured.empty() ? std::nullopt : std::optional<std::string>(configured)); });
    return;
  }
  Chooser()(provider, configured, [done](std::optional<std::string> chosen) {
    // An empty string counts as a cancellation, so `done` never receives an account without text.
    if (chosen && chosen->empty()) chosen.reset();
    // The chooser may answer inside the call: the provider still answers later.
    Later([done, chosen] { done(chosen); });
  });
}

// Signed in means `account_` holds a value. Only SignIn sets it, so an account named in the
// settings is not enough for SignInSilently until one SignIn has succeeded.
class SimulatedPlatformSignIn final : public PlatformSignIn {
 public:
  void Configure(const Configuration&) override {}
  void SignInSilently(Callback done) override {
    // The silent sign-in finds the account only once the player chose it on this device.
    if (!account_) {
      Later([done] { done(TaskOutcome::Cancel(), {}); });
      return;
    }
    // The account is copied when the call is made, so a SignOut before the posted answer runs does
    // not change that answer.
    Later([done, account = *account_] { done(TaskOutcome::Ok(), account); });
  }
  void SignIn(Callback done) override {
    // The callback holds a bare `this`, so the provider has to stay alive until the answer has
    // arrived. A cancellation returns before the assignment and leaves an earlier account in
    // place.
    PickAccount("GOOGLE", CloudSettings::Current().googleAccount, [this, done](std::optional<std::string> account) {
      if (!account) {
        done(TaskOutcome::Cancel(), {});
        return;
      }
      account_ = account;
      done(TaskOutcome::Ok(), *account);
    });
  }
  void SignOut() override { account_.reset(); }

 private:
  std::optional<std::string> account_;
};

// The log-in state is just whether `account_` holds a value; IsLoggedIn, CurrentAccessToken and
// GraphRequest all derive from it.
class SimulatedSocialNetwork final : public SocialNetworkLogin {
 public:
  bool IsInitialized() const override { return initialized_; }
  void Init(std::function<void()> done) override {
    initialized_ = true;
    if (done) Later(std::move(done));
  }
  void ActivateApp() override {}
  bool IsLoggedIn() const override { return account_.has_value(); }
  std::optional<AccessToken> CurrentAccessToken() const override {
    if (!account_) return std::nullopt;
    // The account text serves as both the token and the user id.
    return AccessToken{*account_, *account_};
  }
  void LogIn(const std::vector<std::string>&, std::function<void()> done) override {
    PickAccount("FACEBOOK", CloudSettings::Current().facebookAccount, [this, done](std::optional<std::string> account) {
      // Assigned even when there is no account: a cancelled log-in also ends an earlier one, and
      // that is how the caller learns of it, since `done` carries no result. The assignment has to
      // come before `done`, which may ask IsLoggedIn at once.
      account_ = account;
      if (done) done();
    });
  }
  void LogOut() override { account_.reset(); }
  void GraphRequest(const std::string&,
                    std::function<void(const std::string&, const std::string&)> done) override {
    // The log-in state is taken at the call, not when the reply is delivered.
    const bool ok = account_.has_value();
    Later([done, ok] {
      if (ok)
        done({}, R"({"data":[]})");
      else
        done("Not logged in", {});
    });
  }

 private:
  bool initialized_ = false;
  std::optional<std::string> account_;
};

// Works on the account chosen here or, before any choice, the one in the settings. Every
// credential or cancellation is built by Answer, so both sign-in paths report in the same form.
class SimulatedAppleBridge final : public AppleSignInBridge {
 public:
  void GetCredentialState(const std::string& userId,
                          std::function<void(CredentialState, const std::optional<Error>&)> done) override {
    // Compared at the call. The test for an empty id is needed because Account() is empty too when
    // nothing is set, and the two would otherwise match as Authorized.
    const bool known = !userId.empty() && userId == Account();
    Later([done, known] { done(known ? CredentialState::Authorized : CredentialState::NotFound, std::nullopt); });
  }
  // The quick path asks nobody: the account chosen before, else the settings'.
  void QuickLogin(const std::string&, CredentialCallback done) override {
    const std::string account = Account();
    Later([done, account] { Answer(account, done); });
  }
  void SignIn(const std::string&, CredentialCallback done) override {
    PickAccount("APPLE", Account(), [this, done](std::optional<std::string> account) {
      // A cancellation keeps the earlier choice, and the empty text passed to Answer turns into
      // the "Canceled" error.
      if (account) chosen_ = account;
      Answer(account.value_or(""), done);
    });
  }
  void Update() override {}

 private:
  // Read on each call, so until a choice is made a change of the settings shows at once.
  std::string Account() const { return chosen_.value_or(CloudSettings::Current().appleAccount); }
  // Calls `done` directly, so callers must already be inside a posted step. Exactly one of the
  // credential and the error is set.
  static void Answer(const std::string& account, const CredentialCallback& done) {
    if (account.empty()) {
      done(std::nullopt, Error{"Canceled", "The player closed the sign-in"});
      return;
    }
    done(AppleCredential{account, account, "simulated-code", account}, std::nullopt);
  }
  std::optional<std::string> chosen_;
};

// An empty slot means that nothing has been installed and the simulated provider has not been
// asked for yet.
struct Slots {
  std::shared_ptr<PlatformSignIn> platform;
  std::shared_ptr<SocialNetworkLogin> social;
  std::shared_ptr<AppleSignInBridge> apple;
};
Slots& TheSlots() {
  static Slots slots;
  return slots;
}

}  // namespace

// Creates the simulated provider on the first request. The slot keeps the ownership: Install and
// Reset let go of the object, so callers should ask again rather than hold the reference across
// them.
PlatformSignIn& SignInProviders::Platform() {
  auto& s = TheSlots().platform;
  if (!s) s = std::make_shared<SimulatedPlatformSignIn>();
  return *s;
}
SocialNetworkLogin& SignInProviders::SocialNetwork() {
  auto& s = TheSlots().social;
  if (!s) s = std::make_shared<SimulatedSocialNetwork>();
  return *s;
}
AppleSignInBridge& SignInProviders::Apple() {
  auto& s = TheSlots().apple;
  if (!s) s = std::make_shared<SimulatedAppleBridge>();
  return *s;
}
// Replaces all three slots together. A null argument leaves its slot empty, and the next request
// for that provider creates a simulated one.
void SignInProviders::Install(std::shared_ptr<PlatformSignIn> platform, std::shared_ptr<SocialNetworkLogin> social,
                              std::shared_ptr<AppleSignInBridge> apple) {
  TheSlots() = {std::move(platform), std::move(social), std::move(apple)};
}
void SignInProviders::Reset() { TheSlots() = {}; }

// Looks the provider up in a table that pairs its name with its setting, the matching
// CloudSettings member and whether a real one is installed. For example, "APPLE" with no chooser
// and an empty appleAccount gives a text naming "simulatedAppleAccount"; with either of them
// present the result is empty.
std::string SignInProviders::UnavailableReason(const std::string& provider) {
  struct Row {
    const char* provider;
    const char* setting;
    std::string CloudSettings::*account;
    bool installed;
  };
  // Reads the slots directly instead of through Platform() and its siblings, which would create
  // providers as a side effect.
  const Slots& slots = TheSlots();
  // Only a simulated provider (none installed in its place) depends on the settings.
  const Row rows[] = {
      {"GOOGLE", "simulatedGoogleAccount", &CloudSettings::googleAccount,
       slots.platform && !dynamic_cast<SimulatedPlatformSignIn*>(slots.platform.get())},
      {"FACEBOOK", "simulatedFacebookAccount", &CloudSettings::facebookAccount,
       slots.social && !dynamic_cast<SimulatedSocialNetwork*>(slots.social.get())},
      {"APPLE", "simulatedAppleAccount", &CloudSettings::appleAccount,
       slots.apple && !dynamic_cast<SimulatedAppleBridge*>(slots.apple.get())},
  };
  for (const Row& row : rows) {
    if (provider != row.provider) continue;
    if (row.installed || Chooser() || !(CloudSettings::Current().*row.account).empty()) return {};
    return std::string("Sign-in with ") + row.provider + " is not set up on this device: the deployment settings name no account for it (\"" +
           row.setting + "\")";
  }
  // A name outside the table gives no reason either, so an empty result does not prove that the
  // provider exists.
  return {};
}
void SignInProviders::SetAccountChooser(AccountChooser chooser) { Chooser() = std::move(chooser); }
bool SignInProviders::HasAccountChooser() { return static_cast<bool>(Chooser()); }

}  // namespace platform::cloud
