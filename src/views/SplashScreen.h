#pragma once
// The view that covers the screen while the game starts: the logo fades in,
// the brand jingle plays, and when the view is popped it waits for the jingle
// to end before everything fades out, never earlier than MINIMUM_SECONDS
// after it appeared. Resource path "UI/Views/Splash".
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Routine.h"
#include "platform/ui/Image.h"
#include "ui/views/UIView.h"

class SplashScreen : public LumaFox::UIView {
 public:
  // The splash stays at least this long after it was shown, however early it is popped.
  static constexpr float MINIMUM_SECONDS = 3.0f;
  // Seconds after the jingle's clip length that the hide animation still waits
  // for a jingle that claims to be playing.
  static constexpr float JINGLE_GRACE_SECONDS = 1.0f;
  // Delay of the jingle into the logo's fade-in.
  static constexpr float JINGLE_DELAY = 0.1f;

  platform::Ref<platform::ui::Image> logo;
  platform::Ref<platform::ui::Image> background;
  platform::Ref<platform::ui::Image> sublogo;  // optional
  float fadingTime = 1.0f;
  // The brand jingle while it plays; none when it did not start.
  platform::Ref<platform::AudioSource> sonicBrand;

  void OnLoaded() override;
  void PlayShowAnimation() override;
  void PlayHideAnimation() override;
  void Fields(platform::FieldVisitor& v) override;

 private:
  static platform::Routine ShowRoutine(platform::Ref<SplashScreen> self);
  static platform::Routine HideRoutine(platform::Ref<SplashScreen> self);
  // Whether the hide animation still waits for the jingle, `waited` seconds after it began waiting.
  bool JingleHoldsTheSplash(float waited) const;

  platform::Ref<platform::AudioClip> jingleClip;
  double shownAt = 0.0;
};
