#pragma once
// The rendering subsystem: keeps the registered cameras and renderers, and in
// phase 9 culls, sorts and draws every camera, then the overlay draw list,
// through the active graphics backend. Headless without a GPU and without
// recording it does nothing per frame. It also owns the engine's runtime
// render objects (textures, materials, meshes made in code), the global
// shader properties, the temporary render-texture pool and the screen size.
#include <compare>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/DrawBatcher.h"
#include "platform/render/GraphicsDevice.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/OverlayCover.h"
#include "platform/render/Texture.h"
#include "platform/render/TextureAtlas.h"
#include "platform/render/UIDraw.h"

namespace platform {

class Camera;
class CameraBrain;
class Renderer;
class RenderTexture;
class Mesh;
class Texture;
class Texture2D;
class Sprite;
class VirtualCamera;

// One thing to draw for one camera, before sorting.
struct RenderItem {
  Renderer* renderer = nullptr;  // none for Graphics::DrawMesh
  const Material* material = nullptr;
  const Mesh* mesh = nullptr;
  int subMesh = 0;
  Matrix4x4 model = Matrix4x4::identity();
  // Transient world-space geometry in the builder's arenas.
  uint32_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
  DrawTopology topology = DrawTopology::Triangles;
  const Texture* mainTexture = nullptr;  // overrides the material's "_MainTex" (sprites)
  bool batchable = false;
  int queue = 2000;
  int sortingLayer = 0, sortingOrder = 0;
  float distance = 0;
  int layer = 0;
  const char* tag = "Mesh";
  uint32_t sequence = 0;  // submission order, the last tie-breaker
};

// Coarser copies of the shared round primitives (sphere, capsule, cylinder),
// drawn in their place where an object is small enough on screen that the
// extra facets would not show: the outline of the copy drawn stays within a
// pixel of the true curve, as the full primitive's does up to a radius of
// about 115 pixels. The software rasteriser pays for every triangle, and the
// characters of the screens between levels are made of these primitives.
class PrimitiveDetail {
 public:
  static constexpr float kMaxOutlineErrorPixels = 1.0f;

  // Builds the copies of these shared primitives (none may be null).
  void Build(const Mesh* sphere, const Mesh* capsule, const Mesh* cylinder);
  // The mesh to draw for `mesh`, whose round part measures `radiusPixels`
  // on screen: `mesh` itself unless it is an unchanged shared round primitive
  // that a coarser copy draws as well.
  const Mesh* Pick(const Mesh* mesh, float radiusPixels) const;
  // The level of detail for a round part of that radius (0 = every facet).
  static int LevelFor(float radiusPixels);
  void Clear();

 private:
  struct Entry {
    const Mesh* shared = nullptr;
    uint32_t version = 0;
    std::unique_ptr<Mesh> levels[Mesh::kPrimitiveDetailLevels];
  };
  Entry entries_[3];
};

// Collects the draws of one camera.
class RenderQueueBuilder {
 public:
  const Camera* camera = nullptr;
  Vector3 cameraPosition;
  Vector3 cameraForward{0, 0, 1};
  bool orthographic = true;
  // Screen pixels per world unit: at any depth for an orthographic camera,
  // at one unit of depth for a perspective one. 0 draws every mesh as it is.
  float pixelsPerUnit = 0.0f;
  const PrimitiveDetail* detail = nullptr;

  void AddMesh(Renderer* r, const Material* m, const Mesh* mesh, int subMesh, const Matrix4x4& model,
               const char* tag = "Mesh");
  // Appends world-space geometry; indices are relative to the given vertices.
  void AddGeometry(Renderer* r, const Material* m, const GpuVertex* vertices, size_t vertexCount,
                   const uint32_t* indices, size_t indexCount, DrawTopology topology,
                   const Texture* mainTexture, bool batchable, const char* tag);
  // The view direction used for camera-facing geometry at a point.
  Vector3 ViewDirection(Vector3 at) const;

  std::vector<RenderItem> items;
  std::vector<GpuVertex> vertices;
  std::vector<uint32_t> indices;
  void Reset();

 private:
  void Finish(RenderItem& item, Renderer* r, Vector3 center);
};

// A mesh queued with Graphics::DrawMesh for this frame.
struct QueuedMesh {
  Ref<Mesh> mesh;
  Matrix4x4 matrix;
  Ref<Material> material;
  int layer = 0;
  Ref<Camera> camera;
  int subMesh = 0;
};

class RenderSystem : public EngineSystem {
 public:
  explicit RenderSystem(Engine& engine);
  ~RenderSystem() override;

  // The system of the current engine; none when there is no engine.
  static RenderSystem* Get();

  const char* SystemName() const override { return "render"; }
  void OnRender() override;
  void OnEndOfFrame() override;
  void OnObjectDestroyed(Object* obj) override;
  int order() const override { return 0; }

  // ---- backend
  GraphicsDevice& device() { return *device_; }
  // Replaces the backend (the window or main installs a GPU one).
  void SetDevice(std::unique_ptr<GraphicsDevice> device);
  // Switches to OpenGL on an EGL surfaceless context; false (with a reason) when unavailable.
  bool UseOffscreenGL(std::string* error = nullptr);
  // Null backend only: record every call from now on (tests).
  void SetRecording(bool on);
  // Renders a frame now (also when the backend is inactive).
  void RenderFrame();

  // ---- screen
  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }
  float screenDpi() const { return dpi_; }
  void SetScreenSize(int w, int h);
  void SetDpi(float dpi) { dpi_ = dpi; }
  // Called when Screen::SetResolution asks for a size (the window resizes).
  std::function<void(int, int)> onResolutionRequest;

  // ---- screenshots
  void RequestScreenshot(const std::string& path) { screenshotPath_ = path; }
  // Reads the screen of the last rendered frame; false without a GPU.
  bool ReadScreen(ImageData& out);

  // ---- registration (renderers and cameras while enabled)
  void AddRenderer(Renderer* r);
  void RemoveRenderer(Renderer* r);
  void AddCamera(Camera* c);
  void RemoveCamera(Camera* c);
  void AddBrain(CameraBrain* b);
  void RemoveBrain(CameraBrain* b);
  void AddVirtualCamera(VirtualCamera* v);
  void RemoveVirtualCamera(VirtualCamera* v);
  const std::vector<Renderer*>& renderers() const { return renderers_; }
  const std::vector<Camera*>& cameras() const { return cameras_; }
  const std::vector<VirtualCamera*>& virtualCameras() const { return vcams_; }
  // Cameras in render order: those with a target texture first, then by depth.
  std::vector<Camera*> SortedCameras() const;
  Camera* currentCamera() const { return current_; }
  uint64_t NextActivationStamp() { return ++activationCounter_; }

  // ---- drawing helpers used by Graphics
  void QueueMesh(QueuedMesh q) { queued_.push_back(std::move(q)); }
  void Blit(Texture* source, RenderTexture* dest, Material* material, int pass, const PropertyTable* extra,
            const PixelRect* region = nullptr);
  // Inside a camera's effects (OnRenderImage): the part of the camera's image
  // that its draws may have touched, in its pixels from the bottom left;
  // false when that is all of it or unknown (outside an effect).
  bool CameraDrawnArea(PixelRect& out) const;
  void SetActiveTarget(RenderTexture* rt);
  RenderTexture* activeTarget() const { return active_.get(); }
  bool activeIsScreen() const { return !activeSet_ || !active_; }
  // `hidden`: a later camera covers this one's pixels on the screen; everything
  // but the clear and the draws still happens (culling, visibility).
  void RenderCamera(Camera* cam, bool hidden = false);
  // A camera effect whose output writes every pixel of its camera's viewport
  // without blending says so here: screen cameras rendered before it under that
  // viewport are then not drawn, as nothing of them would show. Forgotten when
  // the effect is destroyed.
  void SetEffectCoversOutput(const Component* effect, bool covers);
  // Still pictures (on by default): a screen camera's opaque draws that stay
  // the same from frame to frame are drawn once into a texture, with the
  // camera's clear and their depth, and copied onto the screen while they
  // stay the same; the rest is drawn over the copy. Off: everything is drawn
  // every frame.
  void SetStillPictures(bool on);
  bool stillPictures() const { return stillPictures_; }
  // Whether the last frame copied this camera's still picture (false after a
  // frame that drew everything).
  bool UsedStillPicture(const Camera* cam) const;
  // Rows that the overlay paints opaque from edge to edge, up from the bottom
  // of the screen or down from its top (a sheet over the bottom of the
  // screen), are left out of every screen camera without effects (on by
  // default). Off: cameras draw their whole viewport.
  void SetClipUnderOverlay(bool on);
  bool clipUnderOverlay() const { return clipUnderOverlay_; }
  // What the last frame's overlay left open of the screen: empty under an
  // opaque full-screen quad; none when it covered no rows (or, but for such a
  // quad, clipping is off).
  const std::optional<PixelRect>& screenOpening() const { return screenOpening_; }

  // ---- per-engine render state
  PropertyTable& globals() { return globals_; }
  std::set<std::string>& globalKeywords() { return globalKeywords_; }
  const std::vector<std::string>& sortingLayers() const { return sortingLayers_; }
  int frameIndex() const { return frame_; }

  // Runtime objects made in code: owned here until destroyed or the engine ends.
  template <class T>
  T* Adopt(std::unique_ptr<T> obj) {
    T* raw = obj.get();
    owned_.push_back(std::move(obj));
    return raw;
  }
  // Frees an adopted object now (other handles to it read as none).
  void Free(Object* obj);
  Material* DefaultMaterial(const std::string& shaderName);
  // Sprites of sliced textures by texture path (Sprite::LoadAll).
  std::map<std::string, std::vector<Ref<Sprite>>> spriteSheets;
  Texture2D* PlainTexture(int which);  // 0 white, 1 black, 2 clear, 3 flat normal

  // Temporary render textures.
  RenderTexture* GetTemporary(int w, int h, int depth);
  void ReleaseTemporary(RenderTexture* rt);
  size_t temporaryCount() const { return temporaries_.size(); }

  // Overlay providers of the current engine's renderer (the UI). Tokens grow,
  // providers are asked in token order. Without an engine, Add returns 0.
  static int AddOverlayProvider(OverlayProvider provider);
  static void RemoveOverlayProvider(int token);
  // Gathers the overlay commands of every provider, in token order.
  void CollectOverlay(std::vector<UIDrawCommand>& out);

 private:
  void UpdateRigs();
  // Draws a camera's items, in the order SortForDrawing gave them.
  void DrawItems(const std::vector<RenderItem>& items, RenderQueueBuilder& b, const Matrix4x4& view,
                 const Matrix4x4& proj, bool flip);
  void DrawOverlay();
  void SweepOwned();
  void LoadSortingLayers();
  // For each of the sorted cameras, whether a later one hides all it would draw.
  std::vector<bool> HiddenCameras(const std::vector<Camera*>& sorted) const;

  Engine& engine_;
  std::unique_ptr<GraphicsDevice> device_;
  int screenWidth_ = 540, screenHeight_ = 960;
  float dpi_ = 160.0f;
  std::string screenshotPath_;
  std::vector<Renderer*> renderers_;
  std::vector<Camera*> cameras_;
  std::vector<CameraBrain*> brains_;
  std::vector<VirtualCamera*> vcams_;
  Camera* current_ = nullptr;
  uint64_t activationCounter_ = 0;
  std::vector<QueuedMesh> queued_;
  Ref<RenderTexture> active_;
  bool activeSet_ = false;
  RenderTexture* cameraOutput_ = nullptr;  // where a none destination of an effect blit goes
  bool cameraOutputIsScreen_ = true;
  PixelRect cameraViewport_;
  PropertyTable globals_;
  std::set<std::string> globalKeywords_;
  std::vector<std::string> sortingLayers_{"Default"};
  std::vector<std::unique_ptr<Object>> owned_;
  std::map<std::string, Material*> defaultMaterials_;
  Texture2D* plain_[4] = {};
  std::vector<RenderTexture*> temporaries_;
  std::vector<const Object*> coveringEffects_;
  std::map<int, OverlayProvider> overlay_;
  int nextOverlayToken_ = 1;
  std::vector<UIDrawCommand> overlayScratch_;
  bool clipUnderOverlay_ = true;
  std::optional<PixelRect> screenOpening_;
  OpaqueTexels opaqueTexels_;
  RenderQueueBuilder builder_;
  // Grouping of a camera's (or the overlay's) draws, and the geometry of one draw.
  DrawBatcher batcher_;
  std::vector<GpuVertex> batchVerts_;
  std::vector<uint32_t> batchIdx_;
  // Draws of both passes of a "@fuse" shader in one: the shells' triangles of a draw of several
  // meshes, and per sub-mesh of a mesh drawn alone its vertices twice (shell, surface), its
  // triangles in the order the draw wants (surfacesFirst: see DrawItems).
  std::vector<uint32_t> shellIdx_;
  std::vector<Vector3> cullScratch_;
  std::vector<uint32_t> usedPlace_;
  struct FusedMesh {
    int32_t meshId = 0;
    uint32_t version = 0;
    std::unique_ptr<Mesh> mesh;
  };
  struct FusedKey {
    const Mesh* mesh;
    int subMesh;
    bool surfacesFirst;
    friend auto operator<=>(const FusedKey&, const FusedKey&) = default;
  };
  std::map<FusedKey, FusedMesh> fusedMeshes_;
  const Mesh* FusedCopy(const Mesh& mesh, int subMesh, bool surfacesFirst);
  PrimitiveDetail primitiveDetail_;
  PixelRect viewportForBatching_{0, 0, 1, 1};
  // The union of the boxes of the current camera's draws (CameraDrawnArea).
  CoverBox drawnBox_;
  bool drawnAnything_ = false;
  bool inEffects_ = false;
  // Per sorted draw: what it batches by, and its material's colour (batches of colours).
  std::vector<const void*> itemKeys_;
  // Small textures packed together, and where each item's texture sits there.
  TextureAtlas atlas_;
  std::vector<TextureAtlas::Place> itemPlaces_;
  std::vector<Vector4> itemColors_;
  std::vector<const Material*> colorPeers_;
  // Per peer slot: the grow of its materials that have one (0: none has).
  std::vector<float> peerGrows_;
  // ---- still pictures (SetStillPictures)
  // What one opaque draw put into a picture: compared byte for byte (no padding).
  struct StillStamp {
    const void* mesh;
    const void* material;
    uint64_t materialVersion;
    int32_t renderer, meshId;
    uint32_t meshVersion;
    int32_t subMesh, materialId, unused;
    float model[16];
  };
  struct StillView {
    Matrix4x4 view, projection;
    PixelRect viewport;
    Color background;
    uint64_t globals = 0;
    bool operator==(const StillView& o) const;
  };
  struct StillPicture {
    std::vector<StillStamp> seen;  // last frame's candidates, sorted bytewise
    std::vector<StillStamp> lastKey;
    StillView lastView;
    std::vector<StillStamp> drawnKey;  // what `texture` holds
    StillView drawnView;
    RenderTexture* texture = nullptr;
    int lastFrame = 0;
    bool used = false;
  };
  // Draws the camera's items with its still picture; false when it did not
  // (nothing drawn, nothing cleared: the caller clears and draws them all).
  bool DrawWithStillPicture(Camera* cam, const std::vector<RenderItem>& items, const PixelRect& viewport,
                            const Matrix4x4& view, const Matrix4x4& proj);
  bool StillCandidate(const RenderItem& it);
  uint64_t GlobalsStamp() const;
  void DropStillPicture(const Camera* cam);
  void DropStillPictures();
  bool stillPictures_ = true;
  bool stillCopyFails_ = false;
  std::map<const Camera*, StillPicture> stills_;
  std::map<uint64_t, bool> shaderMoves_;  // by shader serial: reads the time or the screen position
  std::vector<StillStamp> stampsNow_, keyNow_;
  std::vector<uint8_t> isStill_;
  std::vector<RenderItem> stillItems_, restItems_;
  int frame_ = 0;
  bool inRender_ = false;
};

}  // namespace platform
