// The simulated ad service's debugging screen, opened as the console opens
// it: one row per ad unit with its state, and the buttons that make a unit
// ready or make its loads fail, as the game's ads then see it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/ads/AdServices.h"
#include "online/ads/MaxMediation.h"
#include "online/ads/SimulatedAdService.h"
#include "online/ads/SimulatedMediationDebugger.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "support/QuickAds.h"
#include "support/TestEngine.h"

namespace {

using LumaFox::MaxMediation;
using LumaFox::SDK::SimulatedAdService;
using LumaFox::SDK::SimulatedAdUnitRow;
using LumaFox::SDK::SimulatedMediationDebugger;
using State = SimulatedAdService::UnitState;

// The tests drive the simulated service from both ends. They open the screen through the game's
// own mediation object, press the buttons on a unit's row, then read the outcome from the service,
// from the row's labels and from the mediation. The service pointer comes from AdServices and is
// not owned here.
class MediationDebuggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The cast gives null if the installed mediation is some other service, and the assertion then
    // stops the test before a helper can use the pointer.
    service = dynamic_cast<SimulatedAdService*>(LumaFox::SDK::AdServices::Mediation());
    ASSERT_NE(service, nullptr);
    mediation = testing_support::StartQuickAds(t);
    // A rewarded video is loaded before any test body runs, so a unit that is not ready later on
    // got that way through the test's own presses.
    ASSERT_TRUE(mediation->IsRewardedVideoReady());
  }
  // Goes through the mediation, as the game does, and lets two frames pass before asking the
  // service for the screen. The result is null when no screen is up, so callers check it first.
  SimulatedMediationDebugger* Open() {
    mediation->ShowMediationDebugger();
    t.Step(2, 0.05f);
    return service->Debugger();
  }
  // Rows are matched by the name of their game object, which is the unit's id. The pointer still
  // belongs to the screen's list; an id without a row gives null.
  static SimulatedAdUnitRow* Row(SimulatedMediationDebugger* screen, const std::string& unit) {
    for (const auto& row : screen->Rows())
      if (row && row->gameObject()->name == unit) return row.get();
    return nullptr;
  }
  // An unknown unit reads as NOT_LOADED, the same as a known one without an ad. The tests below
  // ask for FAILED and SHOWING, which this fallback cannot produce.
  State StateOf(const std::string& unit) const {
    for (const auto& info : service->Units())
      if (info.unit == unit) return info.state;
    return State::NOT_LOADED;
  }

  testing_support::TestEngine t;
  SimulatedAdService* service = nullptr;
  MaxMediation* mediation = nullptr;
};

TEST_F(MediationDebuggerTest, TheScreenListsEveryUnitWithItsFormatAndState) {
  SimulatedMediationDebugger* screen = Open();
  ASSERT_NE(screen, nullptr);
  auto* canvas = screen->gameObject()->GetComponent<platform::Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_GT(canvas->sortingOrder, 100) << "above the views and the placeholder ads";
  EXPECT_NE(screen->summary->text().find("initialised"), std::string::npos);

  struct Case {
    const char* unit;
    const char* format;
  };
  for (const Case& c : {Case{"desktop-banner", "Banner"}, Case{"desktop-interstitial", "Interstitial"},
                        Case{"desktop-rewarded", "Rewarded"}}) {
    SimulatedAdUnitRow* row = Row(screen, c.unit);
    ASSERT_NE(row, nullptr) << c.unit;
    EXPECT_TRUE(row->gameObject()->activeSelf());
    // The label is two lines, for example "Banner" and below it "desktop-banner".
    EXPECT_EQ(row->unitName->text(), std::string(c.format) + "\n" + c.unit);
    EXPECT_EQ(row->stateText->text(), "Ready") << c.unit;
  }
  // Three different units were found above, so a count of three also rules out extra or doubled
  // rows.
  EXPECT_EQ(screen->Rows().size(), 3u);

  // Asked for while the first screen is still open; the request must not build a second one.
  mediation->ShowMediationDebugger();
  t.Step(2, 0.05f);
  EXPECT_EQ(platform::FindObjectsOfType<SimulatedMediationDebugger>().size(), 1u) << "one screen at a time";

  // The service's pointer to the screen is read after two more frames, and has to be null by then,
  // or the reopening below would prove nothing.
  screen->Close();
  t.Step(2, 0.05f);
  EXPECT_EQ(service->Debugger(), nullptr);
  EXPECT_NE(Open(), nullptr) << "it opens again after a close";
}

TEST_F(MediationDebuggerTest, AFailingUnitKeepsFailingItsLoadsUntilMadeReady) {
  SimulatedMediationDebugger* screen = Open();
  ASSERT_NE(screen, nullptr);
  SimulatedAdUnitRow* rewarded = Row(screen, "desktop-rewarded");
  SimulatedAdUnitRow* interstitial = Row(screen, "desktop-interstitial");
  ASSERT_TRUE(rewarded && interstitial);
  int failures = 0, loads = 0;
  // Added after the set-up has done its loading, so both counters start from the presses below.
  // They listen to rewarded units, so the interstitial's failure does not add to them.
  service->Rewarded.OnAdLoadFailedEvent += [&](const std::string&, int code) {
    EXPECT_EQ(code, SimulatedAdService::NO_FILL_ERROR);
    ++failures;
  };
  service->Rewarded.OnAdLoadedEvent += [&](const std::string&) { ++loads; };

  rewarded->failButton->Press();
  interstitial->failButton->Press();
  t.Step(1, 0.05f);
  EXPECT_EQ(rewarded->stateText->text(), "Failed\n(loads fail)");
  EXPECT_FALSE(service->IsInterstitialReady("desktop-interstitial"));
  // One frame after the press there is exactly one failure: the press itself has been reported and
  // no retry has run yet.
  EXPECT_EQ(failures, 1);

  bool closed = false, paid = false;
  mediation->ShowRewardedVideo([&](bool earned) { paid = earned; }, [&] { closed = true; });
  t.Step(400, 0.05f);  // twenty seconds: the game's reloads keep trying
  EXPECT_EQ(service->CurrentAd(), nullptr) << "a failing unit shows no ad";
  // Holds whether the reward callback never came or came with false; either way nothing is paid.
  EXPECT_FALSE(paid);
  EXPECT_GT(failures, 1) << "every retry fails too";
  EXPECT_EQ(loads, 0);
  EXPECT_EQ(StateOf("desktop-rewarded"), State::FAILED);

  // The same row pointer is used more than twenty simulated seconds after it was looked up, so the
  // open screen has to keep its row objects and update their labels in place.
  rewarded->readyButton->Press();
  t.Step(1, 0.05f);
  EXPECT_EQ(rewarded->stateText->text(), "Ready");
  // At least one load, not exactly one, because a reload of the game's may also succeed once the
  // unit stops failing.
  EXPECT_GE(loads, 1);
  EXPECT_TRUE(mediation->IsRewardedVideoReady());
  mediation->ShowRewardedVideo([&](bool earned) { paid = earned; }, [&] {});
  t.Step(2, 0.05f);
  ASSERT_NE(service->CurrentAd(), nullptr) << "the unit made ready plays";
  EXPECT_EQ(StateOf("desktop-rewarded"), State::SHOWING);
  // The state is checked in the service and again on the label, which shows that the open screen
  // follows a change made by the game and not just by its own buttons.
  EXPECT_EQ(rewarded->stateText->text(), "Showing");

  interstitial->readyButton->Press();
  // No frame is stepped after the press, so the unit must be ready as soon as the button's handler
  // returns.
  EXPECT_TRUE(service->IsInterstitialReady("desktop-interstitial"));
}

TEST_F(MediationDebuggerTest, ChoicesForAUnitTheGameNeverUsedChangeNothing) {
  // This is a copy, so the calls below cannot alter it. An id the service does not know must not
  // be added as a new unit by either choice, which would show as a larger count.
  const auto before = service->Units();
  service->MakeUnitReady("no-such-unit");
  service->MakeUnitFailing("no-such-unit");
  EXPECT_EQ(service->Units().size(), before.size());
}

}  // namespace
