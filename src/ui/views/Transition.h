#pragma once
// A stand-alone cross-fade over the whole screen: fades its image in (covering
// the screen and catching touches), then out again. The template
// "UI/Transition" carries it with its canvas and image. One fade at a time: a
// request during a fade is refused with a warning.
#include <functional>

#include "foundation/Singleton.h"
#include "platform/core/Routine.h"
// The renderer's headers that name its pixel record Image come before the
// UI image, which shares the name.
#include "platform/render/RenderSystem.h"
#include "platform/ui/Image.h"


namespace LumaFox {

class Transition : public Utilities::SingletonMonoBehavior<Transition> {
 public:
  // The full-screen image; fully transparent once the component is created.
  platform::Ref<platform::ui::Image> Screen;
  // Seconds of a fade.
  float fadeTime = 1.0f;

  bool IsInTransition() const { return isInTransition; }

  // Covers the screen over `speed` seconds (-1: fadeTime), then calls `callback`.
  void TriggerTransitionIn(std::function<void()> callback = {}, float speed = -1.0f);
  // Uncovers the screen over fadeTime seconds (`speed` is not used), then calls `callback`.
  void TriggerTransitionOut(std::function<void()> callback = {}, float speed = -1.0f);

  void Awake() override;
  void Fields(platform::FieldVisitor& v) override;

 private:
  platform::Routine FadeRoutine(float alpha, float seconds, bool catchTouchesAfter, std::function<void()> callback);
  bool isInTransition = false;
};

}  // namespace LumaFox
