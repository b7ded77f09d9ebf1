/*
 * Gives every view its default behaviour and registers the methods that clips and buttons call by
 * name. Playing a show or hide animation fires a trigger and raises one shared flag, which
 * `IsInAnimation` reports until the matching end event clears it. Closing goes through the
 * manager, and the load and activation hooks are empty so that subclasses replace only what they
 * need.
 */
#include "ui/views/UIView.h"

#include "platform/core/Registry.h"
#include "ui/views/UIManager.h"

namespace LumaFox {

namespace {

// The show and hide clips of a view call these at their start and end; the
// close is bound to the views' close buttons.
const auto kRegisterUIView = platform::Register<UIView>("LumaFox.UIView")
                                 .Method("OnStartPlayingAnimShow", &UIView::OnStartPlayingAnimShow)
                                 .Method("OnEndPlayingAnimShow", &UIView::OnEndPlayingAnimShow)
                                 .Method("OnStartPlayingAnimHide", &UIView::OnStartPlayingAnimHide)
                                 .Method("OnEndPlayingAnimHide", &UIView::OnEndPlayingAnimHide)
                                 .Method("OnClose", &UIView::OnClose);

}  // namespace

void UIView::Awake() { animator = GetComponent<platform::Animator>(); }

bool UIView::IsInAnimation() { return isInMenuTransision; }

// Without an animator the flag stays down, so a view that has no clips never counts as animating.
// With one, only the end event lowers the flag again here, so a show clip has to call
// `OnEndPlayingAnimShow`.
void UIView::PlayShowAnimation() {
  if (!animator) return;
  animator->SetTrigger("Show");
  isInMenuTransision = true;
}

void UIView::OnStartPlayingAnimShow() {}

void UIView::OnEndPlayingAnimShow() { isInMenuTransision = false; }

void UIView::PlayHideAnimation() {
  if (!animator) return;
  animator->SetTrigger("Hide");
  isInMenuTransision = true;
}

void UIView::OnStartPlayingAnimHide() {}

void UIView::OnEndPlayingAnimHide() { isInMenuTransision = false; }

void UIView::OnLoaded() {}
void UIView::OnUnloaded() {}
void UIView::OnActivated() {}
void UIView::OnDeactivated() {}

// The view neither hides nor destroys itself here; it hands itself to the manager, and with no
// manager the call does nothing.
void UIView::OnClose() {
  if (UIManager* manager = UIManager::Instance()) manager->PopView(this);
}

bool UIView::IsActive() const { return gameObject() && gameObject()->activeSelf(); }

void UIView::SetActive(bool value) {
  if (gameObject()) gameObject()->SetActive(value);
}

void UIView::Destroy() {
  if (gameObject()) platform::Destroy(gameObject());
}

// Only `isFullscreen` is added to the base fields; the layer, animator and animation flag are set
// at run time.
void UIView::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("isFullscreen", isFullscreen);
}

}  // namespace LumaFox
