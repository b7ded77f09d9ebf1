// The tracking pre-prompt, the plain level HUD and the earlier end-of-level
// view, each opened from its template through the view manager.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/GameApplication.h"
#include "foundation/events/EventListener.h"
#include "online/crosspromo/CrossPromoButton.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/Resources.h"
#include "platform/render/Camera.h"
#include "platform/render/ImageIO.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "support/ImageProbe.h"
#include "support/TestEngine.h"
#include "ui/localization/Localization.h"
#include "ui/sound/SoundSystem.h"
#include "ui/views/UIManager.h"
#include "views/ATTView.h"
#include "views/GeneralHUD.h"
#include "views/ResultView.h"
#include "views/SettingView.h"

namespace {

using LumaFox::UILayer;
using LumaFox::UIManager;

// Each test gets its own engine with what the views lean on: text tables, sound system, view
// manager and event listener. Views are opened with Push, so they go through the manager, and
// sounds are checked by counting the sources that play them.
class ExtraViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Instantiate(platform::Resources::Load<platform::Prefab>("Localizations/Localization"));
    platform::Instantiate(platform::Resources::Load<platform::Prefab>("Audio/SoundSystem"));
    platform::Instantiate(platform::Resources::Load<platform::Prefab>("UI/UIManager"));
    events = platform::GameObject::Create("Events")->AddComponent<LumaFox::EventListener>();
    // Tests start in English; the fixed English sentence in the end-of-level test depends on it.
    LumaFox::Localization::Instance()->LoadLanguage("EN", true);
    manager = UIManager::Instance();
    t.Step(3);
  }
  template <class V>
  V* Push(const std::string& path, UILayer layer = UILayer::FOREGROUND) {
    // The manager hands the view over through the callback, so frames run until it has fired, 60
    // at most. The result is null both when no view came in that time and when the view is not a
    // V, which is why callers assert on it before use.
    LumaFox::UIView* shown = nullptr;
    manager->PushView(path, layer, [&](LumaFox::UIView* v) { shown = v; });
    for (int i = 0; i < 60 && !shown; ++i) t.Step();  // the show animation
    return dynamic_cast<V*>(shown);
  }
  // Sources of the sound system now playing the clip of `id`.
  int Playing(int id) const {
    // -1 stands for no sound system or an id outside the clip list, and keeps that apart from 0,
    // nothing playing. Callers expect an earlier count plus one, so -1 before and after still
    // fails: 0 is expected and -1 found.
    auto* sound = LumaFox::SoundSystem::Instance();
    if (!sound || id < 0 || id >= static_cast<int>(sound->clips.size())) return -1;
    int n = 0;
    for (auto* source : platform::FindObjectsOfType<platform::AudioSource>())
      if (source->isPlaying() && source->clip.get() == sound->clips[static_cast<size_t>(id)].get()) ++n;
    return n;
  }

  testing_support::TestEngine t;
  UIManager* manager = nullptr;
  LumaFox::EventListener* events = nullptr;
};

// ---------------------------------------------------------------- tracking pre-prompt

TEST_F(ExtraViewsTest, TheTrackingPromptNamesTheProductAndItsNextButtonOnlyAccepts) {
  for (const char* language : {"EN", "JA", "AR"}) {
    LumaFox::Localization::Instance()->LoadLanguage(language, true);
    t.Step(3);
    ATTView* att = Push<ATTView>("UI/Views/ATTView");
    ASSERT_NE(att, nullptr) << language;
    ASSERT_TRUE(att->attContext1);
    const std::string pattern = LumaFox::Localization::GetTextWithID("UI_ATT_CONTEXT_1");
    // The replace below needs a valid position: with no placeholder, find gives npos and replace
    // would throw. The 3 there is the length of "{0}".
    ASSERT_NE(pattern.find("{0}"), std::string::npos) << language << ": the line has a place for the name";
    std::string expected = pattern;
    expected.replace(expected.find("{0}"), 3, platform::Application::productName());
    EXPECT_EQ(att->attContext1->text(), expected) << language;

    // Counted before and after the press with no frame in between, so a sound left from the
    // previous language cannot pass for the new one.
    const int before = Playing(static_cast<int>(LumaFox::ExSoundIDs::UI_ACCEPT));
    att->OnNextButtonPressed();
    EXPECT_EQ(Playing(static_cast<int>(LumaFox::ExSoundIDs::UI_ACCEPT)), before + 1) << language;
    t.Step(30);
    EXPECT_EQ(manager->GetViews(UILayer::FOREGROUND).size(), 1u) << language << ": next does not close the prompt";
    // The prompt stays open after next, so it is popped by hand; otherwise the second language
    // would find two views in the layer instead of one.
    manager->PopView(UILayer::FOREGROUND);
    t.Step(30);
  }
}

// An id that comes back unchanged is taken as a missing text.
TEST_F(ExtraViewsTest, EveryLanguageHasTheTrackingPromptTexts) {
  for (const char* language : {"EN", "AR", "ZH", "FR", "DE", "JA", "KO", "PT", "RU", "ES", "VI"}) {
    LumaFox::Localization::Instance()->LoadLanguage(language, true);
    t.Step(2);
    for (const char* id : {"UI_ATT_TITLE", "UI_ATT_CONTEXT_1", "UI_ATT_CONTEXT_2", "UI_ATT_NEXT", "UI_NEXT"})
      EXPECT_NE(LumaFox::Localization::GetTextWithID(id), id) << language << " " << id;
  }
}

// ---------------------------------------------------------------- the plain HUD

TEST_F(ExtraViewsTest, TheHudShowsItsPartsAndItsResultIconHidesWhenItsAnimationEnds) {
  GeneralHUD* hud = Push<GeneralHUD>("UI/Views/GeneralHUD", UILayer::BACKGROUND);
  ASSERT_NE(hud, nullptr);
  ASSERT_TRUE(hud->content && hud->resultIcon && hud->targetUpdater && hud->hintObject && hud->hintText);
  EXPECT_TRUE(hud->content->activeSelf());
  EXPECT_FALSE(hud->resultIcon->gameObject()->activeSelf()) << "no icon before a result";
  EXPECT_FALSE(hud->hintObject->activeSelf());

  hud->SetVisibility(false);
  EXPECT_FALSE(hud->content->activeSelf());
  hud->SetVisibility(true);
  EXPECT_TRUE(hud->content->activeSelf());

  // The goal is only the right-hand number: two calls of NextTarget under a goal of 3 read "2/3",
  // and Reset takes the count back to 0.
  hud->SetTarget(3);  // the goal
  hud->NextTarget();
  hud->NextTarget();
  EXPECT_EQ(hud->targetUpdater->currentTarget, 2);
  EXPECT_EQ(hud->targetUpdater->content->text(), "2/3");
  hud->Reset();
  EXPECT_EQ(hud->targetUpdater->currentTarget, 0);

  hud->SetText("Find the cat");
  EXPECT_TRUE(hud->hintObject->activeSelf());
  EXPECT_EQ(hud->hintText->text(), "Find the cat");
  hud->HideText();
  EXPECT_FALSE(hud->hintObject->activeSelf());

  struct Case {
    bool win;
    const std::vector<platform::Ref<platform::Sprite>>* pictures;
  };
  // Each case points at the icon's own list of pictures, and any picture of that list passes, so
  // it does not matter which one is picked. The win case must end with the icon hidden, or the
  // lose case could pass on an icon left over from it.
  for (const Case& c : {Case{true, &hud->resultIcon->winIcons}, Case{false, &hud->resultIcon->loseIcons}}) {
    hud->ShowResult(c.win);
    ASSERT_TRUE(hud->resultIcon->gameObject()->activeSelf()) << c.win;
    bool fromItsList = false;
    for (const auto& sprite : *c.pictures) fromItsList |= sprite.get() == hud->resultIcon->icon->sprite();
    EXPECT_TRUE(fromItsList) << (c.win ? "a win picture" : "a lose picture");
    t.Step(300);  // the icon's clip ends well within five seconds
    EXPECT_FALSE(hud->resultIcon->gameObject()->activeSelf()) << c.win << ": hidden once its animation ended";
  }
}

TEST_F(ExtraViewsTest, TheHudAsDrawnWithItsCounterHintAndIcon) {
  // Set before the view opens, as the sample points further down are meant for a picture of this
  // size.
  platform::Screen::SetResolution(540, 960);
  std::string error;
  if (!platform::RenderSystem::Get()->UseOffscreenGL(&error)) GTEST_SKIP() << "no EGL context: " << error;
  platform::GameObject::Create("Camera")->AddComponent<platform::Camera>();  // a plain backdrop behind the HUD
  GeneralHUD* hud = Push<GeneralHUD>("UI/Views/GeneralHUD", UILayer::BACKGROUND);
  ASSERT_NE(hud, nullptr);
  hud->SetTarget(3);
  hud->NextTarget();
  hud->SetText("Find the cat");
  hud->ShowResult(true);
  // Long enough for the icon to appear, and well short of the 300 frames after which the HUD test
  // expects it gone.
  t.Step(20);
  platform::ImageData image;
  ASSERT_TRUE(platform::RenderSystem::Get()->ReadScreen(image));
  if (const char* dir = std::getenv("LUMAFOX_VIEW_SHOTS")) platform::WritePngFile(std::string(dir) + "/GeneralHUD.png", image);
  // The hint pill near the bottom is dark; the result icon's disc sits a little above the middle.
  const platform::Color32 hint = testing_support::MeanColour(image, image.width / 2 - 150, 200, 2);
  // At 540 x 960 the hint is sampled at (120, 200) and the disc at (180, 540), with y counted up
  // from the bottom edge. The limit of 150 is on the sum of three channels, so about 50 each; the
  // disc's blue may lie from 39 to 99.
  EXPECT_LT(hint.r + hint.g + hint.b, 150) << "the hint pill over the light backdrop";
  const platform::Color32 disc = testing_support::MeanColour(image, image.width / 2 - 90, image.height / 2 + 60, 2);
  EXPECT_NEAR(disc.b, 69, 30) << "the icon's dark blue disc";
}

// ---------------------------------------------------------------- the earlier end-of-level view

TEST_F(ExtraViewsTest, TheResultViewCheersPraisesAndShowsItsEndTextInEveryLanguage) {
  const int cheers = Playing(static_cast<int>(LumaFox::ExSoundIDs::SFX_CHEER));
  ResultView* result = Push<ResultView>("UI/Views/ResultView");
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(Playing(static_cast<int>(LumaFox::ExSoundIDs::SFX_CHEER)), cheers + 1);
  EXPECT_TRUE(manager->pConfetti && manager->pConfetti->isPlaying()) << "the confetti bursts";
  EXPECT_GE(result->phraseId, 1);
  EXPECT_LE(result->phraseId, ResultView::MAX_PHRASE);
  // The view reports which phrase it took, and the expected text is built from that number: 1
  // gives "ENDING_PHRASE_1". The inequality rules out an id shown in place of its text.
  const std::string phraseId = "ENDING_PHRASE_" + std::to_string(result->phraseId);
  EXPECT_EQ(result->endingPhrase->text(), LumaFox::Localization::GetTextWithID(phraseId));
  EXPECT_NE(result->endingPhrase->text(), phraseId);

  // ShowEndText takes a text id, not the sentence, so the line can be looked up again after the
  // language switch below.
  result->ShowEndText("END_INK_2");
  EXPECT_EQ(result->endText->text(), "What a pretty flower!");
  t.Step(30);
  EXPECT_GT(result->endTextAnimator->transform()->localScale().x, 0.9f) << "the bubble popped up";

  LumaFox::Localization::Instance()->LoadLanguage("DE", true);
  t.Step(2);
  // The switch is announced by hand through this event. The phrase number must survive it: the
  // same id is looked up, now in German.
  events->DispatchLanguageChanged();
  EXPECT_EQ(result->endingPhrase->text(), LumaFox::Localization::GetTextWithID(phraseId));
  EXPECT_EQ(result->endText->text(), LumaFox::Localization::GetTextWithID("END_INK_2"));
  EXPECT_NE(result->endText->text(), "What a pretty flower!") << "both lines follow the language";

  manager->PopView(UILayer::FOREGROUND);
  t.Step(3);
  EXPECT_LT(result->endTextAnimator->transform()->localScale().x, 1.0f) << "the bubble goes as the view hides";
}

TEST_F(ExtraViewsTest, TheResultViewsNextButtonAndSettingsButton) {
  GameApplication* app = GameApplication::Instance();
  struct Case {
    bool debug;
    bool levelsLeft;
    bool nextShown;
  };
  app->GenerateLevelList({"PullThePin_1"});
  app->UpdateLevelList();
  app->BeginLevel();
  // The next button is hidden in one combination only: no levels left and debug mode off. The
  // order of the cases matters, since nothing here brings a level back: the case with one left
  // comes first, and the IsAtEndLevel check keeps the third case from moving on again.
  for (const Case c : {Case{false, true, true}, Case{false, false, false}, Case{true, false, true}}) {
    if (!c.levelsLeft && !app->IsAtEndLevel()) app->NextLevel();  // the one level played: the list is over
    app->isDebugMode = c.debug;
    ASSERT_EQ(app->IsAtEndLevel(), !c.levelsLeft);
    ResultView* result = Push<ResultView>("UI/Views/ResultView");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->nextButton->activeSelf(), c.nextShown) << c.debug << c.levelsLeft;
    EXPECT_FALSE(result->ShouldShowNextLevel);
    // The handler is called directly, so it runs even in the case where the button itself is
    // hidden.
    result->OnNextButtonPressed();  // no interstitial is loaded here: the level moves on at once
    t.Step();
    EXPECT_TRUE(result->ShouldShowNextLevel) << c.debug << c.levelsLeft;
    manager->PopView(UILayer::FOREGROUND);
    t.Step(30);
  }

  // Debug mode is still on and the list still over, left so by the last case.
  ResultView* result = Push<ResultView>("UI/Views/ResultView");
  ASSERT_NE(result, nullptr);
  EXPECT_TRUE(result->crossPromoButton) << "the view carries a promotion tile";
  result->OnSettingButtonPressed();
  t.Step(40);
  const auto views = manager->GetViews(UILayer::FOREGROUND);
  ASSERT_EQ(views.size(), 2u);
  EXPECT_NE(dynamic_cast<SettingView*>(views.back()), nullptr) << "the settings view opens over it";
}

}  // namespace
