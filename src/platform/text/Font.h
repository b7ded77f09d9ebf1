#pragma once
// A font asset: a face (with optional bold and italic faces), a chain of
// fallback fonts for characters the face lacks, an atlas of inline sprites for
// rich text, and the material texts use with it.
//
// File "<path>.font.json" (Resources::Load<Font>("Fonts/Default")):
//   {"face":   {"path": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "index": 0},
//    "bold":   {"path": ".../DejaVuSans-Bold.ttf"},          (optional; else synthesised)
//    "italic": {...}, "boldItalic": {...},                    (optional)
//    "fallbacks": ["Fonts/CJK"],                             (font resource paths)
//    "spriteAsset": "Demo/UI/Icons",                         (TextSpriteAsset path, optional)
//    "material": "Materials/TextOutline"}                    (material path, optional)
// A face path that does not exist is searched by its file name beside the file
// and in the system font folders. A bare ".ttf"/".otf"/".ttc" file also loads
// as a font of one face.
// Loading a font does not read its font files: each face is read when a text
// first needs it (FontFace.h), so the bold face waits for bold text and a
// fallback waits for a character the faces before it lack.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/Object.h"
#include "platform/text/FontFace.h"

namespace platform {

class Material;
class TextSpriteAsset;

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

class Font : public Object {
 public:
  Font();
  ~Font() override;

  // The font texts use when they name none: "Fonts/Default" of the resources,
  // or DejaVu Sans with the CJK and Korean system fonts behind it.
  static Font* Default();
  // A font of the current engine over one font file (owned by the engine's cache).
  static Font* CreateFromFile(const std::filesystem::path& file, int index = 0);
  // Builds a font from a description as in a ".font.json" file; `baseDir`
  // is where relative face paths are looked for first.
  static std::unique_ptr<Font> FromJson(const Json& desc, const std::filesystem::path& baseDir, const std::string& where);

  std::shared_ptr<FontFace> face;
  std::shared_ptr<FontFace> boldFace, italicFace, boldItalicFace;
  // Tried in order, depth first, for characters this font's face lacks.
  std::vector<Ref<Font>> fallbackFontAssets;
  Ref<TextSpriteAsset> spriteAsset;
  Ref<Material> material;

  // True when this font's own face has the character.
  bool HasCharacter(char32_t c) const;
  // The face that draws `c` in `style`, searching the fallbacks; `synthesise`
  // gets the styles the face must fake. Falls back to this font's face (which
  // draws its missing-glyph box) when nobody has the character.
  FontFace* FaceFor(char32_t c, FontStyle style, uint8_t* synthesise = nullptr) const;
  // The face of this font for a style (the regular face when no styled one exists).
  FontFace* StyledFace(FontStyle style, uint8_t* synthesise = nullptr) const;

  // Metrics of the main face at a size, in the size's units.
  float Ascender(float size) const;
  float Descender(float size) const;  // negative
  float LineHeight(float size) const;

 private:
  FontFace* FindInChain(char32_t c, FontStyle style, uint8_t* synthesise, int depth) const;
};

}  // namespace platform
