#pragma once
// Data only: names the material meant for a mesh renderer. Content carries it;
// no code reads it.
#include <string>

#include "platform/core/Component.h"
#include "platform/render/Renderer.h"

namespace LumaFox {

class MaterialLoader : public platform::MonoBehaviour {
 public:
  std::string materialName;
  platform::Ref<platform::MeshRenderer> meshRenderer;

  void Fields(platform::FieldVisitor& v) override;
};

}  // namespace LumaFox
