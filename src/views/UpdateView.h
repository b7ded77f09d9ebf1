#pragma once
// The prompt to install a newer store build: its update button opens the
// game's store page; the close button pops it. Full-screen, with a
// cross-promotion tile that may show a native ad while the overlay is empty.
#include "ui/views/UIView.h"

namespace LumaFox {
class CrossPromoButton;
class GameInfo;
}  // namespace LumaFox

class UpdateView : public LumaFox::UIView {
 public:
  // Kept with the template; nothing reads it.
  platform::Ref<LumaFox::GameInfo> gameInfo;
  platform::Ref<LumaFox::CrossPromoButton> crossPromoButton;

  void OnLoaded() override;
  void OnUpdateButtonPressed();
  void Fields(platform::FieldVisitor& v) override;
};
