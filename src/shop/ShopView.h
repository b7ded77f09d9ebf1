#pragma once
// The view over the home scene: the end-of-level reward screen (location
// RESULT, after a won level) and the shop reached from a level through the
// home button (location GAME). The in-game view sets `location` before each
// push and, at RESULT, polls CanGoNext() to move on to the next level.
//
// This is the shell of the screen: it covers the level (whose objects it
// deactivates while it shows, so the level waits), fades the screen in, and at
// RESULT lets the player go on with one tap of the continue button. The home
// scene, the cash reward and its video, the tabs and the item grid build on it.
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "ui/views/UIView.h"

class ShopView : public LumaFox::UIView {
 public:
  enum class Location : int32_t { START = 0, RESULT = 1, GAME = 2 };
  enum class State : int32_t {
    START = 0,
    VIEW_VIDEO = 1,
    ADD_CASH = 2,
    FINISH = 3,
    NEXT = 4,
    REDUCE_CASH = 5,
    ADD_EGG = 6,
    REDUCE_EGG = 7,
  };

  // Where the view was opened from; set by the in-game view before each push.
  static inline Location location = Location::START;

  State state = State::START;
  // ---- set on the template
  // The continue button (RESULT) and the back button (START, GAME).
  platform::Ref<platform::GameObject> continueButton;
  platform::Ref<platform::GameObject> backButton;
  // The view's visible root.
  platform::Ref<platform::GameObject> root;
  // The title shown at RESULT and at the other locations.
  platform::Ref<platform::GameObject> resultTitle;
  platform::Ref<platform::GameObject> shopTitle;

  // The reward screen allows going on.
  bool CanGoNext() const { return state == State::NEXT; }
  // Set once the reward has been paid (GameApplication::CheckShowATT): the
  // screen then leaves by itself.
  bool ForceSkip() const { return forceSkip; }
  void SetForceSkip(bool skip) { forceSkip = skip; }
  void SetState(State newState);

  // ---- bound to the template's buttons
  // Continue: at RESULT, goes on to the next level.
  void NextLevel();
  // Leaves the reward screen without the reward.
  void Skip();
  // Back: at RESULT the same as Skip; elsewhere the view closes itself.
  void Close();

  void Show();
  void Hide();

  // ---- view hooks
  void OnLoaded() override;
  void PlayShowAnimation() override;
  void PlayHideAnimation() override;
  void Fields(platform::FieldVisitor& v) override;

 private:
  static platform::Routine ShowRoutine(platform::Ref<ShopView> view);
  void HideLevel();
  void RestoreLevel();

  bool forceSkip = false;
  // Objects of the level scene hidden while the view shows.
  std::vector<platform::Ref<platform::GameObject>> visibleObjectCache;
};
