#pragma once
// Images: a sprite in a rectangle, whole (simple, optionally keeping the
// sprite's aspect), nine-sliced by the sprite's border, tiled, or partly
// filled (horizontal, vertical, or radial 90/180/360 degrees). Raw images
// draw any texture with a uv rectangle.
//
//   {"$type": "Image", "sprite": {"$asset": "UI/Button"}, "color": [1, 1, 1, 1],
//    "type": 3, "fillMethod": 4, "fillOrigin": 2, "fillAmount": 0.5, "fillClockwise": true,
//    "preserveAspect": false, "raycastTarget": true}
//   {"$type": "RawImage", "texture": {"$asset": "Textures/Icon"}, "uvRect": [0, 0, 1, 1]}
//
// type: Simple 0, Sliced 1, Tiled 2, Filled 3. fillMethod: Horizontal 0,
// Vertical 1, Radial90 2, Radial180 3, Radial360 4. fillOrigin: horizontal
// Left 0 / Right 1; vertical Bottom 0 / Top 1; radial 90 BottomLeft 0,
// TopLeft 1, TopRight 2, BottomRight 3; radial 180 and 360 Bottom 0, Left 1,
// Top 2, Right 3.
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"

namespace platform {

class Sprite;
class Texture;

// In an inline namespace: reads as platform::Image, but its symbols do not
// meet those of the renderer's pixel record of the same name (ImageIO.h).
inline namespace ui {

class Image : public Graphic, public ILayoutElement {
 public:
  enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
  enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

  Sprite* sprite() const;
  void SetSprite(Sprite* s);
  // Drawn instead of `sprite` while set (sprite swaps of buttons).
  Sprite* overrideSprite() const;
  void SetOverrideSprite(Sprite* s);
  Sprite* activeSprite() const;

  Type type() const { return type_; }
  void SetType(Type t);
  bool preserveAspect() const { return preserveAspect_; }
  void SetPreserveAspect(bool v);
  bool fillCenter() const { return fillCenter_; }
  void SetFillCenter(bool v);
  FillMethod fillMethod() const { return fillMethod_; }
  void SetFillMethod(FillMethod m);
  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float f);
  bool fillClockwise() const { return fillClockwise_; }
  void SetFillClockwise(bool v);
  int fillOrigin() const { return fillOrigin_; }
  void SetFillOrigin(int o);
  float pixelsPerUnitMultiplier = 1.0f;
  // Pointer hits need at least this alpha of the sprite's pixel (0: the whole rectangle hits).
  float alphaHitTestMinimumThreshold = 0.0f;

  // Sprite pixels per canvas unit.
  float pixelsPerUnit() const;
  // Sizes the rectangle to the sprite's pixels.
  void SetNativeSize();

  Texture* mainTexture() const override;
  bool Raycast(Vector2 screenPoint, const Camera* eventCamera) const override;

  float minWidth() const override { return 0; }
  float preferredWidth() const override;
  float flexibleWidth() const override { return -1; }
  float minHeight() const override { return 0; }
  float preferredHeight() const override;
  float flexibleHeight() const override { return -1; }

  void Fields(FieldVisitor& v) override;

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;

 private:
  void AddQuad(VertexHelper& vh, Rect pos, Rect uv, Color32 c) const;
  void GenerateSimple(VertexHelper& vh, Color32 c) const;
  void GenerateSliced(VertexHelper& vh, Color32 c) const;
  void GenerateTiled(VertexHelper& vh, Color32 c) const;
  void GenerateFilled(VertexHelper& vh, Color32 c) const;
  Rect DrawingRect() const;
  Rect SpriteUv() const;

  Ref<Sprite> sprite_;
  Ref<Sprite> overrideSprite_;
  Type type_ = Type::Simple;
  bool preserveAspect_ = false;
  bool fillCenter_ = true;
  FillMethod fillMethod_ = FillMethod::Radial360;
  float fillAmount_ = 1.0f;
  bool fillClockwise_ = true;
  int fillOrigin_ = 0;
};

}  // namespace ui

class RawImage : public Graphic {
 public:
  Texture* texture() const;
  void SetTexture(Texture* t);
  Rect uvRect() const { return uvRect_; }
  void SetUVRect(Rect r);
  void SetNativeSize();

  Texture* mainTexture() const override;
  void Fields(FieldVisitor& v) override;

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;

 private:
  Ref<Texture> texture_;
  Rect uvRect_{0, 0, 1, 1};
};

}  // namespace platform
