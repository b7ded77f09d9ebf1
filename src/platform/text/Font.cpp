/*
 * Builds Font objects from bare font files or JSON descriptions and picks the face that draws a
 * given character. Static initialisers register the loader and the type, after which Resources can
 * load fonts by path; Default and CreateFromFile instead keep their fonts in the TextSystem under
 * a string key. At draw time FaceFor walks the font's own faces and then its fallbacks, and
 * reports which styles the chosen face has to fake.
 */
#include "platform/text/Font.h"

#include <fstream>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Resources.h"
#include "platform/text/TextSpriteAsset.h"
#include "platform/text/TextRenderBridge.h"
#include "platform/text/TextSystem.h"

namespace platform {

namespace {

constexpr const char* kDefaultFontPath = "Fonts/Default";

// Opens one face entry of a description; "path" wins over "file" when both are given. An entry
// that is not an object yields null without a message, and FromJson complains about that for the
// required "face" alone.
std::shared_ptr<FontFace> OpenFaceEntry(const Json& entry, const std::filesystem::path& baseDir, const std::string& where) {
  if (!entry.is_object()) return nullptr;
  std::filesystem::path path = entry.value("path", std::string());
  if (path.empty()) path = entry.value("file", std::string());
  int index = entry.value("index", 0);
  std::vector<std::filesystem::path> dirs;
  if (!baseDir.empty()) dirs.push_back(baseDir);
  // A relative path is tried beside the description first. If no file is there it stays as
  // written, and FindFontFile searches for it with baseDir as an extra folder.
  if (path.is_relative() && !baseDir.empty()) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(baseDir / path, ec)) path = baseDir / path;
  }
  std::filesystem::path found = FindFontFile(path, dirs);
  if (found.empty()) {
    Log::Error(where + ": font file \"" + path.string() + "\" was not found (nor by name in the system font folders)");
    return nullptr;
  }
  return FontFace::Open(found, index);
}

std::unique_ptr<Object> LoadFontFile(const std::filesystem::path& file, const std::string& resourcePath) {
  std::string name = file.filename().string();
  // Compares the last five characters: "Main.font.json" has 14, so the comparison starts at 9. Any
  // other name is opened as a font file with face index 0.
  bool isJson = name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0;
  if (!isJson) {
    auto font = std::make_unique<Font>();
    font->face = FontFace::Open(file, 0);
    if (!font->face) return nullptr;
    return font;
  }
  std::ifstream in(file);
  // With exceptions switched off, malformed JSON or a file that could not be opened gives a
  // discarded value, which the next check catches.
  Json desc = Json::parse(in, nullptr, false);
  if (desc.is_discarded() || !desc.is_object()) {
    Log::Error("Font \"" + resourcePath + "\": " + file.string() + " is not a JSON object");
    return nullptr;
  }
  return Font::FromJson(desc, file.parent_path(), "Font \"" + resourcePath + "\"");
}

const bool registerFontLoader = [] {
  ResourceLoaders::Get().Add(typeid(Font), {{".font.json", ".ttf", ".otf", ".ttc"}, &LoadFontFile});
  return true;
}();

auto registerFont = Register<Font>("Font");

}  // namespace

Font::Font() = default;
Font::~Font() = default;

// Requires a usable "face" and treats the rest as optional. A styled face that is absent or fails
// to open stays null, and StyledFace then asks for the style to be faked.
std::unique_ptr<Font> Font::FromJson(const Json& desc, const std::filesystem::path& baseDir, const std::string& where) {
  auto font = std::make_unique<Font>();
  if (auto it = desc.find("face"); it != desc.end()) font->face = OpenFaceEntry(*it, baseDir, where);
  if (!font->face) {
    Log::Error(where + ": no usable \"face\"");
    return nullptr;
  }
  if (auto it = desc.find("bold"); it != desc.end()) font->boldFace = OpenFaceEntry(*it, baseDir, where);
  if (auto it = desc.find("italic"); it != desc.end()) font->italicFace = OpenFaceEntry(*it, baseDir, where);
  if (auto it = desc.find("boldItalic"); it != desc.end()) font->boldItalicFace = OpenFaceEntry(*it, baseDir, where);
  if (auto it = desc.find("fallbacks"); it != desc.end() && it->is_array()) {
    for (const Json& f : *it) {
      if (!f.is_string()) continue;
      // A fallback that does not load is skipped and the others keep their order, which is the
      // order FindInChain tries them in.
      if (Font* fb = Resources::Load<Font>(f.get<std::string>())) font->fallbackFontAssets.emplace_back(fb);
    }
  }
  if (auto it = desc.find("spriteAsset"); it != desc.end() && it->is_string())
    font->spriteAsset = Resources::Load<TextSpriteAsset>(it->get<std::string>());
  if (auto it = desc.find("material"); it != desc.end() && it->is_string())
    LoadTextMaterial(it->get<std::string>(), font->material);
  return font;
}

Font* Font::Default() {
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  // Once the project has a default font, the result of loading it is final: a load that gives null
  // does not fall through to the built-in font.
  if (e->resources().Locate(kDefaultFontPath, {".font.json", ".ttf", ".otf", ".ttc"}))
    return Resources::Load<Font>(kDefaultFontPath);
  // A project without its own default still gets readable text in every script.
  TextSystem* sys = TextSystem::Get();
  if (!sys) return nullptr;
  // The built-in font is stored under this key at the end of the function, so later calls return
  // the same object.
  if (Font* f = sys->Find("default")) return f;
  Json desc = {{"face", {{"path", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}}},
               {"bold", {{"path", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}}}};
  auto font = FromJson(desc, {}, "Built-in default font");
  if (!font) return nullptr;
  // A fallback missing from this system is left out, and the default font still works without it.
  for (const char* fb : {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "/usr/share/fonts/truetype/nanum/NanumGothic.ttf"})
    if (Font* f = CreateFromFile(fb)) font->fallbackFontAssets.emplace_back(f);
  font->name = "Default";
  return sys->Keep("default", std::move(font));
}

Font* Font::CreateFromFile(const std::filesystem::path& file, int index) {
  TextSystem* sys = TextSystem::Get();
  if (!sys) return nullptr;
  // The index is part of the key because one .ttc file holds several faces. The path is the one
  // asked for, not the one found, so a repeated request skips the file search.
  std::string key = "file:" + file.string() + "#" + std::to_string(index);
  if (Font* f = sys->Find(key)) return f;
  std::filesystem::path found = FindFontFile(file);
  if (found.empty()) {
    Log::Error("Font file \"" + file.string() + "\" was not found");
    return nullptr;
  }
  auto font = std::make_unique<Font>();
  font->face = FontFace::Open(found, index);
  if (!font->face) return nullptr;
  font->name = found.stem().string();
  return sys->Keep(key, std::move(font));
}

bool Font::HasCharacter(char32_t c) const { return face && face->HasGlyph(c); }

// Picks the closest face this font has and reports the rest of the style as bits to fake.
// BoldAndItalic prefers boldItalicFace, then boldFace with a faked slant, then italicFace with
// faked weight, then the regular face with both faked. Does not look at whether the face has a
// given character.
FontFace* Font::StyledFace(FontStyle style, uint8_t* synthesise) const {
  uint8_t fake = 0;
  FontFace* f = face.get();
  const bool bold = style == FontStyle::Bold || style == FontStyle::BoldAndItalic;
  const bool italic = style == FontStyle::Italic || style == FontStyle::BoldAndItalic;
  if (bold && italic && boldItalicFace) {
    f = boldItalicFace.get();
  } else if (bold && boldFace) {
    f = boldFace.get();
    if (italic) fake |= kGlyphItalic;
  } else if (italic && italicFace) {
    f = italicFace.get();
    if (bold) fake |= kGlyphBold;
  } else {
    if (bold) fake |= kGlyphBold;
    if (italic) fake |= kGlyphItalic;
  }
  if (synthesise) *synthesise = fake;
  return f;
}

// Searches depth first: the styled face, the regular face, then each fallback with its own
// fallbacks. The style goes along unchanged, so a fallback with a real bold face uses it. Null
// means no font within the depth limit has the character.
FontFace* Font::FindInChain(char32_t c, FontStyle style, uint8_t* synthesise, int depth) const {
  if (depth > 8) return nullptr;  // a cycle of fallbacks
  FontFace* styled = StyledFace(style, synthesise);
  if (styled && styled->HasGlyph(c)) return styled;
  // The bits of FontStyle are tested directly: BoldAndItalic is 3, so both 1 and 2 match and both
  // styles are faked. This replaces what StyledFace wrote for the face that was rejected.
  if (face && face->HasGlyph(c)) {
    // The styled face lacks the character: fake the style on the regular face.
    if (synthesise && style != FontStyle::Normal)
      *synthesise = static_cast<uint8_t>((static_cast<int>(style) & 1 ? kGlyphBold : 0) |
                                         (static_cast<int>(style) & 2 ? kGlyphItalic : 0));
    return face.get();
  }
  for (const auto& fb : fallbackFontAssets) {
    // Skips a font that lists itself; longer cycles run until the depth limit stops them.
    if (!fb || fb.get() == this) continue;
    if (FontFace* f = fb->FindInChain(c, style, synthesise, depth + 1)) return f;
  }
  return nullptr;
}

FontFace* Font::FaceFor(char32_t c, FontStyle style, uint8_t* synthesise) const {
  if (FontFace* f = FindInChain(c, style, synthesise, 0)) return f;
  // The failed search left in synthesise the value of whichever font it visited last, so it is
  // computed again here for this font's own face.
  return StyledFace(style, synthesise);
}

// Scales font units to the requested size: an ascender of 1900 at 2048 units per em and size 32
// gives 29.6875. Without a face the metrics are fixed shares of the size, so size 20 gives 16
// here, -4 for the descender and 24 for the line height.
float Font::Ascender(float size) const { return face ? face->ascender() * size / face->unitsPerEm() : size * 0.8f; }
float Font::Descender(float size) const { return face ? face->descender() * size / face->unitsPerEm() : -size * 0.2f; }
float Font::LineHeight(float size) const {
  // The descender is negative, so subtracting it adds the depth below the baseline: 1900 - (-500)
  // + 0 is 2400 units, or 37.5 at size 32 and 2048 units per em.
  return face ? (face->ascender() - face->descender() + face->lineGap()) * size / face->unitsPerEm() : size * 1.2f;
}

}  // namespace platform
