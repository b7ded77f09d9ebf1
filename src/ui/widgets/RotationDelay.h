#pragma once
// Turns `display` about y in steps: each step of `rotateAngle` degrees takes
// `rotationTimer` seconds and is followed by a pause of `waitTimer` seconds
// (shop turntables). The first step turns to `nextEuler`, zero unless set.
#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/math/Math.h"

namespace LumaFox {

class RotationDelay : public platform::MonoBehaviour {
 public:
  platform::Ref<platform::Transform> display;
  float rotateAngle = 90.0f;
  float rotationTimer = 0.15f;
  float waitTimer = 0.5f;

  float curAngle = 0.0f;
  float ticker = 0.0f;
  bool isWaiting = false;
  platform::Vector3 curEuler;
  platform::Vector3 nextEuler;

  void Awake() override;
  void Update() override;
  void Fields(platform::FieldVisitor& v) override;
};

}  // namespace LumaFox
