// The settings view: its sound buttons as a Morse key for the debug code,
// and the community chat link.
#include <gtest/gtest.h>

#include "app/GameApplication.h"
#include "online/backend/GameInfo.h"
#include "platform/core/Application.h"
#include "platform/core/Resources.h"
#include "support/TestEngine.h"
#include "ui/sound/SoundSystem.h"
#include "ui/views/UIManager.h"
#include "views/SettingView.h"

namespace {

using LumaFox::UILayer;
using LumaFox::UIManager;

// Opens the settings view without the account service or a sound system. The Morse tests therefore
// also show that taps on the sound buttons count when there is no sound to switch.
class SettingViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Instantiate(platform::Resources::Load<platform::Prefab>("UI/UIManager"));
    t.Step();
    app = GameApplication::Instance();
    LumaFox::UIView* shown = nullptr;
    UIManager::Instance()->PushView("UI/Views/SettingView", UILayer::FOREGROUND,
                                    [&](LumaFox::UIView* v) { shown = v; });
    // The view may take some frames to arrive. After 60 the wait gives up, and the assertion below
    // fails the setup, so the test body does not run with a null view.
    for (int i = 0; i < 60 && !shown; ++i) t.Step();
    view = dynamic_cast<SettingView*>(shown);
    ASSERT_NE(view, nullptr);
  }

  // Plays a script on the key: "1" the music button (a dash), "0" the sound
  // button (a dot), "." one second without a tap, "_" five seconds.
  void Key(const std::string& script) {
    // Pauses are split into quarter-second frames (4 x 0.25 = 1 s, 20 x 0.25 = 5 s), so the view's
    // timers advance in small steps as they would in play. Other characters are ignored.
    for (char c : script) {
      if (c == '1') view->OnMusicButtonPressed();
      if (c == '0') view->OnSFXButtonPressed();
      if (c == '.') t.Step(4, 0.25f);
      if (c == '_') t.Step(20, 0.25f);
    }
  }

  testing_support::TestEngine t;
  GameApplication* app = nullptr;
  SettingView* view = nullptr;
};

// One script for the Morse key and the state it must leave behind.
struct MorseCase {
  const char* name;
  const char* code;    // the configuration's debug code
  const char* script;  // see Key()
  bool debugMode;
  const char* word;  // the letters kept afterwards
};

// A letter ends one second after its first symbol and is then compared with the code. With "et",
// "0." spells e, a right beginning, so "e" is kept; a second "0." makes "ee", which is wrong and
// empties the word. A full match empties it too, so an empty word alone does not tell success from
// failure.
const MorseCase kMorseCases[] = {
    {"OneDotIsE", "e", "0.", true, ""},
    {"SosInMorse", "sos", "000.111.000.", true, ""},
    {"DigitsToo", "a1", "01.01111.", true, ""},
    {"AWrongFirstLetterIsForgotten", "ab", "0.", false, ""},
    {"ARightFirstLetterIsKept", "et", "0.", false, "e"},
    {"ARightLetterThenAWrongOne", "et", "0.0.", false, ""},
    {"FiveSecondsOfSilenceForgetTheWord", "et", "0._1.", false, ""},
    {"AWaitUnderFiveSecondsKeepsIt", "et", "0...1.", true, ""},
    {"SixSymbolsWithoutAPauseClearEverything", "e", "000000", false, ""},
    {"ASignalNoLetterHasEmptiesTheWord", "ee", "0.1111.", false, ""},
    {"TooLongAWord", "e", "0.0.", true, ""},
    {"AnEmptyCodeNeverMatches", "", "0.", false, ""},
    {"CaseCounts", "E", "0.", false, ""},
};

class MorseTable : public SettingViewTest, public ::testing::WithParamInterface<MorseCase> {};

TEST_P(MorseTable, TheSoundButtonsSpellTheDebugCode) {
  const MorseCase& c = GetParam();
  // The code is set before the first tap, because each finished letter is compared with it at
  // once.
  app->SetDebugCode(c.code);
  Key(c.script);
  EXPECT_EQ(app->IsDebugMode(), c.debugMode);
  EXPECT_EQ(view->currentCheatWord, c.word);
  if (c.debugMode) {
    EXPECT_EQ(view->debugInfo->text(), "Cheat Activated");
    EXPECT_NE(app->GetTerminal(), nullptr);
  } else {
    EXPECT_NE(view->debugInfo->text(), "Cheat Activated");
  }
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Codes, MorseTable, ::testing::ValuesIn(kMorseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Tells two ways of timing apart. The dot falls at 0 s and the dash at 0.75 s; counted from the
// first symbol the letter ends at 1 s, counted from the last it would still be open then.
TEST_F(SettingViewTest, ALetterCountsItsSecondFromItsFirstSymbol) {
  app->SetDebugCode("a");
  view->OnSFXButtonPressed();
  t.Step(3, 0.25f);
  view->OnMusicButtonPressed();  // 0.75 s after the dot: still the same letter
  EXPECT_EQ(view->currentCheatSignal, "01");
  // Reaches exactly 1 s after the dot, when "01" is read as a and matches the code.
  t.Step(1, 0.25f);
  EXPECT_TRUE(app->IsDebugMode());
}

TEST_F(SettingViewTest, TheVersionLineShowsTheBuild) {
  ASSERT_TRUE(view->gameInfo);
  // Version 1.2 with build number 34 would read "v1.2(34)".
  EXPECT_EQ(view->debugInfo->text(), "v" + view->gameInfo->buildVersion + "(" + view->gameInfo->buildNumber + ")");
}

TEST_F(SettingViewTest, TheSoundSwitchesFlipTheSettingsAndShowTheirState) {
  platform::Instantiate(platform::Resources::Load<platform::Prefab>("Audio/SoundSystem"));
  t.Step();
  auto* sound = LumaFox::SoundSystem::Instance();
  ASSERT_NE(sound, nullptr);
  // The size is asserted before the two states are used as indexes into the list.
  ASSERT_EQ(view->sprites.size(), 2u);
  auto* on = view->sprites[SettingView::ACTIVE].get();
  auto* off = view->sprites[SettingView::DEACTIVE].get();
  ASSERT_TRUE(sound->IsMusicEnable());

  // The same tap switches the music and adds a dash to the Morse signal. No time is stepped in
  // this part, so the signal grows from "1" to "10" without being read as a letter.
  view->OnMusicButtonPressed();
  EXPECT_FALSE(sound->IsMusicEnable());
  EXPECT_EQ(view->musicButton->sprite(), off);
  EXPECT_EQ(view->currentCheatSignal, "1");

  view->OnSFXButtonPressed();
  EXPECT_FALSE(sound->IsSFXEnable());
  EXPECT_FALSE(sound->IsAmbEnable()) << "effects and ambience switch together";
  EXPECT_EQ(view->sfxButton->sprite(), off);
  EXPECT_EQ(view->currentCheatSignal, "10");

  // A second tap on each button must bring back both the setting and its picture.
  view->OnMusicButtonPressed();
  view->OnSFXButtonPressed();
  EXPECT_TRUE(sound->IsMusicEnable());
  EXPECT_TRUE(sound->IsSFXEnable());
  EXPECT_EQ(view->musicButton->sprite(), on);
  EXPECT_EQ(view->sfxButton->sprite(), on);
}

// A configured link and the address that must be opened for it.
struct ChatCase {
  const char* configured;
  const char* opened;
};

// Web addresses are opened unchanged, query included. Other schemes, an address without a host and
// one containing a space fall back to the built-in invitation.
TEST_F(SettingViewTest, ChatWithUsOpensOnlyWebAddresses) {
  const ChatCase cases[] = {
      {"https://chat.example/lumafox", "https://chat.example/lumafox"},
      {"http://chat.example/room?x=1", "http://chat.example/room?x=1"},
      {"", "https://discord.gg/lumafox"},
      {"file:///etc/passwd", "https://discord.gg/lumafox"},
      {"javascript:alert(1)", "https://discord.gg/lumafox"},
      {"https://", "https://discord.gg/lumafox"},
      {"https://chat.example/a b", "https://discord.gg/lumafox"},
      {"market://details?id=x", "https://discord.gg/lumafox"},
  };
  for (const ChatCase& c : cases) {
    SCOPED_TRACE(c.configured);
    // The link is changed while the view is already open, so the view has to read it at each
    // press.
    app->discordLink = c.configured;
    view->OnChatWithUsPressed();
    ASSERT_FALSE(platform::Application::openedURLs().empty());
    // The list keeps growing over the cases, so the address of the latest press is the last entry.
    EXPECT_EQ(platform::Application::openedURLs().back(), c.opened);
  }
}

}  // namespace
