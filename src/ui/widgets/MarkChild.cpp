/*
 * Registers the marker component under its name; it adds no behaviour.
 */
#include "ui/widgets/MarkChild.h"

#include "platform/core/Registry.h"

namespace LumaFox {

namespace {
const auto kRegisterMarkChild = platform::Register<MarkChild>("LumaFox.MarkChild");
}  // namespace

}  // namespace LumaFox
