// The colour-fill HUD from its template "UI/HUD/Ink": the brush and colour
// buttons, the callbacks they invoke, the colour setup, the check slider and
// the hold-timer ring.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "games/ink/HUD.h"
#include "ui/localization/AutoLoadLocalization.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/net/FakeHttpTransport.h"
#include "support/TestEngine.h"

namespace {

using InkGame::Callback;
using InkGame::HUD;

// Records what the HUD reports.
class Listener : public platform::MonoBehaviour {
 public:
  // Reports are kept in order of arrival, so a test can compare the whole history and notice an
  // extra report as well as a missing one.
  std::vector<int> brushes, colors;
  int checks = 0;
  void OnBrush(int id) { brushes.push_back(id); }
  void OnColor(int id) { colors.push_back(id); }
  void OnCheck() { ++checks; }
};

// Each test gets a fresh HUD, made from the template without a level around it, and a listener on
// all three callbacks. The listener's lists therefore start empty.
class InkHud : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* prefab = platform::Resources::Load<platform::Prefab>("UI/HUD/Ink");
    ASSERT_NE(prefab, nullptr);
    platform::GameObject* go = platform::Instantiate(prefab);
    hud = go ? go->GetComponent<HUD>() : nullptr;
    ASSERT_NE(hud, nullptr);
    // There is no view manager in this fixture, so the test calls OnLoaded itself, before it
    // registers callbacks or clicks anything.
    hud->OnLoaded();
    listener = platform::GameObject::Create("Listener")->AddComponent<Listener>();
    hud->AddBrushChangedCallback(Callback<int>::Of<&Listener::OnBrush>(listener));
    hud->AddColorChangedCallback(Callback<int>::Of<&Listener::OnColor>(listener));
    hud->AddCheckClickCallback(Callback<>::Of<&Listener::OnCheck>(listener));
  }

  // Headless and with a fake HTTP transport, so the tests need neither a display nor a network.
  static platform::EngineOptions Options() {
    platform::EngineOptions eo;
    eo.headless = true;
    eo.httpTransport = std::make_shared<platform::FakeHttpTransport>();
    return eo;
  }

  // One flag per brush button, in button order, so a single comparison shows both that the right
  // border is on and that the others are off.
  std::vector<bool> BrushBorders() const {
    std::vector<bool> out;
    for (auto& b : hud->brushButtons) out.push_back(b->border->activeSelf());
    return out;
  }

  testing_support::TestEngine engine{Options()};
  HUD* hud = nullptr;
  Listener* listener = nullptr;
};

TEST_F(InkHud, BrushButtonsSelectOneAndReportChangesOnly) {
  ASSERT_EQ(hud->brushButtons.size(), 3u);
  // The rows run in order on the same HUD, so each one builds on the selection left by the row
  // before; reported is the running total, not the reports of that click alone.
  struct Click {
    int index;
    std::vector<int> reported;  // all reports so far
    std::vector<bool> borders;
  };
  const std::vector<Click> clicks = {
      {0, {0}, {true, false, false}},
      {0, {0}, {true, false, false}},  // the selected brush again: no report
      {2, {0, 2}, {false, false, true}},
      {1, {0, 2, 1}, {false, true, false}},
      {-1, {0, 2, 1, -1}, {false, false, false}},  // none
  };
  for (const Click& c : clicks) {
    SCOPED_TRACE("click " + std::to_string(c.index));
    // Index -1 has no button, so that row calls the handler directly. It clears all borders and is
    // still reported, because the selection changes from 1 to -1.
    if (c.index >= 0) hud->brushButtons[static_cast<size_t>(c.index)]->OnClicked();  // as the button's binding
    else hud->OnBrushClicked(-1);
    EXPECT_EQ(listener->brushes, c.reported);
    EXPECT_EQ(BrushBorders(), c.borders);
    EXPECT_EQ(hud->curBrushId, c.index);
  }
}

// The base button is itself entry 0 of colorButtons, and it works as colour 0 even if SetupColors
// was not called.
TEST_F(InkHud, WithoutSetupThePanelHoldsTheBaseButtonOnly) {
  ASSERT_EQ(hud->colorButtons.size(), 1u);
  EXPECT_EQ(hud->colorButtons[0].get(), hud->baseColorButton.get());
  EXPECT_EQ(hud->colorButtons[0]->index, 0);
  hud->colorButtons[0]->OnClicked();
  EXPECT_EQ(listener->colors, (std::vector<int>{0}));
}

TEST_F(InkHud, ColourButtonsFollowTheSetupAndCloseThePanel) {
  const std::vector<platform::Color> colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  // With -1 no colour is chosen at the start, so the first click below, on colour 1, counts as a
  // change.
  hud->SetupColors(colors, -1);
  ASSERT_EQ(hud->colorButtons.size(), 3u);
  for (size_t i = 0; i < colors.size(); ++i) {
    EXPECT_EQ(hud->colorButtons[i]->index, static_cast<int>(i));
    EXPECT_EQ(hud->colorButtons[i]->GetColor(), colors[i]);
  }
  // Padding + size * n + spacing * (n - 1), from the grid: 32 + 110 * 3 + 16 * 2.
  EXPECT_FLOAT_EQ(hud->colorPanelTransform->sizeDelta().x, 32 + 110 * 3 + 16 * 2);
  EXPECT_TRUE(listener->colors.empty()) << "the setup's own choice (-1) is no change";

  // As with the brushes, the rows share one HUD and reported accumulates. After {1}, clicking
  // colour 1 again leaves {1}, and colour 2 makes it {1, 2}.
  struct Click {
    int index;
    std::vector<int> reported;
    platform::Color icon;
    int white;  // the colour button whose frame is white, or -1
  };
  const std::vector<Click> clicks = {
      {1, {1}, colors[1], 1},
      {1, {1}, colors[1], 1},  // the chosen colour again: only the panel closes
      {2, {1, 2}, colors[2], 2},
      {-1, {1, 2, -1}, platform::Color::white(), -1},
  };
  for (const Click& c : clicks) {
    SCOPED_TRACE("click " + std::to_string(c.index));
    // The previous click closed the panel, so each row opens it again through the toggle;
    // otherwise the closing checks below would pass without proving anything.
    hud->colorToogle->SetIsOn(true);
    ASSERT_TRUE(hud->colorPanel->activeSelf()) << "the toggle opens the panel";
    if (c.index >= 0) hud->colorButtons[static_cast<size_t>(c.index)]->OnClicked();
    else hud->OnColorClicked(-1);
    // The toggle and the panel must go off together. A toggle left on would make SetIsOn(true) in
    // the next row no change.
    EXPECT_FALSE(hud->colorToogle->isOn());
    EXPECT_FALSE(hud->colorPanel->activeSelf()) << "every click closes the panel";
    EXPECT_EQ(listener->colors, c.reported);
    EXPECT_EQ(hud->colorButtonIcon->color(), c.icon);
    for (size_t i = 0; i < hud->colorButtons.size(); ++i)
      EXPECT_EQ(hud->colorButtons[i]->borderImage->color(),
                static_cast<int>(i) == c.white ? platform::Color::white() : platform::Color::black())
          << "button " << i;
  }

  // A smaller setup hides the extra buttons and keeps them for later.
  hud->SetupColors({colors[0]}, 0);
  // The list keeps its length of 3 after a setup with one colour, so its size is not the number of
  // colours in use; the active state of each button tells that.
  EXPECT_EQ(hud->colorButtons.size(), 3u);
  EXPECT_TRUE(hud->colorButtons[0]->gameObject()->activeSelf());
  EXPECT_FALSE(hud->colorButtons[1]->gameObject()->activeSelf());
  EXPECT_FALSE(hud->colorButtons[2]->gameObject()->activeSelf());
  // The last click left the choice at -1, so the setup's choice of 0 is a change and is reported,
  // unlike the -1 of the first setup.
  EXPECT_EQ(listener->colors.back(), 0);
}

TEST_F(InkHud, CallbacksRegisterOnceAndGoWhenRemoved) {
  // Built anew from the same method and object as in SetUp. Adding and removing must recognise it
  // as equal to the one already registered, not as a second callback.
  const auto brush = Callback<int>::Of<&Listener::OnBrush>(listener);
  hud->AddBrushChangedCallback(brush);  // already registered in SetUp
  hud->OnBrushClicked(1);
  EXPECT_EQ(listener->brushes, (std::vector<int>{1})) << "registering again does not double it";
  hud->RemoveBrushChangedCallback(brush);
  // Brush 2 differs from the selected brush 1, so this click would be reported if the callback
  // were still there; repeating brush 1 would prove nothing.
  hud->OnBrushClicked(2);
  EXPECT_EQ(listener->brushes, (std::vector<int>{1}));

  hud->OnCheckClicked();
  EXPECT_EQ(listener->checks, 1);
  platform::Destroy(listener->gameObject());
  // The step lets the destruction take effect before the callbacks are invoked. From here on the
  // listener must not be read, which is why the calls below have no expectations on it: they just
  // have to return.
  engine.Step();
  hud->OnCheckClicked();  // a callback whose owner is gone is skipped
  hud->OnColorClicked(0);
}

TEST_F(InkHud, CheckSliderAndHoldTimer) {
  // The slider object is fetched once and followed through the whole sequence, so the states below
  // belong to the same object.
  platform::GameObject* slider = hud->checkSlider->gameObject();
  // Show or hide, in turn; showing twice or hiding twice changes nothing.
  for (bool show : {false, true, true, false, false}) {
    SCOPED_TRACE(show ? "show" : "hide");
    if (show) hud->ShowCheckSlider();
    else hud->HideCheckSlider();
    EXPECT_EQ(slider->activeSelf(), show);
    EXPECT_EQ(hud->isCheckSliderVisible, show);
    // The button's blinking is tied to the slider: both go on and off together, also when a call
    // is repeated.
    EXPECT_EQ(hud->checkButtonAnimator->GetBool("blink"), show);
  }
  hud->SetCheckSliderProgress(0.4f);
  EXPECT_FLOAT_EQ(hud->checkSlider->value(), 0.4f);

  platform::GameObject* ring = hud->holdTimer->gameObject();
  EXPECT_FALSE(ring->activeSelf());
  hud->EnableHoldTimer();
  EXPECT_TRUE(ring->activeSelf());
  // Both ends and a middle value: the progress goes to the ring's fill amount unchanged.
  for (float p : {0.0f, 0.25f, 1.0f}) {
    hud->SetHoldTimerProgress(p);
    EXPECT_FLOAT_EQ(hud->holdTimer->foreground->fillAmount(), p);
  }
  hud->holdTimer->SetPosition({120, -40});
  EXPECT_EQ(hud->holdTimer->rectTransform->anchoredPosition(), platform::Vector2(120, -40));
  hud->DisableHoldTimer();
  EXPECT_FALSE(ring->activeSelf());
}

}  // namespace

namespace {

// The small picture of the finished level is named the goal on its panel, in
// the player's language.
TEST_F(InkHud, TheFinishedPictureIsLabelledTheGoal) {
  // The caption is searched for from the preview image's parent downwards, so it must stay on the
  // same panel as the picture. The check is on the text's id, which does not depend on the
  // language in use.
  ASSERT_NE(hud->previewImage.get(), nullptr);
  platform::Transform* panel = hud->previewImage->transform()->parent();
  ASSERT_NE(panel, nullptr);
  bool labelled = false;
  for (auto* text : panel->GetComponentsInChildren<LumaFox::AutoLoadLocalizationUGUI>(true))
    labelled = labelled || text->String_ID == "UI_INK_GOAL";
  EXPECT_TRUE(labelled) << "the preview's panel carries no goal caption";
}

}  // namespace
