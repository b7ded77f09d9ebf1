#pragma once
// The ear of the scene. Sounds carry no position here, so the listener only
// stands for the output: its static volume scales every sound and its static
// pause holds them all. One active listener is expected; more are reported.
#include "platform/core/Component.h"

namespace platform {

class AudioListener : public Behaviour {
 public:
  static float volume();
  static void SetVolume(float volume);  // 0 to 1
  static bool pause();
  static void SetPause(bool paused);

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace platform
