#pragma once
// The inline sprites of rich text (<sprite=0>, <sprite name="cash">): the
// sprites of one sliced texture, in the order of its sprite sidecar
// ("Textures/Icons.png" + "Textures/Icons.sprite.json"; see Sprite.h).
// Resources::Load<TextSpriteAsset>("Textures/Icons").
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Rect.h"

namespace platform {

class Sprite;

class TextSpriteAsset : public Object {
 public:
  // Sprites drawn in text are sized to the font: height = fontSize * scale,
  // sitting `baselineOffset` font sizes below the baseline.
  float scale = 1.0f;
  float baselineOffset = 0.12f;

  int spriteCount() const { return static_cast<int>(sprites_.size()); }
  Sprite* GetSprite(int index) const;
  // What layout needs of sprite `index`: its texture coordinates and its
  // width over height. False when there is no such sprite.
  bool GetGlyph(int index, Rect& uv, float& aspect) const;
  // Index of the sprite of that name, or -1.
  int IndexOf(const std::string& spriteName) const;

  void SetSprites(std::vector<Ref<Sprite>> sprites) { sprites_ = std::move(sprites); }

 private:
  std::vector<Ref<Sprite>> sprites_;
};

}  // namespace platform
