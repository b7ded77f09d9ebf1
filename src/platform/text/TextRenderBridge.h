#pragma once
// The few things the text module asks of the renderer, behind plain functions
// so that font loading and layout stay free of render headers.
#include <string>

#include "platform/core/Json.h"
#include "platform/core/Object.h"

namespace platform {

class Material;

// A material asset by resource path (none when missing; reported by the loader).
void LoadTextMaterial(const std::string& path, Ref<Material>& out);
// A material for text from a bundle's description: {"shader": "UI/Default",
// "floats": {"_OutlineWidth": 0.25}, "colors": {"_OutlineColor": [0, 0, 0, 1]}}.
void MakeTextMaterial(const Json& desc, const std::string& name, Ref<Material>& out);
// The material behind a handle (the handle's type is only declared here).
Material* MaterialOf(const Ref<Material>& ref);

}  // namespace platform
