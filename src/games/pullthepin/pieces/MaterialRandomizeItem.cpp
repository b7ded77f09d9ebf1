/*
 * Turns the level's drawn background number into one material on the renderer, shared when
 * BeginGame asks for it or cloned for callers that want to alter it.
 */
#include "games/pullthepin/pieces/MaterialRandomizeItem.h"

#include "games/pullthepin/core/Game.h"
#include "platform/core/Registry.h"
#include "platform/render/Material.h"

namespace PullThePinGame {

void MaterialRandomizeItem::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  v("materials", materials)("mRenderer", mRenderer);
}

void MaterialRandomizeItem::BeginGame() {
  GameItem::BeginGame();
  if (Game* g = game.get()) SetMaterialID(g->randomizeBGID, true);
}

void MaterialRandomizeItem::SetMaterialID(int32_t index, bool isShare) {
  if (index < 0 || materials.empty() || !mRenderer) return;
  // With 3 materials, index 7 gives 7 % 3 = 1. Negative values have to be gone by here, since the
  // cast would make them huge.
  platform::Material* chosen = materials[static_cast<size_t>(index) % materials.size()].get();
  if (!chosen) return;
  if (!isShare) {
    // A copy of its own, so that changes to it stay on this piece.
    if (ownCopy_) platform::Destroy(ownCopy_.get());
    chosen = platform::Material::Create(chosen);
    ownCopy_ = chosen;
  }
  mRenderer->SetSharedMaterial(chosen);
}

void MaterialRandomizeItem::OnDestroy() {
  // Only the clone is owned here; the entries of materials are left alone.
  if (ownCopy_) platform::Destroy(ownCopy_.get());
  ownCopy_ = nullptr;
}

static auto registerPiece = platform::Register<MaterialRandomizeItem>("PullThePinGame.MaterialRandomizeItem");

}  // namespace PullThePinGame
