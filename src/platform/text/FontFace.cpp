/*
 * Reads a font file into memory, opens it with FreeType and HarfBuzz, and renders glyphs into
 * texture pages on demand. For a file with a plausible header Open stops there, and the first use
 * of a metric, glyph or shaper runs ReadFile. Both libraries then read from the face's own byte
 * buffer, which must stay unchanged until they are closed. A GlyphAtlas for each pixel size and
 * style renders through the one FreeType face and places its glyphs on pages that all atlases of
 * the face share.
 */
#include "platform/text/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ot.h>
#include <hb.h>

#include <atomic>
#include <cstdlib>
#include <fstream>

#include "platform/core/Log.h"

namespace platform {

namespace {

// FreeType's library handle is shared by every face of the process; it holds
// no game state, only the rasteriser's modules.
FT_Library Library() {
  // Initialised once, on the first call. A failure leaves the handle null, which ReadFile tests
  // before it opens a face.
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) Log::Error("FreeType could not be initialised; no text will render");
    return l;
  }();
  return lib;
}

}  // namespace

// ---------------------------------------------------------------- font files

std::filesystem::path FindFontFile(const std::filesystem::path& path, const std::vector<std::filesystem::path>& extra) {
  // The error_code overloads make an unreadable folder count as "not found" instead of throwing.
  std::error_code ec;
  if (!path.empty() && std::filesystem::is_regular_file(path, ec)) return path;
  const std::filesystem::path name = path.filename();
  if (name.empty()) return {};
  for (const auto& dir : extra)
    if (std::filesystem::is_regular_file(dir / name, ec)) return dir / name;
  std::vector<std::filesystem::path> roots{"/usr/share/fonts", "/usr/local/share/fonts"};
  if (const char* home = std::getenv("HOME"); home && *home) {
    roots.emplace_back(std::filesystem::path(home) / ".local/share/fonts");
    roots.emplace_back(std::filesystem::path(home) / ".fonts");
  }
  for (const auto& root : roots) {
    if (!std::filesystem::is_directory(root, ec)) continue;
    // If several files under one root have this name, the first one met is returned, and the order
    // of a directory walk is unspecified.
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec); it != std::filesystem::recursive_directory_iterator();
         it.increment(ec)) {
      if (ec) break;
      if (it->is_regular_file(ec) && it->path().filename() == name) return it->path();
    }
  }
  return {};
}

// ---------------------------------------------------------------- face

namespace {

// Bytes of font files held in memory by the faces of the process.
std::atomic<size_t> gFontBytes{0};
std::atomic<int> gLoadedFaces{0};

// Sfnt headers are big-endian; shifting single bytes gives the same result on every host. The
// bytes 00 01 00 00 give 0x00010000.
uint32_t BigEndian32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// True when the file's header is one of an sfnt font (TrueType, OpenType, or
// a collection) that has face `index`: such a face can wait to be read. Any
// other file is read at once, so that what FreeType makes of it is known
// when the face is opened.
bool LooksLikeSfntFace(std::istream& in, int index) {
  // Twelve bytes reach from the tag to the face count, which a collection stores at offset 8.
  unsigned char head[12] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  if (in.gcount() != static_cast<std::streamsize>(sizeof head)) return false;
  const uint32_t tag = BigEndian32(head);
  constexpr uint32_t kTrueType = 0x00010000u, kTrue = 0x74727565u /*true*/, kOtto = 0x4F54544Fu /*OTTO*/,
                     kTyp1 = 0x74797031u /*typ1*/, kCollection = 0x74746366u /*ttcf*/;
  // A file with a single font has only face 0. Another index goes to FreeType at once, so that
  // Open itself reports the failure.
  if (tag == kTrueType || tag == kTrue || tag == kOtto || tag == kTyp1) return index == 0;
  if (tag == kCollection) return index >= 0 && static_cast<uint32_t>(index) < BigEndian32(head + 8);
  return false;
}

}  // namespace

std::shared_ptr<FontFace> FontFace::Open(const std::filesystem::path& file, int index) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    Log::Error("Font file \"" + file.string() + "\" could not be opened");
    return nullptr;
  }
  // The constructor is private, so make_shared cannot be used here.
  std::shared_ptr<FontFace> face(new FontFace());
  face->file_ = file;
  face->index_ = index;
  // Such a face can still fail in ReadFile later; it then has a null ft_, and callers of ftFace()
  // must expect that.
  if (LooksLikeSfntFace(in, index)) return face;
  return face->Load() ? face : nullptr;
}

size_t FontFace::BytesInMemory() { return gFontBytes.load(); }
int FontFace::LoadedFaceCount() { return gLoadedFaces.load(); }

void FontFace::ReadFile() const {
  // Set before anything can fail, so a broken file is read and logged once and not again at each
  // getter.
  loaded_ = true;
  // Opening at the end makes tellg give the file size.
  std::ifstream in(file_, std::ios::binary | std::ios::ate);
  if (!in) {
    Log::Error("Font file \"" + file_.string() + "\" could not be opened");
    return;
  }
  const auto size = static_cast<size_t>(in.tellg());
  in.seekg(0);
  bytes_.resize(size);
  in.read(reinterpret_cast<char*>(bytes_.data()), static_cast<std::streamsize>(size));
  FT_Library lib = Library();
  if (!in || !lib || FT_New_Memory_Face(lib, bytes_.data(), static_cast<FT_Long>(bytes_.size()), index_, &ft_) != 0) {
    Log::Error("Font file \"" + file_.string() + "\" is not a font FreeType can read (face " + std::to_string(index_) + ")");
    ft_ = nullptr;
    // Swapping with an empty vector frees the memory, which clear() would keep.
    std::vector<uint8_t>().swap(bytes_);
    return;
  }
  // Counted only after success; the destructor subtracts under the same condition, a non-null ft_.
  gFontBytes += bytes_.size();
  ++gLoadedFaces;
  FT_Select_Charmap(ft_, FT_ENCODING_UNICODE);
  FT_Face f = ft_;
  family_ = f->family_name ? f->family_name : "";
  style_ = f->style_name ? f->style_name : "";
  // Fonts without outlines may report 0 units, and callers divide by this value.
  upem_ = f->units_per_EM > 0 ? static_cast<float>(f->units_per_EM) : 1000.0f;
  ascender_ = f->ascender;
  descender_ = f->descender;
  // The height is the distance between baselines: with 1200, ascender 800 and descender -200, the
  // gap is 200.
  lineGap_ = static_cast<float>(f->height - (f->ascender - f->descender));
  if (lineGap_ < 0) lineGap_ = 0;

  // HarfBuzz does not copy the data in this mode, so bytes_ must outlive hb_.
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes_.data()), static_cast<unsigned>(bytes_.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* hbFace = hb_face_create(blob, static_cast<unsigned>(index_));
  hb_ = hb_font_create(hbFace);
  // Shaping works in font units; layout scales to the size it wants.
  hb_font_set_scale(hb_, static_cast<int>(upem_), static_cast<int>(upem_));
  // The font holds its own reference to the face, and the face to the blob, so the local ones are
  // released.
  hb_face_destroy(hbFace);
  hb_blob_destroy(blob);
}

// Atlases refer to the face and its pages and go first. Both libraries are closed in the body,
// before bytes_ is freed as a member.
FontFace::~FontFace() {
  atlases_.clear();
  if (hb_) hb_font_destroy(hb_);
  if (ft_) {
    FT_Done_Face(ft_);
    gFontBytes -= bytes_.size();
    --gLoadedFaces;
  }
}

// 0 is the font's "missing glyph"; an unreadable face returns it for every character.
uint32_t FontFace::GlyphIndex(char32_t c) const {
  FT_Face f = ftFace();
  return f ? FT_Get_Char_Index(f, static_cast<FT_ULong>(c)) : 0;
}

bool FontFace::isBold() const {
  FT_Face f = ftFace();
  return f && (f->style_flags & FT_STYLE_FLAG_BOLD);
}
bool FontFace::isItalic() const {
  FT_Face f = ftFace();
  return f && (f->style_flags & FT_STYLE_FLAG_ITALIC);
}

GlyphAtlas& FontFace::Atlas(int pixelSize, uint8_t style) {
  auto key = std::make_pair(pixelSize, style);
  auto& slot = atlases_[key];
  if (!slot) slot = std::make_unique<GlyphAtlas>(*this, glyphPages_, pixelSize, style);
  return *slot;
}

// ---------------------------------------------------------------- atlas

GlyphAtlas::GlyphAtlas(FontFace& face, Pages& pages, int pixelSize, uint8_t style)
    : face_(face), pixelSize_(pixelSize), style_(style), pages_(pages) {}
GlyphAtlas::~GlyphAtlas() = default;

// Fills a page in shelves, left to right, each as tall as its tallest glyph. A 10x12 glyph takes a
// 12x14 cell and sits one pixel inside it, so neighbours do not bleed into it when filtered. Only
// the last page is tried.
bool GlyphAtlas::Place(int w, int h, int& pageIndex, int& x, int& y) {
  const int pw = w + kPadding, ph = h + kPadding;
  if (pw > kPageSize || ph > kPageSize) return false;
  auto fits = [&](Page& p) {
    if (p.shelfX + pw > p.size) {
      p.shelfY += p.shelfHeight;
      p.shelfX = 0;
      p.shelfHeight = 0;
    }
    if (p.shelfY + ph > p.size) return false;
    x = p.shelfX + kPadding / 2;
    y = p.shelfY + kPadding / 2;
    p.shelfX += pw;
    p.shelfHeight = std::max(p.shelfHeight, ph);
    return true;
  };
  if (!pages_.empty() && fits(*pages_.back())) {
    pageIndex = static_cast<int>(pages_.size()) - 1;
    return true;
  }
  auto page = std::make_unique<Page>();
  // Later pages double up to the limit, which has an effect only when kFirstPageSize is below
  // kPageSize.
  int size = pages_.empty() ? kFirstPageSize : std::min(kPageSize, pages_.back()->size * 2);
  while (size < kPageSize && (size < pw || size < ph)) size *= 2;
  page->size = size;
  page->alpha.assign(static_cast<size_t>(size) * size, 0);
  pages_.push_back(std::move(page));
  pageIndex = static_cast<int>(pages_.size()) - 1;
  return fits(*pages_.back());
}

// Successes and failures are both remembered, so each glyph is tried once. Returned pointers
// survive later insertions, as unordered_map does not move its elements.
const AtlasGlyph* GlyphAtlas::Get(uint32_t glyphIndex) {
  if (auto it = glyphs_.find(glyphIndex); it != glyphs_.end()) return &it->second;
  if (failed_.count(glyphIndex)) return nullptr;
  FT_Face f = face_.ftFace();
  // The size is set on every render because all atlases share one FreeType face, and another may
  // have changed it.
  if (!f || FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(std::max(1, pixelSize_))) != 0 ||
      FT_Load_Glyph(f, glyphIndex, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) {
    failed_[glyphIndex] = true;
    return nullptr;
  }
  FT_GlyphSlot slot = f->glyph;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    // Strength is in 1/64 pixel: size 48 gives 128, two pixels, and the lower bound of 16 is a
    // quarter pixel.
    if (style_ & kGlyphBold) FT_Outline_Embolden(&slot->outline, std::max<FT_Pos>(16, pixelSize_ * 64 / 24));
    if (style_ & kGlyphItalic) {
      // In 16.16 fixed point 0x3800 is 0.21875, so a point 32 pixels above the baseline moves 7
      // pixels right.
      FT_Matrix shear{0x10000, 0x3800, 0, 0x10000};
      FT_Outline_Transform(&slot->outline, &shear);
    }
  }
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) {
    failed_[glyphIndex] = true;
    return nullptr;
  }
  const FT_Bitmap& bmp = slot->bitmap;
  AtlasGlyph g;
  g.width = static_cast<int>(bmp.width);
  g.height = static_cast<int>(bmp.rows);
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  // Blank glyphs take no page space but are cached below like others, since their lack of an image
  // is no failure.
  if (g.width > 0 && g.height > 0) {
    int page = 0, x = 0, y = 0;
    if (!Place(g.width, g.height, page, x, y)) {
      failed_[glyphIndex] = true;
      return nullptr;
    }
    Page& p = *pages_[page];
    // FreeType rows run top-down; atlas rows run bottom-up like textures.
    for (int row = 0; row < g.height; ++row) {
      const uint8_t* src = bmp.buffer + static_cast<ptrdiff_t>(row) * bmp.pitch;
      // With a height of 3, source row 0 goes to y + 2 and row 2 to y.
      int dstRow = y + (g.height - 1 - row);
      std::copy(src, src + g.width, p.alpha.begin() + static_cast<ptrdiff_t>(dstRow) * p.size + x);
    }
    p.dirty = true;
    g.page = page;
    const float inv = 1.0f / static_cast<float>(p.size);
    g.uv = Rect(x * inv, y * inv, g.width * inv, g.height * inv);
  }
  return &(glyphs_[glyphIndex] = g);
}

}  // namespace platform
