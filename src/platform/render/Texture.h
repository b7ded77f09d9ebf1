#pragma once
// Textures: the common base, CPU-side 2D textures (pixels kept on the CPU,
// rows bottom-up, uploaded to the GPU on demand) and render textures (GPU
// targets that cameras and blits draw into).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Math.h"

namespace platform {

enum class TextureFormat { RGBA32, ARGB32, RGB24, Alpha8, R8 };
enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp, Mirror };

// GPU-side state of a texture or mesh: which device made it, its id there and
// the content version it holds. The device frees everything it made when it
// goes, so a stale handle is harmless.
struct GpuHandle {
  uint64_t device = 0;  // serial of the owning device; 0: nothing on the GPU
  uint32_t id = 0;
  uint32_t version = 0;
};

class Texture : public Object {
 public:
  ~Texture() override;
  int width() const { return width_; }
  int height() const { return height_; }
  Vector2 texelSize() const { return {width_ > 0 ? 1.0f / width_ : 0.0f, height_ > 0 ? 1.0f / height_ : 0.0f}; }

  FilterMode filterMode() const { return filterMode_; }
  void SetFilterMode(FilterMode m);
  TextureWrapMode wrapMode() const { return wrapMode_; }
  void SetWrapMode(TextureWrapMode m);
  virtual bool isRenderTexture() const { return false; }

  // ---- backend bookkeeping
  mutable GpuHandle gpu;
  // Changes whenever the GPU copy must be refreshed (pixels, size, sampling).
  uint32_t contentVersion() const { return version_; }

 protected:
  void Touch() { ++version_; }
  int width_ = 0, height_ = 0;
  FilterMode filterMode_ = FilterMode::Bilinear;
  TextureWrapMode wrapMode_ = TextureWrapMode::Clamp;
  uint32_t version_ = 1;
};

// The pixels of a 2D texture. Shared between the objects that the same file
// is loaded as (a field typed "texture" and one typed "2D texture" see the
// same pixels).
struct TexturePixels {
  int width = 0, height = 0;
  std::vector<Color32> pixels;  // row 0 at the bottom
  uint32_t version = 1;
};

class Texture2D final : public Texture {
 public:
  Texture2D();
  Texture2D(int w, int h, TextureFormat format = TextureFormat::RGBA32, bool readable = true);

  // A texture owned by the engine until destroyed or the engine ends.
  static Texture2D* Create(int w, int h, TextureFormat format = TextureFormat::RGBA32, bool readable = true);
  // Plain textures: a white, black or clear 4x4 texture of the current engine.
  static Texture2D* whiteTexture();
  static Texture2D* blackTexture();

  TextureFormat format() const { return format_; }
  bool isReadable() const { return readable_; }
  // Pixels of an asset (an image file, a plain colour) rather than ones drawn
  // at run time: the renderer may copy them into a shared atlas page.
  bool packable = false;
  void SetReadable(bool r) { readable_ = r; }

  // CPU pixel access (readable textures only; otherwise an error is logged
  // once and nothing changes). Index j = x + width * y, row y = 0 at the bottom.
  std::vector<Color32> GetPixels32() const;
  std::vector<Color> GetPixels() const;
  void SetPixels32(const std::vector<Color32>& pixels);
  void SetPixels(const std::vector<Color>& pixels);
  Color GetPixel(int x, int y) const;
  // Bilinear lookup by texture coordinate.
  Color GetPixelBilinear(float u, float v) const;
  void SetPixel(int x, int y, Color c);
  // Raw bytes in the texture's format (RGBA32: 4 bytes a pixel, RGB24: 3, Alpha8/R8: 1).
  bool LoadRawTextureData(const std::vector<uint8_t>& bytes);
  std::vector<uint8_t> GetRawTextureData() const;
  // Decodes PNG/JPEG bytes into this texture (resizing it); false when the bytes are no image.
  bool LoadImage(const std::string& bytes);
  bool LoadImage(const std::vector<uint8_t>& bytes);
  std::string EncodeToPNG() const;
  bool Reinitialize(int w, int h);
  // Sends CPU changes to the GPU (at the next draw). makeNoLongerReadable drops the CPU access.
  void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);
  // Copies pixels of the active render texture (or the screen) into this texture
  // at (destX, destY); call Apply afterwards to use them on the GPU.
  void ReadPixels(const Rect& source, int destX, int destY, bool recalculateMipMaps = true);

  // ---- backend and loaders
  const std::vector<Color32>& pixelData() const { return data_->pixels; }
  void AdoptPixels(std::shared_ptr<TexturePixels> data);
  uint32_t gpuVersion() const { return data_->version + version_; }

 private:
  bool CheckReadable(const char* what) const;
  std::shared_ptr<TexturePixels> data_;
  TextureFormat format_ = TextureFormat::RGBA32;
  bool readable_ = true;
  mutable bool reportedUnreadable_ = false;
};

class RenderTexture final : public Texture {
 public:
  RenderTexture();
  RenderTexture(int w, int h, int depth = 0);
  ~RenderTexture() override;

  // A render texture owned by the engine until destroyed (or released) or the engine ends.
  static RenderTexture* Create(int w, int h, int depth = 0);
  // Pooled textures for one frame's work; release them when done. Textures not
  // taken again for a few frames are freed.
  static RenderTexture* GetTemporary(int w, int h, int depth = 0);
  static void ReleaseTemporary(RenderTexture* rt);
  // The target of Graphics::Blit's reads, ReadPixels and SetRenderTarget; none is the screen.
  static RenderTexture* active();
  static void SetActive(RenderTexture* rt);

  bool isRenderTexture() const override { return true; }
  int depth() const { return depth_; }
  void SetSize(int w, int h);
  void SetDepth(int d);
  // The GPU side is made on first use; Create makes it at once where a GPU exists.
  bool Create();
  void Release();
  bool IsCreated() const { return created_; }
  void DiscardContents() {}

  // Temporary pool bookkeeping.
  bool isTemporary = false;
  bool inUse = false;
  int idleFrames = 0;

 private:
  int depth_ = 0;
  bool created_ = false;
};

}  // namespace platform
