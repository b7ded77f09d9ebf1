/*
 * Connects the settings buttons to shared services and keeps the screen in step with them. A
 * language change only sets isDirty, and LateUpdate turns that into a new name and picture later.
 * The two sound buttons also feed symbols to a small decoder that Update advances by time: symbols
 * build a letter, letters build a word, and the word is checked against the debug code as it
 * grows. The sign-in handlers meet in Login, which holds isLoggingIn and the loading event until a
 * callback passes through EndLogin.
 */
#include "views/SettingView.h"

#include "app/GameApplication.h"
#include "foundation/events/EventListener.h"
#include "online/accounts/AccountManager.h"
#include "online/backend/GameInfo.h"
#include "online/backend/TrackingManager.h"
#include "online/crosspromo/CrossPromo.h"
#include "online/crosspromo/CrossPromoButton.h"
#include "platform/cloud/CloudSettings.h"
#include "platform/cloud/SignInProviders.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/text/Format.h"
#include "ui/localization/LanguageData.h"
#include "ui/localization/Localization.h"
#include "ui/sound/HapticFeedback.h"
#include "ui/sound/SoundSystem.h"
#include "ui/views/UIManager.h"
#include "views/BuildLinks.h"
#include "views/LanguagesView.h"
#include "views/MergeView.h"
#include "views/Warning.h"

using LumaFox::SignInState;

namespace {
// The strings are the names the template binds its buttons to, so a method renamed in C++ must
// keep its string here.
const auto kRegisterSettingView = platform::Register<SettingView>("SettingView")
                                      .Method("OnMusicButtonPressed", &SettingView::OnMusicButtonPressed)
                                      .Method("OnSFXButtonPressed", &SettingView::OnSFXButtonPressed)
                                      .Method("OnLanguageButtonPressed", &SettingView::OnLanguageButtonPressed)
                                      .Method("OnChatWithUsPressed", &SettingView::OnChatWithUsPressed)
                                      .Method("OnLoginGoogle", &SettingView::OnLoginGoogle)
                                      .Method("OnLoginApple", &SettingView::OnLoginApple)
                                      .Method("OnAnonymousLogin", &SettingView::OnAnonymousLogin)
                                      .Method("SignIn", &SettingView::SignIn)
                                      .Method("SignOut", &SettingView::SignOut)
                                      .Method("End", &SettingView::End);

void PlayAccept() {
  if (auto* sound = LumaFox::SoundSystem::Instance()) sound->PlaySFX(LumaFox::ExSoundIDs::UI_ACCEPT);
}
void PlayBack() {
  if (auto* sound = LumaFox::SoundSystem::Instance()) sound->PlaySFX(LumaFox::ExSoundIDs::UI_BACK);
}
}  // namespace

// The table is built on the first call and shared afterwards. Its longest keys have five symbols,
// the limit AddCheatSignal relies on. Its values are lower-case letters and digits, so a debug
// code containing any other character cannot be keyed in.
const std::map<std::string, char>& SettingView::MorseCodeMap() {
  // International Morse code, "0" a dot and "1" a dash.
  static const std::map<std::string, char> kMap = {
      {"01", 'a'},    {"1000", 'b'},  {"1010", 'c'},  {"100", 'd'},   {"0", 'e'},     {"0010", 'f'},
      {"110", 'g'},   {"0000", 'h'},  {"00", 'i'},    {"0111", 'j'},  {"101", 'k'},   {"0100", 'l'},
      {"11", 'm'},    {"10", 'n'},    {"111", 'o'},   {"0110", 'p'},  {"1101", 'q'},  {"010", 'r'},
      {"000", 's'},   {"1", 't'},     {"001", 'u'},   {"0001", 'v'},  {"011", 'w'},   {"1001", 'x'},
      {"1011", 'y'},  {"1100", 'z'},  {"01111", '1'}, {"00111", '2'}, {"00011", '3'}, {"00001", '4'},
      {"00000", '5'}, {"10000", '6'}, {"11000", '7'}, {"11100", '8'}, {"11110", '9'}, {"11111", '0'},
  };
  return kMap;
}

void SettingView::OnLoaded() {
  UIView::OnLoaded();
  isDirty = true;
  // A non-zero token means the view is already subscribed, so loading it twice without a close
  // does not add a second handler.
  if (auto* events = LumaFox::EventListener::Instance(); events && !languageToken) {
    platform::Ref<SettingView> self(this);
    languageToken = events->LanguageChangedEvents += [self] {
      if (self) self->UpdateLanguage();
    };
  }
  // The result is ignored: the call only builds the table now instead of at the first decoded
  // letter.
  MorseCodeMap();
  // A code left half entered in an earlier showing must not continue in this one.
  currentCheatWord.clear();
  currentCheatSignal.clear();
  cheatSignalTimer = 0.0f;
  if (auto* sound = LumaFox::SoundSystem::Instance()) {
    UpdateMusicState(sound->IsMusicEnable());
    UpdateSFXState(sound->IsSFXEnable());
  }
  if (auto* promo = LumaFox::CrossPromo::Instance(); promo && crossPromoButton)
    promo->UpdateButton(crossPromoButton.get(), false);
  // Game information set by the template wins; it is loaded only when there is none. Version 1.4
  // with build number 27 reads "v1.4(27)".
  if (!gameInfo) gameInfo = LumaFox::GameInfo::Load();
  if (debugInfo && gameInfo) debugInfo->SetText(platform::Format("v{0}({1})", gameInfo->buildVersion, gameInfo->buildNumber));
  UpdateSignInStatus();
}

void SettingView::OnClose() {
  UIView::OnClose();
  Unsubscribe();
}

// Covers a view destroyed without a close. After a close this does nothing, because the token is
// already 0.
void SettingView::OnDestroy() {
  Unsubscribe();
  UIView::OnDestroy();
}

// The token doubles as the "subscribed" flag. It is cleared even when the event listener is gone,
// so repeated calls are harmless and a later OnLoaded can subscribe again.
void SettingView::Unsubscribe() {
  if (!languageToken) return;
  if (auto* events = LumaFox::EventListener::Instance()) events->LanguageChangedEvents -= languageToken;
  languageToken = 0;
}

void SettingView::UpdateLanguage() { isDirty = true; }

// Several language changes before this runs cost one redraw. The name is set before the picture is
// checked, so a language without a sprite still shows its name and keeps the previous picture.
void SettingView::LateUpdate() {
  if (!isDirty) return;
  isDirty = false;
  auto* localization = LumaFox::Localization::Instance();
  LumaFox::LanguageInfo* info = localization ? localization->CurrentLanguageInfo() : nullptr;
  if (languageName && localization) languageName->SetText(LanguagesView::NativeName(localization->CurrentLanguage()));
  if (!languageImage || !info || !info->languageSprite) return;
  languageImage->SetSprite(info->languageSprite.get());
  // Must follow SetSprite, so that the size taken is the new picture's.
  languageImage->SetNativeSize();
}

// ---------------------------------------------------------------- sound switches

void SettingView::OnMusicButtonPressed() {
  // Every press counts as a dash, whichever way the switch goes, so keying in a code also toggles
  // the music.
  AddCheatSignal("1");
  if (auto* sound = LumaFox::SoundSystem::Instance()) {
    sound->OnEnableMusic(!sound->IsMusicEnable());
    UpdateMusicState(sound->IsMusicEnable());
  }
  PlayAccept();
}

void SettingView::OnSFXButtonPressed() {
  AddCheatSignal("0");
  if (auto* sound = LumaFox::SoundSystem::Instance()) {
    // The new state is worked out once and given to both effects and ambience, which keeps the two
    // in step even if they differed before.
    const bool on = !sound->IsSFXEnable();
    sound->OnEnableSFX(on);
    sound->OnEnableAmb(on);
    UpdateSFXState(on);
  }
  PlayAccept();
}

void SettingView::UpdateMusicState(bool on) {
  // ACTIVE is 0 and DEACTIVE is 1. If the template lists only one sprite, switching off asks for
  // index 1, fails the size check and leaves the picture as it was.
  const size_t look = on ? ACTIVE : DEACTIVE;
  if (musicButton && look < sprites.size()) musicButton->SetSprite(sprites[look].get());
}

void SettingView::UpdateSFXState(bool on) {
  const size_t look = on ? ACTIVE : DEACTIVE;
  if (sfxButton && look < sprites.size()) sfxButton->SetSprite(sprites[look].get());
}

// ---------------------------------------------------------------- Morse entry of the debug code

void SettingView::AddCheatSignal(const std::string& symbol) {
  currentCheatSignal += symbol;
  // The timer may still hold the pause since the previous letter. After a pause of 3 seconds,
  // without this reset the first symbol would already be past CHEAT_LETTER_TIME and be decoded
  // alone on the next step.
  if (currentCheatSignal.size() == 1) cheatSignalTimer = 0.0f;
  if (currentCheatSignal.size() >= 6) {
    // No letter has six symbols.
    currentCheatWord.clear();
    // The whole attempt is dropped, letters already matched included, and the next press starts a
    // new letter.
    currentCheatSignal.clear();
    cheatSignalTimer = 0.0f;
  }
}

void SettingView::Update() {
  // Polled each frame, so the buttons follow a sign-in or sign-out made elsewhere without an
  // event.
  UpdateSignInStatus();
  StepCheat(platform::Time::deltaTime());
}

// One timer serves two phases. While symbols are pending it measures the letter, counted from its
// first symbol and not extended by later ones: "1" then "0" inside one second gives "10", an n.
// With only a word pending it measures the pause, and 5 seconds without a new symbol forget the
// word.
void SettingView::StepCheat(float dt) {
  if (!currentCheatSignal.empty()) {
    cheatSignalTimer += dt;
    if (cheatSignalTimer >= CHEAT_LETTER_TIME) {
      cheatSignalTimer = 0.0f;
      EndLetter();
    }
  } else if (!currentCheatWord.empty()) {
    cheatSignalTimer += dt;
    if (cheatSignalTimer >= CHEAT_RESET_TIME) {
      currentCheatWord.clear();
      cheatSignalTimer = 0.0f;
    }
  }
}

void SettingView::EndLetter() {
  const auto& map = MorseCodeMap();
  auto found = map.find(currentCheatSignal);
  // Cleared before any exit, so the next letter starts empty whatever happens to this one.
  currentCheatSignal.clear();
  if (found == map.end()) {
    currentCheatWord.clear();
    return;
  }
  // Only the newest letter needs comparing, since the earlier ones were matched when they arrived.
  // For a code "ab", a is checked at index 0 and kept, then b at index 1 completes it. A wrong
  // letter clears the word and is not itself taken as the start of a new try.
  currentCheatWord += found->second;
  GameApplication* app = GameApplication::Instance();
  const std::string& code = app->GetDebugCode();
  // An empty code never matches.
  const size_t at = currentCheatWord.size() - 1;
  if (code.empty() || currentCheatWord.size() > code.size() || code[at] != currentCheatWord[at]) {
    currentCheatWord.clear();
    return;
  }
  if (currentCheatWord.size() == code.size()) {
    app->EnableDebugMode();
    if (debugInfo) debugInfo->SetText("Cheat Activated");
    // Emptied after success, so the code can be entered again from its first letter.
    currentCheatWord.clear();
    LumaFox::HapticFeedback::Generate(LumaFox::UIFeedbackType::Success);
    if (auto* sound = LumaFox::SoundSystem::Instance()) sound->PlaySFX(LumaFox::ExSoundIDs::SFX_LEVEL_COMPLETED);
  }
}

// ---------------------------------------------------------------- language and chat

void SettingView::OnLanguageButtonPressed() {
  PlayAccept();
  if (auto* ui = LumaFox::UIManager::Instance()) ui->PushView("UI/Views/LanguagesView", LumaFox::UILayer::FOREGROUND);
}

void SettingView::OnChatWithUsPressed() {
  PlayAccept();
  const std::string& configured = GameApplication::Instance()->discordLink;
  // A configured text that fails the web address check is never passed to OpenURL; the built-in
  // link opens instead, with a warning logged. An empty setting is normal and falls back without
  // one.
  if (!configured.empty() && BuildLinks::IsWebAddress(configured)) {
    platform::Application::OpenURL(configured);
    return;
  }
  if (!configured.empty()) platform::Log::Warning("The chat link is not a web address; the build's own is opened");
  platform::Application::OpenURL(std::string(BuildLinks::FALLBACK_CHAT));
}

// ---------------------------------------------------------------- sign-in

void SettingView::UpdateSignInStatus() {
  auto* accounts = LumaFox::AccountManager::Instance();
  const bool signedIn = accounts && accounts->HasLoggedIn();
  const auto& cloud = platform::cloud::CloudSettings::Current();
  // The cloud settings can select iOS on their own, and iOS wins: an Android device with IsIos()
  // true shows the Apple button, not the Google one. Without an account manager the player counts
  // as signed out.
  const bool ios = cloud.IsIos() || platform::Application::platform() == platform::RuntimePlatform::IPhonePlayer;
  const bool android = !ios && platform::Application::platform() == platform::RuntimePlatform::Android;
  if (!ios && !android) return;  // other platforms keep the template's buttons
  if (signOutButton) signOutButton->SetActive(signedIn);
  if (signInButtonApple) signInButtonApple->SetActive(!signedIn && ios);
  if (signInButtonGoogle) signInButtonGoogle->SetActive(!signedIn && android);
}

void SettingView::OnLoginGoogle() {
  platform::Log::Info("LOGIN GOOGLE");
  // While a sign-in is running, further presses are logged but start nothing; EndLogin lifts this.
  if (isLoggingIn) return;
  Login(SignInState::GOOGLE);
}

void SettingView::OnLoginApple() {
  platform::Log::Info("LOGIN APPLE");
  if (isLoggingIn) return;
  Login(SignInState::APPLE);
}

void SettingView::OnAnonymousLogin() {
  platform::Log::Info("LOGIN ANONYMOUS");
  if (isLoggingIn) return;
  Login(SignInState::ANONYMOUS);
}

// Shared by all three sign-in buttons. The provider check comes before the flag and the loading
// event are raised, so a refused attempt has nothing to undo.
void SettingView::Login(SignInState state) {
  // A provider that cannot sign in here says so instead of failing silently.
  if (const std::string why = platform::cloud::SignInProviders::UnavailableReason(LumaFox::SignInStateName(state));
      !why.empty()) {
    platform::Log::Error(why);
    PlayBack();
    if (Warning* toast = Warning::Get()) toast->TriggerText(why);
    return;
  }
  // Set before the account manager is called, so that a callback arriving at once finds the flag
  // to clear.
  isLoggingIn = true;
  if (auto* loading = loadingEvent.get()) loading->Raise(true);
  // Sent before the outcome is known, so it counts attempts, not successful sign-ins.
  if (auto* tracking = LumaFox::SDK::TrackingManager::Instance()) tracking->SendEvent("login", LumaFox::SignInStateName(state));
  auto* accounts = LumaFox::AccountManager::Instance();
  if (!accounts) {
    EndLogin();
    return;
  }
  platform::Ref<SettingView> self(this);
  // The first callback ends the sign-in and closes the screen, the second ends it and leaves the
  // screen open for another try, and the third ends it and asks through MergeView. They can arrive
  // after this view has gone, hence the test of self in each.
  accounts->Login(
      state, false,
      [self] {
        if (!self) return;
        self->EndLogin();
        self->OnClose();
      },
      [self] {
        if (self) self->EndLogin();
      },
      [self] {
        if (!self) return;
        self->EndLogin();
        auto* ui = LumaFox::UIManager::Instance();
        if (!ui) return;
        // Loading has already ended here, so it does not run on while the player decides. When
        // MergeView reports back it is closed first, then this screen.
        ui->PushView("UI/Views/MergeView", LumaFox::UILayer::FOREGROUND, [self](LumaFox::UIView* shown) {
          auto* merge = dynamic_cast<MergeView*>(shown);
          if (!merge) return;
          merge->Init([self](MergeView* view) {
            view->OnClose();
            if (self) self->OnClose();
          });
        });
      });
}

// Each way out of a started sign-in must come here; otherwise the sign-in buttons stay blocked and
// the loading event stays true.
void SettingView::EndLogin() {
  isLoggingIn = false;
  if (auto* loading = loadingEvent.get()) loading->Raise(false);
}

void SettingView::SignOut() {
  PlayAccept();
  if (auto* accounts = LumaFox::AccountManager::Instance()) accounts->Logout();
  // Shows the new state at once instead of waiting for the next Update.
  UpdateSignInStatus();
}

void SettingView::End() {
  if (auto* sound = LumaFox::SoundSystem::Instance()) sound->PlaySFX(LumaFox::ExSoundIDs::UI_BACK);
  OnClose();
}

// Only references set from outside are listed. The decoder state, isDirty, isLoggingIn and the
// language token are left out because they belong to one showing.
void SettingView::Fields(platform::FieldVisitor& v) {
  UIView::Fields(v);
  v("musicButton", musicButton)("sfxButton", sfxButton)("sprites", sprites)("crossPromoButton", crossPromoButton)(
      "signInButtonApple", signInButtonApple)("signInButtonGoogle", signInButtonGoogle)("signOutButton", signOutButton)(
      "languageImage", languageImage)("languageName", languageName)("gameInfo", gameInfo)("debugInfo", debugInfo)("loadingEvent", loadingEvent);
}
