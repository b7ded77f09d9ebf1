/*
 * Shows the canvas's colour stack as liquid layers, with the top of the stack on the first layer.
 * BeginGame records the materials and the full scale that the other methods use, so it has to come
 * first. SetColors redraws all layers from a list, and UpdateFillAnim then scales just the first
 * one while a pour or suck runs.
 */
#include "games/ink/Dropper.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/render/Renderer.h"

namespace InkGame {

void Dropper::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  v("liquids", liquids);
}

void Dropper::BeginGame() {
  GameItem::BeginGame();
  // Taken once: a second begin must not record a layer scaled by a running pour.
  if (liquidMaterials.empty()) {
    for (auto& l : liquids) {
      platform::GameObject* go = l.get();
      platform::Renderer* r = go ? go->GetComponentInChildren<platform::Renderer>(true) : nullptr;
      // A missing layer still adds a null entry, so both lists keep the same indices.
      liquidMaterials.push_back(r ? r->material() : nullptr);
    }
    if (!liquids.empty() && liquids[0]) originalLocalScale = liquids[0]->transform()->localScale();
  }
  ResetColors();
}

void Dropper::ResetColors() {
  for (auto& l : liquids) {
    platform::GameObject* go = l.get();
    if (!go) continue;
    if (auto* r = go->GetComponentInChildren<platform::Renderer>(true)) r->SetEnabled(false);
    // Undoes the scale a finished pour left on the first layer, which would otherwise hide the
    // next colour.
    go->transform()->SetLocalScale(originalLocalScale);
  }
}

void Dropper::SetColors(const std::vector<platform::Color>& colors) {
  ResetColors();
  // The input has the top last: {red, blue} puts blue on layer 0 and red on layer 1.
  std::vector<platform::Color> topFirst(colors.rbegin(), colors.rend());
  // Colours deeper than the number of layers are not shown.
  const size_t shown = std::min(topFirst.size(), liquids.size());
  for (size_t i = 0; i < shown; ++i) {
    platform::GameObject* go = liquids[i].get();
    if (!go) continue;
    if (auto* r = go->GetComponentInChildren<platform::Renderer>(true)) r->SetEnabled(true);
    if (i < liquidMaterials.size())
      if (platform::Material* m = liquidMaterials[i].get()) m->SetColor("_Color", topFirst[i]);
  }
}

void Dropper::UpdateFillAnim(float scale) {
  if (liquids.empty() || !liquids[0]) return;
  // Scales from the recorded size, not the current one, so calls in successive frames do not
  // multiply up.
  liquids[0]->transform()->SetLocalScale(originalLocalScale * scale);
}

int Dropper::ShownLayers() const {
  int n = 0;
  for (const auto& l : liquids) {
    const platform::GameObject* go = l.get();
    const auto* r = go ? go->GetComponentInChildren<platform::Renderer>(true) : nullptr;
    n += r && r->enabled() ? 1 : 0;
  }
  return n;
}

namespace {
const auto kRegisterDropper = platform::Register<Dropper>("InkGame.Dropper");
}  // namespace

}  // namespace InkGame
