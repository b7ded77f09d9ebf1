#pragma once
// The settings screen ("UI/Views/SettingView", from the shop's settings
// button): music and sound switches, the language picker, the community chat,
// sign-in and sign-out, and the build version. The two sound buttons double as
// a Morse key (music a dash, sound a dot): a word equal to the game
// configuration's debug code turns debug mode on.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/events/BoolEvent.h"
#include "platform/render/Sprite.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/views/UIView.h"

namespace LumaFox {
class CrossPromoButton;
class GameInfo;
enum class SignInState : int32_t;
}  // namespace LumaFox

class SettingView : public LumaFox::UIView {
 public:
  static constexpr int ACTIVE = 0;
  static constexpr int DEACTIVE = 1;
  static constexpr float CHEAT_LETTER_TIME = 1.0f;
  static constexpr float CHEAT_RESET_TIME = 5.0f;

  platform::Ref<platform::Image> musicButton;
  platform::Ref<platform::Image> sfxButton;
  // The switched-on and switched-off looks, by ACTIVE and DEACTIVE.
  std::vector<platform::Ref<platform::Sprite>> sprites;
  platform::Ref<LumaFox::CrossPromoButton> crossPromoButton;
  platform::Ref<platform::GameObject> signInButtonApple;
  platform::Ref<platform::GameObject> signInButtonGoogle;
  platform::Ref<platform::GameObject> signOutButton;
  bool isLoggingIn = false;
  platform::Ref<platform::Image> languageImage;
  // The current language's own name beside its picture.
  platform::Ref<platform::Text> languageName;
  platform::Ref<LumaFox::GameInfo> gameInfo;
  platform::Ref<platform::Text> debugInfo;

  // Morse signal ("0" dot, "1" dash) to letter or digit.
  static const std::map<std::string, char>& MorseCodeMap();

  float cheatSignalTimer = 0.0f;
  std::string currentCheatSignal;
  std::string currentCheatWord;
  // Raised true while a sign-in runs, false when it ends.
  platform::Ref<LumaFox::BoolEvent> loadingEvent;
  bool isDirty = false;

  void OnLoaded() override;
  void OnClose() override;
  void UpdateLanguage();

  // ---- bound to the template
  void OnMusicButtonPressed();
  void OnSFXButtonPressed();
  void OnLanguageButtonPressed();
  void OnChatWithUsPressed();
  void OnLoginGoogle();
  void OnLoginApple();
  void OnAnonymousLogin();
  void SignIn() { OnLoginGoogle(); }
  void SignOut();
  void End();

  void UpdateMusicState(bool on);
  void UpdateSFXState(bool on);
  void UpdateSignInStatus();
  // One Morse symbol from a sound button; the per-frame step decodes letters.
  void AddCheatSignal(const std::string& symbol);
  void StepCheat(float dt);

  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;
  void Fields(platform::FieldVisitor& v) override;

 private:
  void Login(LumaFox::SignInState state);
  void EndLogin();
  void Unsubscribe();
  void EndLetter();
  int languageToken = 0;
};
