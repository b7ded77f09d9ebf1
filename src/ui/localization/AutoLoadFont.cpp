/*
 * Gives a text the look of the current language on each refresh. The base refresh finds the
 * language entry and the text, then hands both to a virtual step that sets font and material; the
 * view variant extends that step with a font size.
 */
#include "ui/localization/AutoLoadFont.h"

#include "platform/core/Registry.h"
#include "ui/localization/Localization.h"

namespace LumaFox {

namespace {
const bool kRegisterFonts = [] {
  platform::Register<AutoLoadFont>("LumaFox.AutoLoadFont").Method("Refresh", &AutoLoadFont::Refresh);
  platform::Register<AutoLoadFontUGUI>("LumaFox.AutoLoadFontUGUI").Method("Refresh", &AutoLoadFontUGUI::Refresh);
  return true;
}();
}  // namespace

void AutoLoadFont::Refresh() {
  Localization* localization = Localization::Instance();
  const LanguageInfo* info = localization ? localization->CurrentLanguageInfo() : nullptr;
  // Without a language entry, as before the first switch, the text keeps the look it has.
  if (!info) return;
  if (platform::Text* text = TargetText(false)) Apply(*text, *info);
}

void AutoLoadFont::Apply(platform::Text& text, const LanguageInfo& info) {
  text.SetFont(info.RegularFont.get());
  // A missing material is skipped, so the text is not handed a null one.
  if (platform::Material* material = IsOutlineText ? info.OutlineMaterial.get() : info.RegularMaterial.get())
    text.SetMaterial(material);
}

void AutoLoadFont::Fields(platform::FieldVisitor& v) {
  LocalizedBehaviour::Fields(v);
  v("IsOutlineText", IsOutlineText);
}

void AutoLoadFontUGUI::Apply(platform::Text& text, const LanguageInfo& info) {
  AutoLoadFont::Apply(text, info);
  // The size comes from the language entry, so one size class can differ between languages; with
  // the flag off the text keeps its own size.
  if (ShouldUpdateFontSize) text.SetFontSize(info.GetSize(fontSize));
}

void AutoLoadFontUGUI::Fields(platform::FieldVisitor& v) {
  AutoLoadFont::Fields(v);
  v("fontSize", fontSize)("ShouldUpdateFontSize", ShouldUpdateFontSize);
}

}  // namespace LumaFox
