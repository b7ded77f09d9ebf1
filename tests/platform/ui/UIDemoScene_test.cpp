/*
 * Loads the UIDemo scene and plays it through injected taps and swipes, checking the texts it
 * shows. The fixture loads the scene and runs a few frames before each test body. Tests then find
 * objects by path, turn rectangles into screen points and read the labels after the input has been
 * processed. The paths and expected strings must match the content of the scene.
 */
#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/text/Font.h"
#include "platform/text/Unicode.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTestUtil.h"
#include "support/TestEngine.h"

namespace {

using namespace platform;

// The demo scene as the game would run it: camera canvases, templates, bindings.
class UIDemoSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(SceneManager::LoadScene("UIDemo"), nullptr);
    t.Step(3);
  }
  // Gives null both for a missing object and for one without a Text, so callers assert before
  // using it.
  Text* TextAt(const std::string& path) {
    GameObject* go = GameObject::Find(path);
    return go ? go->GetComponent<Text>() : nullptr;
  }
  // The screen point of the centre of an object's rectangle.
  Vector2 ScreenCentre(const std::string& path) {
    // The centre goes from the rectangle's local space to world space, then through the canvas's
    // event camera to the screen. The object needs a Canvas on itself or above it, since the
    // result is used unchecked.
    GameObject* go = GameObject::Find(path);
    EXPECT_NE(go, nullptr) << path;
    if (!go) return {};
    auto* rt = static_cast<RectTransform*>(go->transform());
    Canvas* canvas = go->GetComponentInParent<Canvas>();
    Vector3 world = rt->TransformPoint(Vector3(rt->rect().center().x, rt->rect().center().y, 0));
    return RectTransformUtility::WorldToScreenPoint(canvas->eventCamera(), world);
  }
  testing_support::TestEngine t;
};

TEST_F(UIDemoSceneTest, ButtonsInTheScrollListAddToTheCounter) {
  Text* counter = TextAt("Foreground Canvas/Counter");
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->text(), "<sprite=0> 12,345");
  ui_test::Tap(t, ScreenCentre("Foreground Canvas/LevelList/Viewport/Content/Level2"));
  // The tap on Level2 adds 200 to the 12,345 shown before.
  EXPECT_EQ(counter->text(), "<sprite=0> 12,545");
}

TEST_F(UIDemoSceneTest, SnappingListReportsTheEntryItSettlesOn) {
  Text* caption = TextAt("Foreground Canvas/PageCaption");
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->text(), "Page 2 of 4");
  Vector2 c = ScreenCentre("Foreground Canvas/PageList");
  ui_test::Drag(t, c, c + Vector2(-120, 0), 3);  // a quick swipe to the left
  // The list goes on moving after the release, so the caption is read only after 60 more frames.
  t.Step(60);
  EXPECT_EQ(caption->text(), "Page 3 of 4");
}

TEST_F(UIDemoSceneTest, LanguageLinesUseTheirBundlesAndArabicArrivesShaped) {
  Text* ja = TextAt("Foreground Canvas/Languages/LineJA/Phrase");
  ASSERT_NE(ja, nullptr);
  EXPECT_EQ(ja->font()->name, "ja-regular");
  Text* ar = TextAt("Foreground Canvas/Languages/LineAR/Phrase");
  ASSERT_NE(ar, nullptr);
  std::u32string shown = Utf8ToUtf32(ar->text());
  // An empty text would pass the loop below without checking a single letter.
  ASSERT_FALSE(shown.empty());
  // U+0600 to U+06FF holds the plain Arabic letters; shaped ones are encoded in the presentation
  // form blocks outside this range.
  for (char32_t ch : shown) EXPECT_FALSE(ch >= 0x0600 && ch <= 0x06FF) << "an unshaped Arabic letter";
  Text* en = TextAt("Foreground Canvas/Languages/LineEN/Phrase");
  ASSERT_NE(en, nullptr);
  EXPECT_EQ(en->text(), "Hello, my friend!");
}

}  // namespace
