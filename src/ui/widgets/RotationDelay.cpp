/*
 * Alternates between a timed turn and a pause on one shared `ticker`: Update blends `curEuler`
 * into `nextEuler`, and only the end of a pause sets up the following target.
 */
#include "ui/widgets/RotationDelay.h"

#include "platform/core/Registry.h"
#include "platform/core/Time.h"

namespace LumaFox {

namespace {
const auto kRegisterRotationDelay = platform::Register<RotationDelay>("LumaFox.RotationDelay");
}  // namespace

void RotationDelay::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("display", display)("rotateAngle", rotateAngle)("rotationTimer", rotationTimer)("waitTimer", waitTimer);
}

void RotationDelay::Awake() {
  if (platform::Transform* d = display.get()) {
    curEuler = d->localEulerAngles();
    curAngle = curEuler.y;
  }
}

void RotationDelay::Update() {
  platform::Transform* d = display.get();
  if (!d) return;
  ticker += platform::Time::deltaTime();
  if (!isWaiting) {
    bool stepDone = false;
    if (ticker >= rotationTimer) {
      // Clamped so that a long frame still ends the blend exactly at t = 1.
      ticker = rotationTimer;
      stepDone = true;
    }
    // A zero-length step lands on its end pose at once.
    const float t = rotationTimer > 0.0f ? ticker / rotationTimer : 1.0f;
    d->SetLocalEulerAngles(platform::Vector3::Lerp(curEuler, nextEuler, t));
    if (stepDone) {
      ticker = 0.0f;
      curEuler = nextEuler;
      curAngle += rotateAngle;
      isWaiting = true;
    }
  } else if (ticker >= waitTimer) {
    isWaiting = false;
    ticker = 0.0f;
    // The angle is not wrapped: after 270 comes 360 rather than 0, so the blend keeps turning the
    // same way instead of running back.
    nextEuler = platform::Vector3(0.0f, curEuler.y + rotateAngle, 0.0f);
  }
}

}  // namespace LumaFox
