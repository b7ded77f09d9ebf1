#pragma once
// The current language: its text table, loaded from the read-only data folder
// ("Localizations/{0}.txt"), and for the languages whose glyphs the default
// font lacks (JA, ZH, KO, RU, AR) its font bundle. Every visible text is looked
// up by id through one static call; a missing id reads as the id itself, so an
// untranslated text shows up on screen instead of vanishing.
//
//   Localization::Instance()->Initialize();                 // start-up
//   title->SetText(Localization::GetTextWithID("UI_LEVEL"));
//   Localization::Instance()->LoadLanguage("FR", false, [] {
//     EventListener::Instance()->DispatchLanguageChanged();  // texts refresh
//   });
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "foundation/Singleton.h"
#include "platform/core/Routine.h"
#include "platform/text/FontBundle.h"
#include "ui/localization/LanguageData.h"

namespace LumaFox {

class Localization : public Utilities::SingletonMonoBehavior<Localization> {
 public:
  static constexpr const char* TAG = "[Localization]";
  static constexpr const char* LANGUAGE_KEY = "LANGUAGE";
  static constexpr const char* DEFAULT_LANGUAGE = "EN";
  static constexpr const char* LANGUAGE_FILE_FORMAT = "Localizations/{0}.txt";
  // The languages asset used when the template sets none.
  static constexpr const char* DEFAULT_LANGUAGE_DATA = "Localizations/LanguageData";

  // ---- set on the template
  platform::Ref<LanguageData> languageData;

  // The current language's texts by id; one table for the whole process. It
  // keeps the previous language's texts until a new file with text is read.
  static inline std::unordered_map<std::string, std::string> contents;

  // Picks the start language (stored choice, else the system language) and loads it.
  void Initialize();
  // Switches to `language`; `callbackDone` runs once the switch is complete
  // (at once when it is the current language and `forceLoad` is false). An
  // unknown code logs an error and switches to "EN".
  void LoadLanguage(const std::string& language, bool forceLoad = false, std::function<void()> callbackDone = {});

  // The text of `id` in the current language, or `id` when the table lacks it.
  // Arabic comes back joined and in visual order, ready for the renderer.
  static std::string GetTextWithID(const std::string& id);

  const std::string& CurrentLanguage() const { return curLanguage; }
  // The current language's entry, none before the first switch.
  LanguageInfo* CurrentLanguageInfo() const;
  // The font bundle of the current bundle language, none otherwise.
  platform::FontBundle* CurrentFontBundle() const { return fontBundle.get(); }

  void Awake() override;
  void Fields(platform::FieldVisitor& v) override;

 private:
  // Clears what the current language took from its bundle.
  void ReleaseCurrentLanguage();
  platform::Routine LoadRoutine(std::string language, std::function<void()> callbackDone, uint64_t serial);
  void LoadBundle(LanguageInfo& info, platform::FontBundle* bundle);
  void ReadTable(const std::string& language, const std::string& text);
  static void Finish(const std::function<void()>& callbackDone);

  std::string curLanguage;
  int curLanguageIndex = -1;  // into languageData->infos
  platform::Ref<platform::FontBundle> fontBundle;
  // Counts switches, so that a load overtaken by a newer switch leaves the
  // newer language's state alone.
  uint64_t loadSerial = 0;
};

}  // namespace LumaFox
