/*
 * Forwards HUD requests to the widgets set on the template; a request whose widget is not set does
 * nothing. The result icon runs in a cycle: loading subscribes to its finish event and hides it,
 * ShowResult brings it up and starts its animation, and the finish event hides it again. Unloading
 * drops the subscription.
 */
#include "views/GeneralHUD.h"

#include "platform/core/Registry.h"

namespace {
const auto kRegisterGeneralHUD = platform::Register<GeneralHUD>("GeneralHUD")
                                     .Method("SetVisibility", &GeneralHUD::SetVisibility)
                                     .Method("ShowResult", &GeneralHUD::ShowResult)
                                     .Method("NextTarget", &GeneralHUD::NextTarget)
                                     .Method("SetTarget", &GeneralHUD::SetTarget)
                                     .Method("Reset", &GeneralHUD::Reset)
                                     .Method("SetText", &GeneralHUD::SetText)
                                     .Method("HideText", &GeneralHUD::HideText);
}  // namespace

void GeneralHUD::OnLoaded() {
  UIView::OnLoaded();
  if (resultIcon) {
    // Zero means not subscribed, so a second load without an unload in between adds no second
    // handler.
    if (!resultIconToken_) {
      platform::Ref<GeneralHUD> self(this);
      resultIconToken_ = resultIcon->OnFinishPlaying += [self] {
        if (self) self->OnResultIconFinished();
      };
    }
    resultIcon->SetActive(false);
  }
}

void GeneralHUD::OnUnloaded() {
  if (resultIcon && resultIconToken_) resultIcon->OnFinishPlaying -= resultIconToken_;
  // Cleared so that the next OnLoaded subscribes again.
  resultIconToken_ = 0;
  UIView::OnUnloaded();
}

void GeneralHUD::SetVisibility(bool visible) {
  if (content) content->SetActive(visible);
}

void GeneralHUD::ShowResult(bool isWin) {
  if (!resultIcon) return;
  // Loading and the end of an animation leave the icon inactive, so it is activated before it gets
  // its picture and plays.
  resultIcon->SetActive(true);
  resultIcon->RandomizeIcon(isWin);
  resultIcon->PlayAnimation(isWin);
}

void GeneralHUD::OnResultIconFinished() {
  if (resultIcon) resultIcon->SetActive(false);
}

void GeneralHUD::NextTarget() {
  if (targetUpdater) targetUpdater->NextTarget();
}

void GeneralHUD::SetTarget(int target) {
  if (targetUpdater) targetUpdater->SetTarget(target);
}

void GeneralHUD::Reset() {
  if (targetUpdater) targetUpdater->Reset();
}

void GeneralHUD::SetText(const std::string& text) {
  // The text goes in before the object is shown, so a hidden hint does not reappear with its
  // previous wording.
  if (hintText) hintText->SetText(text);
  if (hintObject) hintObject->SetActive(true);
}

void GeneralHUD::HideText() {
  if (hintObject) hintObject->SetActive(false);
}

void GeneralHUD::Fields(platform::FieldVisitor& v) {
  UIView::Fields(v);
  v("content", content)("resultIcon", resultIcon)("targetUpdater", targetUpdater)("hintObject", hintObject)(
      "hintText", hintText);
}
