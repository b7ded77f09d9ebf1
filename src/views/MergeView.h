#pragma once
// The choice between the progress on this device and the one in the cloud,
// after a sign-in found both. It shows the cash of each side; without a cloud
// record its side reads "-" and cannot be chosen. The choice settles the
// account's conflict, and only a settled conflict replaces the game's
// progress with the chosen record.
#include <functional>

#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "ui/views/UIView.h"

class MergeView : public LumaFox::UIView {
 public:
  using EndCallback = std::function<void(MergeView*)>;
  static constexpr const char* MISSING = "-";

  platform::Ref<platform::Text> coinLocalText;
  platform::Ref<platform::Text> coinRemoteText;
  // The cloud side's button: not interactable without a cloud record.
  platform::Ref<platform::Button> remoteButton;
  EndCallback endCallback;

  // Shows both cash amounts and keeps `callback` for the end of the choice.
  void Init(EndCallback callback);
  // ---- bound to the template
  void SelectLocal();
  void SelectRemote();
  void End();

  bool HasRemoteRecord() const { return hasRemote; }
  void Fields(platform::FieldVisitor& v) override;

 private:
  void Choose(bool local);
  bool hasRemote = false;
  bool conflictResolved = false;
  bool ended = false;
};
