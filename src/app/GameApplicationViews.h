#pragma once
// What the application asks of the views it drives. Views of the rooms above
// (the shop's reward screen) implement these, so the application reaches them
// through the UI manager without knowing them.

// A screen that can be told to leave by itself.
class ForceSkippableView {
 public:
  virtual ~ForceSkippableView() = default;
  virtual void SetForceSkip(bool skip) = 0;
};
