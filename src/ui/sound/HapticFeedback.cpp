#include "ui/sound/HapticFeedback.h"

namespace LumaFox {

namespace {
std::vector<UIFeedbackType>& Cues() {
  static std::vector<UIFeedbackType> cues;
  return cues;
}
}  // namespace

void HapticFeedback::Generate(UIFeedbackType type) {
  // A platform with a haptic output would play the cue here.
  auto& cues = Cues();
  if (cues.size() >= kKeptCues) cues.erase(cues.begin());
  cues.push_back(type);
}

const std::vector<UIFeedbackType>& HapticFeedback::LastCues() { return Cues(); }

void HapticFeedback::ClearCues() { Cues().clear(); }

}  // namespace LumaFox
