#include "views/NewVersionChecker.h"

#include "platform/core/Registry.h"

namespace {
const auto kRegisterNewVersionChecker = platform::Register<NewVersionChecker>("NewVersionChecker");
}  // namespace
