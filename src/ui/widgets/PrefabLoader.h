#pragma once
// Data only: names the item template meant to be shown under `display`.
// Content carries it; no code reads it.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace LumaFox {

class PrefabLoader : public platform::MonoBehaviour {
 public:
  std::string itemName;
  platform::Ref<platform::Transform> display;

  void Fields(platform::FieldVisitor& v) override;
};

}  // namespace LumaFox
