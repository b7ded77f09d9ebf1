#include "platform/cloud/SignInProviders.h"

#include "platform/cloud/CloudSettings.h"

namespace platform::cloud {

namespace {

void Later(std::function<void()> fn) { CloudDispatcher::Instance().Post(std::move(fn)); }

class SimulatedPlatformSignIn final : public PlatformSignIn {
 public:
  void Configure(const Configuration&) override {}
  void SignInSilently(Callback done) override {
    // The silent sign-in finds the account only once the player chose it on this device.
    Answer(signedIn_, std::move(done));
  }
  void SignIn(Callback done) override { Answer(true, std::move(done)); }
  void SignOut() override { signedIn_ = false; }

 private:
  void Answer(bool allowed, Callback done) {
    const std::string account = CloudSettings::Current().googleAccount;
    if (!allowed || account.empty()) {
      Later([done] { done(TaskOutcome::Cancel(), {}); });
      return;
    }
    signedIn_ = true;
    Later([done, account] { done(TaskOutcome::Ok(), account); });
  }
  bool signedIn_ = false;
};

class SimulatedSocialNetwork final : public SocialNetworkLogin {
 public:
  bool IsInitialized() const override { return initialized_; }
  void Init(std::function<void()> done) override {
    initialized_ = true;
    if (done) Later(std::move(done));
  }
  void ActivateApp() override {}
  bool IsLoggedIn() const override { return loggedIn_; }
  std::optional<AccessToken> CurrentAccessToken() const override {
    if (!loggedIn_) return std::nullopt;
    const std::string account = CloudSettings::Current().facebookAccount;
    return AccessToken{account, account};
  }
  void LogIn(const std::vector<std::string>&, std::function<void()> done) override {
    loggedIn_ = !CloudSettings::Current().facebookAccount.empty();
    if (done) Later(std::move(done));
  }
  void LogOut() override { loggedIn_ = false; }
  void GraphRequest(const std::string&,
                    std::function<void(const std::string&, const std::string&)> done) override {
    const bool ok = loggedIn_;
    Later([done, ok] {
      if (ok)
        done({}, R"({"data":[]})");
      else
        done("Not logged in", {});
    });
  }

 private:
  bool initialized_ = false;
  bool loggedIn_ = false;
};

class SimulatedAppleBridge final : public AppleSignInBridge {
 public:
  void GetCredentialState(const std::string& userId,
                          std::function<void(CredentialState, const std::optional<Error>&)> done) override {
    const bool known = !userId.empty() && userId == CloudSettings::Current().appleAccount;
    Later([done, known] { done(known ? CredentialState::Authorized : CredentialState::NotFound, std::nullopt); });
  }
  void QuickLogin(const std::string& nonce, CredentialCallback done) override { Answer(nonce, std::move(done)); }
  void SignIn(const std::string& nonce, CredentialCallback done) override { Answer(nonce, std::move(done)); }
  void Update() override {}

 private:
  static void Answer(const std::string&, CredentialCallback done) {
    const std::string account = CloudSettings::Current().appleAccount;
    if (account.empty()) {
      Later([done] { done(std::nullopt, Error{"Canceled", "The player closed the sign-in"}); });
      return;
    }
    AppleCredential c{account, account, "simulated-code", account};
    Later([done, c] { done(c, std::nullopt); });
  }
};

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
void SignInProviders::Install(std::shared_ptr<PlatformSignIn> platform, std::shared_ptr<SocialNetworkLogin> social,
                              std::shared_ptr<AppleSignInBridge> apple) {
  TheSlots() = {std::move(platform), std::move(social), std::move(apple)};
}
void SignInProviders::Reset() { TheSlots() = {}; }

}  // namespace platform::cloud
