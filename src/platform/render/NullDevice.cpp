/*
 * Provides a graphics device that draws nothing, plus the table of live devices by serial number
 * that holders of GPU handles consult before releasing them. The null device remembers the current
 * target, viewport and screen size. While recording_ is set, target changes, clears, draws, pixel
 * reads and frame ends are appended to recorded_, each starting from that remembered state through
 * Base.
 */
#include <algorithm>
#include <map>

#include "platform/render/GraphicsDevice.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"

namespace platform {

namespace {

// A local static is built on first use, so a device created during static initialisation finds it
// ready.
std::map<uint64_t, GraphicsDevice*>& LiveDevices() {
  static std::map<uint64_t, GraphicsDevice*> live;
  return live;
}
// Starts at 1, which leaves 0 to mean no device in a handle. Numbers aren't reused, so an old
// handle can't match a newer device.
uint64_t gNextSerial = 1;

std::string TargetName(const RenderTexture* rt) { return rt ? rt->name : std::string("<screen>"); }

// No GPU: every call is dropped, or recorded for tests that asked.
class NullDevice final : public GraphicsDevice {
 public:
  const char* name() const override { return "null"; }
  bool hasGpu() const override { return false; }

  void BeginFrame(int w, int h) override {
    screenW_ = w;
    screenH_ = h;
    drawCalls_ = 0;
  }
  void EndFrame() override {
    if (recording_) recorded_.push_back(Base(RecordedCall::Kind::Present));
  }
  void SetRenderTarget(RenderTexture* target) override {
    // Kept by value: the texture may be freed before the next call.
    hasTarget_ = target != nullptr;
    targetName_ = TargetName(target);
    targetW_ = target ? target->width() : 0;
    targetH_ = target ? target->height() : 0;
    if (recording_) recorded_.push_back(Base(RecordedCall::Kind::SetTarget));
  }
  // Not recorded as a call of its own; it appears in the viewport of the calls recorded after it.
  void SetViewport(const PixelRect& r) override { viewport_ = r; }
  void Clear(bool color, bool depth, Color value) override {
    if (!recording_) return;
    RecordedCall c = Base(RecordedCall::Kind::Clear);
    c.clearColor = color;
    c.clearDepth = depth;
    c.color = value;
    recorded_.push_back(std::move(c));
  }
  void Draw(const DrawCall& call) override {
    // Counted even when not recording; BeginFrame sets it back to 0.
    ++drawCalls_;
    if (!recording_) return;
    RecordedCall c = Base(RecordedCall::Kind::Draw);
    // A null tag becomes an empty string, since a std::string must not be built from a null
    // pointer.
    c.tag = call.tag ? call.tag : "";
    c.shader = call.material && call.material->shader() ? call.material->shader()->shaderName() : std::string();
    c.material = call.material ? call.material->name : std::string();
    c.pass = call.pass;
    c.layer = call.layer;
    c.model = call.model;
    c.scissor = call.scissor;
    c.scissorRect = call.scissorRect;
    const int mainTex = Shader::PropertyToID("_MainTex");
    // An override hides the material's entry even if its texture is null; in that case the
    // recorded main texture stays empty.
    const ShaderProperty* p = call.overrides ? call.overrides->Find(mainTex) : nullptr;
    if (!p && call.material) p = call.material->properties().Find(mainTex);
    if (p && p->texture) {
      c.mainTexturePtr = p->texture.get();
      c.mainTexture = p->texture->name;
    }
    if (call.mesh) {
      // The vertex count is that of the whole mesh, but the index count covers only the drawn
      // sub-mesh.
      c.vertexCount = static_cast<size_t>(call.mesh->vertexCount());
      c.indexCount = call.mesh->GetIndices(call.subMesh).size();
    } else {
      c.vertexCount = call.vertexCount;
      c.indexCount = call.indexCount;
    }
    if (call.overrides)
      for (auto& [id, prop] : call.overrides->all())
        if (prop.type == ShaderProperty::Type::Vector || prop.type == ShaderProperty::Type::Float)
          c.overrideVectors.emplace_back(Shader::IDToName(id), prop.value);
    // An unordered_map has no fixed order, so sorting by name keeps recordings comparable between
    // runs.
    std::sort(c.overrideVectors.begin(), c.overrideVectors.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    recorded_.push_back(std::move(c));
  }
  // Returns false with out emptied, so callers must cope with having no pixels.
  bool ReadPixels(const PixelRect&, std::vector<Color32>& out) override {
    out.clear();
    if (recording_) recorded_.push_back(Base(RecordedCall::Kind::ReadPixels));
    return false;
  }
  bool PrepareShader(const Shader&) override { return true; }
  void CreateRenderTexture(RenderTexture&) override {}
  void ReleaseTexture(uint32_t) override {}
  void ReleaseMesh(uint32_t) override {}
  void ReleaseShader(uint64_t) override {}

 private:
  // Sizes come from the target if one is set, else from BeginFrame: a 256x256 texture on a
  // 1920x1080 screen records 256x256, and after SetRenderTarget(nullptr) 1920x1080.
  RecordedCall Base(RecordedCall::Kind kind) const {
    RecordedCall c;
    c.kind = kind;
    c.target = targetName_;
    c.targetWidth = hasTarget_ ? targetW_ : screenW_;
    c.targetHeight = hasTarget_ ? targetH_ : screenH_;
    c.viewport = viewport_;
    c.clip = clip_;
    return c;
  }
  bool hasTarget_ = false;
  std::string targetName_ = "<screen>";
  int targetW_ = 0, targetH_ = 0;
  PixelRect viewport_;
  int screenW_ = 0, screenH_ = 0;
};

}  // namespace

GraphicsDevice::GraphicsDevice() : serial_(gNextSerial++) { LiveDevices()[serial_] = this; }

// Runs after the derived destructor, so Live still finds the device while that one is working.
GraphicsDevice::~GraphicsDevice() { LiveDevices().erase(serial_); }

GraphicsDevice* GraphicsDevice::Live(uint64_t serial) {
  auto it = LiveDevices().find(serial);
  return it == LiveDevices().end() ? nullptr : it->second;
}

std::unique_ptr<GraphicsDevice> CreateNullDevice() { return std::make_unique<NullDevice>(); }

}  // namespace platform
