#pragma once
// Hands its object's 2D collision contacts to a listener set in code.
#include <functional>

#include "platform/core/Component.h"
#include "platform/physics2d/Collision2D.h"

namespace LumaFox {

class Physic2DDispatcher : public platform::MonoBehaviour {
 public:
  std::function<void(platform::Collision2D&)> collisionEnter2D;

  void OnCollisionEnter2D(platform::Collision2D& collision) override;
};

}  // namespace LumaFox
