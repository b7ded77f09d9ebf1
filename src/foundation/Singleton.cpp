/*
 * Gives a type's readable name without its namespaces, or its raw name if demangling fails.
 */
#include "foundation/Singleton.h"

#include <cxxabi.h>

#include <cstdlib>

namespace LumaFox::Utilities::detail {

std::string DemangledSimpleName(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string full = status == 0 && demangled ? demangled : type.name();
  // __cxa_demangle allocates with malloc, so the buffer needs free; null is allowed.
  std::free(demangled);
  auto pos = full.rfind("::");
  return pos == std::string::npos ? full : full.substr(pos + 2);
}

}  // namespace LumaFox::Utilities::detail
