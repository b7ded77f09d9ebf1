// The iOS back end's Apple ID sign-in: the quick path keeps the current user
// only when its provider data shows the saved Apple account; otherwise a new
// credential is built from the delivered identity token and the raw nonce.
#include <gtest/gtest.h>

#include "AccountsFixture.h"
#include "platform/util/Digest.h"

namespace accounts_test {
namespace {

// Runs the same fixture with the iOS back end in place of the default Android one, as the Apple
// paths tested here belong to it.
class AppleSignIn : public AccountsFixture {
 protected:
  void StartIos() { Start(2000, std::make_unique<AccountManagerIosImpl>()); }
};

// The saved id is "apple-1" in each row and the bridge reports it as authorized, so the outcome
// depends only on the current user's own Apple entry: "apple-1" keeps the user, while "apple-2" or
// no entry ends in failure.
TEST_F(AppleSignIn, TheQuickPathKeepsOnlyTheUserOfTheSavedAppleAccount) {
  struct Row {
    const char* name;
    const char* providerUid;  // the current user's Apple entry, or null for none
    bool keepsUser;
  };
  const Row rows[] = {
      {"same Apple account", "apple-1", true},
      {"another Apple account", "apple-2", false},
      {"no Apple entry", nullptr, false},
  };
  StartIos();
  for (const Row& row : rows) {
    // Saved anew for each row, because a row that fails removes the key.
    platform::PlayerPrefs::SetString(AccountManagerIosImpl::AppleUserIdKey, "apple-1");
    apple->state = cloud::AppleSignInBridge::CredentialState::Authorized;
    // With no credential to deliver, a quick log-in can only be refused, so a row can't succeed by
    // way of a new sign-in.
    apple->credential.reset();
    cloud::User user{"kept", "Kept", "", false, {}};
    if (row.providerUid) user.providerData.push_back({cloud::kProviderApple, row.providerUid, "", ""});
    fake->currentUser = user;
    // The fake's count runs on over all rows, so each row compares with the value from just before
    // its own sign-in.
    const size_t signIns = fake->CallCount("SignInWithCredential");
    Outcome out = LoginAndWait(SignInState::APPLE, true);
    EXPECT_EQ(out.success, row.keepsUser ? 1 : 0) << row.name;
    EXPECT_EQ(out.failure, row.keepsUser ? 0 : 1) << row.name;
    EXPECT_EQ(fake->CallCount("SignInWithCredential"), signIns) << row.name << ": no credential was built";
    if (!row.keepsUser) {
      EXPECT_FALSE(platform::PlayerPrefs::HasKey(AccountManagerIosImpl::AppleUserIdKey))
          << row.name << ": a failed check forgets the saved id";
    }
  }
}

TEST_F(AppleSignIn, ADeliveredCredentialSignsInWithTheRawNonceAndItsDigestGoesToTheBridge) {
  cloud::Credential seen;
  // Keeps the credential that reaches the cloud and answers with a user whose names are empty,
  // which makes the display name check below depend on the name from the Apple credential.
  fake->userForCredential = [&](const cloud::Credential& c) {
    seen = c;
    return cloud::User{"uid-apple", "", "", false, {{cloud::kProviderApple, "apple-9", "", ""}}};
  };
  apple->credential = cloud::AppleSignInBridge::AppleCredential{"apple-9", "identity", "code", "Ada L"};
  StartIos();
  Outcome out = LoginAndWait(SignInState::APPLE, false);
  ASSERT_EQ(out.success, 1);
  EXPECT_EQ(apple->quickLogins, 0) << "not silent: straight to the full sign-in";
  EXPECT_EQ(seen.providerId, cloud::kProviderApple);
  EXPECT_EQ(seen.idToken, "identity");
  EXPECT_EQ(seen.accessToken, "code");
  ASSERT_EQ(seen.rawNonce.size(), 32u);
  // The two sides get different forms of one nonce: the cloud credential carries the raw 32
  // characters, the bridge the 64 lower-case hex digits of their SHA-256. Passing the same form to
  // both would break this check.
  EXPECT_EQ(apple->lastNonce, platform::ToHexLower(platform::Sha256(seen.rawNonce).value()));
  EXPECT_EQ(platform::PlayerPrefs::GetString(AccountManagerIosImpl::AppleUserIdKey, ""), "apple-9");
  EXPECT_EQ(manager->GetSignInState(), SignInState::APPLE);
  EXPECT_EQ(manager->GetUserDisplayName(), "Ada L") << "the cached name stands in for an empty profile name";
}

// The bridge reports success here, with a user id and a code but an empty identity token. The
// sign-in must stop before the cloud is asked, and the state stays UNKNOWN.
TEST_F(AppleSignIn, ACredentialWithoutAnIdentityTokenFails) {
  apple->credential = cloud::AppleSignInBridge::AppleCredential{"apple-9", "", "code", ""};
  StartIos();
  Outcome out = LoginAndWait(SignInState::APPLE, false);
  EXPECT_EQ(out.failure, 1);
  EXPECT_EQ(fake->CallCount("SignInWithCredential"), 0u);
  EXPECT_EQ(manager->GetSignInState(), SignInState::UNKNOWN);
}

}  // namespace
}  // namespace accounts_test
