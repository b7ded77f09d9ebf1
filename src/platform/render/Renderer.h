#pragma once
// Renderers: the components that put something on screen. The base keeps the
// materials (shared, or this renderer's own copies), the sorting layer and
// order, and registers with the RenderSystem while enabled. Concrete kinds:
// sprites, meshes, lines and trails (particles live in ParticleSystem.h).
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/render/GraphicsDevice.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Sprite.h"

namespace platform {

class Camera;
class RenderQueueBuilder;

class Renderer : public Behaviour {
 public:
  ~Renderer() override;

  Material* sharedMaterial() const;
  void SetSharedMaterial(Material* m);
  std::vector<Material*> sharedMaterials() const;
  void SetSharedMaterials(const std::vector<Material*>& list);
  // This renderer's own copy of its first material, made on the first call
  // (later calls return the same copy); changes affect only this renderer.
  Material* material();
  void SetMaterial(Material* m) { SetSharedMaterial(m); }
  // Own copies of every material.
  std::vector<Material*> materials();

  std::string sortingLayerName = "Default";
  int sortingOrder = 0;
  int sortingLayerID() const;
  void SetSortingLayerID(int id);
  // Position of the sorting layer in the project's list (lower draws first).
  int sortingLayerValue() const;

  // World-space box; empty (zero size at the object) when nothing is drawn.
  virtual Bounds bounds() const;
  // Drawn by some camera in the last rendered frame.
  bool isVisible() const;
  bool forceRenderingOff = false;

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // ---- render loop
  // Adds this renderer's draws for the camera of the builder.
  virtual void Submit(RenderQueueBuilder& out) = 0;
  int renderIndex = -1;
  int lastVisibleFrame = -1000;
  // The material used when none is set (none: nothing drawn).
  virtual Material* DefaultMaterial() const { return nullptr; }
  // The material in effect at index i (the default when none is set).
  const Material* MaterialAt(size_t i) const;
  size_t materialCount() const { return materials_.size(); }

 protected:
  std::vector<Ref<Material>> materials_;

 private:
  Material* MakeInstance(size_t index);
  std::vector<std::unique_ptr<Material>> instances_;
};

// A sprite at the object's pose: size from the sprite's rect and pixels per unit.
class SpriteRenderer final : public Renderer {
 public:
  Ref<Sprite> sprite;
  Color color = Color::white();
  bool flipX = false, flipY = false;

  Sprite* GetSprite() const { return sprite.get(); }
  void SetSprite(Sprite* s) { sprite = s; }
  Bounds bounds() const override;
  void Submit(RenderQueueBuilder& out) override;
  Material* DefaultMaterial() const override;
  void Fields(FieldVisitor& v) override;
};

// Draws the mesh of the MeshFilter on the same object, one material per sub-mesh.
class MeshRenderer final : public Renderer {
 public:
  Bounds bounds() const override;
  void Submit(RenderQueueBuilder& out) override;
  Material* DefaultMaterial() const override;
  void Fields(FieldVisitor& v) override;

 private:
  // The world box as last worked out, for the mesh (by id and version) and
  // the pose (by version) it was worked out for: each camera asks every frame.
  struct BoundsSeen {
    int32_t mesh = 0;
    uint32_t meshVersion = 0;
    uint64_t pose = 0;
    Bounds world;
  };
  mutable BoundsSeen boundsSeen_;
};

enum class LineAlignment { View, TransformZ };
enum class LineTextureMode { Stretch, Tile };

// A polyline drawn as a ribbon of the given widths and colours along its length.
class LineRenderer final : public Renderer {
 public:
  bool useWorldSpace = true;
  bool loop = false;
  float startWidth = 0.1f, endWidth = 0.1f, widthMultiplier = 1.0f;
  Color startColor = Color::white(), endColor = Color::white();
  LineAlignment alignment = LineAlignment::View;
  LineTextureMode textureMode = LineTextureMode::Stretch;

  int positionCount() const { return static_cast<int>(positions_.size()); }
  void SetPositionCount(int n);
  void SetPosition(int index, Vector3 p);
  Vector3 GetPosition(int index) const;
  void SetPositions(const std::vector<Vector3>& points);
  const std::vector<Vector3>& positions() const { return positions_; }

  Bounds bounds() const override;
  void Submit(RenderQueueBuilder& out) override;
  Material* DefaultMaterial() const override;
  void Fields(FieldVisitor& v) override;

 private:
  std::vector<Vector3> positions_;
};

// A ribbon that follows its object: a point is added when the object has moved
// `minVertexDistance`, and every point fades out over `time` seconds.
class TrailRenderer final : public Renderer {
 public:
  float time = 5.0f;
  float startWidth = 0.2f, endWidth = 0.0f, widthMultiplier = 1.0f;
  Color startColor = Color::white(), endColor{1, 1, 1, 0};
  float minVertexDistance = 0.1f;
  bool emitting = true;
  bool autodestruct = false;
  LineAlignment alignment = LineAlignment::View;

  // Drops every point (the next frame starts a new trail at the object).
  void Clear();
  int positionCount() const { return static_cast<int>(points_.size()); }
  Vector3 GetPosition(int index) const;

  Bounds bounds() const override;
  void Submit(RenderQueueBuilder& out) override;
  Material* DefaultMaterial() const override;
  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void LateUpdate() override;

 private:
  struct Point {
    Vector3 position;
    double birth;
  };
  std::vector<Point> points_;  // oldest first
  Vector3 lastEmit_;
  bool hasLastEmit_ = false;
  bool hadPoints_ = false;
};

// Builds a camera-facing (or z-facing) ribbon through the points; widths and
// colours per point. Shared by lines, trails and tests.
void BuildRibbon(const std::vector<Vector3>& points, const std::vector<float>& widths,
                 const std::vector<Color32>& colors, bool loop, Vector3 viewDirection, bool tileUv,
                 std::vector<GpuVertex>& vertices, std::vector<uint32_t>& indices);

}  // namespace platform
