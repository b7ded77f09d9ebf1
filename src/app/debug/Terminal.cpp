/*
 * Registers the console component by name during static initialisation.
 */
#include "app/debug/Terminal.h"

#include "platform/core/Registry.h"

namespace {
const auto kRegisterTerminal = platform::Register<Terminal>("Terminal");
}
