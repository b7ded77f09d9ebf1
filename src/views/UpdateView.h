#pragma once
// The prompt to install a newer store build: its update button opens the
// game's store page; the close button pops it. Full-screen.
#include "ui/views/UIView.h"

class UpdateView : public LumaFox::UIView {
 public:
  void OnUpdateButtonPressed();
};
