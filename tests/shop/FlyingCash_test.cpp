// Flying cash: whole shares with the remainder on the last icon, one icon
// launched a frame, the cash paid as the icons land, the done action and the
// save after the burst, everything paid and saved when the app pauses, and
// the cash counter's text.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "shop/ShopGridFixture.h"
#include "shop/cash/CashHUD.h"
#include "shop/cash/FlyerManager.h"

namespace {

using namespace shop_test;

TEST(FlyingCashShares, WholeSharesWithTheRemainderOnTheLastIcon) {
  struct Case {
    double cash;
    int32_t asked;
    std::vector<double> shares;
  } cases[] = {
      {2000, 5, {400, 400, 400, 400, 400}},
      {2001, 5, {400, 400, 400, 400, 401}},
      {2004, 5, {400, 400, 400, 400, 404}},
      {3, 5, {1, 1, 1}},  // a small amount: one icon per unit
      {5, 5, {1, 1, 1, 1, 1}},
      {7.9, 5, {1, 1, 1, 1, 3}},
      {0, 5, {}},
      {-10, 5, {}},
      {100, 1, {100}},
  };
  for (const Case& c : cases) {
    const auto shares = FlyerManager::Shares(c.cash, FlyerManager::FlyerCount(c.cash, c.asked));
    EXPECT_EQ(shares, c.shares) << c.cash << " over " << c.asked;
  }
}

TEST(FlyingCashShares, ViewportPointsBecomeCentredCanvasPositions) {
  const platform::Vector2 size{1080, 1920};
  EXPECT_EQ(FlyerManager::ViewportToCanvas({0.5f, 0.5f}, size), (platform::Vector2{0, 0}));
  EXPECT_EQ(FlyerManager::ViewportToCanvas({0, 0}, size), (platform::Vector2{-540, -960}));
  EXPECT_EQ(FlyerManager::ViewportToCanvas({1, 0.75f}, size), (platform::Vector2{540, 480}));
}

class FlyingCashTest : public ShopGridTest {
 protected:
  FlyerManager* Flyers() {
    view = Open();
    EXPECT_NE(view, nullptr);
    FlyerManager* flyers = FlyerManager::Instance();
    EXPECT_NE(flyers, nullptr) << "the shop view carries the flying cash";
    return flyers;
  }
  static int InTheAir() {
    int n = 0;
    for (AutoFlyItem* icon : platform::FindObjectsOfType<AutoFlyItem>())
      if (icon->IsFlying()) ++n;
    return n;
  }
  ShopView* view = nullptr;
};

TEST_F(FlyingCashTest, ABurstPaysItsExactTotalIntoTheCounterAndIsSaved) {
  FlyerManager* flyers = Flyers();
  ASSERT_NE(flyers, nullptr);
  app->playerData->SetCash(100);
  SaveCounter saves(app->SaveFilePath());
  int done = 0;
  flyers->SpawnAt({0.5f, 0.3f}, 2001, static_cast<int32_t>(IconPack::CASH), -1, [&] { ++done; });
  std::vector<int> launched{InTheAir()};
  for (int frame = 0; frame < 4; ++frame) {
    t.Step();
    launched.push_back(InTheAir());
  }
  EXPECT_EQ(launched, (std::vector{1, 2, 3, 4, 5})) << "one icon a frame";
  EXPECT_EQ(app->GetCashAmount(), 100) << "paid on landing, not at launch";

  std::vector<int32_t> totals;
  for (int frame = 0; frame < 600 && done == 0; ++frame) {
    const int32_t before = app->GetCashAmount();
    t.Step();
    if (app->GetCashAmount() != before) totals.push_back(app->GetCashAmount());
  }
  EXPECT_EQ(done, 1);
  EXPECT_EQ(app->GetCashAmount(), 2101) << "2,001 over five icons pays 2,001";
  ASSERT_FALSE(totals.empty());
  EXPECT_EQ(totals.back(), 2101);
  EXPECT_EQ(Counter(view), CashText(2101)) << "the counter follows every landing";
  EXPECT_EQ(saves.Writes(), 1) << "saved once, when the burst has landed";
  EXPECT_EQ(CashInFile(app->SaveFilePath()), 2101);
  EXPECT_EQ(InTheAir(), 0);
  EXPECT_EQ(flyers->reachFlyer, flyers->allFlyers);
  t.Step(5);
  EXPECT_EQ(done, 1) << "the done action runs once";
}

TEST_F(FlyingCashTest, PausingWithABurstUnderwayPaysAndSavesEverything) {
  FlyerManager* flyers = Flyers();
  ASSERT_NE(flyers, nullptr);
  app->playerData->SetCash(0);
  SaveCounter saves(app->SaveFilePath());
  int done = 0;
  flyers->SpawnAt({0.5f, 0.3f}, 2001, 0, 5, [&] { ++done; });
  t.Step();  // two icons in the air, three not launched yet
  ASSERT_EQ(InTheAir(), 2);
  t->SetPaused(true);
  EXPECT_EQ(app->GetCashAmount(), 2001);
  EXPECT_EQ(CashInFile(app->SaveFilePath()), 2001) << "the cash survives the app being killed now";
  EXPECT_EQ(saves.Writes(), 1);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(InTheAir(), 0);
  t->SetPaused(false);
  t.Step(120);
  EXPECT_EQ(app->GetCashAmount(), 2001) << "nothing is paid twice";
  EXPECT_EQ(done, 1);
}

TEST_F(FlyingCashTest, ABurstWithoutCashLaunchesNothing) {
  FlyerManager* flyers = Flyers();
  ASSERT_NE(flyers, nullptr);
  bool done = false;
  flyers->SpawnAt({0.5f, 0.5f}, 0, 0, -1, [&] { done = true; });
  t.Step(60);
  EXPECT_EQ(InTheAir(), 0);
  EXPECT_FALSE(done);
}

TEST_F(ShopGridTest, TheCashCounterShowsTheIconAndTheTotal) {
  platform::GameObject* go = platform::GameObject::Create("Counter");
  auto* text = go->AddComponent<platform::Text>();
  auto* hud = go->AddComponent<CashHUD>();
  hud->cashValue = platform::Ref<platform::Text>(text);
  for (int32_t cash : {0, 1234, 2000000}) {
    app->playerData->SetCash(cash);
    EXPECT_EQ(text->text(), CashText(cash));
  }
  app->playerData->AddCash(66);
  EXPECT_EQ(text->text(), CashText(2000066));
}

}  // namespace
