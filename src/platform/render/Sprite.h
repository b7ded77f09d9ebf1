#pragma once
// Sprites: a rectangle of a texture with a pivot and a pixels-per-unit scale.
// A texture "Textures/sheet.png" may be sliced by "Textures/sheet.sprite.json":
//   {"pixelsPerUnit": 100, "readable": false, "filterMode": "Bilinear", "wrapMode": "Clamp",
//    "sprites": [{"name": "a", "rect": [x, y, w, h], "pivot": [0.5, 0.5], "border": [l, b, r, t]}]}
// rects in pixels from the bottom-left corner. Resources::Load<Sprite>("Textures/sheet")
// is the first sprite; Sprite::LoadAll / Sprite::Find reach the others. Without a
// sidecar the whole texture is one sprite with its pivot in the centre.
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Math.h"
#include "platform/render/Texture.h"

namespace platform {

class Sprite final : public Object {
 public:
  // A sprite over a texture owned by the engine (rect in pixels, pivot normalised).
  static Sprite* Create(Texture2D* texture, Rect rect, Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f,
                        Vector4 border = {});
  // Every sprite of a texture's sidecar, in file order.
  static std::vector<Sprite*> LoadAll(const std::string& texturePath);
  static Sprite* Find(const std::string& texturePath, const std::string& spriteName);

  Texture2D* texture() const { return texture_.get(); }
  Rect rect() const { return rect_; }
  // In pixels from the rect's bottom-left corner.
  Vector2 pivot() const { return {pivot_.x * rect_.width, pivot_.y * rect_.height}; }
  Vector2 normalizedPivot() const { return pivot_; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  // Left, bottom, right, top insets in pixels (nine-slice images).
  Vector4 border() const { return border_; }
  // Local-space box of the sprite's quad.
  Bounds bounds() const;
  // Texture coordinates of the rect: min (x, y) and max (z, w).
  Vector4 uvRect() const;

  void Init(Texture2D* texture, Rect rect, Vector2 pivot, float ppu, Vector4 border);

 private:
  Ref<Texture2D> texture_;
  Rect rect_;
  Vector2 pivot_{0.5f, 0.5f};
  float pixelsPerUnit_ = 100.0f;
  Vector4 border_;
};

}  // namespace platform
