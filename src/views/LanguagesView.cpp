/*
 * Builds one button per entry of the language data and turns a press into a language switch.
 * OnLoaded calls InitButtons, which names each button's object after its language code;
 * OnButtonPressed reads that name back to know what to load. Once the texts are loaded, the
 * language change is dispatched and then the view is popped from the FOREGROUND layer.
 */
#include "views/LanguagesView.h"

#include <map>

#include "foundation/events/EventListener.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/text/ArabicText.h"
#include "platform/ui/Text.h"
#include "ui/localization/Localization.h"
#include "ui/sound/SoundSystem.h"
#include "ui/views/UIManager.h"

namespace {
const auto kRegisterLanguagesView = platform::Register<LanguagesView>("LanguagesView");
}  // namespace

std::string LanguagesView::NativeName(const std::string& code) {
  static const std::map<std::string, std::string> kNames = {
      {"EN", "English"}, {"AR", "العربية"},   {"ZH", "中文"},      {"FR", "Français"}, {"DE", "Deutsch"},
      {"JA", "日本語"},  {"KO", "한국어"},    {"PT", "Português"}, {"RU", "Русский"},  {"ES", "Español"},
      {"VI", "Tiếng Việt"},
  };
  auto found = kNames.find(code);
  // The lookup is exact, so a code outside the table is its own label: "IT" stays "IT", and "en"
  // does not find "EN".
  if (found == kNames.end()) return code;
  // Arabic is shaped and ordered here, whatever language the picker is shown in.
  return code == "AR" ? platform::ArabicText::Fix(found->second) : found->second;
}

void LanguagesView::OnLoaded() {
  UIView::OnLoaded();
  InitButtons();
}

void LanguagesView::InitButtons() {
  // Data set on the template wins; Localization's list is only the fallback.
  if (!languageData) {
    if (auto* localization = LumaFox::Localization::Instance()) languageData = localization->languageData;
  }
  if (!languageData || !btnPrefab || !Content) return;
  auto* localization = LumaFox::Localization::Instance();
  const std::string current = localization ? localization->CurrentLanguage() : std::string();
  platform::Ref<LanguagesView> self(this);
  for (const LumaFox::LanguageInfo& info : languageData->infos) {
    platform::GameObject* object = platform::Instantiate(btnPrefab.get(), Content.get(), false);
    if (!object) continue;
    // The object's name is the key OnButtonPressed passes to LoadLanguage, so renaming the object
    // would load the wrong language.
    object->name = info.Name;
    auto* button = object->GetComponent<LumaFox::CustomizeButton>();
    if (!button) continue;
    // A language with a picture of its own shows it in both states.
    if (info.languageSprite) button->statusIcon = {info.languageSprite, info.languageSprite};
    if (auto* label = object->GetComponentInChildren<platform::Text>(true)) label->SetText(NativeName(info.Name));
    button->pressedAction = [self](LumaFox::CustomizeButton* pressed) {
      if (self) self->OnButtonPressed(pressed);
    };
    // Marks the current language; OnButtonPressed ignores an enabled button, so picking the
    // current language again does nothing.
    button->SetEnable(info.Name == current);
  }
}

void LanguagesView::OnButtonPressed(LumaFox::CustomizeButton* button) {
  // `switching` drops further presses while a load is under way, so two languages cannot be loaded
  // over each other.
  if (!button || button->Enabled() || switching) return;
  auto* localization = LumaFox::Localization::Instance();
  if (!localization) return;
  switching = true;
  if (auto* sound = LumaFox::SoundSystem::Instance()) sound->PlaySFX(LumaFox::ExSoundIDs::UI_ACCEPT);
  localization->LoadLanguage(button->gameObject()->name, false, [] {
    if (auto* events = LumaFox::EventListener::Instance()) events->DispatchLanguageChanged();
    if (auto* ui = LumaFox::UIManager::Instance())
      ui->PopView(LumaFox::UILayer::FOREGROUND, [] { platform::SceneManager::UnloadUnusedAssets(); });
  });
}

void LanguagesView::Fields(platform::FieldVisitor& v) {
  UIView::Fields(v);
  v("languageData", languageData)("btnPrefab", btnPrefab)("Content", Content);
}
