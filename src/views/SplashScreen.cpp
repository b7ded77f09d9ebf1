/*
 * Times the start-up splash with two coroutines, one for showing and one for hiding. OnLoaded
 * records the start time and makes the logos transparent; the show routine fades them in and
 * starts the jingle, remembering its source and clip. The hide routine uses those to decide how
 * long to wait before fading out. Each routine clears isInMenuTransision when it finishes, and
 * tests self after every wait because the view may have gone.
 */
#include "views/SplashScreen.h"

#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "ui/sound/SoundSystem.h"

namespace {
const auto kRegisterSplashScreen = platform::Register<SplashScreen>("SplashScreen");

// The brand jingle is the sound system's first clip.
constexpr int32_t kJingleSound = 0;

void Fade(const platform::Ref<platform::ui::Image>& image, float alpha, float seconds) {
  if (platform::ui::Image* graphic = image.get()) graphic->CrossFadeAlpha(alpha, seconds, true);
}
}  // namespace

void SplashScreen::OnLoaded() {
  UIView::OnLoaded();
  shownAt = platform::Time::unscaledTime();
  // A fade of zero seconds hides the logos at once. The background is left visible, so it covers
  // the screen from the start.
  Fade(logo, 0.0f, 0.0f);
  Fade(sublogo, 0.0f, 0.0f);
}

void SplashScreen::PlayShowAnimation() {
  isInMenuTransision = true;
  StartCoroutine(ShowRoutine(platform::Ref<SplashScreen>(this)));
}

void SplashScreen::PlayHideAnimation() {
  isInMenuTransision = true;
  StartCoroutine(HideRoutine(platform::Ref<SplashScreen>(this)));
}

platform::Routine SplashScreen::ShowRoutine(platform::Ref<SplashScreen> self) {
  const float fading = self->fadingTime;
  Fade(self->logo, 1.0f, fading);
  Fade(self->sublogo, 1.0f, fading);
  co_await platform::Seconds{JINGLE_DELAY};
  if (!self) co_return;
  if (auto* sound = LumaFox::SoundSystem::Instance()) {
    self->sonicBrand = sound->Play(LumaFox::SoundType::SFX, kJingleSound, false);
    if (platform::AudioSource* source = self->sonicBrand.get()) self->jingleClip = source->clip;
  }
  // The rest of the fade: with 1 second of fading and the 0.1 second delay, 0.9 remain, so the
  // transition ends with the fade.
  co_await platform::Seconds{fading - JINGLE_DELAY};
  if (self) self->isInMenuTransision = false;
}

bool SplashScreen::JingleHoldsTheSplash(float waited) const {
  // A jingle that never started, or whose source has moved on to another
  // sound, is over; a source that keeps claiming to play is trusted only for
  // the clip's length and a little more.
  const platform::AudioSource* source = sonicBrand.get();
  const platform::AudioClip* clip = jingleClip.get();
  // Comparing clips detects a source reused for another sound. For a clip of 2.5 seconds the wait
  // ends after 3.5 at the latest.
  if (!source || !clip || source->clip.get() != clip || !source->isPlaying()) return false;
  return waited < clip->length() + JINGLE_GRACE_SECONDS;
}

platform::Routine SplashScreen::HideRoutine(platform::Ref<SplashScreen> self) {
  // A splash popped after 1 second waits 2 more here. A vanished view also ends the wait, which
  // keeps the time test from using an empty reference.
  co_await platform::Until{[self] {
    return !self || platform::Time::unscaledTime() - self->shownAt >= MINIMUM_SECONDS;
  }};
  float waited = 0.0f;
  while (self && self->JingleHoldsTheSplash(waited)) {
    co_await platform::NextFrame{};
    waited += platform::Time::unscaledDeltaTime();
  }
  if (!self) co_return;
  const float fading = self->fadingTime;
  Fade(self->background, 0.0f, fading);
  Fade(self->logo, 0.0f, fading);
  Fade(self->sublogo, 0.0f, fading);
  co_await platform::Seconds{fading};
  if (self) self->isInMenuTransision = false;
}

void SplashScreen::Fields(platform::FieldVisitor& v) {
  UIView::Fields(v);
  v("logo", logo)("background", background)("sublogo", sublogo)("fadingTime", fadingTime)("sonicBrand", sonicBrand);
}
