// The splash view: the logo fades in with the jingle 0.1 seconds in, and a
// pop waits for the minimum time and for the jingle (a jingle that never
// started counts as over, one that claims to play forever is waited for at
// most its clip's length and a second) before the fade-out.
#include <gtest/gtest.h>

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Time.h"
#include "support/TestEngine.h"
#include "ui/sound/SoundSystem.h"
#include "ui/views/UIManager.h"
#include "views/SplashScreen.h"

namespace {

using LumaFox::UILayer;
using LumaFox::UIManager;

constexpr float kDt = 0.02f;

class SplashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Instantiate(platform::Resources::Load<platform::Prefab>("UI/UIManager"));
    manager = UIManager::Instance();
    t.Step();
  }
  void WithSound() {
    platform::Instantiate(platform::Resources::Load<platform::Prefab>("Audio/SoundSystem"));
    t.Step();
    ASSERT_NE(LumaFox::SoundSystem::Instance(), nullptr);
  }
  // Pushes the splash; the clock counts from here.
  SplashScreen* Push() {
    start = platform::Time::unscaledTime();
    manager->PushView("UI/Views/Splash", UILayer::OVERLAY);
    auto found = platform::FindObjectsOfType<SplashScreen>();
    splash = found.empty() ? nullptr : found.front();
    return splash.get();
  }
  void Pop() {
    manager->PopView(UILayer::OVERLAY, [this] { gone = true; });
  }
  float Elapsed() const { return platform::Time::unscaledTime() - start; }
  void StepTo(float seconds) {
    while (Elapsed() < seconds - kDt / 2) t.Step(1, kDt);
  }
  // Seconds from the push until the popped splash is gone (-1: not within `limit`).
  float GoneAt(float limit = 20.0f) {
    while (Elapsed() < limit) {
      if (gone) return splash ? -2.0f : Elapsed();
      t.Step(1, kDt);
    }
    return -1.0f;
  }
  float JingleLength() const {
    auto* sound = LumaFox::SoundSystem::Instance();
    return sound->clips.at(0)->length();
  }

  testing_support::TestEngine t;
  UIManager* manager = nullptr;
  platform::Ref<SplashScreen> splash;
  bool gone = false;
  float start = 0.0f;
};

TEST_F(SplashTest, TheLogoFadesInAndTheJingleStartsATenthOfASecondIn) {
  WithSound();
  ASSERT_NE(Push(), nullptr);
  ASSERT_TRUE(splash->logo);
  EXPECT_FLOAT_EQ(splash->logo->canvasRendererColor().a, 0.0f);
  EXPECT_TRUE(splash->isInMenuTransision);
  StepTo(0.08f);
  EXPECT_FALSE(splash->sonicBrand);
  StepTo(0.12f);
  ASSERT_TRUE(splash->sonicBrand);
  EXPECT_TRUE(splash->sonicBrand->isPlaying());
  StepTo(0.96f);
  EXPECT_TRUE(splash->isInMenuTransision);
  StepTo(1.04f);
  EXPECT_FALSE(splash->isInMenuTransision);
  EXPECT_FLOAT_EQ(splash->logo->canvasRendererColor().a, 1.0f);
}

enum class Replay { NONE, ONCE, LOOPING };

struct PopCase {
  const char* name;
  bool sound;      // a sound system plays the jingle
  Replay replay;   // the jingle starts over at the pop; looping, it claims to play forever
  float poppedAt;  // seconds after the push
};

class SplashPop : public SplashTest, public ::testing::WithParamInterface<PopCase> {};

TEST_P(SplashPop, StaysForTheMinimumAndTheJingleThenFadesOut) {
  const PopCase& c = GetParam();
  if (c.sound) WithSound();
  ASSERT_NE(Push(), nullptr);
  const float fading = splash->fadingTime;
  StepTo(0.2f);
  float jingleEnds = 0.0f;  // when the splash may stop waiting for the jingle
  if (c.sound) {
    ASSERT_TRUE(splash->sonicBrand);
    jingleEnds = 0.1f + JingleLength();
  }
  StepTo(c.poppedAt);
  if (c.replay != Replay::NONE) {
    splash->sonicBrand->loop = c.replay == Replay::LOOPING;
    splash->sonicBrand->Play();
    jingleEnds = c.poppedAt + JingleLength();
  }
  Pop();
  const float waitFrom = std::max(c.poppedAt, SplashScreen::MINIMUM_SECONDS);
  float fadeFrom = std::max(waitFrom, jingleEnds);
  if (c.replay == Replay::LOOPING) fadeFrom = waitFrom + JingleLength() + SplashScreen::JINGLE_GRACE_SECONDS;

  StepTo(fadeFrom - 0.1f);
  ASSERT_TRUE(splash);
  EXPECT_FLOAT_EQ(splash->background->canvasRendererColor().a, 1.0f) << "fully visible until the fade";
  EXPECT_NEAR(GoneAt(), fadeFrom + fading, 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Cases, SplashPop,
                         ::testing::Values(PopCase{"JingleNeverStarted", false, Replay::NONE, 1.0f},
                                           PopCase{"JingleNeverStartedPoppedLate", false, Replay::NONE, 5.0f},
                                           PopCase{"JingleOverBeforeTheMinimum", true, Replay::NONE, 1.0f},
                                           PopCase{"JingleOverBeforeThePop", true, Replay::NONE, 8.0f},
                                           PopCase{"JinglePlaysPastTheMinimum", true, Replay::ONCE, 3.5f},
                                           PopCase{"JingleClaimsToPlayForever", true, Replay::LOOPING, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
