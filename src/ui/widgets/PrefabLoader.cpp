/*
 * Registers a component that holds an item name and a transform reference, and lists both as
 * fields after the base ones.
 */
#include "ui/widgets/PrefabLoader.h"

#include "platform/core/Registry.h"

namespace LumaFox {

namespace {
const auto kRegisterPrefabLoader = platform::Register<PrefabLoader>("LumaFox.PrefabLoader");
}  // namespace

void PrefabLoader::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("itemName", itemName)("display", display);
}

}  // namespace LumaFox
