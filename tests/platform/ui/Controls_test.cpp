/*
 * Drives the controls as a player would: pointer samples, keys and text are injected, the engine
 * steps, and the tests read back values, events and positions. ControlsTest supplies the engine
 * and a canvas; the fixtures derived from it build one control on that canvas and step once before
 * the test body runs. Injected input takes effect in a later Step, so the checks come after it.
 * Some checks call the controls' setters directly instead.
 */
#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/events/EventSystem.h"
#include "platform/input/Input.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/SnapScrollList.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiTestUtil.h"
#include "support/TestEngine.h"

namespace {

using namespace platform;
using namespace ui_test;

// The engine is a member, so it exists before SetUp makes the canvas. A derived SetUp must call
// this one first, or canvas is still null.
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override { canvas = MakeCanvas(); }
  testing_support::TestEngine t;
  Canvas* canvas = nullptr;
};

TEST_F(ControlsTest, ToggleGroupKeepsExactlyOneOn) {
  auto* group = NewRect("Group", canvas->transform())->gameObject()->AddComponent<ToggleGroup>();
  std::vector<Toggle*> toggles;
  std::vector<std::string> log;
  for (int i = 0; i < 3; ++i) {
    Toggle* tg = MakeImage("T" + std::to_string(i), canvas->transform(), {100.0f * i, 0, 90, 90})->gameObject()->AddComponent<Toggle>();
    // Set without notifying, and before the listener is added, so the log starts empty with toggle
    // 0 on.
    tg->SetIsOnWithoutNotify(i == 0);
    tg->SetGroup(group);
    // The index is captured by value because the loop variable is gone by the time a tap calls the
    // listener.
    tg->onValueChanged.AddListener([&log, i](bool on) { log.push_back(std::to_string(i) + (on ? "+" : "-")); });
    toggles.push_back(tg);
  }
  t.Step();
  // The toggles are 90 wide and start at x = 0, 100 and 200, so x = 145 is the middle of toggle 1.
  Tap(t, {145, 45});
  EXPECT_TRUE(toggles[1]->isOn());
  EXPECT_FALSE(toggles[0]->isOn());
  // The toggle losing its place reports first, then the one that was tapped.
  EXPECT_EQ(log, (std::vector<std::string>{"0-", "1+"}));
  log.clear();
  Tap(t, {145, 45});  // the last one on stays on
  EXPECT_TRUE(toggles[1]->isOn());
  group->allowSwitchOff = true;
  Tap(t, {145, 45});
  EXPECT_FALSE(toggles[1]->isOn());
  EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(ControlsTest, SliderFollowsThePointerAcrossItsArea) {
  RectTransform* root = PlaceRect("Slider", canvas->transform(), {100, 100, 400, 40});
  root->gameObject()->AddComponent<Image>();
  RectTransform* area = NewRect("Area", root);
  // Corner anchors with no size delta stretch the area over the whole slider, so the track is the
  // full 400 wide.
  area->SetAnchorMin({0, 0});
  area->SetAnchorMax({1, 1});
  area->SetSizeDelta({0, 0});
  RectTransform* handle = NewRect("Handle", area);
  handle->SetSizeDelta({20, 0});
  handle->gameObject()->AddComponent<Image>();
  RectTransform* fill = NewRect("Fill", root);
  auto* slider = root->gameObject()->AddComponent<Slider>();
  slider->handleRect = handle;
  slider->fillRect = fill;
  std::vector<float> values;
  slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
  t.Step();
  // The track runs from x = 100 to 500: (200 - 100) / 400 = 0.25.
  Input::InjectPointer({0, PointerSample::Kind::Down, {200, 120}});
  t.Step();
  EXPECT_NEAR(slider->value(), 0.25f, 1e-4f);
  EXPECT_NEAR(fill->anchorMax().x, 0.25f, 1e-4f);
  EXPECT_NEAR(handle->anchorMin().x, 0.25f, 1e-4f);
  // (402 - 100) / 400 = 0.755.
  Input::InjectPointer({0, PointerSample::Kind::Move, {402, 120}});  // a short move drags at once
  t.Step();
  EXPECT_NEAR(slider->value(), 0.755f, 1e-4f);
  // 900 lies past the right end at 500, so the value stops at 1. The release at the same point
  // changes nothing, which leaves three events: 0.25, 0.755 and 1.
  Input::InjectPointer({0, PointerSample::Kind::Move, {900, 120}});
  Input::InjectPointer({0, PointerSample::Kind::Up, {900, 120}});
  t.Step();
  EXPECT_FLOAT_EQ(slider->value(), 1.0f);
  EXPECT_EQ(values.size(), 3u);

  // The maximum goes up first, as 7.6 lies beyond the old one of 1. Whole numbers then round it to
  // 8.
  slider->SetMaxValue(10);
  slider->SetWholeNumbers(true);
  slider->SetValue(7.6f);
  EXPECT_FLOAT_EQ(slider->value(), 8.0f);
}

// Both events write to one log with a prefix, so a test can check their order as well as their
// text.
class InputFieldTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    Image* bg = MakeImage("Field", canvas->transform(), {50, 500, 400, 80});
    field = bg->gameObject()->AddComponent<InputField>();
    label = NewRect("Text", bg->transform())->gameObject()->AddComponent<Text>();
    placeholder = NewRect("Placeholder", bg->transform())->gameObject()->AddComponent<Text>();
    placeholder->SetText("Name...");
    field->textComponent = label;
    field->placeholder = placeholder;
    field->onEndEdit.AddListener([this](const std::string& s) { log.push_back("end:" + s); });
    field->onSubmit.AddListener([this](const std::string& s) { log.push_back("submit:" + s); });
    t.Step();
  }
  void Type(const std::string& s) {
    EventSystem::InjectTextInput(s);
    t.Step();
  }
  // Press and release get a step each, so the key is seen as held for a frame.
  void Key(KeyCode k) {
    Input::InjectKey(k, true);
    t.Step();
    Input::InjectKey(k, false);
    t.Step();
  }
  InputField* field = nullptr;
  Text* label = nullptr;
  Text* placeholder = nullptr;
  std::vector<std::string> log;
};

TEST_F(InputFieldTest, TapFocusesTypingAppendsAndReturnSubmits) {
  Tap(t, {100, 540});
  ASSERT_TRUE(field->isFocused());
  Type("Luma");
  // Each \b takes off one character: LumaFox becomes LumaF, and the last x makes LumaFx.
  Type("Fox\b\bx");
  EXPECT_EQ(field->text(), "LumaFx");
  EXPECT_EQ(label->text(), "LumaFx");
  EXPECT_FALSE(placeholder->enabled());
  Key(KeyCode::Return);
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(log, (std::vector<std::string>{"submit:LumaFx", "end:LumaFx"}));
  EXPECT_EQ(EventSystem::current()->currentSelectedGameObject(), nullptr);
}

TEST_F(InputFieldTest, LimitsContentTypesAndEndingTheEdit) {
  field->characterLimit = 4;
  field->contentType = InputField::ContentType::IntegerNumber;
  Tap(t, {100, 540});
  // The letter is refused as no part of an integer, and the minus sign counts towards the limit of
  // 4, so the input stops after the 3.
  Type("-12a345");
  EXPECT_EQ(field->text(), "-123");

  // Pressing elsewhere ends the edit.
  Tap(t, {500, 900});
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(log, (std::vector<std::string>{"end:-123"}));

  // Escape goes back to the text from before the edit.
  log.clear();
  Tap(t, {100, 540});
  Type("\b\b");
  EXPECT_EQ(field->text(), "-1");
  Key(KeyCode::Escape);
  EXPECT_EQ(field->text(), "-123");
  // Escape ends the edit too: onEndEdit gets the restored text, and onSubmit is not called.
  EXPECT_EQ(log, (std::vector<std::string>{"end:-123"}));
  // Text typed while nothing is focused goes nowhere.
  Type("99");
  EXPECT_EQ(field->text(), "-123");
}

// The content is 1000 high in a view of 400, with anchors and pivot at the top edge. Its y is
// therefore 0 at the top and 1000 - 400 = 600 at the end.
class ScrollTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    Image* viewImage = MakeImage("List", canvas->transform(), {100, 200, 300, 400});
    view = viewImage->rectTransform();
    scroll = view->gameObject()->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    content = NewRect("Content", view);
    content->SetAnchorMin({0, 1});
    content->SetAnchorMax({1, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, 1000});
    scroll->content = content;
    t.Step();
  }
  RectTransform* view = nullptr;
  RectTransform* content = nullptr;
  ScrollRect* scroll = nullptr;
};

TEST_F(ScrollTest, DragMovesTheContentAndInertiaSlowsDown) {
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);  // at the top
  Drag(t, {250, 300}, {250, 500}, 4);
  // The drag begins where the pointer passed the threshold (the first move).
  float afterDrag = content->anchoredPosition().y;
  EXPECT_GT(afterDrag, 140.0f);
  t.Step(5);
  const float coasting = content->anchoredPosition().y;
  EXPECT_GT(coasting, afterDrag);  // inertia keeps it going
  t.Step(200);
  EXPECT_EQ(scroll->velocity(), Vector2::zero());
  const float rest = content->anchoredPosition().y;
  EXPECT_LE(rest, 600.0f + 0.5f);  // never past the end once settled
  // The normalized position runs from 1 at the top to 0 at the end, so a rest at y = 150 would
  // read 1 - 150 / 600 = 0.75.
  const float n = scroll->verticalNormalizedPosition();
  EXPECT_NEAR(n, 1.0f - rest / 600.0f, 1e-3f);

  scroll->SetVerticalNormalizedPosition(0);
  EXPECT_NEAR(content->anchoredPosition().y, 600.0f, 0.01f);
}

TEST_F(ScrollTest, PullingPastTheTopStretchesAndSpringsBack) {
  // With inertia off, the way back after the release is the spring's work alone.
  scroll->inertia = false;
  Input::InjectPointer({0, PointerSample::Kind::Down, {250, 500}});
  t.Step();
  Input::InjectPointer({0, PointerSample::Kind::Move, {250, 480}});
  t.Step();
  Input::InjectPointer({0, PointerSample::Kind::Move, {250, 300}});
  t.Step();
  const float pulled = content->anchoredPosition().y;
  EXPECT_LT(pulled, 0.0f);
  EXPECT_GT(pulled, -200.0f);  // rubber band: less than the pointer moved
  Input::InjectPointer({0, PointerSample::Kind::Up, {250, 300}});
  t.Step(60);
  EXPECT_NEAR(content->anchoredPosition().y, 0.0f, 0.5f);

  // Clamped movement does not stretch, so the same pull leaves the content at 0 without any steps
  // to spring back.
  scroll->movementType = ScrollRect::MovementType::Clamped;
  Drag(t, {250, 500}, {250, 300});
  EXPECT_NEAR(content->anchoredPosition().y, 0.0f, 0.01f);
}

// Four pages, each 400 wide like the view, so page n rests at x = -400 * n. The two lists are kept
// apart because settling can repeat a page, while a change is reported only for a new one.
class SnapTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    Image* viewImage = MakeImage("Pages", canvas->transform(), {70, 300, 400, 300});
    auto* scroll = viewImage->gameObject()->AddComponent<ScrollRect>();
    scroll->vertical = false;
    RectTransform* content = NewRect("Content", viewImage->rectTransform());
    scroll->content = content;
    for (int i = 0; i < 4; ++i) NewRect("Page" + std::to_string(i), content)->gameObject()->AddComponent<Image>();
    snap = viewImage->gameObject()->AddComponent<SnapScrollList>();
    // The starting screen and both listeners are set before the first step, in which the list goes
    // to that screen and reports it.
    snap->startingScreen = 1;
    snap->onSettled.AddListener([this](int p) { settled.push_back(p); });
    snap->onPageChanged.AddListener([this](int p) { changed.push_back(p); });
    // The local variable hides the member of the same name, so the member is reached through this.
    this->content = content;
    t.Step();
  }
  SnapScrollList* snap = nullptr;
  RectTransform* content = nullptr;
  std::vector<int> settled, changed;
};

TEST_F(SnapTest, StartsOnItsScreenAndSettlesOnTheNearestEntry) {
  EXPECT_EQ(snap->CurrentPage(), 1);
  EXPECT_EQ(settled, std::vector<int>{1});
  EXPECT_NEAR(content->anchoredPosition().x, -400.0f, 0.01f);

  // A slow drag of less than half an entry comes back.
  Drag(t, {300, 450}, {200, 450}, 20);
  // 100 px is a quarter of an entry, so page 1 settles a second time but no change is reported.
  t.Step(120);
  EXPECT_EQ(snap->CurrentPage(), 1);
  EXPECT_EQ(settled, (std::vector<int>{1, 1}));
  EXPECT_EQ(changed, std::vector<int>{1});

  // More than half: the next entry.
  Drag(t, {400, 450}, {150, 450}, 25);
  // 250 px of 400 is past the half.
  t.Step(120);
  EXPECT_EQ(snap->CurrentPage(), 2);
  EXPECT_EQ(changed, (std::vector<int>{1, 2}));
  EXPECT_NEAR(content->anchoredPosition().x, -800.0f, 0.01f);
}

TEST_F(SnapTest, AFastLongFlickGoesOnPastTheEntryItWasDraggedTo) {
  snap->GoToScreen(0, true);
  Drag(t, {400, 450}, {100, 450}, 3);  // 300 px in 0.05 s: at that speed it would cover 3.75 entries more
  t.Step(120);
  EXPECT_EQ(snap->CurrentPage(), 3) << "on to the last entry, not only to the one under the finger";
  // The same way dragged slowly stops where the finger left it.
  snap->GoToScreen(0, true);
  // 300 px of 400 is nearest to page 1. With ten times the steps of the flick, the speed carries
  // it no further.
  Drag(t, {400, 450}, {100, 450}, 30);
  t.Step(120);
  EXPECT_EQ(snap->CurrentPage(), 1);
}

TEST_F(SnapTest, QuickSwipeMovesOnByOneAndCodeCanJump) {
  // 60 px is 15% of an entry, so by distance alone it would fall back to page 1; the speed takes
  // it to 2.
  Drag(t, {300, 450}, {240, 450}, 3);  // 60 px in 0.08 s
  t.Step(120);
  EXPECT_EQ(snap->CurrentPage(), 2);
  // Without the second argument the list travels there over the following steps, so the page is
  // read only after them.
  snap->GoToScreen(0);
  EXPECT_TRUE(snap->isMoving());
  t.Step(120);
  EXPECT_EQ(snap->CurrentPage(), 0);
  snap->GoToScreen(9, true);  // past the end: the last entry, at once
  EXPECT_EQ(snap->CurrentPage(), 3);
  EXPECT_EQ(settled.back(), 3);

  GameObject* removed = nullptr;
  // The page comes back through the out parameter, switched off. It was both the last and the
  // current one, so the current page drops from 3 to 2.
  snap->RemoveChild(3, removed);
  ASSERT_NE(removed, nullptr);
  EXPECT_FALSE(removed->activeSelf());
  EXPECT_EQ(snap->pageCount(), 3);
  EXPECT_EQ(snap->CurrentPage(), 2);
  snap->AddChild(removed);
  EXPECT_EQ(snap->pageCount(), 4);
}

}  // namespace
