// The two-state button: colour and icon per state, the icon fitted to its
// sprite once the frame's updates are over, and presses reported with the button.
#include <gtest/gtest.h>

#include "WidgetFixture.h"
#include "platform/render/Screen.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/Image.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/RectTransform.h"
#include "ui/widgets/CustomizeButton.h"

namespace {

using namespace platform;
using namespace widgets_test;
using LumaFox::CustomizeButton;

// Keeps the button on a canvas with two icons of known sizes. The sprites are fields so that the
// tests can compare them by address.
class CustomizeButtonTest : public WidgetTest {
 public:
  void SetUp() override {
    // An unscaled overlay canvas: canvas units are screen pixels.
    GameObject* canvas = GameObject::Create("Canvas", "RectTransform");
    canvas->AddComponent<Canvas>();
    // Without a raycaster on the canvas the injected pointer of the press test would find no
    // button to hit.
    canvas->AddComponent<GraphicRaycaster>();
    GameObject* go = FromTemplate("CustomizeButton");
    ASSERT_NE(go, nullptr);
    // The false keeps the template's local layout under the new parent instead of its world
    // position. The press test relies on the button lying over the middle of the screen.
    go->transform()->SetParent(canvas->transform(), false);
    button = go->GetComponent<CustomizeButton>();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->CustomButton);
    ASSERT_TRUE(button->ButtonIcon);
    // Icons of sizes that differ from the template's icon box.
    onIcon = Sprite::Create(Texture2D::Create(40, 30), Rect(0, 0, 40, 30));
    offIcon = Sprite::Create(Texture2D::Create(24, 50), Rect(0, 0, 24, 50));
    // Index 0 belongs to the enabled state and index 1 to the disabled one, in this list and in
    // the colours below.
    button->statusIcon = {onIcon, offIcon};
    button->statusColor = {Color(1, 1, 1, 1), Color(0.5f, 0.5f, 0.5f, 1)};
    t.Step();
  }
  Vector2 IconSize() const { return button->ButtonIcon->rectTransform()->rect().size(); }

  CustomizeButton* button = nullptr;
  Sprite* onIcon = nullptr;
  Sprite* offIcon = nullptr;
};

TEST_F(CustomizeButtonTest, EachStateHasItsColourAndIcon) {
  struct Case {
    bool enable;
    Color color;
    // A pointer to a fixture field, so that the table can name the sprite before the loop reads it
    // from this test object with ->*.
    Sprite* CustomizeButtonTest::*icon;
  };
  // The third row repeats the first, which checks that the button gets its enabled look back after
  // having been disabled.
  const Case cases[] = {{true, Color(1, 1, 1, 1), &CustomizeButtonTest::onIcon},
                        {false, Color(0.5f, 0.5f, 0.5f, 1), &CustomizeButtonTest::offIcon},
                        {true, Color(1, 1, 1, 1), &CustomizeButtonTest::onIcon}};
  for (const Case& c : cases) {
    button->SetEnable(c.enable);
    EXPECT_EQ(button->Enabled(), c.enable);
    EXPECT_EQ(button->CustomButton->color(), c.color) << c.enable;
    EXPECT_EQ(button->ButtonIcon->sprite(), this->*c.icon) << c.enable;
  }
}

TEST_F(CustomizeButtonTest, TheIconTakesItsSpritesSizeAtTheEndOfTheFrame) {
  const Vector2 before = IconSize();
  button->SetEnable(true);
  // SetEnable swaps the sprite at once but leaves the box alone; the new size appears only after a
  // frame has run.
  EXPECT_EQ(IconSize(), before);
  t.Step();
  EXPECT_EQ(IconSize(), Vector2(40, 30));
  button->SetEnable(false);
  t.Step();
  // The second icon is narrower and taller than the first (24 x 50 after 40 x 30), so both sides
  // of the box have to follow the sprite, one down and one up.
  EXPECT_EQ(IconSize(), Vector2(24, 50));
}

TEST_F(CustomizeButtonTest, APressReportsTheButton) {
  CustomizeButton* pressed = nullptr;
  int calls = 0;
  button->OnButtonPressed();  // nobody listening yet
  // Records the argument as well as the number of calls, so a press reported twice fails as
  // clearly as one with the wrong button.
  button->pressedAction = [&](CustomizeButton* b) {
    pressed = b;
    ++calls;
  };
  // The template wires the control's click to the button: tap its middle.
  const Vector2 middle(Screen::width() / 2.0f, Screen::height() / 2.0f);
  // Both halves of the tap are queued before the single step, so the whole click is handled within
  // that one frame.
  Input::InjectPointer({0, PointerSample::Kind::Down, middle});
  Input::InjectPointer({0, PointerSample::Kind::Up, middle});
  t.Step();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(pressed, button);
}

TEST_F(CustomizeButtonTest, AShortStateListLeavesTheMissingStateAlone) {
  button->SetEnable(true);
  // Only index 0 is left, so disabling finds no entry at index 1. The state itself still changes,
  // while icon and colour stay as the enabled state left them.
  button->statusIcon.resize(1);
  button->statusColor.resize(1);
  button->SetEnable(false);
  EXPECT_FALSE(button->Enabled());
  EXPECT_EQ(button->ButtonIcon->sprite(), onIcon);
  EXPECT_EQ(button->CustomButton->color(), Color(1, 1, 1, 1));
}

}  // namespace
