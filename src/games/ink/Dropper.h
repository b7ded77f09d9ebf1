#pragma once
// The dropper that follows the player's taps over the picture. Its liquid
// layers show the colours it holds, the top of the stack in layer 0 (nearest
// the tip); layer 0 shrinks while a pour empties it and grows while a suck
// fills it.
#include <vector>

#include "games/ink/Game.h"
#include "platform/render/Material.h"

namespace InkGame {

class Dropper : public GameItem {
 public:
  // The liquid layers, element 0 on top of the stack.
  std::vector<platform::Ref<platform::GameObject>> liquids;
  std::vector<platform::Ref<platform::Material>> liquidMaterials;
  platform::Vector3 originalLocalScale = platform::Vector3::one();

  void BeginGame() override;

  // Shows the colours of the stack, given bottom to top; a stack deeper than
  // the dropper shows its top colours only.
  void SetColors(const std::vector<platform::Color>& colors);
  void ResetColors();
  // Layer 0's scale, as a share of its size at the start.
  void UpdateFillAnim(float scale);
  // Liquid layers shown now.
  int ShownLayers() const;

  void Fields(platform::FieldVisitor& v) override;
};

}  // namespace InkGame
