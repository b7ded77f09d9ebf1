#pragma once
// Removes its object `time` seconds after it first runs (short-lived effects).
#include "platform/core/Component.h"

namespace LumaFox {

class AutoDestroy : public platform::MonoBehaviour {
 public:
  float time = 0.0f;

  void Start() override;
  void Fields(platform::FieldVisitor& v) override;
};

}  // namespace LumaFox
