/*
 * Registers a component that holds a material name and a renderer reference, and lists both as
 * fields after the base ones.
 */
#include "ui/widgets/MaterialLoader.h"

#include "platform/core/Registry.h"

namespace LumaFox {

namespace {
const auto kRegisterMaterialLoader = platform::Register<MaterialLoader>("LumaFox.MaterialLoader");
}  // namespace

void MaterialLoader::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("materialName", materialName)("meshRenderer", meshRenderer);
}

}  // namespace LumaFox
