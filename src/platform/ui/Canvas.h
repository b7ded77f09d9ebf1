#pragma once
// Canvases: the roots of UI trees. A root canvas in screen space covers the
// screen: its rectangle is the screen's size divided by the scale factor (set
// by a CanvasScaler), so UI is authored in reference units (the game's
// portrait 1080 x 1920). Canvases draw after every scene camera, by sorting
// order (then by order of appearance), through the renderer's overlay list.
//
//   {"$type": "Canvas", "renderMode": 1, "sortingOrder": 10, "worldCamera": {"$ref": 4}, "planeDistance": 10}
//   {"$type": "CanvasScaler", "uiScaleMode": 1, "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0.5}
//   {"$type": "CanvasGroup", "alpha": 1, "interactable": true, "blocksRaycasts": true}
//
// renderMode: ScreenSpaceOverlay 0 (world units are screen pixels),
// ScreenSpaceCamera 1 (placed `planeDistance` in front of `worldCamera`, which
// converts between the UI and the world), WorldSpace 2 (the rectangle is
// where the object is; drawn through `worldCamera` or the main camera).
#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/ui/RectTransform.h"

namespace platform {

class Camera;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

// Maps world points of a canvas to screen pixels (z: depth in front of the
// camera); made once per frame and canvas, as the camera's matrices cost.
struct CanvasScreenMap {
  bool camera = false;
  Matrix4x4 worldToCamera, projection;
  Rect pixelRect;
  Vector3 Map(const Vector3& world) const;
};

class Canvas : public Behaviour {
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;
  int sortingLayerID = 0;
  // Nested canvases: draw with their own sorting order instead of their parent's.
  bool overrideSorting = false;
  Ref<Camera> worldCamera;
  float planeDistance = 100.0f;
  float referencePixelsPerUnit = 100.0f;
  bool pixelPerfect = false;

  // Screen pixels per canvas unit (root canvases; nested ones use their root's).
  float scaleFactor() const;
  void SetScaleFactor(float f);
  bool isRootCanvas() const;
  Canvas* rootCanvas() const;
  // The camera that converts UI points to the screen; none for overlay canvases.
  Camera* eventCamera() const;
  // Sorting order of the canvas that decides this canvas's drawing slot.
  int effectiveSortingOrder() const;
  // Position of this canvas in the last drawn order (-1 when not drawn).
  int renderOrder() const { return renderOrder_; }
  void SetRenderOrder(int o) { renderOrder_ = o; }

  RectTransform* rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }
  // Scales, places and numbers every canvas now (layouts are always current).
  static void ForceUpdateCanvases();
  // Sizes and places a root screen-space canvas for the current screen.
  void UpdateRootRect();
  // Maps a point of this canvas's world to screen pixels (z: depth in front of the camera).
  Vector3 WorldToScreen(const Vector3& world) const;
  CanvasScreenMap ScreenMap() const;

  void OnEnable() override;
  void OnDisable() override;
  void Fields(FieldVisitor& v) override;

 private:
  float scaleFactor_ = 1.0f;
  int renderOrder_ = -1;
};

// Sets the scale factor of the canvas on its object from the screen size.
class CanvasScaler : public Behaviour {
 public:
  enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
  enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  float scaleFactor = 1.0f;  // ConstantPixelSize
  Vector2 referenceResolution{800, 600};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0.0f;  // 0: match width, 1: match height
  float referencePixelsPerUnit = 100.0f;
  float defaultSpriteDPI = 96.0f;   // ConstantPhysicalSize
  float fallbackScreenDPI = 96.0f;

  // The scale factor for a screen size (and dpi).
  float ComputeScale(Vector2 screenSize, float dpi) const;
  // Applies the scale to the canvas now.
  void Handle();

  void OnEnable() override;
  void Fields(FieldVisitor& v) override;
};

// Alpha, interactivity and raycast blocking for everything below it.
class CanvasGroup : public Behaviour {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  void SetAlpha(float a) { alpha = a; }
  void SetInteractable(bool v) { interactable = v; }
  void SetBlocksRaycasts(bool v) { blocksRaycasts = v; }

  // The product of the alphas of the groups from the object up (stopping
  // after a group that ignores its parents).
  static float GroupAlpha(const GameObject* go);
  static bool GroupsAllowInteraction(const GameObject* go);
  static bool GroupsBlockRaycasts(const GameObject* go);

  void Fields(FieldVisitor& v) override;
};

}  // namespace platform
