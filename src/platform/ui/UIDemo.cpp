// Components of the UI demo scene (resources/Scenes/UIDemo.scene.json): a
// phrase per language drawn with that language's font bundle, a counter with
// an inline sprite, and a caption that follows the snapping list.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/core/Serialization.h"
#include "platform/text/ArabicText.h"
#include "platform/text/Font.h"
#include "platform/text/FontBundle.h"
#include "platform/text/Format.h"
#include "platform/text/Unicode.h"
#include "platform/ui/Text.h"

namespace platform::ui_demo {

namespace {

bool IsBundleLanguage(const std::string& code) {
  return code == "JA" || code == "ZH" || code == "KO" || code == "RU" || code == "AR";
}

}  // namespace

// One line: the language code and a phrase in that language. Bundle languages
// take their font from their bundle, falling back to the default font; Arabic
// is joined and ordered before it is shown.
class LanguageLine : public MonoBehaviour {
 public:
  std::string code = "EN";
  std::string phrase;
  Ref<Text> codeText;
  Ref<Text> phraseText;

  void Awake() override {
    if (Text* c = codeText.get()) c->SetText(code);
    Text* p = phraseText.get();
    if (!p) return;
    if (IsBundleLanguage(code)) {
      if (FontBundle* bundle = FontBundle::Load(code)) {
        if (Font* f = bundle->LoadFont(ToLower(code) + "-regular")) {
          f->fallbackFontAssets = {Font::Default()};
          p->SetFont(f);
        }
      }
    }
    if (code == "AR") {
      p->SetAlignment(TextAnchor::MiddleRight);
      p->SetText(ArabicText::Fix(phrase));
    } else {
      p->SetText(phrase);
    }
  }

  void Fields(FieldVisitor& v) override {
    MonoBehaviour::Fields(v);
    v("code", code)("phrase", phrase)("codeText", codeText)("phraseText", phraseText);
  }
};

// A number shown through a format with an inline sprite; buttons add to it.
class Counter : public MonoBehaviour {
 public:
  Ref<Text> label;
  int value = 0;
  std::string format = "<sprite=0> {0:n0}";

  void Add(int amount) {
    value += amount;
    Refresh();
  }
  void Refresh() {
    if (Text* t = label.get()) t->SetText(Format(format, value));
  }
  void Awake() override { Refresh(); }
  void Fields(FieldVisitor& v) override {
    MonoBehaviour::Fields(v);
    v("label", label)("value", value)("format", format);
  }
};

// Writes the entry a snapping list settled on.
class PageCaption : public MonoBehaviour {
 public:
  Ref<Text> label;
  std::string format = "Page {0} of {1}";
  int pages = 1;

  void OnSettled(int page) {
    if (Text* t = label.get()) t->SetText(Format(format, page + 1, pages));
  }
  void Fields(FieldVisitor& v) override {
    MonoBehaviour::Fields(v);
    v("label", label)("format", format)("pages", pages);
  }
};

namespace {
auto registerLine = Register<LanguageLine>("UIDemo.LanguageLine");
auto registerCounter = Register<Counter>("UIDemo.Counter").Method("Add", &Counter::Add);
auto registerCaption = Register<PageCaption>("UIDemo.PageCaption").Method("OnSettled", &PageCaption::OnSettled);
}  // namespace

}  // namespace platform::ui_demo
