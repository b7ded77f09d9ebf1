#pragma once
// JSON values keep the order of their keys: scene files, templates and
// request bodies are written back in the order they were declared.
#include <nlohmann/json.hpp>

namespace platform {
using Json = nlohmann::ordered_json;
}
