/*
 * Turns a camera's settings and its transform into matrices, a pixel viewport, and conversions of
 * points and rays between world, viewport and screen. Screen conversions go through viewport
 * coordinates in both directions. The Camera methods work out their matrices anew on each call,
 * while CameraProjection copies them once in its constructor and so does not follow later changes
 * to the camera. Both use the same helpers in the unnamed namespace. Cameras join the
 * RenderSystem's list when enabled and leave it when disabled, and the static lookups read that
 * list.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Serialization.h"
#include "platform/core/Transform.h"
#include "platform/render/RenderSystem.h"

namespace platform {

static auto kCameraType = Register<Camera>("Camera").Method("Render", &Camera::Render);

Camera* Camera::main() {
  RenderSystem* rs = RenderSystem::Get();
  if (!rs) return nullptr;
  // Searches in the order of the render system's list; depth plays no part in which tagged camera
  // wins.
  for (Camera* c : rs->cameras())
    if (c->gameObject() && c->gameObject()->CompareTag("MainCamera")) return c;
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  RenderSystem* rs = RenderSystem::Get();
  if (!rs) return {};
  // Sorts a copy, and stably, so cameras of equal depth keep their order from the render system's
  // list.
  std::vector<Camera*> out = rs->cameras();
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return out;
}

Camera* Camera::current() {
  RenderSystem* rs = RenderSystem::Get();
  return rs ? rs->currentCamera() : nullptr;
}

int Camera::targetWidth() const {
  if (RenderTexture* rt = targetTexture.get()) return rt->width();
  RenderSystem* rs = RenderSystem::Get();
  // Without a render system the screen counts as 540 by 960, so the viewport and the aspect still
  // have usable numbers.
  return rs ? rs->screenWidth() : 540;
}

int Camera::targetHeight() const {
  if (RenderTexture* rt = targetTexture.get()) return rt->height();
  RenderSystem* rs = RenderSystem::Get();
  return rs ? rs->screenHeight() : 960;
}

Rect Camera::pixelRect() const {
  float w = static_cast<float>(targetWidth()), h = static_cast<float>(targetHeight());
  // Clamps the two edges rather than the size, so a rectangle that hangs over the target is cut,
  // not shifted. With x = -0.25 and width = 0.5 on a target 800 pixels wide, the edges become 0
  // and 0.25, which gives 200 pixels starting at 0.
  float x0 = Mathf::Clamp01(rect.x), y0 = Mathf::Clamp01(rect.y);
  float x1 = Mathf::Clamp01(rect.x + rect.width), y1 = Mathf::Clamp01(rect.y + rect.height);
  return Rect(x0 * w, y0 * h, (x1 - x0) * w, (y1 - y0) * h);
}

int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().width)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().height)); }

float Camera::aspect() const {
  // Zero counts as no override, just like a negative value.
  if (aspectOverride > 0) return aspectOverride;
  Rect r = pixelRect();
  return r.height > 0 ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::cameraToWorldMatrix() const {
  Transform* t = transform();
  if (!t) return Matrix4x4::identity();
  // The transform's scale is left out, so distances in camera space stay in world units.
  return Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one());
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  Transform* t = transform();
  if (!t) return Matrix4x4::identity();
  // Builds the inverse of cameraToWorldMatrix directly: first the position is taken away, then the
  // rotation undone. The order matters, and scale must stay out of both matrices for them to
  // remain inverses.
  return Matrix4x4::Rotate(Quaternion::Inverse(t->rotation())) * Matrix4x4::Translate(-t->position());
}

Matrix4x4 Camera::projectionMatrix() const {
  float a = aspect();
  Matrix4x4 gl;
  if (orthographic) {
    float hh = orthographicSize, hw = orthographicSize * a;
    gl = Matrix4x4::Ortho(-hw, hw, -hh, hh, nearClipPlane, farClipPlane);
  } else {
    gl = Matrix4x4::Perspective(fieldOfView, a, nearClipPlane, farClipPlane);
  }
  // Our camera space looks along +z; GL's along -z.
  return gl * Matrix4x4::Scale(Vector3(1, 1, -1));
}

// The conversions themselves, shared by the camera's own operations and by
// CameraProjection, so that both give the same numbers to the last bit.
namespace {

// The returned z is the camera-space distance, not the projected depth, so the result can be fed
// back into ViewportToCamera. A point behind the camera has a negative z, and under perspective
// its x and y come out mirrored; callers need to look at z before using them.
Vector3 ToViewport(const Matrix4x4& worldToCamera, const Matrix4x4& projection, Vector3 world) {
  Vector3 cam = worldToCamera.MultiplyPoint3x4(world);
  Vector4 clip = projection * Vector4(cam.x, cam.y, cam.z, 1.0f);
  // Under perspective, w is zero in the plane through the eye, where no finite viewport position
  // exists; the centre stands in for it.
  if (std::fabs(clip.w) < 1e-12f) return {0.5f, 0.5f, cam.z};
  return {clip.x / clip.w * 0.5f + 0.5f, clip.y / clip.w * 0.5f + 0.5f, cam.z};
}

// Undoes the projection for a point at distance v.z. Under perspective the half height of the view
// grows with distance: with tanHalfFov 1, aspect 2 and v = (1, 0.5, 10) the result is (20, 0, 10).
// The orthographic branch ignores tanHalfFov, so callers pass 0 there.
Vector3 ViewportToCamera(bool orthographic, float orthographicSize, float tanHalfFov, float a, Vector3 v) {
  if (orthographic) return {(2 * v.x - 1) * orthographicSize * a, (2 * v.y - 1) * orthographicSize, v.z};
  return {(2 * v.x - 1) * tanHalfFov * a * v.z, (2 * v.y - 1) * tanHalfFov * v.z, v.z};
}

// A viewport without width or height gives 0 on that axis instead of dividing by zero. For a
// viewport starting at 100 and 400 wide, pixel 300 becomes 0.5.
Vector3 ScreenToViewport(const Rect& r, Vector3 s) {
  return {r.width != 0 ? (s.x - r.x) / r.width : 0.0f, r.height != 0 ? (s.y - r.y) / r.height : 0.0f, s.z};
}

Vector3 ViewportToScreen(const Rect& r, Vector3 v) { return {r.x + v.x * r.width, r.y + v.y * r.height, v.z}; }

// Orthographic rays are parallel and share the forward direction; perspective rays spread from the
// eye. The perspective direction is the difference of the two points, so the origin must not
// coincide with the eye, which requires a near plane away from zero.
Ray RayFrom(bool orthographic, Vector3 origin, Vector3 eye, Vector3 forward) {
  if (orthographic) return Ray(origin, forward);
  return Ray(origin, origin - eye);
}

float TanHalfFov(float fieldOfView) { return std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad); }

}  // namespace

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  return ToViewport(worldToCameraMatrix(), projectionMatrix(), world);
}

// v.z chooses how far in front of the camera the point lies. With z = 0 a perspective camera gives
// its own position, whatever x and y are.
Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
  const float t = orthographic ? 0.0f : TanHalfFov(fieldOfView);
  return cameraToWorldMatrix().MultiplyPoint3x4(ViewportToCamera(orthographic, orthographicSize, t, aspect(), v));
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const { return ScreenToViewport(pixelRect(), s); }

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const { return ViewportToScreen(pixelRect(), v); }

Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Ray Camera::ViewportPointToRay(Vector3 v) const {
  // The incoming z is dropped and replaced by the near plane's distance, so the ray starts there.
  Vector3 origin = ViewportToWorldPoint(Vector3(v.x, v.y, nearClipPlane));
  Transform* t = transform();
  return RayFrom(orthographic, origin, t ? t->position() : Vector3::zero(), t ? t->forward() : Vector3::forward());
}

Ray Camera::ScreenPointToRay(Vector3 screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

CameraProjection::CameraProjection(const Camera& camera)
    : worldToCamera(camera.worldToCameraMatrix()),
      projection(camera.projectionMatrix()),
      cameraToWorld(camera.cameraToWorldMatrix()),
      pixelRect(camera.pixelRect()),
      aspect(camera.aspect()),
      orthographic(camera.orthographic),
      orthographicSize(camera.orthographicSize),
      tanHalfFov(camera.orthographic ? 0.0f : TanHalfFov(camera.fieldOfView)),
      nearClipPlane(camera.nearClipPlane) {
  // These fallbacks match those in ViewportPointToRay, so a camera without a transform yields the
  // same ray by either route.
  Transform* t = camera.transform();
  eye = t ? t->position() : Vector3::zero();
  forward = t ? t->forward() : Vector3::forward();
}

Vector3 CameraProjection::WorldToScreenPoint(Vector3 world) const {
  return ViewportToScreen(pixelRect, ToViewport(worldToCamera, projection, world));
}

Ray CameraProjection::ScreenPointToRay(Vector3 screen) const {
  const Vector3 v = ScreenToViewport(pixelRect, screen);
  // Repeats the steps of ViewportToWorldPoint on the stored values. A change to one must be made
  // in the other, or the results stop being identical.
  const Vector3 origin =
      cameraToWorld.MultiplyPoint3x4(ViewportToCamera(orthographic, orthographicSize, tanHalfFov, aspect,
                                                      Vector3(v.x, v.y, nearClipPlane)));
  return RayFrom(orthographic, origin, eye, forward);
}

void Camera::Render() {
  if (RenderSystem* rs = RenderSystem::Get()) rs->RenderCamera(this);
}

void Camera::Fields(FieldVisitor& v) {
  Behaviour::Fields(v);
  // The mask goes through a signed 64-bit local, in which all 32 bits set stays 4294967295 instead
  // of turning into -1.
  int64_t mask = cullingMask;
  v("orthographic", orthographic)("orthographicSize", orthographicSize)("fieldOfView", fieldOfView)(
      "nearClipPlane", nearClipPlane)("farClipPlane", farClipPlane)("rect", rect)("depth", depth)("cullingMask", mask)(
      "clearFlags", clearFlags)("backgroundColor", backgroundColor)("targetTexture", targetTexture);
  // Copied back because the visitor may have written to the local. Only the low 32 bits are kept,
  // so a value of -1 also sets the whole mask.
  cullingMask = static_cast<uint32_t>(mask);
}

void Camera::OnEnable() {
  if (RenderSystem* rs = RenderSystem::Get()) rs->AddCamera(this);
}

void Camera::OnDisable() {
  if (RenderSystem* rs = RenderSystem::Get()) rs->RemoveCamera(this);
}

}  // namespace platform
