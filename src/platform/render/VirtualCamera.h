#pragma once
// The virtual-camera rig. Virtual cameras describe a shot (a pose that may
// follow and look at targets with damping, and a lens); the CameraBrain on the
// real camera's object drives that camera from the live shot, the enabled
// virtual camera of highest priority (ties: the most recently enabled), and
// blends from the previous shot over `defaultBlend` seconds when the live one changes.
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace platform {

class Camera;

// A shot's pose and lens.
struct CameraState {
  Vector3 position;
  Quaternion rotation = Quaternion::identity();
  float fieldOfView = 60.0f;
  float orthographicSize = 5.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  static CameraState Lerp(const CameraState& a, const CameraState& b, float t);
};

class VirtualCamera final : public Behaviour {
 public:
  int32_t priority = 10;
  Ref<Transform> follow;
  Ref<Transform> lookAt;
  Vector3 followOffset;          // world offset from the follow target
  Vector3 followDamping{1, 1, 1};  // seconds to nearly reach the target per axis; 0: at once
  float lookAtDamping = 0.0f;
  float fieldOfView = 60.0f;
  float orthographicSize = 5.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;

  // The shot as of the last rig update.
  const CameraState& state() const { return state_; }
  bool isLive() const;
  // Moves the virtual camera's own pose toward its targets by dt (called by the rig).
  void UpdateState(float dt);
  // Jumps to the targets at once on the next update (no damping).
  void PreviousStateIsValid(bool valid) { validState_ = valid; }

  uint64_t activationStamp = 0;

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  CameraState state_;
  bool validState_ = false;
};

enum class BlendStyle { Cut, Linear, EaseInOut };

class CameraBrain final : public Behaviour {
 public:
  float defaultBlend = 2.0f;  // seconds
  BlendStyle blendStyle = BlendStyle::EaseInOut;
  bool ignoreTimeScale = false;

  // The live virtual camera (none: no enabled virtual camera; the camera is left alone).
  VirtualCamera* activeVirtualCamera() const { return live_.get(); }
  bool isBlending() const { return blendTime_ > 0.0f && blendElapsed_ < blendTime_; }
  // Runs the rig for dt seconds (the render system calls it before each frame's rendering).
  void UpdateRig(float dt);

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Apply(const CameraState& s);
  Ref<VirtualCamera> live_;
  CameraState blendFrom_;
  float blendTime_ = 0.0f, blendElapsed_ = 0.0f;
  bool hasOutput_ = false;
};

}  // namespace platform
