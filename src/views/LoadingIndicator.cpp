/*
 * Shows or hides the panel on request and turns the spinner each frame while the panel is active.
 */
#include "views/LoadingIndicator.h"

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Serialization.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace {
const auto kRegisterLoadingIndicator =
    platform::Register<LoadingIndicator>("LoadingIndicator").Method("Show", &LoadingIndicator::Show);
}  // namespace

void LoadingIndicator::Show(bool shown) {
  if (panel) panel->SetActive(shown);
}

bool LoadingIndicator::IsShown() const { return panel && panel->activeSelf(); }

void LoadingIndicator::Update() {
  if (!IsShown() || !spinner) return;
  // Unscaled time keeps the spinner turning while the game's time scale is zero. A frame of 0.1 s
  // turns it by -27 degrees about z.
  spinner->transform()->Rotate(platform::Vector3(0, 0, -SPIN_SPEED * platform::Time::unscaledDeltaTime()));
}

void LoadingIndicator::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("panel", panel)("spinner", spinner);
}
