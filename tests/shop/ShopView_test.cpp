// The reward screen's state machine: what each button, video outcome and
// purchase does in each state, how much cash it pays (once, whatever is
// pressed), which buttons show, how the cash flies into the counter, and the
// way out (an interstitial unless a rewarded video was watched; past the end
// of the level list a toast, and on all the same). Reached from a level, the
// view closes with its back button.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "online/ads/AdServices.h"
#include "online/ads/MaxMediation.h"
#include "online/ads/SimulatedAdService.h"
#include "platform/core/Registry.h"
#include "platform/core/Resources.h"
#include "platform/input/Input.h"
#include "platform/text/Format.h"
#include "platform/ui/Canvas.h"
#include "platform/text/Unicode.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/QuickAds.h"
#include "shop/ShopGridFixture.h"
#include "ui/localization/AutoLoadLocalization.h"
#include "ui/localization/Localization.h"
#include "ui/views/UIManager.h"
#include "views/Warning.h"

// A stand-in for the views' toast: it keeps what it was asked to show.
class ToastProbe : public platform::MonoBehaviour {
 public:
  // Texts in the order they came. Tests check the size as well as the words, so a toast shown
  // twice is noticed.
  std::vector<std::string> shown;
  void TriggerText(std::string text) { shown.push_back(std::move(text)); }
};

namespace {

// Runs during static initialization, before any test, so the probe and its TriggerText are already
// registered under these names when SetUp adds the component.
const auto kRegisterToastProbe =
    platform::Register<ToastProbe>("ShopTests.Warning").Method("TriggerText", &ToastProbe::TriggerText);

using namespace shop_test;
using State = ShopView::State;
using Location = ShopView::Location;
using LumaFox::MaxMediation;
using LumaFox::SDK::SimulatedAdService;

// Opens the shop as the reward screen and moves it on by calling its methods or stepping frames.
// No ads run unless a test calls StartAds, so by default the screen offers the plain "get" button
// and not the video one.
class RewardScreenTest : public ShopGridTest {
 protected:
  void SetUp() override {
    ShopGridTest::SetUp();
    // Three levels leave room for both ends of the list: two NextLevel calls stop on the last
    // unplayed level, a third goes past it.
    app->GenerateLevelList({"PullThePin_1", "PullThePin_2", "PullThePin_3"});
    levelCash = app->gameParameters->LevelCash();
    // With a level cash of zero, "paid once" and "paid nothing" would look the same in the tests
    // below.
    ASSERT_GT(levelCash, 0);
    toast = platform::GameObject::Create("Toast")->AddComponent<ToastProbe>();
  }
  // Starts the simulated ad mediation with a rewarded video loaded and no
  // interstitial cool-down.
  void StartAds() {
    // Has to run before the view is opened when a test wants the video offer there from the first
    // frame. The pointers it fills stay null in tests that skip it.
    service = dynamic_cast<SimulatedAdService*>(LumaFox::SDK::AdServices::Mediation());
    ASSERT_NE(service, nullptr);
    mediation = testing_support::StartQuickAds(t);
    ASSERT_TRUE(mediation->IsRewardedVideoReady());
  }
  // Sets the multiplier by hand so that payouts are known, then refreshes the texts and buttons
  // that depend on it. Returns null if the view did not open, which the caller has to check.
  ShopView* OpenReward(int32_t multiplier = 3) {
    ShopView* view = Open(Location::RESULT);
    if (view) {
      view->cashMultiplier = multiplier;
      view->UpdateCashMultiplierText();
      view->UpdateCashEarnedDisplay(true);
    }
    return view;
  }
  // Steps frame by frame until `done` holds (at most `frames`).
  bool StepUntil(const std::function<bool()>& done, int frames = 600) {
    // The condition is tested before each step, so one that already holds costs no frame, and
    // stepping stops in the very frame it becomes true. Short-lived states such as FINISH can be
    // caught this way.
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      t.Step();
    }
    return done();
  }
  // Reads each object's own active flag, not its parents', and counts a null member as hidden. The
  // result is a set, so tests compare the whole screen at once: a button too many fails just like
  // one missing.
  static std::set<std::string> ShownButtons(ShopView* view) {
    std::set<std::string> shown;
    auto add = [&](const char* name, platform::GameObject* go) {
      if (go && go->activeSelf()) shown.insert(name);
    };
    add("double", view->doubleCashButton ? view->doubleCashButton->gameObject() : nullptr);
    add("get", view->getCashButton ? view->getCashButton->gameObject() : nullptr);
    add("skip", view->skipButton ? view->skipButton->gameObject() : nullptr);
    add("back", view->backButton.get());
    add("continue", view->continueButton.get());
    // Not a button but the panel with the amount; it belongs to the set because it gives way to
    // "back" once the cash is paid.
    add("card", view->cashTextObject.get());
    return shown;
  }

  int32_t levelCash = 0;
  ToastProbe* toast = nullptr;
  // Both null until StartAds.
  SimulatedAdService* service = nullptr;
  MaxMediation* mediation = nullptr;
};

// ------------------------------------------------------------------ the transitions

TEST_F(RewardScreenTest, EachEventInEachState) {
  // What leads to the state the event meets.
  enum class Reach { START, VIEW_VIDEO, ADD_CASH, FINISH };
  // One row of the table: bring a fresh screen to `from`, fire `event`, then compare state, cash
  // and buttons with the rest of the row.
  struct Case {
    // More than a label: the end of the loop reads its first word, and a row starting with "skip"
    // or "back" is expected to pay nothing at all. Keep that in mind when renaming a row.
    const char* what;
    Reach from;
    std::function<void(ShopView*)> event;
    State to;
    int32_t paidTimesLevelCash;  // cash added since the screen opened (a purchase's price aside), in level cashes
    std::set<std::string> shown;
  };
  constexpr int32_t PRICE = 500;
  // Buys a "guy" item not owned yet for PRICE through its tile.
  auto buy = [this](ShopView* view) {
    // Every call stocks a new item, so a row never meets a hero already bought by an earlier one.
    const ShopItemPtr price = StockCategory("guy", {{"cash", PRICE}})[0];
    view->SelectTab(view->FindTab("guy"));
    ShopItemButton* tile = Tile(view, price);
    ASSERT_NE(tile, nullptr);
    tile->SelectItem();
    // Closes the item panel again, so that the buttons compared afterwards are those of the reward
    // screen itself.
    view->SelectTab(-1);
  };
  auto reward = [](bool success) {
    return [success](ShopView* view) { view->OnFinishDoubleCash(success); };
  };
  const Case cases[] = {
      {"take the cash", Reach::START, [](ShopView* v) { v->Get(); }, State::ADD_CASH, 1, {"card", "get", "continue"}},
      {"continue", Reach::START, [](ShopView* v) { v->NextLevel(); }, State::ADD_CASH, 1, {"card", "get", "continue"}},
      {"double cash without a video", Reach::START, [](ShopView* v) { v->DoubleCash(); }, State::ADD_CASH, 1,
       {"card", "get", "continue"}},
      {"the video pays", Reach::VIEW_VIDEO, reward(true), State::ADD_CASH, 3, {"card", "get", "continue"}},
      {"the video does not pay", Reach::VIEW_VIDEO, reward(false), State::START, 0, {"card", "get", "continue"}},
      {"the video pays twice", Reach::VIEW_VIDEO,
       [](ShopView* v) {
         // The first call leaves VIEW_VIDEO for ADD_CASH, and the second then finds the wrong
         // state and adds nothing: three level cashes, not six.
         v->OnFinishDoubleCash(true);
         v->OnFinishDoubleCash(true);
       },
       State::ADD_CASH, 3, {"card", "get", "continue"}},
      {"take the cash again while it flies", Reach::ADD_CASH,
       [](ShopView* v) {
         // All three ways of taking the cash are tried while it is in flight; the total stays at
         // the one level cash paid on the way here.
         v->Get();
         v->NextLevel();
         v->DoubleCash();
       },
       State::ADD_CASH, 1, {"card", "get", "continue"}},
      {"a late video reward", Reach::ADD_CASH, reward(true), State::ADD_CASH, 1, {"card", "get", "continue"}},
      {"a purchase while the cash flies", Reach::ADD_CASH, buy, State::ADD_CASH, 1, {"card", "get", "continue"}},
      {"a purchase before taking the cash", Reach::START, buy, State::REDUCE_CASH, 0, {"card", "get", "continue"}},
      {"a purchase once paid", Reach::FINISH, buy, State::FINISH, 1, {"back"}},
      {"skip before taking the cash", Reach::START, [](ShopView* v) { v->Skip(); }, State::NEXT, 0,
       {"card", "get", "continue"}},
      {"back before taking the cash", Reach::START, [](ShopView* v) { v->Close(); }, State::NEXT, 0,
       {"card", "get", "continue"}},
      {"paid: the screen leaves on the next frame", Reach::FINISH, [this](ShopView*) { t.Step(); },
       State::NEXT, 1, {"back"}},
  };
  // The rows share one app, so each sets the cash anew and opens its own view, and the view is
  // popped at the end of the row.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app->playerData->SetCash(3000);
    ShopView* view = OpenReward(3);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->state, State::START);
    ASSERT_EQ(view->cashEarned, levelCash);
    EXPECT_EQ(ShownButtons(view), (std::set<std::string>{"card", "get", "continue"})) << "no video: take the cash";
    const int32_t before = app->GetCashAmount();
    // Each lambda has a type of its own, so comparing the stored target's type picks out exactly
    // the rows that use `buy`. The price is added back to the difference: buying first takes 3000
    // to 2500, and 2500 - 3000 + 500 gives the 0 in the table.
    const int32_t spent = c.event.target_type() == typeid(buy) ? PRICE : 0;
    switch (c.from) {
      case Reach::START: break;
      case Reach::VIEW_VIDEO:
        // A video that is showing: its completion comes through OnFinishDoubleCash.
        view->state = State::VIEW_VIDEO;
        break;
      // Get pays and enters ADD_CASH within the call, so no frame is needed before the event.
      case Reach::ADD_CASH: view->Get(); break;
      case Reach::FINISH:
        view->Get();
        // Stops in the frame the flight ends. One frame more and the screen would already be in
        // NEXT, as the last row of the table shows.
        ASSERT_TRUE(StepUntil([&] { return view->state != State::ADD_CASH; }));
        ASSERT_EQ(view->state, State::FINISH);
        break;
    }
    c.event(view);
    EXPECT_EQ(view->state, c.to);
    EXPECT_EQ(app->GetCashAmount() - before + spent, c.paidTimesLevelCash * levelCash);
    EXPECT_EQ(ShownButtons(view), c.shown);

    // However it got there, the screen runs to its end and pays nothing more.
    ASSERT_TRUE(StepUntil([&] { return view->state != State::REDUCE_CASH; }));
    // Rows that end back in START, such as the failed video, still have their reward to take;
    // without this press the screen would stay there.
    if (view->state == State::START) view->Get();
    ASSERT_TRUE(StepUntil([&] { return view->CanGoNext(); }));
    // A row that had paid by now keeps its amount. One that had not is paid just above: three
    // level cashes if a rewarded video counted as shown, otherwise one.
    const int32_t paid = c.paidTimesLevelCash > 0 ? c.paidTimesLevelCash : (view->hasShownRV ? 3 : 1);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    const bool skipped = std::string(c.what).rfind("skip", 0) == 0 || std::string(c.what).rfind("back", 0) == 0;
    EXPECT_EQ(app->GetCashAmount() - before + spent, skipped ? 0 : paid * levelCash);
    EXPECT_EQ(Counter(view), CashText(app->GetCashAmount()));
    EXPECT_TRUE(toast->shown.empty()) << "levels are left to play";
    manager->PopView(LumaFox::UILayer::FOREGROUND);
    t.Step(3);
  }
}

// ------------------------------------------------------------------ the flying cash

TEST_F(RewardScreenTest, TheRewardFliesIntoTheCounterInPacks) {
  app->playerData->SetCash(0);
  ShopView* view = OpenReward(3);
  ASSERT_NE(view, nullptr);
  // Set after OpenReward, which has already checked in the level's own cash through its display
  // update.
  view->cashEarned = 1000;  // multiplied: 3000, more than the packs hold at their default size
  view->maxFloatingPackCount = 8;
  // At 25 a pack, 3000 would take 120 packs. With at most 8 allowed, the pack grows to 3000 / 8 =
  // 375.
  view->floatingDefaultBaseValue = 25;
  // The video's reward is accepted only in this state; in ADD_CASH, for one, it is ignored.
  view->state = State::VIEW_VIDEO;
  // Drops cues left from opening the screen, so that the count below is the flight's alone.
  LumaFox::HapticFeedback::ClearCues();
  view->OnFinishDoubleCash(true);
  EXPECT_EQ(app->GetCashAmount(), 3000) << "paid into the total at once";
  EXPECT_EQ(view->floatingBaseValue, 375) << "ceil(3000 / 8)";
  EXPECT_TRUE(view->floatingCashIconObject->activeSelf());
  EXPECT_EQ(Counter(view), CashText(0)) << "the counter waits for the packs";

  std::vector<int32_t> shown;
  // The predicate doubles as a recorder: it runs before the first step, which catches the starting
  // 0, and notes the value before testing the state, which catches the final 3000 too.
  ASSERT_TRUE(StepUntil([&] {
    const std::string text = Counter(view);
    // The counter reads like "<sprite=0> 375". The icon tag has no space in it, so the number
    // starts right after the first one.
    const int32_t value = std::stoi(text.substr(text.find(' ') + 1));
    if (shown.empty() || shown.back() != value) shown.push_back(value);
    return view->state != State::ADD_CASH;
  }));
  // The starting value and one step of 375 for each of the 8 packs. A skipped or doubled pack
  // would change the list.
  const std::vector<int32_t> expected{0, 375, 750, 1125, 1500, 1875, 2250, 2625, 3000};
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(LumaFox::HapticFeedback::LastCues().size(), 8u) << "a light cue per pack";
  EXPECT_FALSE(view->floatingCashIconObject->activeSelf());
  EXPECT_EQ(app->GetCashAmount(), 3000);
}

TEST_F(RewardScreenTest, ANothingRewardFinishesAtOnce) {
  app->gameParameters->data.levelCash = 0;
  ShopView* view = OpenReward();
  ASSERT_NE(view, nullptr);
  view->Get();
  // Checked without stepping a frame: with nothing to fly, Get goes straight through to FINISH.
  EXPECT_EQ(view->state, State::FINISH);
  t.Step();
  EXPECT_TRUE(view->CanGoNext());
  // Puts back the value kept by SetUp, as the parameters belong to the app and not to this view.
  app->gameParameters->data.levelCash = levelCash;
}

// ------------------------------------------------------------------ videos and the way out

TEST_F(RewardScreenTest, AVideoThatBecomesReadyOffersTheMultiplierAndTheSkip) {
  ShopView* view = OpenReward(3);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(ShownButtons(view), (std::set<std::string>{"card", "get", "continue"}));
  t.Step(200);
  EXPECT_EQ(ShownButtons(view), (std::set<std::string>{"card", "get", "continue"})) << "no skip without a video";
  // Sets by hand what the mediation would report, since no ads are started here. The update swaps
  // "get" for "double" within the call, while the skip needs the next frame.
  view->isRewardedVideoReady = true;
  view->UpdateRewardedVideoStatus();
  EXPECT_EQ(ShownButtons(view), (std::set<std::string>{"card", "double", "continue"}));
  t.Step();
  EXPECT_EQ(ShownButtons(view), (std::set<std::string>{"card", "double", "skip", "continue"})) << "the skip shows at once";
  EXPECT_EQ(view->cashBonusText->text(), "+" + std::to_string(3 * levelCash));
  EXPECT_EQ(view->cashBonusMultiplierText->text(),
            platform::Format(LumaFox::Localization::GetTextWithID("UI_GET_X"), "x3"));
}

TEST_F(RewardScreenTest, WithAVideoAtLoadTheSkipComesLater) {
  // Started before the view opens, so the offer stands from the beginning and the skip has its
  // full delay to wait.
  StartAds();
  ShopView* view = OpenReward(3);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(ShownButtons(view), (std::set<std::string>{"card", "double", "continue"}));
  EXPECT_TRUE(view->doubleCashButton->interactable());
  // The delay counted in frames of 0.02 s. The checks fall five frames before and five after it: a
  // delay of 2 s would be 100 frames, looked at on frames 95 and 105.
  const int frames = static_cast<int>(view->skipAppearTime / 0.02f);
  t.Step(frames - 5);
  EXPECT_EQ(ShownButtons(view).count("skip"), 0u);
  t.Step(10);
  EXPECT_EQ(ShownButtons(view).count("skip"), 1u);

  // The video: no skip while it shows; once it paid, no interstitial on the way out.
  view->DoubleCash();
  EXPECT_EQ(view->state, State::VIEW_VIDEO);
  EXPECT_EQ(ShownButtons(view), (std::set<std::string>{"card", "double", "continue"}));
  t.Step(2, 0.05f);
  ASSERT_NE(service->CurrentAd(), nullptr);
  // The ad is left to play out by itself; its completion is what takes the view out of VIEW_VIDEO.
  ASSERT_TRUE(StepUntil([&] { return view->state != State::VIEW_VIDEO; }, 400));
  EXPECT_TRUE(view->hasShownRV);
  ASSERT_TRUE(StepUntil([&] { return view->CanGoNext(); }));
  EXPECT_EQ(service->CurrentAd(), nullptr) << "no interstitial after a rewarded video";
}

// A control's box on the screen, as its canvas shows it.
platform::Rect ScreenBox(platform::GameObject* go) {
  // The nearest canvas decides the camera the corners are projected with; without a canvas, null
  // is passed. The object must be a UI one, as its transform is cast to RectTransform unchecked.
  platform::Canvas* canvas = go->GetComponentInParent<platform::Canvas>();
  return platform::RectTransformUtility::WorldRectToScreenRect(static_cast<platform::RectTransform*>(go->transform()),
                                                               canvas ? canvas->eventCamera() : nullptr);
}

// With a video ready the player may still take the plain reward: the
// continue button is its own button, beside the others and pressed by its
// place on the screen, and pays the reward once.
TEST_F(RewardScreenTest, WithAVideoReadyTheContinueButtonTakesThePlainReward) {
  StartAds();
  app->playerData->SetCash(100);
  ShopView* view = OpenReward(3);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->isRewardedVideoReady);
  ASSERT_NE(view->continueButton, nullptr);
  ASSERT_NE(view->continueButton.get(), view->getCashButton ? view->getCashButton->gameObject() : nullptr)
      << "the continue button is not the take-the-cash button";
  EXPECT_EQ(ShownButtons(view), (std::set<std::string>{"card", "double", "continue"}));
  // No two of the bottom buttons cover each other.
  std::vector<std::pair<std::string, platform::Rect>> boxes;
  // "continue" has to stay first, because the press below takes its place from boxes[0]. Buttons
  // hidden at this moment are measured as well, since they may appear later.
  for (auto [name, go] : {std::pair<const char*, platform::GameObject*>{"continue", view->continueButton.get()},
                          {"double", view->doubleCashButton->gameObject()},
                          {"get", view->getCashButton->gameObject()},
                          {"skip", view->skipButton->gameObject()}})
    boxes.emplace_back(name, ScreenBox(go));
  // Visits each pair once: four buttons make six pairs, of which five are compared. "double"
  // precedes "get" in the list, so the exception needs only that order.
  for (size_t i = 0; i < boxes.size(); ++i)
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      if ((boxes[i].first == "double" && boxes[j].first == "get")) continue;  // never shown together
      EXPECT_FALSE(boxes[i].second.Overlaps(boxes[j].second)) << boxes[i].first << " and " << boxes[j].first;
    }
  const platform::Vector2 middle = boxes[0].second.center();
  // Down and up are both queued before one step, so the whole click is handled in a single frame.
  platform::Input::InjectPointer({0, platform::PointerSample::Kind::Down, middle});
  platform::Input::InjectPointer({0, platform::PointerSample::Kind::Up, middle});
  t.Step();
  EXPECT_EQ(view->state, State::ADD_CASH);
  // Once the reward is taken the button no longer reacts, which keeps a second click from
  // counting.
  EXPECT_FALSE(view->ContinueButtonControl()->interactable());
  ASSERT_TRUE(StepUntil([&] { return view->CanGoNext(); }));
  // The multiplier of 3 is not applied on this path: 100 plus one level cash.
  EXPECT_EQ(app->GetCashAmount(), 100 + levelCash) << "the plain reward, once";
  EXPECT_FALSE(view->hasShownRV);
}

// The toast of the views, in its real place on the overlay layer, leaves the
// reward screen's buttons free: a player reads it and still reaches them.
TEST_F(RewardScreenTest, TheToastLeavesTheRewardButtonsFree) {
  StartAds();
  ShopView* view = OpenReward(3);
  ASSERT_NE(view, nullptr);
  LumaFox::UIManager* manager = LumaFox::UIManager::Instance();
  ASSERT_NE(manager, nullptr);
  auto* prefab = platform::Resources::Load<platform::Prefab>(Warning::TEMPLATE);
  ASSERT_NE(prefab, nullptr);
  platform::GameObject* shown = platform::Instantiate(
      prefab, manager->LayerTransforms[static_cast<size_t>(LumaFox::UILayer::OVERLAY)].get(), false);
  ASSERT_NE(shown, nullptr);
  // The visible box is this child, so it is measured rather than the root of the prefab.
  platform::Transform* pill = shown->transform()->Find("Pill");
  ASSERT_NE(pill, nullptr);
  ASSERT_NE(shown->GetComponent<Warning>(), nullptr);
  shown->GetComponent<Warning>()->TriggerText("More levels are coming soon!");
  t.Step(30);  // where its pop-up animation leaves it
  const platform::Rect toastBox = ScreenBox(pill->gameObject());
  // An empty box would overlap nothing, and the checks below would pass without a toast on screen.
  ASSERT_GT(toastBox.width, 0.0f);
  for (auto [name, go] : {std::pair<const char*, platform::GameObject*>{"continue", view->continueButton.get()},
                          {"double", view->doubleCashButton->gameObject()},
                          {"get", view->getCashButton->gameObject()},
                          {"skip", view->skipButton->gameObject()}})
    EXPECT_FALSE(toastBox.Overlaps(ScreenBox(go))) << "the toast covers the " << name << " button";
}

TEST_F(RewardScreenTest, SkippingShowsAnInterstitialOnceAndPaysNothing) {
  StartAds();
  // Two seconds in 0.05 s frames; StartAds itself waits only for the rewarded video.
  t.Step(40, 0.05f);  // the interstitial loads too
  app->playerData->SetCash(100);
  ShopView* view = OpenReward();
  ASSERT_NE(view, nullptr);
  view->Skip();
  t.Step(2, 0.05f);
  ASSERT_NE(service->CurrentAd(), nullptr) << "an interstitial";
  EXPECT_FALSE(view->CanGoNext()) << "it waits for the ad";
  // Both exits are tried again while the first is still waiting for its ad; neither may pay or
  // start the way out anew.
  view->Close();  // back while the ad shows: no second ad
  view->Skip();
  // Closing the ad is what lets the view go on.
  service->CurrentAd()->Close();
  ASSERT_TRUE(StepUntil([&] { return view->CanGoNext(); }));
  EXPECT_EQ(app->GetCashAmount(), 100);
}

TEST_F(RewardScreenTest, PastTheEndOfTheListTheToastTellsOfMoreLevelsAndTheGameGoesOn) {
  // Three levels, three calls: the last one moves past the end of the list.
  for (int i = 0; i < 3; ++i) app->NextLevel();
  ASSERT_TRUE(app->IsAtEndLevel());
  ShopView* view = OpenReward();
  ASSERT_NE(view, nullptr);
  view->Get();
  ASSERT_TRUE(StepUntil([&] { return !toast->shown.empty(); }));
  EXPECT_EQ(toast->shown, std::vector<std::string>{LumaFox::Localization::GetTextWithID("UI_MORE_LEVELS")});
  // The toast has been requested in this very frame, yet the view holds back for a moment before
  // it may leave.
  EXPECT_FALSE(view->CanGoNext()) << "the toast is read first";
  view->Close();  // back does not start the way out again
  ASSERT_TRUE(StepUntil([&] { return view->CanGoNext(); }, 200));
  // Still one after the extra Close: the way out ran a single time.
  EXPECT_EQ(toast->shown.size(), 1u);
  EXPECT_EQ(app->GetLevelName(), "PullThePin_3") << "the last level comes round again";
}

TEST_F(RewardScreenTest, OnTheLastUnplayedLevelTheGameGoesOnWithoutTheToast) {
  // Two calls land on the third and last level, just short of the end tested above.
  app->NextLevel();
  app->NextLevel();
  ASSERT_FALSE(app->IsAtEndLevel()) << "one level is left";
  ShopView* view = OpenReward();
  ASSERT_NE(view, nullptr);
  view->Get();
  ASSERT_TRUE(StepUntil([&] { return view->CanGoNext(); }));
  EXPECT_TRUE(toast->shown.empty());
}

// ------------------------------------------------------------------ from a level

// The home screen's big button starts the game and says so, in the player's language.
TEST_F(RewardScreenTest, AtTheStartTheContinueButtonSaysPlay) {
  ShopView* view = Open(Location::START);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->iconPlay, nullptr);
  t.Step(30);
  ASSERT_TRUE(view->iconPlay->activeSelf());
  auto* caption = view->iconPlay->GetComponent<LumaFox::AutoLoadLocalizationUGUI>();
  ASSERT_NE(caption, nullptr) << "the caption follows the player's language";
  // The id ties the caption to the localization, whatever language is loaded.
  EXPECT_EQ(caption->String_ID, "UI_PLAY");
  ASSERT_NE(view->iconPlay->GetComponent<platform::Text>(), nullptr);
  EXPECT_NE(view->iconPlay->GetComponent<platform::Text>()->text().find("PLAY"), std::string::npos);
}

TEST_F(RewardScreenTest, FromALevelNoRewardAndTheBackButtonCloses) {
  app->playerData->SetCash(700);
  ShopView* view = Open(Location::GAME);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(ShownButtons(view), (std::set<std::string>{"back"}));
  // Opened from a level there is no reward to take, so both calls leave the state at START and the
  // cash at 700.
  view->Get();
  view->DoubleCash();
  EXPECT_EQ(view->state, State::START);
  EXPECT_EQ(app->GetCashAmount(), 700);
  // Pressed through its Button component, so the wiring from the button to the closing of the view
  // is tested too.
  view->backButton->GetComponent<platform::Button>()->Press();
  t.Step(3);
  EXPECT_TRUE(manager->IsLayerEmpty(LumaFox::UILayer::FOREGROUND));
}

}  // namespace
