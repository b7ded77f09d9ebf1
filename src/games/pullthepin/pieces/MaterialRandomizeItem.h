#pragma once
// A background piece that wears the level's random background variant: one
// of its materials, picked by the level's draw modulo their number.
#include <cstdint>
#include <vector>

#include "games/pullthepin/core/GameItem.h"
#include "platform/render/Renderer.h"

namespace PullThePinGame {

class MaterialRandomizeItem : public GameItem {
 public:
  std::vector<platform::Ref<platform::Material>> materials;
  platform::Ref<platform::Renderer> mRenderer;

  // Nothing for a negative index; otherwise materials[index % count], shared
  // or as a copy of this renderer's own.
  void SetMaterialID(int32_t index, bool isShare);
  int32_t GetMaxBG() const { return static_cast<int32_t>(materials.size()); }

  void Fields(platform::FieldVisitor& v) override;
  void BeginGame() override;
  void OnDestroy() override;

 private:
  platform::Ref<platform::Material> ownCopy_;
};

}  // namespace PullThePinGame
