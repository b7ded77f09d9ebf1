/*
 * Switches the current language and answers text lookups from one shared table. A switch releases
 * the old language's bundle assets, settles the code and index at once, then loads the bundle and
 * the text file in a coroutine. Each switch takes a new serial number, and a coroutine compares
 * its own with the latest after waiting, before it touches shared state. Texts are not refreshed
 * from here; the caller does that in its callback.
 */
#include "ui/localization/Localization.h"

#include <exception>
#include <utility>

#include "foundation/Logger.h"
#include "foundation/OfflineData.h"
#include "foundation/Utils.h"
#include "platform/core/Registry.h"
#include "platform/text/ArabicText.h"
#include "platform/text/Format.h"
#include "platform/text/Unicode.h"
#include "ui/localization/LanguageChoice.h"
#include "ui/localization/LocalizationTable.h"

namespace LumaFox {

namespace {

constexpr const char* kBundleTag = "[AssetBundle]";

const auto kRegisterLocalization = platform::Register<Localization>("LumaFox.Localization")
                                       .Method("Initialize", &Localization::Initialize)
                                       .MethodFn("LoadLanguage", [](Localization& l, const platform::MethodArg& a) {
                                         // A call by name passes just the language, so forceLoad
                                         // stays false and naming the current language loads
                                         // nothing.
                                         l.LoadLanguage(platform::MethodArgAdapter<std::string>::From(a));
                                       });

}  // namespace

void Localization::Awake() {
  SingletonMonoBehavior<Localization>::Awake();
  // An object that is not the singleton instance stops here and does not load the asset.
  if (!IsInstance()) return;
  if (!languageData) languageData = platform::Resources::Load<LanguageData>(DEFAULT_LANGUAGE_DATA);
}

void Localization::Fields(platform::FieldVisitor& v) {
  SingletonMonoBehavior<Localization>::Fields(v);
  v("languageData", languageData);
}

LanguageInfo* Localization::CurrentLanguageInfo() const {
  LanguageData* data = languageData.get();
  // The index is -1 before the first switch, and also after one that found neither the language
  // nor the default.
  if (!data || curLanguageIndex < 0 || curLanguageIndex >= static_cast<int>(data->infos.size())) return nullptr;
  return &data->infos[static_cast<size_t>(curLanguageIndex)];
}

void Localization::Initialize() {
  const std::string language = LanguageChoice::StartLanguage();
  curLanguage = language;
  // The load must be forced: curLanguage already equals the language, so LoadLanguage would
  // otherwise return early.
  LoadLanguage(language, true);
}

void Localization::ReleaseCurrentLanguage() {
  if (!LanguageChoice::IsBundleLanguage(curLanguage)) return;
  // On the first start the current code is set before anything was loaded:
  // there is then no bundle to unload and no entry to clear.
  if (fontBundle) {
    // Texts still hold the bundle's fonts until they refresh, so they stay alive.
    fontBundle->Unload(false);
    fontBundle = nullptr;
  }
  // The entry outlives the bundle, so its references are dropped here; LoadBundle fills them again
  // on the next switch to this language.
  if (LanguageInfo* info = CurrentLanguageInfo()) {
    info->RegularFont = nullptr;
    info->OutlineMaterial = nullptr;
    info->RegularMaterial = nullptr;
  }
}

void Localization::LoadLanguage(const std::string& language, bool forceLoad, std::function<void()> callbackDone) {
  if (language == curLanguage && !forceLoad) {
    Finish(callbackDone);
    return;
  }
  // Must run before curLanguage and curLanguageIndex change, since it uses both to find what to
  // release.
  ReleaseCurrentLanguage();

  std::string code = language;
  int index = -1;
  try {
    // Throwing here sends a missing asset down the same fallback path as an unknown code.
    if (!languageData) throw std::runtime_error(platform::Format("Language {0} has not supported yet", language));
    LanguageInfo& info = languageData->GetLanguageInfo(language);
    // Position of the entry in the vector: the third one gives 2.
    index = static_cast<int>(&info - languageData->infos.data());
  } catch (const std::exception& e) {
    Logger::Error(e.what(), TAG);
    code = DEFAULT_LANGUAGE;
    // If the default has no entry either, the index stays -1: its text file is still loaded, but
    // there is no font information.
    if (LanguageInfo* en = languageData ? languageData->FindLanguageInfo(code) : nullptr)
      index = static_cast<int>(en - languageData->infos.data());
    else
      Logger::Error(platform::Format("Language {0} has not supported yet", code), TAG);
  }

  curLanguage = code;
  curLanguageIndex = index;
  // Stores the code in use, not the one asked for, so an unknown code is replaced by the default
  // for the next start.
  OfflineData::SetString(LANGUAGE_KEY, code);
  StartCoroutine(LoadRoutine(code, std::move(callbackDone), ++loadSerial));
}

// The strings and the callback are taken by value because the coroutine outlives the call that
// started it.
platform::Routine Localization::LoadRoutine(std::string language, std::function<void()> callbackDone,
                                            uint64_t serial) {
  if (LanguageChoice::IsBundleLanguage(language)) {
    // Read before the wait, as a newer switch may change the current entry meanwhile.
    const std::string bundlePath = CurrentLanguageInfo() ? CurrentLanguageInfo()->bundlePath : std::string();
    auto op = platform::FontBundle::LoadAsync(bundlePath);
    co_await op;
    // If JA starts as serial 1 and FR follows as 2 while the bundle loads, JA resumes with 1
    // against 2 and leaves FR's entry alone.
    if (serial == loadSerial) {
      if (LanguageInfo* info = CurrentLanguageInfo(); info && op->bundle) {
        LoadBundle(*info, op->bundle);
      } else {
        Logger::Error("Cannot load the font bundle \"" + bundlePath + "\" of " + language, kBundleTag);
      }
    }
  }

  std::string text;
  co_await Utils::GetStreamingAssetText(platform::Format(LANGUAGE_FILE_FORMAT, language),
                                        [&text](const std::string& s) { text = s; });
  // Checked again, because the file read is another wait during which a newer switch can start.
  if (serial == loadSerial) ReadTable(language, text);

  co_await platform::EndOfFrame{};
  // There is no serial check here: the callback of an overtaken load runs as well.
  Finish(callbackDone);
}

void Localization::LoadBundle(LanguageInfo& info, platform::FontBundle* bundle) {
  fontBundle = bundle;
  if (platform::Font* font = bundle->LoadFont(platform::ToLower(info.fontPath))) {
    // The bundle's font draws its own script; Latin digits and signs come from
    // the default language's font, and nothing else.
    LanguageInfo* en = languageData ? languageData->FindLanguageInfo(DEFAULT_LANGUAGE) : nullptr;
    platform::Font* fallback = en && en->RegularFont ? en->RegularFont.get() : platform::Font::Default();
    // Cleared first so that repeated loads do not pile up fallbacks. The check below keeps a font
    // from becoming its own fallback.
    font->fallbackFontAssets.clear();
    if (fallback && fallback != font) font->fallbackFontAssets.emplace_back(fallback);
    info.RegularFont = font;
    info.RegularMaterial = font->material;
  }
  if (!info.outlineMaterialPath.empty())
    info.OutlineMaterial = bundle->LoadMaterial(platform::ToLower(info.outlineMaterialPath));
}

void Localization::ReadTable(const std::string& language, const std::string& text) {
  if (text.empty()) {
    Logger::Warning("Cannot find language " + language, TAG);
    return;
  }
  // Without this, ids absent from the new file would still read in the previous language.
  contents.clear();
  LocalizationTable::Parse(text, contents, [](const std::string& id, const std::string& message) {
    Logger::Error(id + "-" + message, TAG);
  });
  Logger::Info("Init language done", TAG);
}

void Localization::Finish(const std::function<void()>& callbackDone) {
  if (!callbackDone) return;
  // Logs a standard exception from the callback instead of letting it escape into the load
  // coroutine or the caller of LoadLanguage.
  try {
    callbackDone();
  } catch (const std::exception& e) {
    Logger::Error(e.what(), TAG);
  }
}

std::string Localization::GetTextWithID(const std::string& id) {
  auto it = contents.find(id);
  if (it == contents.end()) return id;
  // The table keeps Arabic as it was read and the conversion is done on each lookup, so the result
  // is for display and should not be converted again.
  if (Localization* instance = Instance(); instance && instance->curLanguage == "AR")
    return platform::ArabicText::Fix(it->second);
  return it->second;
}

}  // namespace LumaFox
