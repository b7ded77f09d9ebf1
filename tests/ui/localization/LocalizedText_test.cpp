// The localised text components: texts and fonts follow the language when
// they are enabled and when the language view announces a change.
#include <gtest/gtest.h>

#include <string>

#include "LocalizationFixture.h"
#include "platform/core/SceneLoader.h"
#include "platform/render/Material.h"
#include "platform/text/Unicode.h"
#include "platform/ui/Text.h"
#include "ui/localization/AutoLoadFont.h"
#include "ui/localization/AutoLoadLocalization.h"

using LumaFox::AutoLoadFontUGUI;
using LumaFox::AutoLoadLocalization;
using LumaFox::AutoLoadLocalizationUGUI;
using LumaFox::CalculatorQuestionLocalization;
using LumaFox::LanguageInfo;
using platform::GameObject;
using platform::LogCapture;
using platform::LogLevel;
using platform::Text;

namespace localization_tests {
namespace {

// A view with a title (upper-cased, outlined, large), a line whose text field
// is left unset, a line with an untranslated id and a calculator question.
constexpr const char* kView = R"({"objects": [
  {"name": "Canvas", "transform": {"$type": "RectTransform", "sizeDelta": [1080, 1920]},
   "components": [{"$type": "Canvas"}],
   "children": [
     {"name": "Title", "transform": {"$type": "RectTransform", "sizeDelta": [800, 200]},
      "components": [{"$type": "Text", "$id": 10, "text": "authored", "fontSize": 20},
                     {"$type": "LumaFox.AutoLoadLocalizationUGUI", "String_ID": "UI_LEVEL", "isUpperCase": true, "UpdateText": {"$ref": 10}},
                     {"$type": "LumaFox.AutoLoadFontUGUI", "IsOutlineText": true, "fontSize": 2, "UpdateText": {"$ref": 10}}]},
     {"name": "Praise", "transform": {"$type": "RectTransform", "sizeDelta": [800, 200]},
      "components": [{"$type": "Text", "text": "authored"},
                     {"$type": "LumaFox.AutoLoadLocalization", "String_ID": "ENDING_PHRASE_11"},
                     {"$type": "LumaFox.AutoLoadFont"}]},
     {"name": "Untranslated", "transform": {"$type": "RectTransform", "sizeDelta": [800, 200]},
      "components": [{"$type": "Text", "$id": 30, "text": "authored"},
                     {"$type": "LumaFox.AutoLoadLocalizationUGUI", "String_ID": "NO_SUCH_TEXT_ID", "UpdateText": {"$ref": 30}}]},
     {"name": "Question", "transform": {"$type": "RectTransform", "sizeDelta": [800, 200]},
      "components": [{"$type": "Text", "$id": 40, "text": "authored"},
                     {"$type": "LumaFox.CalculatorQuestionLocalization", "String_ID": "CALC_QUESTION", "result": 2.5, "UpdateText": {"$ref": 40}},
                     {"$type": "LumaFox.AutoLoadFontUGUI", "fontSize": 0, "ShouldUpdateFontSize": false, "UpdateText": {"$ref": 40}}]}]}]})";

// The tests differ mainly in whether the view is loaded before or after InitializeAndWait, because
// the components read the current language when they are enabled.
class LocalizedTexts : public LocalizationFixture {
 protected:
  // The view's objects stay reachable through GameObject::Find under Canvas, which is how TextOf
  // and the tests get at them. The caller picks the moment: after InitializeAndWait the texts come
  // up translated, before it the fonts find no language entry.
  void LoadView() {
    t->engine().scenes().LoadFromJson(platform::Json::parse(kView), "View", "");
    t->Step();  // first run: the components subscribe
  }
  // The path is relative to Canvas, so "Title" looks up "Canvas/Title". A missing object or
  // component gives null, and the callers dereference the result directly, so a renamed object in
  // kView must be renamed in the tests too.
  static Text* TextOf(const char* path) {
    GameObject* go = GameObject::Find(std::string("Canvas/") + path);
    return go ? go->GetComponent<Text>() : nullptr;
  }
};

TEST_F(LocalizedTexts, SwitchingLanguageRaisesTheNotificationAndRefreshesEveryText) {
  Start("EN");
  InitializeAndWait();
  // The capture has to be in place before the view loads, because the warning checked further down
  // is logged while the components come up.
  LogCapture cap;
  LoadView();
  // Taken as a copy, so these English values do not depend on what the language switch below does
  // to the current entry.
  const LanguageInfo en = *localization->CurrentLanguageInfo();
  ASSERT_TRUE(en.RegularFont && en.OutlineMaterial);

  // The authored word is gone and the translation is upper-cased because of isUpperCase. The {0}
  // stays as it is: this component does no formatting, unlike the calculator question.
  EXPECT_EQ(TextOf("Title")->text(), "LEVEL {0}");
  EXPECT_EQ(TextOf("Title")->font(), en.RegularFont.get());
  EXPECT_EQ(TextOf("Title")->material(), en.OutlineMaterial.get());
  // The fontSize of 2 in the view selects a size class and is no point size: it turns the authored
  // 20 into 70.
  EXPECT_EQ(TextOf("Title")->fontSize(), 70) << "the large size class";
  // This object sets no UpdateText, yet its text is translated, so the components fall back on the
  // Text beside them.
  EXPECT_EQ(TextOf("Praise")->text(), "You did it!");
  EXPECT_EQ(TextOf("Praise")->material(), en.RegularMaterial.get());
  EXPECT_EQ(TextOf("Untranslated")->text(), "NO_SUCH_TEXT_ID") << "a missing id shows itself";
  // The warning is expected only in builds that have debug lines on; elsewhere the check is left
  // out at compile time and just the fallback itself is tested.
  if constexpr (LumaFox::Logger::kDebugLines) {
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "[LumaFox]Missing update text for object: Praise"));
  }

  int notifications = 0;
  // Added after the view has loaded, so the counter sees just the announcement made from here on.
  listener->LanguageChangedEvents += [&notifications] { ++notifications; };
  bool done = false;
  // What the language view does when the player picks a language.
  localization->LoadLanguage("JA", false, [&] {
    // The announcement comes from the completion callback, when the new language is in place.
    // Raised earlier, the texts would refresh from the old language.
    listener->DispatchLanguageChanged();
    done = true;
  });
  // The load may finish some frames later, so the engine is stepped until the callback has run;
  // the checks below would otherwise still see English.
  ASSERT_TRUE(StepUntil([&done] { return done; }));
  // Exactly one also means that LoadLanguage raises no event by itself: the single count is the
  // dispatch in the callback.
  EXPECT_EQ(notifications, 1);

  const LanguageInfo* ja = localization->CurrentLanguageInfo();
  ASSERT_TRUE(ja && ja->RegularFont && ja->OutlineMaterial);
  // The expected text is read from the language file and upper-cased here, since the title's
  // component applies isUpperCase again on each refresh.
  EXPECT_EQ(TextOf("Title")->text(), platform::ToUpper(FileText("JA", "UI_LEVEL")));
  EXPECT_EQ(TextOf("Title")->font(), ja->RegularFont.get());
  EXPECT_EQ(TextOf("Title")->material(), ja->OutlineMaterial.get());
  EXPECT_EQ(TextOf("Praise")->text(), FileText("JA", "ENDING_PHRASE_11"));
  EXPECT_EQ(TextOf("Praise")->font(), ja->RegularFont.get());
  EXPECT_EQ(TextOf("Untranslated")->text(), "NO_SUCH_TEXT_ID");
}

TEST_F(LocalizedTexts, ADestroyedTextNoLongerListens) {
  Start("EN");
  InitializeAndWait();
  LoadView();
  // Counted after LoadView, whose step lets the components subscribe: two on Title, two on Praise,
  // one on Untranslated and two on Question make the 7 expected below.
  const size_t subscribers = listener->LanguageChangedEvents.Count();
  EXPECT_EQ(subscribers, 7u) << "every component of the view";
  platform::Destroy(GameObject::Find("Canvas/Praise"));
  // Destruction is completed by the step, so the count is read only afterwards. Praise carried a
  // text and a font component, hence two subscribers fewer.
  t->Step();
  EXPECT_EQ(listener->LanguageChangedEvents.Count(), subscribers - 2);
  ASSERT_TRUE(Switch("FR"));
  // Dispatching after the removal shows that the event no longer reaches the destroyed components,
  // while the title still receives it and turns French.
  listener->DispatchLanguageChanged();
  EXPECT_EQ(TextOf("Title")->text(), "NIVEAU {0}");
}

TEST_F(LocalizedTexts, EmptyTextsKeepWhatIsShownAndTheQuestionIsFormatted) {
  Start("EN");
  InitializeAndWait();
  LoadView();
  // The id has no translation, so the id itself is shown. Formatting it with the result changes
  // nothing.
  EXPECT_EQ(TextOf("Question")->text(), "CALC_QUESTION") << "no format placeholders in the id";
  // The view gives this text no fontSize, so 14 is the value Text starts with.
  // ShouldUpdateFontSize is false, which keeps the font component from applying size class 0.
  EXPECT_EQ(TextOf("Question")->fontSize(), 14) << "the size is left alone";

  auto* question = GameObject::Find("Canvas/Question")->GetComponent<CalculatorQuestionLocalization>();
  // Writing to the shared table changes nothing on screen; the text is looked up again when
  // Refresh runs. The result of 2.5 comes from the view, while the 2 steps are the component's own
  // default, as the view sets none.
  Localization::contents["CALC_QUESTION"] = "Make {0} in {1} steps";
  question->Refresh();
  EXPECT_EQ(TextOf("Question")->text(), "Make 2.5 in 2 steps");
  // A whole result is printed without decimals: 1 gives "1" and not "1.0".
  question->result = 1;
  question->steps = 3;
  question->Refresh();
  EXPECT_EQ(TextOf("Question")->text(), "Make 1 in 3 steps");

  auto* title = GameObject::Find("Canvas/Title")->GetComponent<AutoLoadLocalizationUGUI>();
  // Both an empty text and one of nothing but white space count as blank. The title was filled by
  // the earlier load, so each round must still find that text.
  for (const char* blank : {"", "  \t"}) {
    Localization::contents["UI_LEVEL"] = blank;
    title->Refresh();
    EXPECT_EQ(TextOf("Title")->text(), "LEVEL {0}") << "a blank text leaves the old one";
  }
}

TEST_F(LocalizedTexts, FontsWaitForALanguageAndFollowItWhenReenabled) {
  Start("EN");
  // The components are enabled here with no current language, so the authored size and the unset
  // material must survive.
  LoadView();  // before the start-up chose a language
  Text* title = TextOf("Title");
  EXPECT_EQ(title->fontSize(), 20) << "no language entry yet: nothing changes";
  EXPECT_EQ(title->material(), nullptr);

  InitializeAndWait();
  auto* font = GameObject::Find("Canvas/Title")->GetComponent<AutoLoadFontUGUI>();
  // Switching the component off and on runs its enable step again, which now finds a language
  // entry. The test sends no announcement of its own, so enabling has to be enough.
  font->SetEnabled(false);
  font->SetEnabled(true);
  EXPECT_EQ(title->font(), localization->CurrentLanguageInfo()->RegularFont.get());
  EXPECT_EQ(title->fontSize(), 70);
}

}  // namespace
}  // namespace localization_tests

namespace localization_tests {
namespace {

// A settings row: a label on the reading side, a switch on the other.
constexpr const char* kRow = R"({"objects": [
  {"name": "Canvas", "transform": {"$type": "RectTransform", "sizeDelta": [1080, 1920]},
   "components": [{"$type": "Canvas"}],
   "children": [
     {"name": "Row", "transform": {"$type": "RectTransform", "sizeDelta": [800, 130]},
      "components": [{"$type": "LumaFox.RightToLeftMirror", "rects": [{"$ref": 10}, {"$ref": 20}], "texts": [{"$ref": 11}]}],
      "children": [
        {"id": 10, "name": "Label", "transform": {"$type": "RectTransform", "anchorMin": [0, 0.5], "anchorMax": [0.2, 0.5],
                                                  "pivot": [0, 0.5], "sizeDelta": [480, 110], "anchoredPosition": [40, 3]},
         "components": [{"$type": "Text", "$id": 11, "text": "Music", "alignment": 3}]},
        {"id": 20, "name": "Switch", "transform": {"$type": "RectTransform", "anchorMin": [1, 0.5], "anchorMax": [1, 0.5],
                                                   "pivot": [1, 0.5], "sizeDelta": [176, 96], "anchoredPosition": [-36, 0]}}]}]}]})";

// Reads the horizontal layout of the row's children after each language change. The authored row
// is laid out left to right, and the mirror has to return to exactly these values.
class MirroredRow : public LocalizationFixture {
 protected:
  // Gives null both for a missing child and for one whose transform is no RectTransform, which the
  // expect lambda below reports as a failure.
  platform::RectTransform* Rect(const char* path) {
    GameObject* go = GameObject::Find(std::string("Canvas/Row/") + path);
    return go ? dynamic_cast<platform::RectTransform*>(go->transform()) : nullptr;
  }
  // Loads and announces in one call, since the mirror reacts to the announcement. An assertion
  // failing in here ends just this helper, and the calling test goes on.
  void Switch(const char* code) {
    bool done = false;
    localization->LoadLanguage(code, false, [&] {
      listener->DispatchLanguageChanged();
      done = true;
    });
    ASSERT_TRUE(StepUntil([&done] { return done; }));
  }
};

TEST_F(MirroredRow, ArabicSwapsTheSidesAndTheAlignmentAndEveryOtherLanguageSwapsThemBack) {
  // Arabic is current before the row is loaded, so the first mirroring has to happen when the
  // component starts, without any announcement.
  Start("AR");
  InitializeAndWait();
  t->engine().scenes().LoadFromJson(platform::Json::parse(kRow), "View", "");
  t->Step();
  struct Side {
    float anchorMin, anchorMax, pivot, x;
  };
  // The assertion inside needs a function that returns void; on a missing child it leaves the
  // lambda before the null pointer is used.
  auto expect = [&](const char* path, Side s) {
    SCOPED_TRACE(path);
    platform::RectTransform* r = Rect(path);
    ASSERT_NE(r, nullptr);
    EXPECT_FLOAT_EQ(r->anchorMin().x, s.anchorMin);
    EXPECT_FLOAT_EQ(r->anchorMax().x, s.anchorMax);
    EXPECT_FLOAT_EQ(r->pivot().x, s.pivot);
    EXPECT_FLOAT_EQ(r->anchoredPosition().x, s.x);
    EXPECT_FLOAT_EQ(r->anchorMin().y, 0.5f) << "heights stay";
  };
  Text* label = GameObject::Find("Canvas/Row/Label")->GetComponent<Text>();

  // Mirroring takes each horizontal value from 1 and swaps the anchors: min 0 and max 0.2 become 1
  // - 0.2 = 0.8 and 1 - 0 = 1. The pivot goes from 0 to 1 and the offset from 40 to -40.
  expect("Label", {0.8f, 1.0f, 1.0f, -40.0f});
  // The switch goes the other way: both anchors and the pivot drop from 1 to 0, and the offset of
  // -36 becomes 36.
  expect("Switch", {0.0f, 0.0f, 0.0f, 36.0f});
  EXPECT_EQ(label->alignment(), platform::TextAnchor::MiddleRight);

  // Leaving Arabic must give back the authored numbers, including the label's alignment.
  Switch("DE");
  expect("Label", {0.0f, 0.2f, 0.0f, 40.0f});
  expect("Switch", {1.0f, 1.0f, 1.0f, -36.0f});
  EXPECT_EQ(label->alignment(), platform::TextAnchor::MiddleLeft);

  Switch("FR");  // left to right again: nothing moves
  // A mirror that flipped on each announcement instead of comparing directions would have moved
  // the label here.
  expect("Label", {0.0f, 0.2f, 0.0f, 40.0f});
  Switch("AR");
  expect("Label", {0.8f, 1.0f, 1.0f, -40.0f});
}

}  // namespace
}  // namespace localization_tests
