#pragma once
// Immediate drawing: blits between textures (optionally through a material,
// with texel-offset taps), meshes queued for one frame on a layer, and
// render-target switching. Without a GPU these are recorded (when asked) or skipped.
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/GraphicsDevice.h"
#include "platform/render/Texture.h"

namespace platform {

class Camera;
class Material;
class Mesh;

class Graphics {
 public:
  // Draws `source` over all of `dest` (none: the screen, or the camera's output
  // inside OnRenderImage). With a material its shader runs with "_MainTex" = source;
  // pass -1 draws every pass.
  static void Blit(Texture* source, RenderTexture* dest);
  static void Blit(Texture* source, RenderTexture* dest, Material* material, int pass = -1);
  // Like Blit through a material, but only over `region` of what the blit
  // covers (in its pixels, from the bottom left): for shaders that leave the
  // pixels outside it as they are.
  static void BlitRegion(Texture* source, RenderTexture* dest, Material* material, const PixelRect& region);
  // Like Blit through a material, once, with "_TapOffsets" set to the given
  // offsets in texels of the source (up to four, as xy pairs of two vec4s
  // "_Tap01" and "_Tap23"), for blur kernels.
  static void BlitMultiTap(Texture* source, RenderTexture* dest, Material* material,
                           std::initializer_list<Vector2> offsets);
  static void BlitMultiTap(Texture* source, RenderTexture* dest, Material* material,
                           const std::vector<Vector2>& offsets);

  // Draws the mesh in this frame's render, on the layer (seen by cameras whose
  // culling mask has it), or only by `camera` when set.
  static void DrawMesh(Mesh* mesh, const Matrix4x4& matrix, Material* material, int layer,
                       Camera* camera = nullptr, int subMesh = 0);
  static void DrawMesh(Mesh* mesh, Vector3 position, Quaternion rotation, Material* material, int layer,
                       Camera* camera = nullptr, int subMesh = 0);

  // Switches the active render texture (none: the screen) and clears it.
  static void SetRenderTarget(RenderTexture* rt);
  static void ClearRenderTarget(bool clearDepth, bool clearColor, Color background);
};

// Screenshots of the next rendered frame.
class ScreenCapture {
 public:
  // Writes a PNG of the screen after the next frame has rendered.
  static void CaptureScreenshot(const std::string& path);
};

}  // namespace platform
