/*
 * Readies a renderer's materials once, then drives their dissolve amount from a timer. The
 * component has no update of its own: after `StartDissolver`, its owner calls
 * `UpdateDissolveStatus` with the elapsed time until it returns true.
 */
#include "ui/widgets/Dissolver.h"

#include <algorithm>

#include "platform/core/Registry.h"

namespace LumaFox {

namespace {
const auto kRegisterDissolver =
    platform::Register<Dissolver>("LumaFox.Dissolver").Method("StartDissolver", &Dissolver::StartDissolver);

constexpr const char* kKeyword = "ENABLE_DISSOLVE";
}  // namespace

void Dissolver::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("meshRenderer", meshRenderer)("dissolveTexture", dissolveTexture);
}

void Dissolver::Start() { PrepareMaterials(); }

void Dissolver::PrepareMaterials() {
  if (prepared_) return;
  // Set before the renderer is looked up, so a failed lookup isn't tried again.
  prepared_ = true;
  if (!meshRenderer) meshRenderer = GetComponent<platform::Renderer>();
  platform::Renderer* r = meshRenderer.get();
  if (!r) return;
  // Own copies, so that other objects sharing the materials stay whole.
  materials.clear();
  for (platform::Material* m : r->materials()) {
    if (!m) continue;
    m->SetTexture("_DissolveTex", dissolveTexture.get());
    m->SetFloat("_Amount", 0.0f);
    m->DisableKeyword(kKeyword);
    materials.emplace_back(m);
  }
}

void Dissolver::StartDissolver() {
  if (canStart) return;
  // Started before this component first ran: the materials are readied now.
  PrepareMaterials();
  canStart = true;
  ticker = 0.0f;
  for (auto& m : materials)
    if (m) m->EnableKeyword(kKeyword);
}

bool Dissolver::UpdateDissolveStatus(float dt) {
  if (!canStart) return false;
  if (ticker >= DISAPPEAR_TIMER) return true;
  ticker += dt;
  // The factor 2 is tied to the 0.5 s duration: at 0.1 s the amount is 0.2, and it reaches 1 just
  // as the timer ends. Change both together. The cap covers a last step that overshoots.
  const float amount = std::min(2.0f * ticker, 1.0f);
  for (auto& m : materials)
    if (m) m->SetFloat("_Amount", amount);
  return ticker >= DISAPPEAR_TIMER;
}

}  // namespace LumaFox
