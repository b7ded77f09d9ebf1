#pragma once
// The base of every screen of the game. The view manager creates a view from
// its template, calls these hooks as the view is shown, covered, uncovered and
// removed, and waits while `IsInAnimation()` holds. Views with an animator get
// the triggers "Show" and "Hide"; their clips call OnStartPlayingAnim... and
// OnEndPlayingAnim... (clip events of those names) at their start and end.
#include "platform/anim/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "ui/views/UILayer.h"

namespace LumaFox {

class UIView : public platform::MonoBehaviour {
 public:
  // The view covers the views below it, which are hidden while it is on top.
  bool isFullscreen = true;
  // The view is playing its show or hide animation (the spelling is the game's own).
  bool isInMenuTransision = false;
  // Taken from the view's own object when the component is created.
  platform::Ref<platform::Animator> animator;
  // The layer the view was pushed on.
  UILayer layer = UILayer::BACKGROUND;

  // Creation hook: subclasses that replace it call this first.
  void Awake() override;

  virtual bool IsInAnimation();
  virtual void PlayShowAnimation();
  virtual void OnStartPlayingAnimShow();
  virtual void OnEndPlayingAnimShow();
  virtual void PlayHideAnimation();
  virtual void OnStartPlayingAnimHide();
  virtual void OnEndPlayingAnimHide();
  virtual void OnLoaded();
  virtual void OnUnloaded();
  virtual void OnActivated();
  virtual void OnDeactivated();
  // Pops the top view of this view's layer (buttons bind to it).
  virtual void OnClose();

  bool IsActive() const;
  void SetActive(bool value);
  // Destroys the view's object.
  void Destroy();
  void SetLayer(UILayer value) { layer = value; }
  UILayer GetLayer() const { return layer; }

  void Fields(platform::FieldVisitor& v) override;
};

}  // namespace LumaFox
