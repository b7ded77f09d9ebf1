#pragma once
// The rating prompt, shown once per install after enough finished levels:
// its rating button opens the game's store page; the close button pops it.
#include "ui/views/UIView.h"

class RateView : public LumaFox::UIView {
 public:
  void OnRatingButtonPressed();
};
