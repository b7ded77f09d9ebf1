/*
 * Provides one shared toast, created on demand: Get finds or builds it, and TriggerText restarts
 * its animation with a new text.
 */
#include "views/Warning.h"

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Resources.h"
#include "ui/views/UIManager.h"

namespace {
const auto kRegisterWarning = platform::Register<Warning>("Warning").Method("TriggerText", &Warning::TriggerText);
}  // namespace

void Warning::TriggerText(const std::string& text) {
  if (animator) animator->SetTrigger("active");
  if (warning) warning->SetText(text);
}

Warning* Warning::Get() {
  if (Warning* existing = Instance()) return existing;
  LumaFox::UIManager* ui = LumaFox::UIManager::Instance();
  const auto layer = static_cast<size_t>(LumaFox::UILayer::OVERLAY);
  // The layer must exist in the list and have a transform before the toast can be attached.
  if (!ui || layer >= ui->LayerTransforms.size() || !ui->LayerTransforms[layer]) return nullptr;
  auto* prefab = platform::Resources::Load<platform::Prefab>(TEMPLATE);
  if (!prefab) return nullptr;
  platform::GameObject* object = platform::Instantiate(prefab, ui->LayerTransforms[layer].get(), false);
  // Callers must handle null, which also comes back when the template is missing or has no Warning
  // component.
  return object ? object->GetComponent<Warning>() : nullptr;
}

void Warning::Fields(platform::FieldVisitor& v) {
  SingletonMonoBehavior::Fields(v);
  v("animator", animator)("warning", warning);
}
