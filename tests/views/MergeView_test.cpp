// The merge choice after a sign-in found progress on this device and in the
// cloud, and the same view opened when there is no cloud record to offer.
#include <gtest/gtest.h>

#include "app/GameApplication.h"
#include "online/accounts/AccountsFixture.h"
#include "platform/core/Resources.h"
#include "views/MergeView.h"

namespace accounts_test {
namespace {

class MergeViewTest : public AccountsFixture {
 protected:
  void SetUp() override {
    AccountsFixture::SetUp();
    app = GameApplication::Instance();
  }

  // The device played 3 records' worth without an account (50 cash); the
  // account's cloud record holds 7 cash, when `cloudRecord`.
  void SignInWithConflict(bool cloudRecord) {
    if (cloudRecord) fake->tree["users"]["uid-tok"] = platform::Json::parse(R"({"g":7,"v":5})");
    UserData local;
    local.gem = 50;
    local.version = 3;
    platform::PlayerPrefs::SetString("user_data", FirebaseUserDatabase<UserData>::SerializeData(local));
    platform::PlayerPrefs::SetString("user_data_id", "");
    Start();
    const Outcome out = LoginAndWait(SignInState::GOOGLE);
    ASSERT_EQ(out.merge, cloudRecord ? 1 : 0);
  }

  MergeView* Open() {
    platform::GameObject* object =
        platform::Instantiate(platform::Resources::Load<platform::Prefab>("UI/Views/MergeView"));
    auto* merge = object ? object->GetComponent<MergeView>() : nullptr;
    EXPECT_NE(merge, nullptr);
    if (merge) merge->Init([this](MergeView* v) { ended.push_back(v); });
    return merge;
  }

  GameApplication* app = nullptr;
  std::vector<MergeView*> ended;
};

struct ChoiceCase {
  const char* name;
  bool local;
  int32_t cash;  // the game's cash afterwards
};

class MergeChoice : public MergeViewTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(MergeChoice, TheChosenRecordBecomesTheGamesProgress) {
  const ChoiceCase& c = GetParam();
  SignInWithConflict(true);
  MergeView* merge = Open();
  ASSERT_NE(merge, nullptr);
  EXPECT_EQ(merge->coinLocalText->text(), "50");
  EXPECT_EQ(merge->coinRemoteText->text(), "7");
  EXPECT_TRUE(merge->remoteButton->interactable());

  if (c.local)
    merge->SelectLocal();
  else
    merge->SelectRemote();
  EXPECT_EQ(manager->GetDataConflictType(), DataConflictType::NONE);
  EXPECT_EQ(app->GetCashAmount(), c.cash);
  EXPECT_EQ(ended, std::vector<MergeView*>{merge}) << "the caller's end action runs once, with the view";
  merge->SelectLocal();  // a second tap changes nothing
  EXPECT_EQ(ended.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Sides, MergeChoice,
                         ::testing::Values(ChoiceCase{"ThisDevice", true, 50}, ChoiceCase{"Cloud", false, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MergeViewTest, WithoutACloudRecordTheCloudSideIsADashAndTheCashGainedStays) {
  SignInWithConflict(false);  // settled at once: the device record was uploaded
  app->AddCash(120, false);   // cash gained since the record was last written
  const int32_t cash = app->GetCashAmount();

  MergeView* merge = Open();
  ASSERT_NE(merge, nullptr);
  EXPECT_EQ(merge->coinRemoteText->text(), "-");
  EXPECT_FALSE(merge->remoteButton->interactable());
  EXPECT_FALSE(merge->HasRemoteRecord());

  merge->SelectRemote();  // not on offer
  EXPECT_TRUE(ended.empty());

  merge->SelectLocal();
  EXPECT_EQ(ended, std::vector<MergeView*>{merge}) << "the end action is kept without a cloud record too";
  EXPECT_EQ(app->GetCashAmount(), cash) << "no conflict was settled, so nothing replaces the game's progress";
}

}  // namespace
}  // namespace accounts_test
