#pragma once
// What the application asks of the views it drives. Views of the rooms above
// (the shop's reward screen) take these on, so the application reaches them
// through the UI manager without knowing them.

// A screen that can be told to leave by itself; the screen reads the flag
// and clears it once it has left.
class ForceSkippableView {
 public:
  bool ForceSkip() const { return forceSkip; }
  void SetForceSkip(bool skip) { forceSkip = skip; }

 protected:
  bool forceSkip = false;
};
