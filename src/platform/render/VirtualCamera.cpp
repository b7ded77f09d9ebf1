/*
 * Drives real cameras from virtual ones. For each frame UpdateRig picks the winning shot, advances
 * the enabled virtual cameras, starts or continues a blend, and passes the resulting state to
 * Apply, which writes it to the camera on the same object. Virtual cameras and brains add
 * themselves to the render system when enabled and leave when disabled, and that list is what
 * UpdateRig searches. A blend lives between frames in blendFrom_, blendTime_ and blendElapsed_.
 */
#include "platform/render/VirtualCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Serialization.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"

namespace platform {

static auto kVirtualCameraType = Register<VirtualCamera>("VirtualCamera");
static auto kCameraBrainType = Register<CameraBrain>("CameraBrain");

namespace {

// The share of the remaining distance covered in dt with the given damping
// time: about 99% within `damping` seconds, frame-rate independent.
float DampFactor(float damping, float dt) {
  // Zero damping snaps even when no time passes; with damping, a paused frame (dt 0) moves
  // nothing. This also keeps the division below away from zero.
  if (damping <= 0 || dt <= 0) return dt > 0 || damping <= 0 ? 1.0f : 0.0f;
  // exp(-4.6) is about 0.01, hence the 99%. With damping 1 and dt 0.1 the share is about 0.37, and
  // two steps of 0.05 leave the same remainder as one of 0.1.
  return 1.0f - std::exp(-4.6f * dt / damping);
}

float Ease(BlendStyle style, float t) {
  t = Mathf::Clamp01(t);
  switch (style) {
    case BlendStyle::Cut: return 1.0f;
    case BlendStyle::Linear: return t;
    // Starts and ends with zero speed: t = 0.25 gives about 0.16, t = 0.5 gives 0.5.
    case BlendStyle::EaseInOut: return t * t * (3 - 2 * t);
  }
  return t;
}

}  // namespace

CameraState CameraState::Lerp(const CameraState& a, const CameraState& b, float t) {
  CameraState s;
  // Nothing here limits t; UpdateRig passes a value from Ease, which stays within 0..1.
  s.position = Vector3::LerpUnclamped(a.position, b.position, t);
  s.rotation = Quaternion::Slerp(a.rotation, b.rotation, t);
  s.fieldOfView = Mathf::LerpUnclamped(a.fieldOfView, b.fieldOfView, t);
  s.orthographicSize = Mathf::LerpUnclamped(a.orthographicSize, b.orthographicSize, t);
  s.nearClipPlane = Mathf::LerpUnclamped(a.nearClipPlane, b.nearClipPlane, t);
  s.farClipPlane = Mathf::LerpUnclamped(a.farClipPlane, b.farClipPlane, t);
  return s;
}

// ---------------------------------------------------------------- VirtualCamera

bool VirtualCamera::isLive() const {
  RenderSystem* rs = RenderSystem::Get();
  if (!rs) return false;
  for (Camera* c : rs->cameras())
    if (auto* b = c->GetComponent<CameraBrain>())
      if (b->activeVirtualCamera() == this) return true;
  return false;
}

void VirtualCamera::UpdateState(float dt) {
  Transform* t = transform();
  if (!t) return;
  // After enabling, or after PreviousStateIsValid(false), there is no earlier pose worth easing
  // from, so damping is skipped once.
  bool jump = !validState_;
  if (Transform* f = follow.get()) {
    Vector3 target = f->position() + followOffset;
    Vector3 p = t->position();
    if (jump) {
      p = target;
    } else {
      // Each axis closes its own gap: from 0 toward 10 with damping 1 and dt 0.1, the axis moves
      // to about 3.7.
      p.x += (target.x - p.x) * DampFactor(followDamping.x, dt);
      p.y += (target.y - p.y) * DampFactor(followDamping.y, dt);
      p.z += (target.z - p.z) * DampFactor(followDamping.z, dt);
    }
    t->SetPosition(p);
  }
  if (Transform* l = lookAt.get()) {
    // Measured after the follow step, so the camera aims from where it now stands.
    Vector3 dir = l->position() - t->position();
    // A target at practically the same point gives no direction, so the rotation is kept.
    if (dir.sqrMagnitude() > 1e-10f) {
      Quaternion want = Quaternion::LookRotation(dir);
      t->SetRotation(jump ? want : Quaternion::Slerp(t->rotation(), want, DampFactor(lookAtDamping, dt)));
    }
  }
  validState_ = true;
  // Read back from the transform, so a shot without targets simply reports the pose its object
  // has.
  state_.position = t->position();
  state_.rotation = t->rotation();
  state_.fieldOfView = fieldOfView;
  state_.orthographicSize = orthographicSize;
  state_.nearClipPlane = nearClipPlane;
  state_.farClipPlane = farClipPlane;
}

void VirtualCamera::Fields(FieldVisitor& v) {
  Behaviour::Fields(v);
  v("priority", priority)("follow", follow)("lookAt", lookAt)("followOffset", followOffset)(
      "followDamping", followDamping)("lookAtDamping", lookAtDamping)("fieldOfView", fieldOfView)(
      "orthographicSize", orthographicSize)("nearClipPlane", nearClipPlane)("farClipPlane", farClipPlane);
}

void VirtualCamera::OnEnable() {
  // Makes the first update jump to the targets instead of gliding from a pose left over from
  // before it was disabled.
  validState_ = false;
  if (RenderSystem* rs = RenderSystem::Get()) {
    // A fresh stamp on every enable is what lets UpdateRig prefer the latest among equal
    // priorities.
    activationStamp = rs->NextActivationStamp();
    rs->AddVirtualCamera(this);
  }
}

void VirtualCamera::OnDisable() {
  if (RenderSystem* rs = RenderSystem::Get()) rs->RemoveVirtualCamera(this);
}

// ---------------------------------------------------------------- CameraBrain

void CameraBrain::UpdateRig(float dt) {
  RenderSystem* rs = RenderSystem::Get();
  Camera* cam = GetComponent<Camera>();
  if (!rs || !cam) return;
  // Highest priority wins; among equals the most recently enabled one.
  VirtualCamera* best = nullptr;
  for (VirtualCamera* v : rs->virtualCameras()) {
    if (!v->isActiveAndEnabled()) continue;
    if (!best || v->priority > best->priority ||
        (v->priority == best->priority && v->activationStamp > best->activationStamp))
      best = v;
  }
  // Shots that are not live advance as well, so one that takes over later is already near its
  // targets. This must come before best->state() is read, or the camera would show the previous
  // frame's pose.
  for (VirtualCamera* v : rs->virtualCameras())
    if (v->isActiveAndEnabled()) v->UpdateState(dt);
  if (!best) {
    live_ = nullptr;
    return;
  }
  if (live_.get() != best) {
    // Blend from what the camera shows now (mid-blend included).
    if (hasOutput_ && live_.WasAssigned() && blendStyle != BlendStyle::Cut && defaultBlend > 0) {
      blendFrom_.position = cam->transform()->position();
      blendFrom_.rotation = cam->transform()->rotation();
      blendFrom_.fieldOfView = cam->fieldOfView;
      blendFrom_.orthographicSize = cam->orthographicSize;
      blendFrom_.nearClipPlane = cam->nearClipPlane;
      blendFrom_.farClipPlane = cam->farClipPlane;
      blendTime_ = defaultBlend;
      blendElapsed_ = 0;
    } else {
      // A zero blend time makes the new shot appear at once, and also ends a blend still under
      // way.
      blendTime_ = 0;
    }
    live_ = best;
  } else if (blendTime_ > 0) {
    // Time starts counting on the frame after the switch, so with the non-cut styles the first
    // frame shows exactly the old view. With a blend of 2 seconds, 0.5 seconds later the ratio is
    // 0.25.
    blendElapsed_ += dt;
  }
  CameraState s = best->state();
  // The end point is the live shot's current state, so the blend follows a shot that keeps moving.
  if (blendTime_ > 0 && blendElapsed_ < blendTime_) {
    s = CameraState::Lerp(blendFrom_, s, Ease(blendStyle, blendElapsed_ / blendTime_));
  } else {
    // Closes a finished blend, so isBlending turns false and later frames show the shot unmixed.
    blendTime_ = 0;
  }
  Apply(s);
}

void CameraBrain::Apply(const CameraState& s) {
  Camera* cam = GetComponent<Camera>();
  if (!cam) return;
  cam->transform()->SetPositionAndRotation(s.position, s.rotation);
  cam->fieldOfView = s.fieldOfView;
  cam->orthographicSize = s.orthographicSize;
  cam->nearClipPlane = s.nearClipPlane;
  cam->farClipPlane = s.farClipPlane;
  // From now on the camera shows a pose this brain wrote, which a later switch may blend from.
  hasOutput_ = true;
}

void CameraBrain::Fields(FieldVisitor& v) {
  Behaviour::Fields(v);
  v("defaultBlend", defaultBlend)("blendStyle", blendStyle)("ignoreTimeScale", ignoreTimeScale);
}

void CameraBrain::OnEnable() {
  if (RenderSystem* rs = RenderSystem::Get()) rs->AddBrain(this);
}

void CameraBrain::OnDisable() {
  if (RenderSystem* rs = RenderSystem::Get()) rs->RemoveBrain(this);
  // While disabled, the brain does not control the camera, so its next first shot must cut rather
  // than blend from whatever pose the camera has by then.
  hasOutput_ = false;
  live_ = nullptr;
}

}  // namespace platform
