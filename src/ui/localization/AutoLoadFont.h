#pragma once
// Components that give a text the current language's font and material (the
// outlined one for outlined texts): `AutoLoadFont` for texts in the world,
// `AutoLoadFontUGUI` for texts of the views, which also takes the language's
// size for its size class.
//
//   {"$type": "LumaFox.AutoLoadFontUGUI", "IsOutlineText": true, "fontSize": 2, "ShouldUpdateFontSize": true}
#include "ui/localization/LanguageData.h"
#include "ui/localization/LocalizedBehaviour.h"

namespace LumaFox {

class AutoLoadFont : public LocalizedBehaviour {
 public:
  bool IsOutlineText = false;

  void Refresh() override;
  void Fields(platform::FieldVisitor& v) override;

 protected:
  // Font, then material; the text and the language entry are both there.
  virtual void Apply(platform::Text& text, const LanguageInfo& info);
};

class AutoLoadFontUGUI : public AutoLoadFont {
 public:
  FONT_SIZE fontSize = FONT_SIZE::MEDIUM;
  bool ShouldUpdateFontSize = true;

  void Fields(platform::FieldVisitor& v) override;

 protected:
  void Apply(platform::Text& text, const LanguageInfo& info) override;
};

}  // namespace LumaFox
