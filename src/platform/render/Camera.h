#pragma once
// Cameras: where the scene is seen from and how. Cameras sit at negative z and
// look along +z (left-handed world); the renderer converts to OpenGL's clip
// space at its boundary. Screen points are pixels from the bottom-left corner;
// viewport points run 0..1 over the camera's rectangle; z of a screen or
// viewport point is the distance in front of the camera in world units.
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/render/Texture.h"

namespace platform {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera;

// A camera's screen conversions with what they depend on worked out once, for
// code that converts many points in one go (every flake of a confetti burst);
// each gives exactly what the camera's own conversion gives.
struct CameraProjection {
  explicit CameraProjection(const Camera& camera);
  Vector3 WorldToScreenPoint(Vector3 world) const;
  Ray ScreenPointToRay(Vector3 screen) const;

  Matrix4x4 worldToCamera, projection, cameraToWorld;
  Rect pixelRect;
  float aspect = 1.0f;
  bool orthographic = false;
  float orthographicSize = 5.0f, tanHalfFov = 0.0f, nearClipPlane = 0.3f;
  Vector3 eye, forward;
};

class Camera final : public Behaviour {
 public:
  // The first enabled camera tagged "MainCamera", or none.
  static Camera* main();
  // Enabled cameras in render order (by depth).
  static std::vector<Camera*> allCameras();
  static int allCamerasCount() { return static_cast<int>(allCameras().size()); }
  // The camera rendering right now (inside OnRenderImage and renderer callbacks).
  static Camera* current();

  // ---- settings (fields of the scene file)
  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the view height in world units
  float fieldOfView = 60.0f;      // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  Rect rect{0, 0, 1, 1};          // normalised viewport of the target
  float depth = 0.0f;             // render order: lower first
  uint32_t cullingMask = 0xffffffffu;
  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};
  Ref<RenderTexture> targetTexture;
  // Width over height; negative: taken from the viewport.
  float aspectOverride = -1.0f;

  float aspect() const;
  void SetAspect(float a) { aspectOverride = a; }
  void ResetAspect() { aspectOverride = -1.0f; }

  // Size of the target (the render texture or the screen) and of the viewport in pixels.
  int targetWidth() const;
  int targetHeight() const;
  Rect pixelRect() const;
  int pixelWidth() const;
  int pixelHeight() const;

  // World to camera space (camera at the origin looking along +z, y up).
  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 cameraToWorldMatrix() const;
  // OpenGL projection for the camera space above (z mirrored inside), so that
  // clip = projectionMatrix() * worldToCameraMatrix() * world point.
  Matrix4x4 projectionMatrix() const;
  Matrix4x4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

  Vector3 WorldToScreenPoint(Vector3 world) const;
  Vector3 WorldToViewportPoint(Vector3 world) const;
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 ScreenToViewportPoint(Vector3 screen) const;
  Vector3 ViewportToScreenPoint(Vector3 viewport) const;
  // From the near plane through the point; for orthographic cameras along the view direction.
  Ray ScreenPointToRay(Vector3 screen) const;
  Ray ViewportPointToRay(Vector3 viewport) const;

  // Renders this camera now (into its target).
  void Render();

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace platform
