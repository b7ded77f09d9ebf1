/*
 * Builds the wrapper by plain concatenation: [1,2] becomes { "array": [1,2]}.
 */
#include "foundation/JsonHelper.h"

namespace LumaFox {

std::string JsonHelper::WrapArray(std::string_view json) { return "{ \"array\": " + std::string(json) + "}"; }

}  // namespace LumaFox
