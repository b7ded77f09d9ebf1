/*
 * Gives each test scripted sign-in providers and, once Start is called, a running account manager
 * over a fake cloud application. A test sets the answer fields of the providers, starts the
 * manager, signs in with LoginAndWait and then reads the call counters and the fake. Sign-in
 * replies are posted to the shared dispatcher, not given within the call, so they need later
 * frames to arrive. The dispatcher and the installed providers are shared by the whole process,
 * which is why they are set up and cleared around each test.
 */
#pragma once
// An account manager on a test engine over the scripted cloud fake and
// scripted provider SDKs. Every completion arrives through the main-thread
// dispatcher, so the tests step frames until the outcome is there.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "online/accounts/AccountManager.h"
#include "platform/cloud/FakeCloud.h"
#include "platform/cloud/SignInProviders.h"
#include "platform/core/GameObject.h"
#include "platform/core/PlayerPrefs.h"
#include "support/TestEngine.h"

namespace accounts_test {

using namespace LumaFox;
namespace cloud = platform::cloud;

// How a scripted provider SDK answers.
enum class Answer { Token, NoToken, Cancel, Fault };

// By default the silent path is cancelled and the interactive one delivers a token, so a silent
// sign-in has no token to go on with unless the test changes the silent answer.
struct ScriptedPlatform final : cloud::PlatformSignIn {
  Answer silent = Answer::Cancel;
  Answer interactive = Answer::Token;
  std::string token = "tok";
  int signIns = 0, silentSignIns = 0, signOuts = 0;
  void Configure(const Configuration&) override {}
  void SignInSilently(Callback done) override {
    ++silentSignIns;
    Reply(silent, std::move(done));
  }
  void SignIn(Callback done) override {
    ++signIns;
    Reply(interactive, std::move(done));
  }
  void SignOut() override { ++signOuts; }
  void Reply(Answer a, Callback done) {
    // The token is copied when the sign-in is asked for. A test that changes it later affects the
    // next sign-in, not a reply already posted.
    const std::string t = token;
    cloud::CloudDispatcher::Instance().Post([a, t, done] {
      switch (a) {
        case Answer::Token: done(cloud::TaskOutcome::Ok(), t); break;
        // This outcome is a success with an empty token, so the code under test has to look at the
        // token as well as at the outcome.
        case Answer::NoToken: done(cloud::TaskOutcome::Ok(), {}); break;
        case Answer::Cancel: done(cloud::TaskOutcome::Cancel(), {}); break;
        case Answer::Fault: done(cloud::TaskOutcome::Fault("sdk broke"), {}); break;
      }
    });
  }
};

struct ScriptedSocial final : cloud::SocialNetworkLogin {
  bool loggedIn = false;
  bool logInSucceeds = true;
  std::string token = "fbtok", userId = "fb1";
  std::string graphError;
  std::string graphReply = R"({"data":[{"id":"f1"},{"id":"f2"}]})";
  int logIns = 0;
  bool IsInitialized() const override { return true; }
  // Unlike the log-in and the graph request, this one completes within the call, and a missing
  // callback is allowed.
  void Init(std::function<void()> done) override {
    if (done) done();
  }
  void ActivateApp() override {}
  bool IsLoggedIn() const override { return loggedIn; }
  std::optional<AccessToken> CurrentAccessToken() const override {
    if (!loggedIn) return std::nullopt;
    return AccessToken{token, userId};
  }
  void LogIn(const std::vector<std::string>&, std::function<void()> done) override {
    ++logIns;
    // The state changes at once, while the callback comes later through the dispatcher. The
    // callback carries no result, so after a refused log-in the caller learns of it only from
    // IsLoggedIn or the missing access token.
    loggedIn = logInSucceeds;
    cloud::CloudDispatcher::Instance().Post(done);
  }
  void LogOut() override { loggedIn = false; }
  void GraphRequest(const std::string&, std::function<void(const std::string&, const std::string&)> done) override {
    // Error and reply are delivered side by side. Setting graphError doesn't empty graphReply, so
    // the receiver still gets the friend data next to the error text.
    const std::string e = graphError, r = graphReply;
    cloud::CloudDispatcher::Instance().Post([done, e, r] { done(e, r); });
  }
};

struct ScriptedApple final : cloud::AppleSignInBridge {
  CredentialState state = CredentialState::NotFound;
  // While this is empty, both sign-in paths end with the "Canceled" error.
  std::optional<AppleCredential> credential;  // what the quick and full sign-in deliver
  int quickLogins = 0, signIns = 0;
  std::string lastNonce;
  void GetCredentialState(const std::string&,
                          std::function<void(CredentialState, const std::optional<Error>&)> done) override {
    const CredentialState s = state;
    cloud::CloudDispatcher::Instance().Post([done, s] { done(s, std::nullopt); });
  }
  void QuickLogin(const std::string& nonce, CredentialCallback done) override {
    ++quickLogins;
    Deliver(nonce, std::move(done));
  }
  void SignIn(const std::string& nonce, CredentialCallback done) override {
    ++signIns;
    Deliver(nonce, std::move(done));
  }
  void Update() override {}
  void Deliver(const std::string& nonce, CredentialCallback done) {
    // The nonce is kept before the outcome is decided, so a test can read what the bridge was
    // given even when the sign-in is then refused.
    lastNonce = nonce;
    const auto c = credential;
    cloud::CloudDispatcher::Instance().Post([done, c] {
      if (c)
        done(c, std::nullopt);
      else
        done(std::nullopt, Error{"Canceled", "no"});
    });
  }
};

// Awaits the routine and sets the flag after it, which lets plain test code wait for a coroutine
// by stepping frames. The flag must outlive the coroutine, since only its address is kept.
inline platform::Routine RunThen(platform::Routine r, bool* done) {
  co_await std::move(r);
  *done = true;
}

class AccountsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Callbacks still waiting from earlier work would otherwise run in this test's first frames.
    cloud::CloudDispatcher::Instance().Clear();
    cloud::SignInProviders::Install(platformSdk, social, apple);
  }
  void TearDown() override {
    cloud::SignInProviders::Reset();
    // Waiting callbacks may refer to the manager or to a test's objects. They are dropped here,
    // while the engine and the other fixture members still exist.
    cloud::CloudDispatcher::Instance().Clear();
  }

  // Creates the manager and runs its start-up to the end (bounded by frames).
  AccountManager* Start(int maxFrames = 2000, std::unique_ptr<AccountManagerImpl> backEnd = nullptr) {
    if (!backEnd) backEnd = std::make_unique<AccountManagerAndroidImpl>();
    auto* go = platform::GameObject::Create("AccountManager");
    manager = go->AddComponent<AccountManager>();
    // The fake has to be in place before Init runs, since the start-up already registers its
    // listeners there.
    manager->SetCloudApp(fake);
    bool done = false;
    manager->StartCoroutine(RunThen(
        manager->Init(std::move(backEnd), std::make_unique<FirebaseUserDatabase<UserData>>()), &done));
    // The flag is checked before each step, so the loop stops at the frame in which the start-up
    // ends. Running out of frames is reported as a failure, but the manager is still returned.
    for (int i = 0; i < maxFrames && !done; ++i) t.Step();
    EXPECT_TRUE(done) << "the start-up did not end";
    return manager;
  }

  // Steps until `pred` holds, at most `maxFrames` frames.
  template <class F>
  bool StepUntil(F pred, int maxFrames = 200) {
    for (int i = 0; i < maxFrames; ++i) {
      if (pred()) return true;
      t.Step();
    }
    // One more check after the last step: with 200 frames the condition is tested up to 201 times,
    // and an outcome that arrives in the final frame still counts.
    return pred();
  }

  // The callback a Login or Link ended with.
  struct Outcome {
    int success = 0, failure = 0, merge = 0;
    int total() const { return success + failure + merge; }
  };
  // Returns how often each callback ran, not just which one. A sign-in that never answers comes
  // back with all three counts at 0, so tests compare a count with 1.
  Outcome LoginAndWait(SignInState state, bool silent = false) {
    // The callbacks share ownership of the counts, so one that arrives after this method has
    // returned still writes to live memory.
    auto out = std::make_shared<Outcome>();
    manager->Login(
        state, silent, [out] { ++out->success; }, [out] { ++out->failure; }, [out] { ++out->merge; });
    StepUntil([&] { return out->total() > 0; });
    // A second callback within these frames would raise a count, for example to success 1 and
    // failure 1, and so show up in the test.
    t.Step(3);  // nothing more arrives
    return *out;
  }

  // The cast holds because Start hands the manager a database of exactly this type. A test that
  // installs another one must not use this.
  FirebaseUserDatabase<UserData>& Store() {
    return *static_cast<FirebaseUserDatabase<UserData>*>(manager->GetUserDatabase());
  }

  // Declared first and so destroyed last: the fake and the providers go while the engine is still
  // there.
  testing_support::TestEngine t;
  std::shared_ptr<cloud::FakeCloudApp> fake = std::make_shared<cloud::FakeCloudApp>();
  std::shared_ptr<ScriptedPlatform> platformSdk = std::make_shared<ScriptedPlatform>();
  std::shared_ptr<ScriptedSocial> social = std::make_shared<ScriptedSocial>();
  std::shared_ptr<ScriptedApple> apple = std::make_shared<ScriptedApple>();
  // Not owned here; the component belongs to its game object. Null until a test starts the
  // manager.
  AccountManager* manager = nullptr;
};

}  // namespace accounts_test
