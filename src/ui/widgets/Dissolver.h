#pragma once
// Fades a renderer out over DISAPPEAR_TIMER seconds by eating it away along a
// noise texture: its own material copies get "_DissolveTex" and an "_Amount"
// that grows from 0 to 1 while the keyword "ENABLE_DISSOLVE" is on.
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"

namespace LumaFox {

class Dissolver : public platform::MonoBehaviour {
 public:
  static constexpr float DISAPPEAR_TIMER = 0.5f;

  // None: the renderer on this object.
  platform::Ref<platform::Renderer> meshRenderer;
  platform::Ref<platform::Texture2D> dissolveTexture;
  std::vector<platform::Ref<platform::Material>> materials;
  float ticker = 0.0f;
  // Set by the first StartDissolver; the dissolve runs from then on.
  bool canStart = false;

  // Starts the dissolve (once).
  void StartDissolver();
  // Advances the dissolve by dt; true once it is over, false before it started.
  bool UpdateDissolveStatus(float dt);

  void Start() override;
  void Fields(platform::FieldVisitor& v) override;

 private:
  // Takes the renderer's own material copies and readies them (once).
  void PrepareMaterials();
  bool prepared_ = false;
};

}  // namespace LumaFox
