/*
 * Loads image files into pixel blocks on the CPU, lets callers read and edit them there, and
 * manages render textures and the release of GPU textures. A Texture2D works on a shared
 * TexturePixels block, which several objects loaded from one file hold together; edits go into
 * that block, and Apply then raises its version. Changes of size, depth, filter or wrap mode are
 * announced through Touch instead. Most pixel access goes through CheckReadable first. Factories
 * hand new objects to the RenderSystem and return null when there is none.
 */
#include "platform/render/Texture.h"

#include <fstream>
#include <map>
#include <sstream>

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Resources.h"
#include "platform/render/GraphicsDevice.h"
#include "platform/render/ImageIO.h"
#include "platform/render/RenderSystem.h"

namespace platform {

namespace {

// Pixels of loaded files, shared by the objects one file is loaded as.
std::map<std::string, std::weak_ptr<TexturePixels>>& PixelCache() {
  // Weak pointers let the pixels go with the last texture that uses them; the expired entry stays
  // and simply makes the next load read the file again. Being local to the function, the map is
  // built on first use, whichever static initialiser gets here first.
  static std::map<std::string, std::weak_ptr<TexturePixels>> cache;
  return cache;
}

// A missing sidecar is normal and gives nullopt silently; only one that fails to parse is logged.
std::optional<Json> ReadSidecar(const std::filesystem::path& image, const char* suffix) {
  std::filesystem::path side = image;
  // Replaces the image's own extension: "a.png" with ".sprite.json" looks for "a.sprite.json".
  side.replace_extension(suffix);
  std::ifstream in(side, std::ios::binary);
  if (!in) return std::nullopt;
  try {
    return Json::parse(in);
  } catch (const std::exception& e) {
    Log::Error(side.string() + ": not valid JSON: " + e.what());
    return std::nullopt;
  }
}

// Settings that are absent or have an unknown name leave the texture as it is, so this can be
// applied several times, each call overriding only what its sidecar names.
void ApplyImportSettings(Texture2D& t, const Json& j) {
  if (!j.is_object()) return;
  if (j.contains("readable") && j["readable"].is_boolean()) t.SetReadable(j["readable"].get<bool>());
  std::string f = j.value("filterMode", std::string());
  if (f == "Point") t.SetFilterMode(FilterMode::Point);
  else if (f == "Bilinear") t.SetFilterMode(FilterMode::Bilinear);
  else if (f == "Trilinear") t.SetFilterMode(FilterMode::Trilinear);
  std::string w = j.value("wrapMode", std::string());
  if (w == "Repeat") t.SetWrapMode(TextureWrapMode::Repeat);
  else if (w == "Clamp") t.SetWrapMode(TextureWrapMode::Clamp);
  else if (w == "Mirror") t.SetWrapMode(TextureWrapMode::Mirror);
}

std::unique_ptr<Object> LoadTextureFile(const std::filesystem::path& file, const std::string&) {
  // Normalising makes different spellings of one path share a block: "a/../b.png" and "b.png" give
  // the same key.
  std::string key = std::filesystem::absolute(file).lexically_normal().string();
  std::shared_ptr<TexturePixels> px = PixelCache()[key].lock();
  if (!px) {
    ImageData img;
    std::string error;
    if (!LoadImageFile(file, img, &error)) {
      Log::Error(file.string() + ": not a readable image (" + error + ")");
      return nullptr;
    }
    px = std::make_shared<TexturePixels>();
    px->width = img.width;
    px->height = img.height;
    px->pixels = std::move(img.pixels);
    // Stored only after a successful decode, so a file that failed is tried again at the next
    // load.
    PixelCache()[key] = px;
  }
  auto t = std::make_unique<Texture2D>();
  t->AdoptPixels(px);
  t->packable = true;
  // Loaded textures are readable unless their import settings say otherwise.
  if (auto j = ReadSidecar(file, ".texture.json")) ApplyImportSettings(*t, *j);
  // Applied after the texture sidecar, so where both name a setting the sprite sidecar's value
  // stands.
  if (auto j = ReadSidecar(file, ".sprite.json")) ApplyImportSettings(*t, *j);
  return t;
}

// Texture and Texture2D share one loader, so asking for the base type also yields a Texture2D.
const int kRegisterTextureLoaders = [] {
  ResourceLoaders::Get().Add(typeid(Texture2D), {{".png", ".jpg", ".jpeg"}, LoadTextureFile});
  ResourceLoaders::Get().Add(typeid(Texture), {{".png", ".jpg", ".jpeg"}, LoadTextureFile});
  // {"width": 512, "height": 512, "depth": 24, "filterMode": "Bilinear"}
  ResourceLoaders::Get().Add(
      typeid(RenderTexture),
      {{".rendertexture.json"}, [](const std::filesystem::path& file, const std::string&) -> std::unique_ptr<Object> {
         std::ifstream in(file, std::ios::binary);
         if (!in) return nullptr;
         Json j;
         try {
           j = Json::parse(in);
         } catch (const std::exception& e) {
           Log::Error(file.string() + ": not valid JSON: " + e.what());
           return nullptr;
         }
         int w = j.value("width", 256), h = j.value("height", 256);
         // Each side must be 1 to 8192; a side missing from the file counts as 256 and passes.
         if (w <= 0 || h <= 0 || w > 8192 || h > 8192) {
           Log::Error(file.string() + ": render texture size out of range");
           return nullptr;
         }
         auto rt = std::make_unique<RenderTexture>(w, h, j.value("depth", 0));
         std::string f = j.value("filterMode", std::string());
         if (f == "Point") rt->SetFilterMode(FilterMode::Point);
         return rt;
       }});
  return 0;
}();

// Gives the GPU texture back only if its device can still be found through Live, since a texture
// may outlive the device. The handle is cleared in either case, so Release followed by the
// destructor does not free the same id twice.
void ReleaseGpu(GpuHandle& h) {
  if (h.device)
    if (GraphicsDevice* d = GraphicsDevice::Live(h.device)) d->ReleaseTexture(h.id);
  h = {};
}

}  // namespace

static auto kTexture2DType = Register<Texture2D>("Texture2D");
static auto kRenderTextureType = Register<RenderTexture>("RenderTexture");

// ---------------------------------------------------------------- Texture

Texture::~Texture() { ReleaseGpu(gpu); }

// Touch is called only on a real change, so setting the same mode again costs nothing; SetWrapMode
// does likewise.
void Texture::SetFilterMode(FilterMode m) {
  if (m != filterMode_) {
    filterMode_ = m;
    Touch();
  }
}

void Texture::SetWrapMode(TextureWrapMode m) {
  if (m != wrapMode_) {
    wrapMode_ = m;
    Touch();
  }
}

// ---------------------------------------------------------------- Texture2D

Texture2D::Texture2D() : data_(std::make_shared<TexturePixels>()) {}

// Sides below 1 are raised to 1, so 0x-5 becomes 1x1. The block gets the same size as the texture,
// because the accessors compute indices from width_ and height_ without checking them against the
// pixel count.
Texture2D::Texture2D(int w, int h, TextureFormat format, bool readable)
    : data_(std::make_shared<TexturePixels>()), format_(format), readable_(readable) {
  w = std::max(w, 1);
  h = std::max(h, 1);
  width_ = w;
  height_ = h;
  data_->width = w;
  data_->height = h;
  // Fresh textures start light grey, so that unfilled ones show.
  data_->pixels.assign(static_cast<size_t>(w) * h, Color32(205, 205, 205, 255));
}

// Ownership goes to the render system; without one the new texture is destroyed on return.
Texture2D* Texture2D::Create(int w, int h, TextureFormat format, bool readable) {
  auto t = std::make_unique<Texture2D>(w, h, format, readable);
  if (RenderSystem* rs = RenderSystem::Get()) return rs->Adopt(std::move(t));
  return nullptr;
}

Texture2D* Texture2D::whiteTexture() {
  RenderSystem* rs = RenderSystem::Get();
  return rs ? rs->PlainTexture(0) : nullptr;
}

Texture2D* Texture2D::blackTexture() {
  RenderSystem* rs = RenderSystem::Get();
  return rs ? rs->PlainTexture(1) : nullptr;
}

// Takes the block itself, not a copy: textures that adopt one block see each other's edits. A null
// argument becomes an empty block, so data_ is never null, and the size is taken from the block to
// keep both in step.
void Texture2D::AdoptPixels(std::shared_ptr<TexturePixels> data) {
  data_ = data ? std::move(data) : std::make_shared<TexturePixels>();
  width_ = data_->width;
  height_ = data_->height;
  Touch();
}

bool Texture2D::CheckReadable(const char* what) const {
  if (readable_) return true;
  // Logs once per texture, naming the first operation refused; later refusals are silent, which
  // keeps a per-frame caller from flooding the log.
  if (!reportedUnreadable_) {
    reportedUnreadable_ = true;
    Log::Error(std::string("Texture '") + name + "' is not readable (" + what +
               "); mark it readable in its import settings");
  }
  return false;
}

std::vector<Color32> Texture2D::GetPixels32() const {
  if (!CheckReadable("GetPixels32")) return {};
  return data_->pixels;
}

std::vector<Color> Texture2D::GetPixels() const {
  if (!CheckReadable("GetPixels")) return {};
  std::vector<Color> out;
  out.reserve(data_->pixels.size());
  for (Color32 c : data_->pixels) out.push_back(Color(c));
  return out;
}

// Needs exactly one colour per pixel; on a mismatch nothing is written. The version stays as it
// was until Apply is called.
void Texture2D::SetPixels32(const std::vector<Color32>& pixels) {
  if (!CheckReadable("SetPixels32")) return;
  if (pixels.size() != data_->pixels.size()) {
    Log::Error("Texture2D.SetPixels32: " + std::to_string(pixels.size()) + " pixels given for a " +
               std::to_string(width_) + "x" + std::to_string(height_) + " texture");
    return;
  }
  data_->pixels = pixels;
}

// Converts first and leaves the readable and size checks to SetPixels32, whose name therefore
// appears in the errors.
void Texture2D::SetPixels(const std::vector<Color>& pixels) {
  std::vector<Color32> c;
  c.reserve(pixels.size());
  for (const Color& p : pixels) c.push_back(Color32(p));
  SetPixels32(c);
}

Color Texture2D::GetPixel(int x, int y) const {
  if (!CheckReadable("GetPixel") || width_ <= 0 || height_ <= 0) return Color::clear();
  // Coordinates outside clamp (or wrap for repeating textures).
  if (wrapMode_ == TextureWrapMode::Repeat) {
    // The remainder of a negative number is negative in C++, hence the second step: with width 4,
    // x = -1 gives -1, then 3, then 3.
    x = ((x % width_) + width_) % width_;
    y = ((y % height_) + height_) % height_;
  } else {
    // Modes other than Repeat end up here, Mirror included.
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
  }
  return Color(data_->pixels[static_cast<size_t>(y) * width_ + x]);
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
  if (!CheckReadable("GetPixelBilinear") || width_ <= 0 || height_ <= 0) return Color::clear();
  // Texel centres lie at half steps, hence the 0.5: with width 4, u = 0.5 gives fx = 1.5, an even
  // mix of columns 1 and 2, while u = 0.125 hits column 0 exactly.
  float fx = u * width_ - 0.5f, fy = v * height_ - 0.5f;
  // Floor rather than a plain cast, which would round towards zero: u = 0 gives fx = -0.5, so x0
  // is -1 and tx 0.5. GetPixel then brings the outside column back in by the wrap mode.
  int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
  float tx = fx - x0, ty = fy - y0;
  Color a = Color::LerpUnclamped(GetPixel(x0, y0), GetPixel(x0 + 1, y0), tx);
  Color b = Color::LerpUnclamped(GetPixel(x0, y0 + 1), GetPixel(x0 + 1, y0 + 1), tx);
  return Color::LerpUnclamped(a, b, ty);
}

void Texture2D::SetPixel(int x, int y, Color c) {
  if (!CheckReadable("SetPixel")) return;
  // Unlike GetPixel, which clamps or wraps, a write outside the texture is dropped.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  data_->pixels[static_cast<size_t>(y) * width_ + x] = Color32(c);
}

// Unpacks bytes laid out in the texture's format into the block, which holds RGBA whatever the
// format is. Too few bytes leave the pixels unchanged; surplus bytes are ignored.
bool Texture2D::LoadRawTextureData(const std::vector<uint8_t>& bytes) {
  size_t n = static_cast<size_t>(width_) * height_;
  // Bytes per pixel: a 2x2 RGB24 texture needs 4 * 3 = 12 bytes, an Alpha8 one 4.
  size_t bpp = format_ == TextureFormat::RGB24 ? 3 : (format_ == TextureFormat::Alpha8 || format_ == TextureFormat::R8) ? 1 : 4;
  if (bytes.size() < n * bpp) {
    Log::Error("Texture2D.LoadRawTextureData: not enough data provided (" + std::to_string(bytes.size()) + " of " +
               std::to_string(n * bpp) + " bytes)");
    return false;
  }
  auto& px = data_->pixels;
  px.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* b = &bytes[i * bpp];
    // Channels the format lacks are filled in: RGB24 and R8 become opaque, and Alpha8 becomes
    // white with the given alpha.
    switch (format_) {
      case TextureFormat::RGBA32: px[i] = {b[0], b[1], b[2], b[3]}; break;
      case TextureFormat::ARGB32: px[i] = {b[1], b[2], b[3], b[0]}; break;
      case TextureFormat::RGB24: px[i] = {b[0], b[1], b[2], 255}; break;
      case TextureFormat::Alpha8: px[i] = {255, 255, 255, b[0]}; break;
      case TextureFormat::R8: px[i] = {b[0], 0, 0, 255}; break;
    }
  }
  return true;
}

// The reverse of LoadRawTextureData: only the channels the format has are written, so an R8
// texture gives its red values and drops the rest.
std::vector<uint8_t> Texture2D::GetRawTextureData() const {
  std::vector<uint8_t> out;
  if (!CheckReadable("GetRawTextureData")) return out;
  for (Color32 c : data_->pixels) {
    switch (format_) {
      case TextureFormat::RGBA32: out.insert(out.end(), {c.r, c.g, c.b, c.a}); break;
      case TextureFormat::ARGB32: out.insert(out.end(), {c.a, c.r, c.g, c.b}); break;
      case TextureFormat::RGB24: out.insert(out.end(), {c.r, c.g, c.b}); break;
      case TextureFormat::Alpha8: out.push_back(c.a); break;
      case TextureFormat::R8: out.push_back(c.r); break;
    }
  }
  return out;
}

// Replaces size, pixels and format by those of the decoded image; if decoding fails the texture is
// left untouched.
bool Texture2D::LoadImage(const std::string& bytes) {
  ImageData img;
  std::string error;
  if (!DecodeImage(bytes.data(), bytes.size(), img, &error)) return false;
  // Decoded bytes get pixels of their own (never those of a shared file).
  auto px = std::make_shared<TexturePixels>();
  px->width = img.width;
  px->height = img.height;
  px->pixels = std::move(img.pixels);
  // The format must follow the new pixels, or the raw data methods would go on using the old byte
  // layout.
  format_ = TextureFormat::RGBA32;
  AdoptPixels(std::move(px));
  return true;
}

bool Texture2D::LoadImage(const std::vector<uint8_t>& bytes) {
  return LoadImage(std::string(bytes.begin(), bytes.end()));
}

// Encodes the CPU pixels as they stand, including edits for which Apply has not been called yet.
std::string Texture2D::EncodeToPNG() const {
  if (!CheckReadable("EncodeToPNG")) return {};
  ImageData img;
  img.width = width_;
  img.height = height_;
  img.pixels = data_->pixels;
  return EncodePng(img);
}

// Swaps in a new, fully transparent block instead of resizing the old one, so other textures
// holding that one keep their size and pixels. The format stays.
bool Texture2D::Reinitialize(int w, int h) {
  if (w <= 0 || h <= 0) return false;
  auto px = std::make_shared<TexturePixels>();
  px->width = w;
  px->height = h;
  px->pixels.assign(static_cast<size_t>(w) * h, Color32(0, 0, 0, 0));
  AdoptPixels(std::move(px));
  return true;
}

void Texture2D::Apply(bool, bool makeNoLongerReadable) {
  // The version belongs to the block, so one call counts for all textures sharing it, whereas
  // readable_ below concerns this texture alone.
  ++data_->version;
  if (makeNoLongerReadable) readable_ = false;
}

// Copies a rectangle of the active render target into the CPU pixels, with its lower corner at
// (destX, destY). The version is not raised, so Apply has to follow as after SetPixel.
void Texture2D::ReadPixels(const Rect& source, int destX, int destY, bool) {
  RenderSystem* rs = RenderSystem::Get();
  if (!rs || !CheckReadable("ReadPixels")) return;
  PixelRect r{static_cast<int>(source.x), static_cast<int>(source.y), static_cast<int>(source.width),
              static_cast<int>(source.height)};
  std::vector<Color32> px;
  // The device call below is given only a rectangle and no target, so the active target is set
  // again right before it.
  rs->SetActiveTarget(RenderTexture::active());
  // The count must match because the loop indexes px by r.width and r.height.
  if (!rs->device().ReadPixels(r, px) || px.size() != static_cast<size_t>(r.width) * r.height) return;
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) {
      int tx = destX + x, ty = destY + y;
      // Clips pixel by pixel: with destX = -1 the first column is skipped and the second lands in
      // column 0.
      if (tx < 0 || ty < 0 || tx >= width_ || ty >= height_) continue;
      data_->pixels[static_cast<size_t>(ty) * width_ + tx] = px[static_cast<size_t>(y) * r.width + x];
    }
}

// ---------------------------------------------------------------- RenderTexture

RenderTexture::RenderTexture() = default;

// Only records size and depth; the device is asked for the texture in Create().
RenderTexture::RenderTexture(int w, int h, int depth) : depth_(depth) {
  width_ = std::max(w, 1);
  height_ = std::max(h, 1);
}

RenderTexture::~RenderTexture() = default;

RenderTexture* RenderTexture::Create(int w, int h, int depth) {
  auto rt = std::make_unique<RenderTexture>(w, h, depth);
  rt->name = "RenderTexture " + std::to_string(w) + "x" + std::to_string(h);
  if (RenderSystem* rs = RenderSystem::Get()) return rs->Adopt(std::move(rt));
  return nullptr;
}

RenderTexture* RenderTexture::GetTemporary(int w, int h, int depth) {
  RenderSystem* rs = RenderSystem::Get();
  return rs ? rs->GetTemporary(w, h, depth) : nullptr;
}

// Counterpart of GetTemporary; does nothing once the render system is gone.
void RenderTexture::ReleaseTemporary(RenderTexture* rt) {
  if (RenderSystem* rs = RenderSystem::Get()) rs->ReleaseTemporary(rt);
}

RenderTexture* RenderTexture::active() {
  RenderSystem* rs = RenderSystem::Get();
  return rs ? rs->activeTarget() : nullptr;
}

void RenderTexture::SetActive(RenderTexture* rt) {
  if (RenderSystem* rs = RenderSystem::Get()) rs->SetActiveTarget(rt);
}

void RenderTexture::SetSize(int w, int h) {
  w = std::max(w, 1);
  h = std::max(h, 1);
  // Compared after raising to 1, so SetSize(0, 0) on a 1x1 target changes nothing and skips Touch.
  if (w == width_ && h == height_) return;
  width_ = w;
  height_ = h;
  Touch();
}

void RenderTexture::SetDepth(int d) {
  if (d == depth_) return;
  depth_ = d;
  Touch();
}

// The device is asked only when a render system exists; created_ is set and true returned either
// way.
bool RenderTexture::Create() {
  created_ = true;
  if (RenderSystem* rs = RenderSystem::Get()) rs->device().CreateRenderTexture(*this);
  return true;
}

// Frees the GPU side only: size and depth stay, so Create() can be called again with the same
// settings.
void RenderTexture::Release() {
  ReleaseGpu(gpu);
  created_ = false;
}

}  // namespace platform
