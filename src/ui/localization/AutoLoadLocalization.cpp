/*
 * Looks up a text by id on each refresh and writes it to the target text. The world variant passes
 * the looked-up string through a virtual step, which the calculator question overrides to fill in
 * its numbers; the view variant stands beside it and changes case instead.
 */
#include "ui/localization/AutoLoadLocalization.h"

#include "platform/core/Registry.h"
#include "platform/text/Format.h"
#include "platform/text/Unicode.h"
#include "ui/localization/Localization.h"

namespace LumaFox {

namespace {
const bool kRegisterTexts = [] {
  platform::Register<AutoLoadLocalization>("LumaFox.AutoLoadLocalization").Method("Refresh", &AutoLoadLocalization::Refresh);
  platform::Register<AutoLoadLocalizationUGUI>("LumaFox.AutoLoadLocalizationUGUI")
      .Method("Refresh", &AutoLoadLocalizationUGUI::Refresh);
  platform::Register<CalculatorQuestionLocalization>("LumaFox.CalculatorQuestionLocalization")
      .Method("Refresh", &CalculatorQuestionLocalization::Refresh);
  return true;
}();
}  // namespace

// The override of Compose decides the final string, so subclasses need no refresh of their own.
void AutoLoadLocalization::Refresh() { WriteText(Compose(Localization::GetTextWithID(String_ID))); }

void AutoLoadLocalization::Fields(platform::FieldVisitor& v) {
  LocalizedBehaviour::Fields(v);
  v("String_ID", String_ID);
}

void AutoLoadLocalizationUGUI::Refresh() {
  const std::string text = Localization::GetTextWithID(String_ID);
  // Upper-casing comes after the lookup, so the id keeps its spelling as a key; an id missing from
  // the table is shown upper-cased too.
  WriteText(isUpperCase ? platform::ToUpper(text) : text);
}

void AutoLoadLocalizationUGUI::Fields(platform::FieldVisitor& v) {
  LocalizedBehaviour::Fields(v);
  v("String_ID", String_ID)("isUpperCase", isUpperCase);
}

std::string CalculatorQuestionLocalization::Compose(const std::string& text) const {
  // With result 1 and steps 2, a text "{0} in {1}" becomes "1 in 2".
  return platform::Format(text, result, steps);
}

void CalculatorQuestionLocalization::Fields(platform::FieldVisitor& v) {
  AutoLoadLocalization::Fields(v);
  v("result", result)("steps", steps);
}

}  // namespace LumaFox
