#pragma once
// The one entry point for haptic cues. This desktop build has no vibration
// motor, so a cue produces nothing; it is still kept in a short list of the
// latest cues so that tests and the debug console can see what was asked for.
#include <cstddef>
#include <vector>

#include "ui/sound/UIFeedbackType.h"

namespace LumaFox {

class HapticFeedback {
 public:
  static constexpr size_t kKeptCues = 32;

  static void Generate(UIFeedbackType type);

  // The latest cues, oldest first, at most kKeptCues of them.
  static const std::vector<UIFeedbackType>& LastCues();
  static void ClearCues();
};

}  // namespace LumaFox
