#include "online/accounts/AccountManager.h"

#include "platform/core/Registry.h"

namespace LumaFox {

namespace {
const auto kRegisterAccountManager = platform::Register<AccountManager>("LumaFox.AccountManager");
}

platform::Routine AccountManager::Init() { co_return; }

}  // namespace LumaFox
