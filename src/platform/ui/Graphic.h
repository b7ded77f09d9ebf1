#pragma once
// The base of everything the UI draws (images, raw images, texts): a colour,
// a raycast-target switch, an optional material, and a mesh in the local
// space of its rectangle, rebuilt when something it depends on changes.
// Mesh effects on the same object (Shadow, Outline) rework that mesh.
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/ui/RectTransform.h"

namespace platform {

class Canvas;
class Camera;
class Texture;
class Material;
class GlyphAtlas;

// One vertex of a UI mesh, in the graphic's local space.
struct UIMeshVertex {
  Vector3 position;
  Color32 color;
  Vector2 uv;
};

// Triangles of one texture.
struct UIMeshPart {
  Ref<Texture> texture;  // none: the graphic's main texture
  GlyphAtlas* atlas = nullptr;  // glyphs: the atlas page is the texture (uploaded when drawn)
  int page = 0;
  std::vector<UIMeshVertex> vertices;
  std::vector<uint32_t> indices;
};

// Where graphics write their triangles. Vertices go to the current part;
// SetTexture starts a part for another texture.
class VertexHelper {
 public:
  void Clear() { parts_.clear(); }
  void SetTexture(Texture* texture);
  void SetAtlasPage(GlyphAtlas* atlas, int page);
  int currentVertCount() const { return parts_.empty() ? 0 : static_cast<int>(parts_.back().vertices.size()); }
  void AddVert(const Vector3& position, Color32 color, Vector2 uv);
  void AddVert(const UIMeshVertex& v);
  // Indices into the current part.
  void AddTriangle(int a, int b, int c);
  // Four corners: bottom-left, top-left, top-right, bottom-right.
  void AddUIVertexQuad(const UIMeshVertex quad[4]);
  std::vector<UIMeshPart>& parts() { return parts_; }
  const std::vector<UIMeshPart>& parts() const { return parts_; }
  int vertexCount() const;

 private:
  UIMeshPart& Current();
  std::vector<UIMeshPart> parts_;
};

class Graphic : public Behaviour, public IRectTransformListener {
 public:
  Graphic();
  ~Graphic() override;

  Color color() const { return color_; }
  void SetColor(Color c);
  bool raycastTarget = true;

  // The material for this graphic's draws; none uses the UI default.
  Material* material() const;
  void SetMaterial(Material* m);
  // The texture drawn when a mesh part names none.
  virtual Texture* mainTexture() const;

  RectTransform* rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }
  // The nearest enabled canvas at or above this object.
  Canvas* canvas() const;
  // Drawing order within its canvas (higher is drawn later, in front); -1 when not drawn.
  int depth() const { return depth_; }

  // Colour tint of the drawn mesh on top of `color` (cross fades animate it).
  Color canvasRendererColor() const { return rendererColor_; }
  void SetCanvasRendererColor(Color c) { rendererColor_ = c; }
  // Fades the tint to `target` over `duration` seconds (0: at once).
  void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB = true);
  void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
  // Advances a running fade (the UI system calls it every frame).
  void TickFade(float dt, float unscaledDt);

  // Whether a screen point that lies inside the rectangle hits this graphic
  // (images may refine it by transparency). Canvas groups and masks are the
  // caster's business.
  virtual bool Raycast(Vector2 screenPoint, const Camera* eventCamera) const;

  void SetVerticesDirty() { verticesDirty_ = true; }
  void SetMaterialDirty() {}
  // Size-affecting changes: layouts that depend on this graphic update.
  void SetLayoutDirty();
  void SetAllDirty() {
    SetVerticesDirty();
    SetLayoutDirty();
  }
  void SetNativeSizeDefault() {}

  // The mesh in local space (rebuilt when dirty or when the rectangle changed).
  const VertexHelper& GetMesh();
  // The rectangle snapped to the canvas's pixels when it is pixel perfect.
  Rect GetPixelAdjustedRect() const;

  void OnRectTransformDimensionsChange() override;
  void OnEnable() override;
  void OnDisable() override;
  void Fields(FieldVisitor& v) override;

  // ---- drawing bookkeeping (the UI system)
  void SetDepth(int d) { depth_ = d; }

 protected:
  // Fills the mesh; the default is a quad of the rectangle in `color`.
  virtual void OnPopulateMesh(VertexHelper& vh);
  // Graphics whose mesh depends on the canvas's scale (text) say so.
  virtual bool DependsOnCanvasScale() const { return false; }

 public:
  // Graphics whose vertices are best on whole screen pixels (text) say so.
  virtual bool SnapsToPixels() const { return false; }

 protected:
  Color color_ = Color::white();
  Ref<Material> material_;

 private:
  VertexHelper mesh_;
  bool verticesDirty_ = true;
  uint64_t meshRectVersion_ = 0;
  float meshScale_ = 0;
  int depth_ = -1;
  Color rendererColor_ = Color::white();
  // A running cross fade.
  bool fading_ = false;
  Color fadeFrom_, fadeTo_;
  float fadeTime_ = 0, fadeDuration_ = 0;
  bool fadeUnscaled_ = true;
};

// Reworks the mesh of the graphic on its object.
class BaseMeshEffect : public Behaviour {
 public:
  virtual void ModifyMesh(VertexHelper& vh) = 0;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  void Refresh();
};

// A copy of the mesh behind it, offset by `effectDistance`, in `effectColor`.
class Shadow : public BaseMeshEffect {
 public:
  Color effectColor{0, 0, 0, 0.5f};
  Vector2 effectDistance{1, -1};
  bool useGraphicAlpha = true;

  void SetEffectColor(Color c);
  void SetEffectDistance(Vector2 d);
  void ModifyMesh(VertexHelper& vh) override;
  void Fields(FieldVisitor& v) override;

 protected:
  // Appends copies of each part's vertices at the offsets, before the originals.
  void ApplyCopies(VertexHelper& vh, const std::vector<Vector2>& offsets) const;
};

// Four copies around the mesh (left, right, up, down diagonals).
class Outline : public Shadow {
 public:
  void ModifyMesh(VertexHelper& vh) override;
};

}  // namespace platform
