/*
 * Submits the whole list to the UIManager in one loop and leaves it to the manager's queue to show
 * the views one after another.
 */
#include "ui/views/PushViewOnStart.h"

#include "foundation/Logger.h"
#include "platform/core/Registry.h"
#include "ui/views/UIManager.h"

namespace LumaFox {

namespace {
const auto kRegisterPushViewOnStart = platform::Register<PushViewOnStart>("LumaFox.PushViewOnStart");
}  // namespace

void PushViewOnStart::Start() {
  UIManager* manager = UIManager::Instance();
  if (!manager) {
    Logger::Error("No UIManager to push the start views on", "[UIManager]");
    return;
  }
  for (size_t i = 0; i < views.size(); ++i) {
    const bool last = i + 1 == views.size();
    // The callback copies what it needs and looks the manager up again, so it does not depend on
    // this component still existing.
    manager->PushView(views[i].path, views[i].layer, [last, confetti = triggerConfetti](UIView*) {
      if (last && confetti)
        if (UIManager* m = UIManager::Instance()) m->TriggerConfetti();
    });
  }
}

void PushViewOnStart::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("views", views)("triggerConfetti", triggerConfetti);
}

}  // namespace LumaFox
