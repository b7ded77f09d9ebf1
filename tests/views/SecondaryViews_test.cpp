// The small views around the level loop: the age gate's list and answer, and
// the store links of the rating and update prompts.
#include <gtest/gtest.h>

#include "app/GameApplication.h"
#include "online/ads/MaxMediation.h"
#include "online/backend/TrackingManager.h"
#include "platform/core/Application.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/Resources.h"
#include "support/TestEngine.h"
#include "ui/views/UIManager.h"
#include "foundation/events/EventListener.h"
#include "ui/localization/Localization.h"
#include "views/AgeView.h"
#include "views/BuildLinks.h"
#include "views/LanguagesView.h"
#include "views/Warning.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Selectable.h"
#include "views/RateView.h"
#include "views/UpdateView.h"

namespace {

using LumaFox::UILayer;
using LumaFox::UIManager;

// Opens each small view through the view manager on a headless engine and calls its handlers
// directly, then checks what is left behind: stored preferences, queued tracking events, opened
// links, the banner flag and the state of the layers. SetUp creates the manager from its prefab
// first, since Push goes through it. Tests that need texts, ads or language events create those
// objects themselves, before the view that uses them is pushed. Showing and closing take frames,
// so the engine is stepped between an action and its check.
class SecondaryViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Instantiate(platform::Resources::Load<platform::Prefab>("UI/UIManager"));
    manager = UIManager::Instance();
    t.Step();
  }
  // The callback hands over the view once it is shown, and the loop steps up to 60 frames for
  // that. The result is null if the view did not appear in time or is not a V, so callers assert
  // on it before use.
  template <class V>
  V* Push(const std::string& path, UILayer layer = UILayer::FOREGROUND) {
    LumaFox::UIView* shown = nullptr;
    manager->PushView(path, layer, [&](LumaFox::UIView* v) { shown = v; });
    for (int i = 0; i < 60 && !shown; ++i) t.Step();  // the show animation
    return dynamic_cast<V*>(shown);
  }
  // Returns the values in queue order, so a repeated answer would appear as a second entry.
  std::vector<std::string> AgeEvents() const {
    std::vector<std::string> out;
    for (const auto& e : LumaFox::SDK::TrackingManager::Instance()->GetQueue())
      if (e.eventName == "selected_age") out.push_back(e.value);
    return out;
  }

  testing_support::TestEngine t;
  UIManager* manager = nullptr;
};

TEST_F(SecondaryViewsTest, TheAgeListRunsFromHundredToOneAndOpensOnFifty) {
  AgeView* age = Push<AgeView>("UI/Views/AgeView");
  ASSERT_NE(age, nullptr);
  // Page index and age run in opposite directions: index i holds age 100 - i, so index 0 is 100
  // and index 99 is 1. Index 50 is the one place where both numbers agree.
  auto pages = age->VSS->Pages();
  ASSERT_EQ(pages.size(), 100u);
  EXPECT_EQ(pages.front()->GetComponentInChildren<platform::Text>()->text(), "100");
  EXPECT_EQ(pages.back()->GetComponentInChildren<platform::Text>()->text(), "1");
  EXPECT_EQ(age->VSS->CurrentPage(), 50);
  EXPECT_EQ(age->age, 50);
}

TEST_F(SecondaryViewsTest, TheArrowsStepTheAgeByOneYear) {
  AgeView* age = Push<AgeView>("UI/Views/AgeView");
  ASSERT_NE(age, nullptr);
  auto press = [&](const char* name) {
    platform::Transform* arrow = age->transform()->Find(std::string("Card/") + name);
    ASSERT_NE(arrow, nullptr) << name;
    auto* button = arrow->gameObject()->GetComponent<platform::Button>();
    ASSERT_NE(button, nullptr) << name << " is a button";
    button->onClick.Invoke();
    // The 60 steps let the list come to rest, so the next press starts from a settled page. The
    // presses below take the age from 50 to 51, then back through 50 to 49.
    t.Step(60);
  };
  press("Up");
  EXPECT_EQ(age->age, 51) << "up is a year older";
  press("Down");
  press("Down");
  EXPECT_EQ(age->age, 49);
}

TEST_F(SecondaryViewsTest, AgreeingStoresAndSendsTheAgeShownOnceAndCloses) {
  AgeView* age = Push<AgeView>("UI/Views/AgeView");
  ASSERT_NE(age, nullptr);
  // Index 88 is age 100 - 88 = 12.
  age->VSS->GoToScreen(88, true);
  EXPECT_EQ(age->age, 12);
  age->OnAgreePressed();
  // The second tap comes before any frame has passed, while the view is still closing, and must
  // not queue a second event.
  age->OnAgreePressed();
  EXPECT_EQ(AgeEvents(), std::vector<std::string>{"12"});
  // The default of -1 cannot be mistaken for an age, so a missing entry would fail here.
  EXPECT_EQ(platform::PlayerPrefs::GetInt(GameApplication::HAS_AGE, -1), 12);
  t.Step(30);
  EXPECT_TRUE(manager->IsLayerEmpty(UILayer::FOREGROUND));
}

TEST_F(SecondaryViewsTest, NoBannerShowsUnderTheAgeGateAndItComesBackAfter) {
  // The fixture has no ads object, so the test makes one and asks for the banner before the gate
  // opens. That gives the gate something to hide and later bring back.
  auto* ads = platform::GameObject::Create("Ads")->AddComponent<LumaFox::MaxMediation>();
  ads->ShowBanner();
  AgeView* age = Push<AgeView>("UI/Views/AgeView");
  ASSERT_NE(age, nullptr);
  EXPECT_FALSE(ads->shouldShowBanner) << "the gate hides the banner";
  // A request made under the gate must not undo the hiding, and the step gives the flag a frame in
  // which it could wrongly change.
  ads->ShowBanner();  // the first level starts under the gate and asks for it
  t.Step();
  EXPECT_FALSE(ads->shouldShowBanner) << "still hidden while the gate is open";
  age->OnAgreePressed();
  t.Step(30);
  EXPECT_TRUE(ads->shouldShowBanner) << "back once the gate has gone";
}

TEST_F(SecondaryViewsTest, TheAgeGateClosesAtOnceOnceAnswered) {
  // The answer has to be stored before the push, as the gate is expected to close by itself
  // because of it.
  platform::PlayerPrefs::SetInt(GameApplication::HAS_AGE, 30);
  // Pushed directly rather than through Push(), since the test wants no pointer to a view that is
  // about to close.
  manager->PushView("UI/Views/AgeView", UILayer::FOREGROUND);
  t.Step(40);
  EXPECT_TRUE(manager->IsLayerEmpty(UILayer::FOREGROUND));
  EXPECT_TRUE(AgeEvents().empty());
}

TEST_F(SecondaryViewsTest, TheRatingAndUpdatePromptsOpenTheStorePage) {
  const std::string link = "market://details?id=" + platform::Application::identifier();
  RateView* rate = Push<RateView>("UI/Views/RateView", UILayer::OVERLAY);
  ASSERT_NE(rate, nullptr);
  rate->OnRatingButtonPressed();
  // Stops the test before back() is called on an empty list.
  ASSERT_FALSE(platform::Application::openedURLs().empty());
  EXPECT_EQ(platform::Application::openedURLs().back(), link);

  UpdateView* update = Push<UpdateView>("UI/Views/UpdateView");
  ASSERT_NE(update, nullptr);
  EXPECT_TRUE(update->isFullscreen);
  update->OnUpdateButtonPressed();
  // Two links in total means that each prompt opened the page exactly once.
  EXPECT_EQ(platform::Application::openedURLs().size(), 2u);
  EXPECT_EQ(platform::Application::openedURLs().back(), link);
}

TEST_F(SecondaryViewsTest, ThePickerListsTheLanguagesAndSwitchesOnlyToAnotherOne) {
  platform::Instantiate(platform::Resources::Load<platform::Prefab>("Localizations/Localization"));
  auto* events = platform::GameObject::Create("Events")->AddComponent<LumaFox::EventListener>();
  int changes = 0;
  // Counts announced language changes. The counter is still 0 after the English button below, so
  // neither loading EN at the start nor choosing it again may announce one.
  events->LanguageChangedEvents += [&] { ++changes; };
  auto* localization = LumaFox::Localization::Instance();
  localization->LoadLanguage("EN", true);
  t.Step(3);

  LanguagesView* picker = Push<LanguagesView>("UI/Views/LanguagesView");
  ASSERT_NE(picker, nullptr);
  std::vector<std::string> names;
  LumaFox::CustomizeButton* german = nullptr;
  LumaFox::CustomizeButton* english = nullptr;
  for (platform::Transform* child : picker->Content->children()) {
    auto* button = child->gameObject()->GetComponent<LumaFox::CustomizeButton>();
    ASSERT_NE(button, nullptr);
    names.push_back(child->gameObject()->name);
    // Only the entry of the current language is marked as enabled.
    EXPECT_EQ(button->Enabled(), child->gameObject()->name == "EN") << child->gameObject()->name;
    if (child->gameObject()->name == "DE") german = button;
    if (child->gameObject()->name == "EN") english = button;
  }
  // The order matters too, as the names were collected in the order of the content's children.
  const std::vector<std::string> expected = {"EN", "AR", "ZH", "FR", "DE", "JA", "KO", "PT", "RU", "ES", "VI"};
  EXPECT_EQ(names, expected);
  ASSERT_TRUE(german && english);
  EXPECT_EQ(german->gameObject()->GetComponentInChildren<platform::Text>()->text(), "Deutsch");

  english->OnButtonPressed();  // the current language
  t.Step(30);
  EXPECT_EQ(changes, 0);
  // Choosing the current language leaves the picker open. Only a real change closes it.
  EXPECT_FALSE(manager->IsLayerEmpty(UILayer::FOREGROUND));

  german->OnButtonPressed();
  t.Step(40);
  EXPECT_EQ(localization->CurrentLanguage(), "DE");
  EXPECT_EQ(LumaFox::Localization::GetTextWithID("UI_SETTINGS"), "Einstellungen");
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(manager->IsLayerEmpty(UILayer::FOREGROUND)) << "the picker closes itself";
}

TEST_F(SecondaryViewsTest, TheToastShowsItsLineThenFadesByItself) {
  Warning* toast = Warning::Get();
  ASSERT_NE(toast, nullptr);
  EXPECT_EQ(Warning::Get(), toast) << "one toast per scene";
  auto* group = toast->GetComponent<platform::CanvasGroup>();
  ASSERT_NE(group, nullptr);
  // The toast must stay invisible until it is triggered, even after some frames have run.
  t.Step(5);
  EXPECT_EQ(group->alpha, 0.0f);

  toast->TriggerText("More levels are on the way!");
  EXPECT_EQ(toast->warning->text(), "More levels are on the way!");
  // The exact comparisons with 1 and 0 need the fades to be finished, not merely under way: fully
  // visible after 25 steps, fully gone after 150 more.
  t.Step(25);  // half a second
  EXPECT_EQ(group->alpha, 1.0f);
  t.Step(150);  // three seconds
  EXPECT_EQ(group->alpha, 0.0f);

  toast->TriggerText("again");  // every trigger shows it again
  t.Step(25);
  EXPECT_EQ(group->alpha, 1.0f);
}

TEST_F(SecondaryViewsTest, TheAgeGateCarriesItsConsentLineAndOpensItsTwoLinks) {
  platform::Instantiate(platform::Resources::Load<platform::Prefab>("Localizations/Localization"));
  // The language is loaded and given frames to settle before the gate is pushed, so the consent
  // line can be compared with the French text.
  LumaFox::Localization::Instance()->LoadLanguage("FR", true);
  t.Step(3);
  AgeView* age = Push<AgeView>("UI/Views/AgeView");
  ASSERT_NE(age, nullptr);
  const std::string consent = LumaFox::Localization::GetTextWithID("UI_AGE_CONSENT_TERM");
  // Rules out getting the bare key back, which could otherwise match on both sides of the next
  // comparison.
  EXPECT_NE(consent, "UI_AGE_CONSENT_TERM");
  EXPECT_EQ(age->consentDesc->text(), consent);

  age->OnPrivacyButtonPressed();
  age->OnTermsButtonPressed();
  const auto& opened = platform::Application::openedURLs();
  ASSERT_GE(opened.size(), 2u);
  // The links are read from the end of the list, so the order of the two calls above decides which
  // is which: privacy second to last, terms last.
  EXPECT_EQ(opened[opened.size() - 2], BuildLinks::PRIVACY_POLICY);
  EXPECT_EQ(opened.back(), BuildLinks::TERMS_OF_USE);
}

}  // namespace
