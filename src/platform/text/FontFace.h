#pragma once
// One face of a font file (FreeType for glyph images and metrics, HarfBuzz for
// shaping), and the glyph atlases of that face: one per pixel size and style,
// CPU pages uploaded to render textures when they changed.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Rect.h"

struct FT_FaceRec_;
struct hb_font_t;

namespace platform {

class Texture2D;

// Synthesised styles of a glyph image (used when a font has no bold or italic face).
enum GlyphStyle : uint8_t { kGlyphRegular = 0, kGlyphBold = 1, kGlyphItalic = 2 };

// Where a rendered glyph sits in its atlas and how it sits on the pen position.
struct AtlasGlyph {
  int page = 0;
  Rect uv;                // normalised, origin bottom-left
  int width = 0, height = 0;  // pixels; zero for blank glyphs (space)
  int left = 0, top = 0;      // bitmap offset from the pen position: right and up
};

// The glyph images of one face at one pixel size and style. Every size and
// style of a face places its glyphs on the face's shared pages, so texts of
// one face in several sizes draw from one texture. A page is 1024 pixels
// square, room for every glyph the game's texts use at their sizes, so the
// labels of a screen share one texture and join into few draws; a full page
// starts a new one, so the uv of placed glyphs never change.
class GlyphAtlas {
 public:
  struct Page;
  // The pages of a face, shared by all its atlases.
  using Pages = std::vector<std::unique_ptr<Page>>;

  static constexpr int kPageSize = 1024;  // the largest page
  static constexpr int kFirstPageSize = kPageSize;
  static constexpr int kPadding = 2;

  GlyphAtlas(class FontFace& face, Pages& pages, int pixelSize, uint8_t style);
  ~GlyphAtlas();

  // Renders the glyph on first use; none when the face cannot render it.
  const AtlasGlyph* Get(uint32_t glyphIndex);
  int pixelSize() const { return pixelSize_; }
  uint8_t style() const { return style_; }
  // Pages of the face (shared with its other sizes and styles).
  int pageCount() const { return static_cast<int>(pages_.size()); }
  int pageSize(int page) const { return pages_[page]->size; }
  // The page as a texture, uploaded when glyphs were added since the last call
  // (AtlasTexture.cpp: the only part that needs the renderer).
  Texture2D* PageTexture(int page);
  // Coverage of a page (rows bottom-up), for tests and tools.
  const std::vector<uint8_t>& PageCoverage(int page) const { return pages_[page]->alpha; }

 private:
  friend struct AtlasUpload;

 public:
  struct Page {
    int size = kFirstPageSize;
    std::vector<uint8_t> alpha;
    int shelfX = 0, shelfY = 0, shelfHeight = 0;
    bool dirty = true;
    Ref<Texture2D> texture;
  };

 private:
  bool Place(int w, int h, int& page, int& x, int& y);
  FontFace& face_;
  int pixelSize_;
  uint8_t style_;
  Pages& pages_;
  std::unordered_map<uint32_t, AtlasGlyph> glyphs_;
  std::unordered_map<uint32_t, bool> failed_;
};

class FontFace {
 public:
  // A face of a font file (index: face number inside a collection). The file
  // is read when the face is first asked for a glyph, a metric or its shaper,
  // so a font whose script nobody shows costs nothing; Open only checks that
  // the file can be read and looks like a font. None when it cannot (logged).
  static std::shared_ptr<FontFace> Open(const std::filesystem::path& file, int index = 0);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  uint32_t GlyphIndex(char32_t c) const;
  bool HasGlyph(char32_t c) const { return GlyphIndex(c) != 0; }

  const std::string& familyName() const { return Loaded().family_; }
  const std::string& styleName() const { return Loaded().style_; }
  const std::filesystem::path& file() const { return file_; }
  int faceIndex() const { return index_; }
  bool isBold() const;
  bool isItalic() const;

  // Metrics in font units; multiply by size / unitsPerEm.
  float unitsPerEm() const { return Loaded().upem_; }
  float ascender() const { return Loaded().ascender_; }
  float descender() const { return Loaded().descender_; }  // negative below the baseline
  float lineGap() const { return Loaded().lineGap_; }

  hb_font_t* shaper() const { return Loaded().hb_; }
  FT_FaceRec_* ftFace() const { return Loaded().ft_; }
  GlyphAtlas& Atlas(int pixelSize, uint8_t style);

  // Whether the file has been read (by a use of the face, or by Load).
  bool isLoaded() const { return loaded_; }
  // Reads the file now if it was not read yet; false when FreeType cannot use it (logged).
  bool Load() const { return Loaded().ft_ != nullptr; }
  // The bytes of font files held by the faces of this process, and how many
  // faces hold them (for memory accounting: benchmarks, tests, tools).
  static size_t BytesInMemory();
  static int LoadedFaceCount();

 private:
  FontFace() = default;
  const FontFace& Loaded() const {
    if (!loaded_) ReadFile();
    return *this;
  }
  void ReadFile() const;
  std::filesystem::path file_;
  int index_ = 0;
  // Filled by ReadFile on first use; a face FreeType cannot read keeps the
  // defaults and draws nothing.
  mutable bool loaded_ = false;
  mutable std::vector<uint8_t> bytes_;
  mutable std::string family_, style_;
  mutable FT_FaceRec_* ft_ = nullptr;
  mutable hb_font_t* hb_ = nullptr;
  mutable float upem_ = 1000, ascender_ = 800, descender_ = -200, lineGap_ = 0;
  // Declared before the atlases that place glyphs on them.
  GlyphAtlas::Pages glyphPages_;
  std::map<std::pair<int, uint8_t>, std::unique_ptr<GlyphAtlas>> atlases_;
};

// Finds a font file: the path itself when it exists, else a file of that name
// in the folders given, else in the system font folders (/usr/share/fonts,
// /usr/local/share/fonts, ~/.local/share/fonts, ~/.fonts).
std::filesystem::path FindFontFile(const std::filesystem::path& path, const std::vector<std::filesystem::path>& extraFolders = {});

}  // namespace platform
