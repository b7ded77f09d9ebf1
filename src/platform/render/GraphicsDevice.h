#pragma once
// The graphics backend interface. The renderer (culling, sorting, sprite
// batching, blits) is shared; a backend only clears, draws prepared geometry
// with a material, switches targets and reads pixels. Implementations: OpenGL
// 3.3 (window or EGL surfaceless) and a null backend that can record calls.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/ImageIO.h"
#include "platform/render/Material.h"

namespace platform {

class Mesh;
class RenderTexture;
class Texture;
class Shader;

// A rectangle of whole pixels, origin bottom-left.
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
  // Whether every pixel of `inner` lies in this rectangle.
  bool Contains(const PixelRect& inner) const {
    return inner.x >= x && inner.y >= y && inner.x + inner.width <= x + width && inner.y + inner.height <= y + height;
  }
  bool empty() const { return width <= 0 || height <= 0; }
  // A coordinate cut to a whole number of pixels, kept where an int holds it
  // (0 for one that is not a number).
  static int Whole(float v) { return std::isnan(v) ? 0 : static_cast<int>(std::clamp(v, -1e8f, 1e8f)); }
  // The pixels a draw's scissor rectangle keeps, as the backends set it.
  static PixelRect OfScissor(const Rect& r) {
    return {Whole(r.x), Whole(r.y), Whole(std::max(0.0f, r.width)), Whole(std::max(0.0f, r.height))};
  }
  // The pixels in both (empty when none).
  PixelRect Intersection(const PixelRect& o) const {
    const int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    const int x1 = std::min(x + width, o.x + o.width), y1 = std::min(y + height, o.y + o.height);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  }
};

// The vertex layout of every draw.
struct GpuVertex {
  Vector3 position;
  Vector3 normal;
  Vector2 uv;
  Color32 color{255, 255, 255, 255};
};

enum class DrawTopology { Triangles, Lines };

// One draw: either a mesh's sub-mesh (cached on the GPU) or transient geometry.
struct DrawCall {
  const Mesh* mesh = nullptr;
  int subMesh = 0;
  const GpuVertex* vertices = nullptr;
  size_t vertexCount = 0;
  const uint32_t* indices = nullptr;
  size_t indexCount = 0;
  DrawTopology topology = DrawTopology::Triangles;

  Matrix4x4 model = Matrix4x4::identity();
  Matrix4x4 view = Matrix4x4::identity();        // world to camera, already in GL's convention
  Matrix4x4 projection = Matrix4x4::identity();  // GL clip space
  const Material* material = nullptr;
  int pass = 0;
  // Per-draw values that win over the material's (a blit's source, tap offsets).
  const PropertyTable* overrides = nullptr;
  bool flipWinding = false;  // mirrored model matrix
  bool scissor = false;
  Rect scissorRect;           // target pixels
  const char* tag = "Draw";   // what asked for it (for the recorder and debugging)
  int layer = 0;
};

// What the null backend recorded.
struct RecordedCall {
  enum class Kind { SetTarget, Clear, Draw, ReadPixels, Present };
  Kind kind = Kind::Draw;
  std::string target;      // render texture name, or "<screen>"
  int targetWidth = 0, targetHeight = 0;
  PixelRect viewport;
  // Draw
  std::string tag;
  std::string shader;
  std::string material;  // its name
  int pass = 0;
  std::string mainTexture;  // name of the "_MainTex" in effect
  const Texture* mainTexturePtr = nullptr;
  size_t vertexCount = 0, indexCount = 0;
  int layer = 0;
  Matrix4x4 model;
  std::vector<std::pair<std::string, Vector4>> overrideVectors;
  bool scissor = false;
  Rect scissorRect;
  std::optional<PixelRect> clip;  // the device's clip then (see SetClip)
  // Clear
  bool clearColor = false, clearDepth = false;
  Color color;
};

class GraphicsDevice {
 public:
  GraphicsDevice();
  virtual ~GraphicsDevice();
  GraphicsDevice(const GraphicsDevice&) = delete;
  GraphicsDevice& operator=(const GraphicsDevice&) = delete;

  // The live device with this serial, or none (GPU handles of gone devices are stale).
  static GraphicsDevice* Live(uint64_t serial);
  uint64_t serial() const { return serial_; }

  virtual const char* name() const = 0;
  // False for the null backend: nothing reaches a GPU.
  virtual bool hasGpu() const = 0;
  // Whether the renderer should do its per-frame work at all.
  virtual bool active() const { return hasGpu(); }

  // Size of the screen surface in pixels.
  virtual void BeginFrame(int screenWidth, int screenHeight) = 0;
  // Presents the frame (window) or finishes it (offscreen).
  virtual void EndFrame() = 0;
  // Waits until the GPU has done every call so far (timing; nothing to wait for without a GPU).
  virtual void Finish() {}

  // none: the screen.
  virtual void SetRenderTarget(RenderTexture* target) = 0;
  virtual void SetViewport(const PixelRect& pixels) = 0;
  // Keeps every clear, draw and copy from here on to `clip` (pixels of the
  // target), on top of the viewport and a draw's own scissor; what lies
  // outside stays as it was. None: no clip.
  void SetClip(const std::optional<PixelRect>& clip) { clip_ = clip; }
  const std::optional<PixelRect>& clip() const { return clip_; }
  virtual void Clear(bool color, bool depth, Color value) = 0;
  virtual void Draw(const DrawCall& call) = 0;
  // Pixels of the current target, rows bottom-up.
  virtual bool ReadPixels(const PixelRect& pixels, std::vector<Color32>& out) = 0;
  // Compiles every pass of the shader; false when one fails.
  virtual bool PrepareShader(const Shader& shader) = 0;
  // Makes the GPU side of a render texture now.
  virtual void CreateRenderTexture(RenderTexture& rt) = 0;
  // Copies every pixel of `source` unchanged onto the current target with its
  // lower left corner at `at` (the pixels a plain copy blit of the same size
  // writes), without drawing; false when the backend cannot, and the caller draws.
  virtual bool CopyPixels(RenderTexture& /*source*/, int /*atX*/, int /*atY*/) { return false; }
  // The same with the depth of `source` (made with a depth buffer) as well:
  // later draws test against it as against the depth drawn into `source`.
  // False when the backend cannot (the formats differ, say), and nothing was copied.
  virtual bool CopyPixelsAndDepth(RenderTexture& /*source*/, int /*atX*/, int /*atY*/) { return false; }

  // Freed resources (called from texture, mesh and shader destructors).
  virtual void ReleaseTexture(uint32_t id) = 0;
  virtual void ReleaseMesh(uint32_t id) = 0;
  virtual void ReleaseShader(uint64_t shaderSerial) = 0;

  // ---- recording (the null backend records; GPU backends ignore it)
  void SetRecording(bool on) { recording_ = on; }
  bool recording() const { return recording_; }
  const std::vector<RecordedCall>& recorded() const { return recorded_; }
  void ClearRecorded() { recorded_.clear(); }

  int drawCallsThisFrame() const { return drawCalls_; }

 protected:
  bool recording_ = false;
  std::vector<RecordedCall> recorded_;
  int drawCalls_ = 0;
  std::optional<PixelRect> clip_;

 private:
  uint64_t serial_;
};

// The null backend: no GPU, optional recording of every call.
std::unique_ptr<GraphicsDevice> CreateNullDevice();
// OpenGL on an EGL surfaceless context (Mesa); none when unavailable.
std::unique_ptr<GraphicsDevice> CreateOffscreenGLDevice(std::string* error = nullptr);

}  // namespace platform
