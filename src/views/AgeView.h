#pragma once
// The age gate at the first start: a vertical list that snaps to one age at a
// time (100 at the top down to 1), opening on 50. Agreeing stores the age
// once and sends it to analytics; the banner ad stays hidden meanwhile.
#include <cstdint>

#include "platform/core/GameObject.h"
#include "platform/ui/SnapScrollList.h"
#include "platform/ui/Text.h"
#include "ui/views/UIView.h"

class AgeView : public LumaFox::UIView {
 public:
  platform::Ref<platform::SnapScrollList> VSS;
  // The entry template (an inactive object of the view with a text).
  platform::Ref<platform::GameObject> AgeButton;
  int32_t startAge = 100;
  int32_t endAge = 1;
  // The consent line under the list ("UI_AGE_CONSENT_TERM").
  platform::Ref<platform::Text> consentDesc;
  // The age shown.
  int32_t age = 50;
  bool isActionPressed = false;
  bool isClosed = false;

  // The list's entry-changed event: the age in the text of the entry shown.
  void PageChange(int page);
  // Only the first press counts, until the loading indicator is hidden again.
  void OnAgreePressed();
  void OnShowLoading(bool shown);
  // Open the privacy policy and the terms of use (build settings).
  void OnPrivacyButtonPressed();
  void OnTermsButtonPressed();
  // The arrows: one year older (the entry above) or younger (the entry below).
  void OnOlderPressed();
  void OnYoungerPressed();
  // Adds an entry, or removes the entry shown; nothing calls them.
  void AddButton();
  void RemoveButton();

  void OnLoaded() override;
  // A banner asked for while the gate is open (the level starting under it,
  // the start-up's banner step) is hidden again: it never shows under the gate.
  void LateUpdate() override;
  void OnUnloaded() override;
  void OnClose() override;
  void Fields(platform::FieldVisitor& v) override;

 private:
  platform::GameObject* MakeEntry(int32_t shownAge);
};
