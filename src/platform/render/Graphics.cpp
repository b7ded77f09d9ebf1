/*
 * Entry points for drawing outside the scene's own renderers. Each call fetches the current
 * RenderSystem and hands it the work, keeping no state here. Blits go straight to its Blit, meshes
 * into its queue, and target changes and clears through it to the device. Without a RenderSystem a
 * call does nothing, so callers need not check for one.
 */
#include "platform/render/Graphics.h"

#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Shader.h"

namespace platform {

void Graphics::Blit(Texture* source, RenderTexture* dest) {
  if (RenderSystem* rs = RenderSystem::Get()) rs->Blit(source, dest, nullptr, -1, nullptr);
}

void Graphics::Blit(Texture* source, RenderTexture* dest, Material* material, int pass) {
  if (RenderSystem* rs = RenderSystem::Get()) rs->Blit(source, dest, material, pass, nullptr);
}

void Graphics::BlitRegion(Texture* source, RenderTexture* dest, Material* material, const PixelRect& region) {
  if (RenderSystem* rs = RenderSystem::Get()) rs->Blit(source, dest, material, -1, nullptr, &region);
}

// Copies the list into a vector so that both overloads share one implementation.
void Graphics::BlitMultiTap(Texture* source, RenderTexture* dest, Material* material,
                            std::initializer_list<Vector2> offsets) {
  BlitMultiTap(source, dest, material, std::vector<Vector2>(offsets));
}

void Graphics::BlitMultiTap(Texture* source, RenderTexture* dest, Material* material,
                            const std::vector<Vector2>& offsets) {
  RenderSystem* rs = RenderSystem::Get();
  if (!rs) return;
  // One texel in texture coordinates. Without a source it is zero, so the taps all collapse onto
  // the same point.
  Vector2 texel = source ? source->texelSize() : Vector2::zero();
  Vector2 o[4];
  // Offsets arrive in texels and leave in texture coordinates: with a texel size of 0.01, an
  // offset of 2 becomes 0.02. Offsets past the fourth are dropped.
  for (size_t i = 0; i < 4 && i < offsets.size(); ++i) o[i] = {offsets[i].x * texel.x, offsets[i].y * texel.y};
  PropertyTable extra;
  extra.At(Shader::PropertyToID("_Tap01"), ShaderProperty::Type::Vector).value = {o[0].x, o[0].y, o[1].x, o[1].y};
  extra.At(Shader::PropertyToID("_Tap23"), ShaderProperty::Type::Vector).value = {o[2].x, o[2].y, o[3].x, o[3].y};
  extra.At(Shader::PropertyToID("_TapCount"), ShaderProperty::Type::Float).value = {
      static_cast<float>(offsets.size() < 4 ? offsets.size() : 4), 0, 0, 0};
  // Draws pass 0 only. The table lives on this stack frame, and its values win over the material's
  // own.
  rs->Blit(source, dest, material, 0, &extra);
}

void Graphics::DrawMesh(Mesh* mesh, const Matrix4x4& matrix, Material* material, int layer, Camera* camera,
                        int subMesh) {
  RenderSystem* rs = RenderSystem::Get();
  if (!rs || !mesh || !material) return;
  QueuedMesh q;
  q.mesh = mesh;
  q.matrix = matrix;
  q.material = material;
  q.layer = layer;
  q.camera = camera;
  q.subMesh = subMesh;
  // Nothing is drawn yet: the request waits in the render system's queue.
  rs->QueueMesh(std::move(q));
}

void Graphics::DrawMesh(Mesh* mesh, Vector3 position, Quaternion rotation, Material* material, int layer,
                        Camera* camera, int subMesh) {
  DrawMesh(mesh, Matrix4x4::TRS(position, rotation, Vector3::one()), material, layer, camera, subMesh);
}

void Graphics::SetRenderTarget(RenderTexture* rt) {
  if (RenderSystem* rs = RenderSystem::Get()) {
    rs->SetActiveTarget(rt);
    // The viewport is a separate device setting, so it is set to the full size of the new target,
    // or of the screen for none.
    if (rt) rs->device().SetViewport({0, 0, rt->width(), rt->height()});
    else rs->device().SetViewport({0, 0, rs->screenWidth(), rs->screenHeight()});
  }
}

void Graphics::ClearRenderTarget(bool clearDepth, bool clearColor, Color background) {
  // The device takes colour before depth, the reverse of this method's parameters.
  if (RenderSystem* rs = RenderSystem::Get()) rs->device().Clear(clearColor, clearDepth, background);
}

void ScreenCapture::CaptureScreenshot(const std::string& path) {
  if (RenderSystem* rs = RenderSystem::Get()) rs->RequestScreenshot(path);
}

}  // namespace platform
