#pragma once
// Mirrors a row of a view for a right-to-left language: while the current
// language is Arabic, each listed rectangle swaps sides (anchors, pivot and
// horizontal offset reflected about the parent's centre) and each listed
// text swaps left and right alignment. It follows every language change.
#include <vector>

#include "ui/localization/LocalizedBehaviour.h"
#include "platform/ui/RectTransform.h"

namespace LumaFox {

class RightToLeftMirror : public LocalizedBehaviour {
 public:
  std::vector<platform::Ref<platform::RectTransform>> rects;
  std::vector<platform::Ref<platform::Text>> texts;

  static bool IsRightToLeft(const std::string& language) { return language == "AR"; }
  void Refresh() override;
  void Fields(platform::FieldVisitor& v) override;

 private:
  void Mirror();
  bool mirrored = false;
};

}  // namespace LumaFox
