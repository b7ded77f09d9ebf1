#pragma once
// A one-line text entry. A click selects it and starts editing: typed text
// (the window's keyboard text input, or EventSystem::InjectTextInput in tests)
// is appended up to `characterLimit` characters (0: no limit), Backspace
// removes the last character, Return or Enter submits (`onSubmit`, then
// `onEndEdit`), Escape cancels back to the text before editing (`onEndEdit`
// with it). Pressing elsewhere ends the edit too (`onEndEdit`). The caret sits
// after the last character. The placeholder shows while the text is empty.
//
//   {"$type": "InputField", "textComponent": {"$ref": 5}, "placeholder": {"$ref": 6},
//    "text": "", "characterLimit": 12, "contentType": 0,
//    "onEndEdit": [{"$ref": 9, "method": "SetName"}], "onSubmit": [...], "onValueChanged": [...]}
//
// contentType: Standard 0, IntegerNumber 2, DecimalNumber 3, Alphanumeric 4,
// Name 5, EmailAddress 6, Password 7 (shown as asterisks), Pin 8.
#include <string>

#include "platform/events/EventInterfaces.h"
#include "platform/ui/Selectable.h"

namespace platform {

class Text;
inline namespace ui {
class Image;
}

class InputField : public Selectable, public IPointerClickHandler, public IUpdateSelectedHandler {
 public:
  enum class ContentType { Standard = 0, Autocorrected = 1, IntegerNumber = 2, DecimalNumber = 3, Alphanumeric = 4,
                           Name = 5, EmailAddress = 6, Password = 7, Pin = 8 };
  enum class LineType { SingleLine = 0 };

  Ref<Text> textComponent;
  Ref<Graphic> placeholder;
  int characterLimit = 0;
  ContentType contentType = ContentType::Standard;
  LineType lineType = LineType::SingleLine;
  bool readOnly = false;
  char32_t asteriskChar = U'*';
  float caretBlinkRate = 0.85f;
  float caretWidth = 2.0f;
  UIEvent<std::string> onValueChanged;
  UIEvent<std::string> onEndEdit;
  UIEvent<std::string> onSubmit;

  const std::string& text() const { return text_; }
  void SetText(const std::string& value);
  void SetTextWithoutNotify(const std::string& value);
  bool isFocused() const { return focused_; }

  void ActivateInputField();
  void DeactivateInputField();

  void OnPointerClick(PointerEventData* eventData) override;
  void OnPointerDown(PointerEventData* eventData) override;
  void OnSelect(BaseEventData* eventData) override;
  void OnDeselect(BaseEventData* eventData) override;
  void OnUpdateSelected(BaseEventData* eventData) override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  void Fields(FieldVisitor& v) override;

 private:
  void Apply(const std::string& value, bool notify);
  void Append(const std::string& typed);
  void Backspace();
  bool Accepts(char32_t c, const std::u32string& current) const;
  void UpdateLabel();
  void UpdateCaret();
  std::string text_;
  std::string original_;
  bool focused_ = false;
  bool endingEdit_ = false;
  float blink_ = 0;
  Ref<Image> caret_;
};

}  // namespace platform
