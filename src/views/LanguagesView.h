#pragma once
// The language picker, from the settings view: one button per language of the
// language data, in list order, the current one marked. Picking another
// language loads its texts, tells every localised text to refresh, and closes
// the picker.
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Transform.h"
#include "ui/localization/LanguageData.h"
#include "ui/views/UIView.h"
#include "ui/widgets/CustomizeButton.h"

class LanguagesView : public LumaFox::UIView {
 public:
  platform::Ref<LumaFox::LanguageData> languageData;
  // A button template carrying CustomizeButton.
  platform::Ref<platform::Prefab> btnPrefab;
  // The parent of the buttons.
  platform::Ref<platform::Transform> Content;

  void OnLoaded() override;
  void InitButtons();
  void OnButtonPressed(LumaFox::CustomizeButton* button);

  // The language's own name for itself ("Deutsch", "日本語"); the code for
  // a language the game does not know.
  static std::string NativeName(const std::string& code);
  void Fields(platform::FieldVisitor& v) override;

 private:
  bool switching = false;
};
