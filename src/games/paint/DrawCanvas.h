#pragma once
// The paint canvas of the paint kinds, on top of a kind's item class: a
// picture and a count side by side. The brush mesh is stamped into a render
// texture that the canvas camera renders without clearing, so the stamps pile
// up; a drawing layer shows that texture cut to the current region. The count
// (PaintCoverage) alone decides progress: the picture is never read back.
//
// `Item` is the kind's item class; its game must offer FillProgress(float).
#include <cmath>
#include <string>

#include "games/paint/PaintCoverage.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Serialization.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"

namespace Paint {

// Reads a texture's pixels for the count; false (with the reason) when it
// cannot be read on the CPU.
bool ReadPixels(platform::Texture* texture, Pixels& out, std::string* error);

// Counts a paint layer's region from `region` for the level's canvas (its
// render target canvasW x canvasH; `hasCanvas` false: there is none): true
// with `out` filled; false with the reason in `error` when there is no
// canvas, no region, or a region that cannot be read, holds no pixel of the
// region colour or is sized unlike the canvas. Every paint kind refuses such
// a layer with a logged error: it could never reach its share.
bool CountLayerRegion(bool hasCanvas, int canvasW, int canvasH, platform::Texture* region, PaintMask& out,
                      std::string& error);

// The result layer's alpha while it blinks: rises from 0 to 0.25 while the
// clock runs to 0.25 and falls back to 0 at 0.5.
inline float BlinkAlpha(float clock) {
  constexpr float top = 0.25f;
  const float t = std::fmod(clock, 2 * top);
  return t <= top ? t : 2 * top - t;
}

template <class Item>
class DrawCanvas : public Item {
 public:
  static constexpr float FILL_SUCCESS_RATIO = PaintCoverage::FILL_SUCCESS_RATIO;
  static constexpr float BLINK_SPEED = 0.25f;
  static constexpr float MAX_BLINK_VALUE = 0.25f;

  // ---- configured in the object template
  platform::Ref<platform::Transform> backgroundLayerRoot;
  platform::Ref<platform::Prefab> backgroundLayerPrefab;
  platform::Ref<platform::GameObject> brushObject;
  platform::Ref<platform::Camera> canvasCamera;
  platform::Ref<platform::GameObject> drawingLayer;
  platform::Ref<platform::Renderer> drawCanvasRenderer;
  float maxBrushDistance = PaintCoverage::DEFAULT_MAX_BRUSH_DISTANCE;

  // ---- state
  PaintCoverage coverage;  // brush map and block grid
  platform::Vector2 brushTextureSize;
  platform::Ref<platform::Mesh> brushMesh;
  platform::Ref<platform::Material> brushMaterial;
  int brushLayer = 0;
  platform::Ref<platform::Material> drawCanvasMaterial;
  platform::Ref<platform::Material> resultMaterial;
  float blinkingValue = 0;
  // Render queue of the first result layer; a kind that draws over others raises it.
  int resultQueueBase = 2000;

  void Fields(platform::FieldVisitor& v) override {
    Item::Fields(v);
    v("backgroundLayerRoot", backgroundLayerRoot)("backgroundLayerPrefab", backgroundLayerPrefab)(
        "brushObject", brushObject)("canvasCamera", canvasCamera)("drawingLayer", drawingLayer)(
        "drawCanvasRenderer", drawCanvasRenderer)("maxBrushDistance", maxBrushDistance);
  }

  // The canvas camera's target size in pixels; false without a target.
  bool TargetSize(int& w, int& h) const {
    platform::Camera* cam = canvasCamera.get();
    platform::RenderTexture* rt = cam ? cam->targetTexture.get() : nullptr;
    if (!rt) return false;
    w = rt->width();
    h = rt->height();
    return true;
  }

  // Builds the brush windows and the block grid. A brush or canvas that
  // cannot be counted is refused with a logged error; the canvas then counts
  // nothing.
  void Awake() override {
    Item::Awake();
    SetupCanvas();
  }

  bool SetupCanvas() {
    platform::GameObject* brush = brushObject.get();
    platform::Renderer* brushRenderer = brush ? brush->GetComponent<platform::Renderer>() : nullptr;
    platform::MeshFilter* filter = brush ? brush->GetComponent<platform::MeshFilter>() : nullptr;
    if (brushRenderer) brushMaterial = brushRenderer->sharedMaterial();
    if (filter) brushMesh = filter->sharedMesh();
    if (brush) brushLayer = brush->layer;
    platform::Material* mat = brushMaterial.get();
    platform::Texture* brushTex = mat ? mat->mainTexture() : nullptr;
    Pixels pixels;
    std::string error;
    int cw = 0, ch = 0;
    if (!brushTex || !brushMesh) {
      Refuse("the brush object has no mesh or no brush texture");
      return false;
    }
    if (!ReadPixels(brushTex, pixels, &error)) {
      Refuse("the brush texture: " + error);
      return false;
    }
    if (!TargetSize(cw, ch)) {
      Refuse("the canvas camera has no render texture");
      return false;
    }
    if (!coverage.Setup(pixels, brushTex->width(), brushTex->height(), cw, ch, &error)) {
      Refuse(error);
      return false;
    }
    brushTextureSize = platform::Vector2(static_cast<float>(coverage.brushCol) / coverage.canvasCol,
                                         static_cast<float>(coverage.brushRow) / coverage.canvasRow);
    canvasCamera->orthographic = true;
    canvasCamera->orthographicSize = coverage.canvasSize / 2;
    if (platform::Renderer* r = drawCanvasRenderer.get()) drawCanvasMaterial = r->material();
    // The drawing layer shows what the canvas camera has stamped.
    if (platform::Material* m = drawCanvasMaterial.get()) m->SetMainTexture(canvasCamera->targetTexture.get());
    return true;
  }

  // ---- layers
  void AddBackgroundLayer(platform::Texture* mask, platform::Color color) {
    platform::Transform* root = backgroundLayerRoot.get();
    const int n = root ? root->childCount() : 0;
    platform::GameObject* layer =
        backgroundLayerPrefab ? platform::Instantiate(backgroundLayerPrefab.get(), root) : nullptr;
    platform::Renderer* r = layer ? layer->GetComponentInChildren<platform::Renderer>(true) : nullptr;
    if (!r) {
      platform::Log::Error("Paint canvas: the result-layer template is missing or has no renderer", this);
      resultMaterial = nullptr;
      return;
    }
    resultMaterial = r->material();
    resultMaterial->SetRenderQueue(resultQueueBase + n);
    resultMaterial->SetTexture("_MaskTex", mask);
    resultMaterial->SetColor("_PaintColor", color);
    resultMaterial->SetFloat("_Alpha", 0);
    blinkingValue = 0;
    if (drawCanvasMaterial) drawCanvasMaterial->SetRenderQueue(resultQueueBase + n + 1);
  }

  // Starts painting a layer. A mask that does not fit the canvas is refused
  // with a logged error and the count stays as it was.
  void BeginDraw(platform::Color color, platform::Texture* mask, const PaintMask& paintMask) {
    if (platform::Camera* cam = canvasCamera.get()) cam->clearFlags = platform::CameraClearFlags::Nothing;
    if (platform::Material* m = drawCanvasMaterial.get()) {
      m->SetTexture("_MaskTex", mask);
      m->SetColor("_PaintColor", color);
    }
    if (!coverage.BeginLayer(paintMask))
      platform::Log::Error("Paint canvas: a paint mask of " + std::to_string(paintMask.width) + "x" +
                               std::to_string(paintMask.height) + " does not fit the canvas of " +
                               std::to_string(coverage.canvasCol) + "x" + std::to_string(coverage.canvasRow),
                           this);
    if (platform::GameObject* d = drawingLayer.get()) d->SetActive(true);
  }

  void EndDraw() {
    if (platform::Camera* cam = canvasCamera.get()) cam->clearFlags = platform::CameraClearFlags::SolidColor;
    if (platform::Material* m = drawCanvasMaterial.get()) m->SetTexture("_MaskTex", nullptr);
    if (platform::Material* m = resultMaterial.get()) {
      m->SetFloat("_Alpha", 1);
      resultMaterial = nullptr;
    }
    if (platform::GameObject* d = drawingLayer.get()) d->SetActive(false);
  }

  // ---- strokes
  // Stamps the stroke between two world points, at most maxBrushDistance
  // canvas units apart; the old point is not stamped again.
  void Draw(platform::Vector3 last, platform::Vector3 position) {
    const float size = coverage.canvasSize;
    const platform::Vector3 l = this->transform()->InverseTransformPoint(last) * size;
    const platform::Vector3 p = this->transform()->InverseTransformPoint(position) * size;
    for (const platform::Vector2& at : PaintCoverage::StrokeStamps({l.x, l.y}, {p.x, p.y}, maxBrushDistance))
      StampAt(at);
  }

  // One stamp at a point in canvas units around the canvas centre: the
  // picture snaps to the same pixel grid as the count.
  void StampAt(platform::Vector2 point) {
    if (!coverage.IsReady()) return;
    int a = 0, b = 0;
    coverage.PixelOf(point.x, point.y, a, b);
    const float size = coverage.canvasSize;
    const platform::Vector3 at(static_cast<float>(a) / coverage.canvasCol * size - size / 2,
                               static_cast<float>(b) / coverage.canvasRow * size - size / 2, 0);
    platform::Vector3 scale = platform::Vector3::one();
    if (platform::GameObject* brush = brushObject.get()) scale = brush->transform()->localScale();
    platform::Graphics::DrawMesh(brushMesh.get(),
                                 platform::Matrix4x4::TRS(at, platform::Quaternion::identity(), scale),
                                 brushMaterial.get(), brushLayer, canvasCamera.get());
    if (coverage.StampAtPixel(a, b)) {
      if (auto* g = this->game.get()) g->FillProgress(coverage.Ratio());
    }
  }

  static int CountBit(uint64_t word) { return PaintCoverage::CountBit(word); }
  float Ratio() const { return coverage.Ratio(); }
  bool HasFinishedDrawing() const { return coverage.IsFilled(); }

  // ---- the blink of the layer being painted: a triangle wave of period 2 s
  void UpdateGame(float dt) override {
    Item::UpdateGame(dt);
    platform::Material* m = resultMaterial.get();
    if (!m) return;
    blinkingValue += dt * BLINK_SPEED;
    m->SetFloat("_Alpha", BlinkAlpha(blinkingValue));
  }

 private:
  void Refuse(const std::string& why) {
    coverage = PaintCoverage{};
    platform::Log::Error("Paint canvas refused: " + why + "; nothing will be counted", this);
  }
};

}  // namespace Paint
