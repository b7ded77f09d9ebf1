/*
 * Collects a model's materials once and drives their dissolve through one shader float.
 * SetUpDissolve has to fill the list first; SetDissolveAmount then only walks it.
 */
#include "games/pullthepin/badboys/Dissolve.h"

#include "platform/core/GameObject.h"

namespace PullThePinGame {

namespace {
constexpr const char* kKeyword = "ENABLE_DISSOLVE";
constexpr const char* kTexture = "_DissolveTex";
constexpr const char* kAmount = "_Amount";
}  // namespace

void SetUpDissolve(std::vector<platform::Ref<platform::Material>>& materials, platform::Renderer* meshRenderer,
                   platform::Texture* dissolveTexture, platform::Transform* modelRoot) {
  // The renderers' own copies: a shared material would dissolve every model that uses it.
  auto take = [&materials](platform::Renderer* r) {
    for (platform::Material* m : r->materials())
      if (m) materials.emplace_back(m);
  };
  // A filled list is kept, so a repeated call takes no more materials but still puts the amount
  // back to 0.
  if (materials.empty() && meshRenderer) {
    take(meshRenderer);
    // The main renderer may itself lie below the root; it is skipped there so its materials aren't
    // listed twice.
    if (modelRoot)
      for (platform::MeshRenderer* part : modelRoot->gameObject()->GetComponentsInChildren<platform::MeshRenderer>(true))
        if (part != meshRenderer) take(part);
  }
  for (const auto& ref : materials) {
    platform::Material* m = ref.get();
    if (!m) continue;
    m->EnableKeyword(kKeyword);
    m->SetTexture(kTexture, dissolveTexture);
    m->SetFloat(kAmount, 0.0f);
  }
}

// The amount is passed on unclamped, so callers keep it in range.
void SetDissolveAmount(const std::vector<platform::Ref<platform::Material>>& materials, float amount) {
  for (const auto& ref : materials)
    if (platform::Material* m = ref.get()) m->SetFloat(kAmount, amount);
}

}  // namespace PullThePinGame
