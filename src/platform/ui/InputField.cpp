/*
 * Edits one string by adding or removing characters at its end, and mirrors it into a text label,
 * a placeholder and a caret. Selection drives the edit: OnSelect starts it and OnDeselect ends it.
 * While the field is focused, OnUpdateSelected feeds in typed text and keys, and LateUpdate moves
 * and blinks the caret. Typing, Escape and the setters all change the text through Apply, which
 * cuts it to the limit, refreshes the label and raises onValueChanged.
 */
#include "platform/ui/InputField.h"

#include <unicode/uchar.h>

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/events/EventSystem.h"
#include "platform/input/Input.h"
#include "platform/text/Font.h"
#include "platform/text/Unicode.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace platform {

namespace {
auto registerInputField = Register<InputField>("InputField")
                              .Method("SetText", &InputField::SetText)
                              .Method("ActivateInputField", &InputField::ActivateInputField)
                              .Method("DeactivateInputField", &InputField::DeactivateInputField);
}

// The limit counts code points, not bytes, hence the trip through UTF-32: with a limit of 3, four
// two-byte letters are cut to three, six bytes in all. Accepts is not asked here, so the content
// rules bind typed characters but not SetText.
void InputField::Apply(const std::string& value, bool notify) {
  std::u32string cps = Utf8ToUtf32(value);
  if (characterLimit > 0 && static_cast<int>(cps.size()) > characterLimit) cps.resize(static_cast<size_t>(characterLimit));
  std::string next = Utf32ToUtf8(cps);
  // Unchanged text raises no event, but the label is still refreshed, since contentType or the
  // label itself may have changed.
  if (next == text_) {
    UpdateLabel();
    return;
  }
  text_ = next;
  UpdateLabel();
  if (notify) onValueChanged.Invoke(text_);
}

void InputField::SetText(const std::string& value) { Apply(value, true); }
void InputField::SetTextWithoutNotify(const std::string& value) { Apply(value, false); }

// Judges one typed character against the text before it. For numbers a minus passes only in first
// place and a decimal point only once, so after "-1.5" both are refused.
bool InputField::Accepts(char32_t c, const std::u32string& cur) const {
  if (c < 0x20 || c == 0x7F) return false;
  switch (contentType) {
    case ContentType::IntegerNumber: return (c >= '0' && c <= '9') || (c == '-' && cur.empty());
    case ContentType::DecimalNumber:
      return (c >= '0' && c <= '9') || (c == '-' && cur.empty()) || (c == '.' && cur.find(U'.') == std::u32string::npos);
    case ContentType::Pin: return c >= '0' && c <= '9';
    case ContentType::Alphanumeric: return u_isalnum(static_cast<UChar32>(c));
    case ContentType::Name: return u_isalpha(static_cast<UChar32>(c)) || c == ' ' || c == '\'' || c == '-';
    case ContentType::EmailAddress: return c != ' ';
    default: return true;
  }
}

// Works on a copy of the text and applies it once, so a batch of several characters raises at most
// one onValueChanged.
void InputField::Append(const std::string& typed) {
  std::u32string cur = Utf8ToUtf32(text_);
  bool changed = false;
  for (char32_t c : Utf8ToUtf32(typed)) {
    if (c == '\b') {
      if (!cur.empty()) {
        cur.pop_back();
        changed = true;
      }
      continue;
    }
    if (c == '\n' || c == '\r') {
      // The pending characters are applied first so that onSubmit gets the final text. Whatever
      // follows the line end in the batch is dropped.
      if (changed) Apply(Utf32ToUtf8(cur), true);
      onSubmit.Invoke(text_);
      DeactivateInputField();
      return;
    }
    // A full field skips the character instead of stopping, because a later backspace or line end
    // in the same batch must still work.
    if (characterLimit > 0 && static_cast<int>(cur.size()) >= characterLimit) continue;
    if (!Accepts(c, cur)) continue;
    cur.push_back(c);
    changed = true;
  }
  if (changed) Apply(Utf32ToUtf8(cur), true);
}

void InputField::Backspace() { Append("\b"); }

void InputField::UpdateLabel() {
  if (Text* t = textComponent.get()) {
    if (contentType == ContentType::Password || contentType == ContentType::Pin) {
      // One mask character per code point, so the label shows the length of the text but not its
      // bytes.
      std::u32string mask(Utf8ToUtf32(text_).size(), asteriskChar);
      t->SetText(Utf32ToUtf8(mask));
    } else {
      t->SetText(text_);
    }
  }
  if (Graphic* p = placeholder.get()) p->SetEnabled(text_.empty());
}

void InputField::ActivateInputField() {
  if (focused_ || readOnly || !isActiveAndEnabled() || !IsInteractable()) return;
  // Set before the object is selected below: OnSelect calls this method again, and the second call
  // must return at the first test.
  focused_ = true;
  original_ = text_;
  blink_ = 0;
  // Whatever was typed before the field took the focus is not for it.
  if (EventSystem* es = EventSystem::current()) {
    es->TakeTextInput();
    if (es->currentSelectedGameObject() != gameObject() && !es->alreadySelecting()) es->SetSelectedGameObject(gameObject());
  }
  UpdateCaret();
}

void InputField::DeactivateInputField() {
  // endingEdit_ keeps a handler of onEndEdit, or the deselection below, from ending the same edit
  // twice.
  if (!focused_ || endingEdit_) return;
  endingEdit_ = true;
  focused_ = false;
  if (Image* c = caret_.get()) c->SetEnabled(false);
  onEndEdit.Invoke(text_);
  if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == gameObject() && !es->alreadySelecting())
    es->SetSelectedGameObject(nullptr);
  endingEdit_ = false;
}

void InputField::OnPointerDown(PointerEventData* e) {
  Selectable::OnPointerDown(e);
  if (!IsInteractable()) return;
  if (EventSystem* es = EventSystem::current(); es && !es->alreadySelecting()) es->SetSelectedGameObject(gameObject(), e);
}

void InputField::OnPointerClick(PointerEventData* e) {
  if (e && e->button != PointerEventData::InputButton::Left) return;
  ActivateInputField();
}

void InputField::OnSelect(BaseEventData* e) {
  Selectable::OnSelect(e);
  ActivateInputField();
}

void InputField::OnDeselect(BaseEventData* e) {
  DeactivateInputField();
  Selectable::OnDeselect(e);
}

void InputField::OnUpdateSelected(BaseEventData*) {
  if (!focused_) return;
  EventSystem* es = EventSystem::current();
  if (es) {
    std::string typed = es->TakeTextInput();
    if (!typed.empty()) Append(typed);
  }
  // A line end in the typed text has already submitted and ended the edit. Without this second
  // test the Return key below would submit again.
  if (!focused_) return;
  if (Input::GetKeyDown(KeyCode::Backspace)) Backspace();
  if (Input::GetKeyDown(KeyCode::Return)) {
    onSubmit.Invoke(text_);
    DeactivateInputField();
    return;
  }
  if (Input::GetKeyDown(KeyCode::Escape)) {
    // Restored before the edit ends, so onEndEdit receives the old text.
    Apply(original_, true);
    DeactivateInputField();
  }
}

void InputField::UpdateCaret() {
  Text* t = textComponent.get();
  if (!t) return;
  // The caret is made on first use, as a child of the label, and takes no pointer hits.
  if (!caret_) {
    GameObject* go = GameObject::Create("Caret", "RectTransform");
    go->transform()->SetParent(t->transform(), false);
    auto* img = go->AddComponent<Image>();
    img->raycastTarget = false;
    caret_ = img;
  }
  Image* img = caret_.get();
  // Visible for the first half of each period: at a rate of 0.85 the period is about 1.18 seconds,
  // of which 0.59 show the caret. The floor of 0.01 avoids a division by zero.
  const bool show = focused_ && std::fmod(blink_, 1.0f / std::max(0.01f, caretBlinkRate)) < 0.5f / std::max(0.01f, caretBlinkRate);
  img->SetEnabled(show);
  if (!focused_) return;
  t->GetMesh();  // the layout of the current text
  const TextLayout& layout = t->layout();
  Font* font = t->font();
  const float size = static_cast<float>(layout.fontSizeUsed > 0 ? layout.fontSizeUsed : t->fontSize());
  float x = 0, baseline = 0;
  if (!layout.lines.empty()) {
    const TextLine& last = layout.lines.back();
    x = last.left + last.width;
    baseline = last.baseline;
  }
  const float asc = font ? font->Ascender(size) : size * 0.8f, desc = font ? font->Descender(size) : -size * 0.2f;
  auto* rt = static_cast<RectTransform*>(img->transform());
  // Both anchors sit on the label's pivot, so the position below is an offset from that pivot.
  // With no lines the caret stands at the pivot itself.
  rt->SetAnchorMin(t->rectTransform()->pivot());
  rt->SetAnchorMax(t->rectTransform()->pivot());
  rt->SetPivot({0, 0});
  rt->SetSizeDelta({caretWidth, asc - desc});
  // The caret's pivot is its lower-left corner and desc is negative, so it starts below the
  // baseline. Without a font, size 20 gives 16 up and 4 down, a height of 20.
  rt->SetAnchoredPosition({x + 1, baseline + desc});
  img->SetColor(t->color());
}

void InputField::LateUpdate() {
  if (!focused_) return;
  blink_ += Time::unscaledDeltaTime();
  UpdateCaret();
}

void InputField::OnEnable() {
  Selectable::OnEnable();
  UpdateLabel();
}

// The edit ends before the base class is disabled, so disabling a focused field still raises
// onEndEdit.
void InputField::OnDisable() {
  DeactivateInputField();
  Selectable::OnDisable();
}

void InputField::Fields(FieldVisitor& v) {
  Selectable::Fields(v);
  v("textComponent", textComponent)("placeholder", placeholder)("text", text_)("characterLimit", characterLimit)(
      "contentType", contentType)("readOnly", readOnly)("caretBlinkRate", caretBlinkRate)("caretWidth", caretWidth)(
      "onValueChanged", onValueChanged.persistent)("onEndEdit", onEndEdit.persistent)("onSubmit", onSubmit.persistent);
}

}  // namespace platform
