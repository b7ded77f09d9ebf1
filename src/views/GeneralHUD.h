#pragma once
// A plain level HUD ("UI/Views/GeneralHUD"): its content can be shown or
// hidden, it pops a random win or lose icon that hides itself when its
// animation ends, it carries a current-of-maximum counter, and a hint line.
#include <string>

#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"
#include "ui/views/UIView.h"
#include "ui/widgets/TargetUpdater.h"
#include "views/ResultIcon.h"

class GeneralHUD : public LumaFox::UIView {
 public:
  // Everything the HUD shows besides the result icon.
  platform::Ref<platform::GameObject> content;
  platform::Ref<ResultIcon> resultIcon;
  platform::Ref<LumaFox::TargetUpdater> targetUpdater;
  // The hint: its object is shown by SetText and hidden by HideText.
  platform::Ref<platform::GameObject> hintObject;
  platform::Ref<platform::Text> hintText;

  void OnLoaded() override;
  void OnUnloaded() override;

  void SetVisibility(bool visible);
  void ShowResult(bool isWin);
  void NextTarget();
  void SetTarget(int target);
  void Reset();
  void SetText(const std::string& text);
  void HideText();

  void Fields(platform::FieldVisitor& v) override;

 private:
  void OnResultIconFinished();
  int resultIconToken_ = 0;
};
