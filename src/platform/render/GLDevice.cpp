// The OpenGL 3.3 core backend. Every engine-side object (texture, render
// texture, mesh, shader variant) gets its GL objects on first use, refreshed
// when its content version changes, and all of them are deleted with the device.
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/render/GLSurface.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"

namespace platform {

namespace {

// Turns engine draw calls into OpenGL calls on one context. CreateGLDevice checks the context and
// builds the device; a frame then runs BeginFrame, SetRenderTarget, Clear and Draw, and EndFrame.
// Draw picks a program by shader, pass and keyword mask, settles the depth state, sets uniforms,
// then draws from a cached mesh buffer or from streamed vertices. The caches share one pattern: an
// object carries its id for this device, and a version mismatch triggers a new upload. Depth
// clears are postponed per framebuffer, so the code that touches depth has to consult
// pendingDepthClears_ first.
const char* kPrelude = R"(
uniform mat4 _ObjectToWorld;
uniform mat4 _WorldToObject;
uniform mat4 _MatrixV;
uniform mat4 _MatrixP;
uniform mat4 _MatrixVP;
uniform mat4 _MatrixMVP;
uniform vec4 _Time;
uniform vec4 _ScreenParams;
)";

// The locations must match the attribute indices that BindLayout enables, 0 to 3. Colours arrive
// as normalised bytes, so a_Color ranges from 0 to 1.
const char* kVertexPrelude = R"(
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_UV;
layout(location = 3) in vec4 a_Color;
)";

// Location 0 reaches GL_COLOR_ATTACHMENT0, the single colour attachment that both MakeScreenFbo
// and EnsureRenderTexture create.
const char* kFragmentPrelude = R"(
layout(location = 0) out vec4 o_Color;
)";

// The uniforms that SetUniforms fills from the draw call, the clock or the target size. None sends
// a uniform on to the property lookup instead.
enum class Builtin { None, ObjectToWorld, WorldToObject, View, Proj, VP, MVP, Time, ScreenParams };

// One active uniform of a linked program, resolved once in GetProgram so that a draw needs no name
// lookups. For the ST and TexelSize kinds, property is the id of the texture they describe, not of
// the uniform's own name.
struct Uniform {
  GLint location = -1;
  GLenum type = 0;
  Builtin builtin = Builtin::None;
  int property = -1;  // material property id
  enum class Kind { Value, Sampler, ST, TexelSize } kind = Kind::Value;
  int unit = 0;             // samplers
  // Sixteen floats hold the largest type that ReadDefaults reads, a 4x4 matrix; shorter types fill
  // only the front.
  float defaults[16] = {};  // value before any material set it
};

// A compiled shader variant. A variant that failed to compile or link stays in the cache with ok
// false and id 0, so it is neither retried nor drawn.
struct Program {
  GLuint id = 0;
  bool ok = false;
  std::vector<Uniform> uniforms;
};

// GL objects of one texture. fbo and depthRb stay 0 for plain textures, and depthRb also stays 0
// for a render texture without depth. w, h and depth record what the storage was made with, so
// that EnsureRenderTexture can tell a resize from a mere sampling change.
struct TextureEntry {
  GLuint tex = 0;
  GLuint fbo = 0, depthRb = 0;  // render textures
  int w = 0, h = 0, depth = 0;
  uint32_t version = 0;
  bool isTarget = false;
};

// GL buffers of one mesh. All sub-meshes share one index buffer; ranges tells where each begins,
// counted in indices and not bytes.
struct MeshEntry {
  GLuint vbo = 0, ibo = 0;
  uint32_t version = 0;
  std::vector<std::pair<size_t, size_t>> ranges;  // (first index, count) per sub-mesh
};

// The switch has no default, so a compiler can warn when an enumerator lacks a case; a value
// outside the enum falls through to GL_ONE.
GLenum BlendOf(BlendFactor f) {
  switch (f) {
    case BlendFactor::Zero: return GL_ZERO;
    case BlendFactor::One: return GL_ONE;
    case BlendFactor::SrcColor: return GL_SRC_COLOR;
    case BlendFactor::OneMinusSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case BlendFactor::SrcAlpha: return GL_SRC_ALPHA;
    case BlendFactor::OneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::DstColor: return GL_DST_COLOR;
    case BlendFactor::OneMinusDstColor: return GL_ONE_MINUS_DST_COLOR;
    case BlendFactor::DstAlpha: return GL_DST_ALPHA;
    case BlendFactor::OneMinusDstAlpha: return GL_ONE_MINUS_DST_ALPHA;
  }
  return GL_ONE;
}

// Built like BlendOf: a value outside the enum falls back to GL_LEQUAL.
GLenum CompareOf(CompareFunction f) {
  switch (f) {
    case CompareFunction::Never: return GL_NEVER;
    case CompareFunction::Less: return GL_LESS;
    case CompareFunction::Equal: return GL_EQUAL;
    case CompareFunction::LEqual: return GL_LEQUAL;
    case CompareFunction::Greater: return GL_GREATER;
    case CompareFunction::NotEqual: return GL_NOTEQUAL;
    case CompareFunction::GEqual: return GL_GEQUAL;
    case CompareFunction::Always: return GL_ALWAYS;
  }
  return GL_LEQUAL;
}

// A program's variant bit beside the keywords' (at most 16): the draw has no
// _MainTex and the shader has a MAIN_TEXTURE_UNSET variant.
constexpr uint64_t kMainTextureUnsetBit = uint64_t{1} << 63;

// The comparison is strict, so a string equal to the suffix does not match: "_MainTex_ST" ends
// with "_ST", but "_ST" alone does not. The callers that cut the suffix off therefore keep a
// non-empty name.
bool EndsWith(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  return s.size() > n && s.compare(s.size() - n, n, suffix) == 0;
}

class GLDevice final : public GraphicsDevice {
 public:
  // Takes ownership of the surface and makes its context current before the first GL call. The
  // core profile draws only with a vertex array bound, so one is bound here and stays bound for
  // the device's life; BindLayout rewrites its attributes for each draw. An alignment of 1 makes
  // GL treat pixel rows as tightly packed, which is how the pixel vectors store them.
  explicit GLDevice(std::unique_ptr<GLSurface> surface) : surface_(std::move(surface)) {
    surface_->MakeCurrent();
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &streamVertices_.id);
    glGenBuffers(1, &streamIndices_.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
  }

  // GL objects can be deleted only while their context is current, so the surface is made current
  // first and released last. DeleteTexture and DeleteMesh reset entries in place without erasing
  // them from the maps, which keeps these loops valid.
  ~GLDevice() override {
    surface_->MakeCurrent();
    for (auto& [id, e] : textures_) DeleteTexture(e);
    for (auto& [id, m] : meshes_) DeleteMesh(m);
    for (auto& [key, p] : programs_)
      if (p.id) glDeleteProgram(p.id);
    if (screenFbo_) glDeleteFramebuffers(1, &screenFbo_);
    if (screenColor_) glDeleteRenderbuffers(1, &screenColor_);
    if (screenDepth_) glDeleteRenderbuffers(1, &screenDepth_);
    glDeleteBuffers(1, &streamVertices_.id);
    glDeleteBuffers(1, &streamIndices_.id);
    glDeleteVertexArrays(1, &vao_);
    glFinish();
    surface_.reset();
  }

  const char* name() const override { return surface_->name(); }
  bool hasGpu() const override { return true; }

  // Records the size of the screen but binds no target. SetRenderTarget(nullptr) copies that size
  // to the viewport and to _ScreenParams, so it has to follow before a new size takes effect. A
  // surface without a default framebuffer gets an offscreen one, rebuilt when the size changes.
  void BeginFrame(int w, int h) override {
    surface_->MakeCurrent();
    drawCalls_ = 0;
    screenW_ = w;
    screenH_ = h;
    if (!surface_->hasDefaultFramebuffer() && (w != screenFboW_ || h != screenFboH_ || !screenFbo_)) MakeScreenFbo(w, h);
  }

  // Binds the screen before presenting, since the last camera may have left a render texture
  // bound. A depth clear still pending for the screen is not carried out here; it stays in the
  // map.
  void EndFrame() override {
    glBindFramebuffer(GL_FRAMEBUFFER, ScreenFramebuffer());
    surface_->Present();
    currentFbo_ = ScreenFramebuffer();
  }

  // Blocks until the GPU has completed every command issued so far.
  void Finish() override {
    surface_->MakeCurrent();
    glFinish();
  }

  // Null selects the screen. The viewport is reset to the whole target, so a caller with its own
  // rectangle must call SetViewport afterwards. Pending depth clears are keyed by framebuffer, so
  // switching away and back does not lose them.
  void SetRenderTarget(RenderTexture* rt) override {
    if (rt) {
      // The texture is ensured before the bind, because creating its storage binds the previous
      // target again at the end.
      TextureEntry& e = EnsureRenderTexture(*rt);
      glBindFramebuffer(GL_FRAMEBUFFER, e.fbo);
      currentFbo_ = e.fbo;
      targetW_ = e.w;
      targetH_ = e.h;
    } else {
      glBindFramebuffer(GL_FRAMEBUFFER, ScreenFramebuffer());
      currentFbo_ = ScreenFramebuffer();
      targetW_ = screenW_;
      targetH_ = screenH_;
    }
    glViewport(0, 0, targetW_, targetH_);
    viewport_ = {0, 0, targetW_, targetH_};
  }

  // The rectangle is also kept in viewport_, because DrawRegion needs it for clears and
  // EnsureRenderTexture restores it after clearing a new target.
  void SetViewport(const PixelRect& r) override {
    viewport_ = r;
    glViewport(r.x, r.y, r.width, r.height);
  }

  void Clear(bool color, bool depth, Color value) override {
    // Clears cover the viewport only, as a camera's rectangle expects (and
    // only its clipped part).
    const PixelRect region = DrawRegion();
    if (region.empty()) return;
    if (depth) {
      // A depth clear waits for the first draw that tests or writes depth in
      // this target (see UseDepth): a camera whose draws never do, and a clear
      // the next clear replaces, then cost nothing. A pending rectangle the new
      // one does not cover is cleared now.
      auto it = pendingDepthClears_.find(currentFbo_);
      // With (0, 0, 800, 600) pending and a new region of (0, 0, 400, 300), the old rectangle is
      // cleared at once and only the smaller one stays pending. In the reverse order the new
      // region covers the old, which is simply replaced.
      if (it != pendingDepthClears_.end() && !region.Contains(it->second)) ClearDepthNow(it);
      pendingDepthClears_[currentFbo_] = region;
    }
    if (!color) return;
    // glClear ignores the viewport but obeys the scissor and the colour mask. The scissor
    // therefore confines the clear to the region, and the mask is opened in case the last pass had
    // colour writes off.
    glEnable(GL_SCISSOR_TEST);
    glScissor(region.x, region.y, region.width, region.height);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(value.r, value.g, value.b, value.a);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  }

  // Returns without drawing when the material, shader, program or geometry is missing. The order
  // matters: UseDepth may run a pending clear, which changes the scissor and depth mask, so
  // ApplyState and the scissor setup come after it. SetUniforms writes to the program in use, so
  // it follows glUseProgram.
  void Draw(const DrawCall& call) override {
    if (!call.material) return;
    Shader* shader = call.material->shader();
    if (!shader) {
      // The text is the key for reporting once, so a material that is drawn every frame logs a
      // single line.
      ReportOnce("A material \"" + call.material->name + "\" has no shader; it draws nothing");
      return;
    }
    uint64_t variant = call.material->KeywordMask();
    if (shader->hasUnsetMainTextureVariant()) {
      // Looked up through overrides, material and globals like any other property, so a global
      // _MainTex counts as set. A property of another type, or one whose texture is null, counts
      // as unset.
      static const int mainTex = Shader::PropertyToID("_MainTex");
      const ShaderProperty* p = Lookup(mainTex, call);
      if (!p || p->type != ShaderProperty::Type::Texture || !p->texture.get()) variant |= kMainTextureUnsetBit;
    }
    Program* prog = GetProgram(*shader, call.pass, variant);
    if (!prog || !prog->ok) return;
    ++drawCalls_;
    glUseProgram(prog->id);
    const PassState& state = shader->pass(call.pass);
    const bool depthTest = UseDepth(state);
    ApplyState(state, call.flipWinding, depthTest);
    // The clip applies to each draw, and a draw's own scissor can only narrow it. An own rectangle
    // of (0, 0, 100, 100) within a clip of (50, 50, 100, 100) leaves (50, 50, 50, 50).
    if (call.scissor || clip_) {
      PixelRect r = clip_ ? *clip_ : PixelRect{};
      if (call.scissor) {
        const PixelRect own = PixelRect::OfScissor(call.scissorRect);
        r = clip_ ? own.Intersection(*clip_) : own;
      }
      glEnable(GL_SCISSOR_TEST);
      glScissor(r.x, r.y, r.width, r.height);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    SetUniforms(*prog, call);

    GLenum mode = call.topology == DrawTopology::Lines ? GL_LINES : GL_TRIANGLES;
    if (call.mesh) {
      MeshEntry& m = EnsureMesh(*call.mesh);
      // ranges was filled by EnsureMesh just before, so the index is checked against the mesh's
      // current sub-mesh count; an index outside it draws nothing.
      if (call.subMesh < 0 || call.subMesh >= static_cast<int>(m.ranges.size())) return;
      auto [first, count] = m.ranges[call.subMesh];
      if (count == 0) return;
      glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
      BindLayout();
      // The last argument is a byte offset into the bound index buffer. A sub-mesh starting at
      // index 6 begins at byte 24.
      glDrawElements(mode, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(first * sizeof(uint32_t)));
    } else {
      if (!call.vertices || !call.indices || call.indexCount == 0) return;
      // Append leaves its buffer bound to the target. BindLayout then takes the offset as the base
      // of its attribute pointers, so the indices can count from 0 for each call and the offset
      // need not be a multiple of the vertex size.
      const size_t vertexOffset = streamVertices_.Append(GL_ARRAY_BUFFER, call.vertices, call.vertexCount * sizeof(GpuVertex));
      const size_t indexOffset =
          streamIndices_.Append(GL_ELEMENT_ARRAY_BUFFER, call.indices, call.indexCount * sizeof(uint32_t));
      BindLayout(vertexOffset);
      glDrawElements(mode, static_cast<GLsizei>(call.indexCount), GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(indexOffset));
    }
  }

  // Reads from the current render target; GL puts the origin at the bottom left, so the first row
  // in out is the lowest. Returns false for an empty rectangle or a GL error. In the second case
  // out has already been resized.
  bool ReadPixels(const PixelRect& r, std::vector<Color32>& out) override {
    if (r.width <= 0 || r.height <= 0) return false;
    out.resize(static_cast<size_t>(r.width) * r.height);
    // Earlier errors must not read as this call's.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, currentFbo_);
    glReadPixels(r.x, r.y, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return glGetError() == GL_NO_ERROR;
  }

  // Compiles each pass with no keywords set and stops at the first failure. Other variants are
  // still compiled on their first draw, so success here says nothing about them.
  bool PrepareShader(const Shader& shader) override {
    for (int p = 0; p < shader.passCount(); ++p) {
      Program* prog = GetProgram(shader, p, 0);
      if (!prog || !prog->ok) return false;
    }
    return true;
  }

  void CreateRenderTexture(RenderTexture& rt) override { EnsureRenderTexture(rt); }

  // Copies colour only. Returns false when the source is the current target, since a framebuffer
  // cannot be copied onto itself here; a copy that the clip removes entirely still returns true.
  bool CopyPixels(RenderTexture& source, int atX, int atY) override {
    TextureEntry& e = EnsureRenderTexture(source);
    if (!e.fbo || e.fbo == currentFbo_) return false;
    BlitFrom(e, atX, atY, GL_COLOR_BUFFER_BIT);
    return true;
  }

  // Returns false when depth cannot be copied: the source has no depth buffer, it is the current
  // target, or an earlier attempt failed. A copy that lies wholly outside the clip counts as done.
  bool CopyPixelsAndDepth(RenderTexture& source, int atX, int atY) override {
    if (depthCopyFails_) return false;
    TextureEntry& e = EnsureRenderTexture(source);
    if (!e.fbo || !e.depthRb || e.fbo == currentFbo_) return false;
    // The source's depth as drawn; the target's pending clear is replaced where
    // the copy covers it.
    if (auto it = pendingDepthClears_.find(e.fbo); it != pendingDepthClears_.end()) ClearDepthNow(it);
    PixelRect rect{atX, atY, e.w, e.h};
    if (clip_) rect = rect.Intersection(*clip_);
    if (rect.empty()) return true;
    // A pending clear inside the copied rectangle would be overwritten at once, so it is dropped.
    // One that reaches beyond it has to run before the blit, since running later it would wipe the
    // copied depth.
    if (auto it = pendingDepthClears_.find(currentFbo_); it != pendingDepthClears_.end()) {
      if (rect.Contains(it->second)) pendingDepthClears_.erase(it);
      else ClearDepthNow(it);
    }
    // Empties the error queue, so that the check after the blit reports on the blit alone.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    // Depth and stencil together: the same packed format on both sides copies
    // as it is (nothing here uses the stencil).
    BlitFrom(e, atX, atY, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (glGetError() != GL_NO_ERROR) {
      // The screen's depth format differs from the texture's: never again.
      depthCopyFails_ = true;
      Log::Info("Render: depth cannot be copied to this screen; still pictures are drawn every frame");
      return false;
    }
    return true;
  }

  // An unknown id is ignored. If the texture is the current target, the screen is bound first: GL
  // would otherwise fall back to framebuffer 0, which is not the screen when the surface has no
  // default framebuffer.
  void ReleaseTexture(uint32_t id) override {
    auto it = textures_.find(id);
    if (it == textures_.end()) return;
    surface_->MakeCurrent();
    if (it->second.fbo && it->second.fbo == currentFbo_) {
      glBindFramebuffer(GL_FRAMEBUFFER, ScreenFramebuffer());
      currentFbo_ = ScreenFramebuffer();
    }
    DeleteTexture(it->second);
    textures_.erase(it);
  }

  void ReleaseMesh(uint32_t id) override {
    auto it = meshes_.find(id);
    if (it == meshes_.end()) return;
    surface_->MakeCurrent();
    DeleteMesh(it->second);
    meshes_.erase(it);
  }

  // The serial is the first part of the program key, so this removes every pass and keyword
  // variant of the shader, failed ones included. Program pointers returned earlier for it become
  // invalid.
  void ReleaseShader(uint64_t serial) override {
    for (auto it = programs_.begin(); it != programs_.end();) {
      if (std::get<0>(it->first) == serial) {
        if (it->second.id) glDeleteProgram(it->second.id);
        it = programs_.erase(it);
      } else {
        ++it;
      }
    }
  }

 private:
  // 0 is GL's name for the window's own framebuffer; a surface without one uses the offscreen
  // framebuffer from MakeScreenFbo.
  GLuint ScreenFramebuffer() const { return surface_->hasDefaultFramebuffer() ? 0 : screenFbo_; }

  // Replaces the offscreen screen buffers with new ones of the given size. The pending clear goes
  // first, because GL may give the deleted framebuffer's name to a new one, which would then
  // inherit the stale rectangle. The new framebuffer is left bound.
  void MakeScreenFbo(int w, int h) {
    pendingDepthClears_.erase(screenFbo_);
    if (screenFbo_) glDeleteFramebuffers(1, &screenFbo_);
    if (screenColor_) glDeleteRenderbuffers(1, &screenColor_);
    if (screenDepth_) glDeleteRenderbuffers(1, &screenDepth_);
    glGenFramebuffers(1, &screenFbo_);
    glGenRenderbuffers(1, &screenColor_);
    glGenRenderbuffers(1, &screenDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, screenColor_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, screenDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, screenFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, screenColor_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, screenDepth_);
    screenFboW_ = w;
    screenFboH_ = h;
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  // New contents for the bound buffer. Fresh storage first: a software
  // rasteriser would otherwise wait for the draws still reading the old
  // contents (it does for a same-sized glBufferData with data).
  static void Refill(GLenum target, const void* data, size_t bytes) {
    glBufferData(target, static_cast<GLsizeiptr>(bytes), nullptr, GL_STATIC_DRAW);
    if (bytes) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
  }

  // Geometry of transient draws: appended to one buffer, which gets fresh
  // storage when full, so writing never waits for draws in flight.
  struct StreamBuffer {
    GLuint id = 0;
    size_t capacity = 0, used = 0;
    // Binds the buffer to `target`, copies the bytes in and gives their offset.
    size_t Append(GLenum target, const void* data, size_t bytes) {
      glBindBuffer(target, id);
      constexpr size_t kAlign = 64, kMinCapacity = size_t{1} << 20;
      // Rounds up to the next multiple of 64: with used at 100 the data starts at 128.
      size_t at = (used + kAlign - 1) / kAlign * kAlign;
      // When the data does not fit, glBufferData detaches the old storage, which GL keeps until
      // the draws reading it are done, and writing restarts at 0. Capacity never shrinks: it is at
      // least 1 MiB and at least twice the request, so appending 3 MiB to a 1 MiB buffer gives 6
      // MiB.
      if (at + bytes > capacity || capacity == 0) {
        capacity = std::max(capacity, std::max(kMinCapacity, bytes * 2));
        glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
        at = 0;
      }
      // Unsynchronised mapping skips GL's wait for earlier draws. That holds only because each
      // append writes past the bytes already used in this storage; reusing a range without new
      // storage would corrupt draws in flight.
      void* dst = glMapBufferRange(target, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes),
                                   GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
      // Mapping can fail and return null; the slower copy then puts the same bytes at the same
      // offset.
      if (dst) {
        std::memcpy(dst, data, bytes);
        glUnmapBuffer(target);
      } else {
        glBufferSubData(target, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes), data);
      }
      used = at + bytes;
      return at;
    }
  };

  // insert tells whether the text is new, so each distinct message is logged once in the device's
  // life.
  void ReportOnce(const std::string& text) {
    if (reported_.insert(text).second) Log::Error(text);
  }

  // Also drops the framebuffer's pending depth clear, since GL may reuse the name. The entry is
  // reset to its defaults, so the next use builds it anew; removing it from the map is left to the
  // caller.
  void DeleteTexture(TextureEntry& e) {
    if (e.fbo) pendingDepthClears_.erase(e.fbo);
    if (e.tex) glDeleteTextures(1, &e.tex);
    if (e.fbo) glDeleteFramebuffers(1, &e.fbo);
    if (e.depthRb) glDeleteRenderbuffers(1, &e.depthRb);
    e = {};
  }

  void DeleteMesh(MeshEntry& m) {
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ibo) glDeleteBuffers(1, &m.ibo);
    m = {};
  }

  // Finds the device's entry for a texture, or gives the texture a new id and an empty entry. The
  // id counts only together with the device serial, so an id given by another device, or one
  // already released, is not mistaken for a live one. The returned reference survives later
  // insertions, as unordered_map does not move its elements.
  TextureEntry& Entry(const Texture& t) {
    if (t.gpu.device != serial() || !textures_.count(t.gpu.id)) {
      t.gpu.device = serial();
      t.gpu.id = nextId_++;
      t.gpu.version = 0;
      textures_[t.gpu.id] = TextureEntry{};
    }
    return textures_[t.gpu.id];
  }

  // Applies to the texture bound on the active unit. A mipmap filter on a texture that has only
  // its base level makes it incomplete, so Trilinear falls back to GL_LINEAR when mips is false.
  // GL's default minifying filter expects mipmaps too, so this must run for every new texture.
  void ApplySampling(const Texture& t, bool mips) {
    GLint minF = t.filterMode() == FilterMode::Point ? GL_NEAREST
                 : (t.filterMode() == FilterMode::Trilinear && mips) ? GL_LINEAR_MIPMAP_LINEAR
                                                                   : GL_LINEAR;
    GLint magF = t.filterMode() == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    GLint wrap = t.wrapMode() == TextureWrapMode::Repeat   ? GL_REPEAT
                 : t.wrapMode() == TextureWrapMode::Mirror ? GL_MIRRORED_REPEAT
                                                           : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minF);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magF);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  }

  // Returns at once when the version matches and a framebuffer exists. Otherwise it creates or
  // rebuilds the storage if needed, then applies the sampling and records the version. Building
  // ends by binding the previous target and viewport again, so a render texture can be created
  // while another target is in use.
  TextureEntry& EnsureRenderTexture(RenderTexture& rt) {
    TextureEntry& e = Entry(rt);
    if (e.version == rt.contentVersion() && e.fbo) return e;
    // Only a size or depth change rebuilds the target; sampling changes keep the pixels.
    if (e.fbo && (e.w != rt.width() || e.h != rt.height() || e.depth != rt.depth())) DeleteTexture(e);
    if (!e.fbo) {
      e.isTarget = true;
      e.w = rt.width();
      e.h = rt.height();
      e.depth = rt.depth();
      glGenTextures(1, &e.tex);
      glBindTexture(GL_TEXTURE_2D, e.tex);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, e.w, e.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      glGenFramebuffers(1, &e.fbo);
      glBindFramebuffer(GL_FRAMEBUFFER, e.fbo);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, e.tex, 0);
      if (e.depth > 0) {
        glGenRenderbuffers(1, &e.depthRb);
        glBindRenderbuffer(GL_RENDERBUFFER, e.depthRb);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, e.w, e.h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, e.depthRb);
      }
      if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        ReportOnce("Render texture \"" + rt.name + "\" could not be made");
      // A new target starts cleared.
      glViewport(0, 0, e.w, e.h);
      glDisable(GL_SCISSOR_TEST);
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      glDepthMask(GL_TRUE);
      glClearColor(0, 0, 0, 0);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glBindFramebuffer(GL_FRAMEBUFFER, currentFbo_);
      glViewport(viewport_.x, viewport_.y, viewport_.width, viewport_.height);
    }
    glBindTexture(GL_TEXTURE_2D, e.tex);
    ApplySampling(rt, false);
    e.version = rt.contentVersion();
    return e;
  }

  // Gives the GL name to bind, uploading first if the version changed. Null gives 0, which
  // SetUniforms takes as the cue for a plain texture. An upload binds the texture on whichever
  // unit is active.
  GLuint TextureHandle(const Texture* t) {
    if (!t) return 0;
    if (t->isRenderTexture()) return EnsureRenderTexture(const_cast<RenderTexture&>(static_cast<const RenderTexture&>(*t))).tex;
    const auto& t2 = static_cast<const Texture2D&>(*t);
    TextureEntry& e = Entry(t2);
    uint32_t version = t2.gpuVersion();
    if (e.tex && e.version == version) return e.tex;
    if (!e.tex) glGenTextures(1, &e.tex);
    glBindTexture(GL_TEXTURE_2D, e.tex);
    const auto& px = t2.pixelData();
    bool mips = t2.filterMode() == FilterMode::Trilinear;
    // GL reads width times height pixels from the pointer, so the pixel count must match exactly.
    // A texture without matching data becomes a single white pixel, which leaves a colour
    // multiplied by it unchanged.
    if (t2.width() > 0 && t2.height() > 0 && px.size() == static_cast<size_t>(t2.width()) * t2.height()) {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t2.width(), t2.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
      if (mips) glGenerateMipmap(GL_TEXTURE_2D);
    } else {
      const Color32 white(255, 255, 255, 255);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
      mips = false;
    }
    ApplySampling(t2, mips);
    e.w = t2.width();
    e.h = t2.height();
    e.version = version;
    return e.tex;
  }

  // Uploads the mesh when it is new to this device or its version has changed. Separate attribute
  // arrays are interleaved into GpuVertex, and the sub-meshes' indices are joined into one 32-bit
  // buffer.
  MeshEntry& EnsureMesh(const Mesh& mesh) {
    if (mesh.gpu.device != serial() || !meshes_.count(mesh.gpu.id)) {
      mesh.gpu.device = serial();
      mesh.gpu.id = nextId_++;
      meshes_[mesh.gpu.id] = MeshEntry{};
    }
    MeshEntry& m = meshes_[mesh.gpu.id];
    if (m.vbo && m.version == mesh.version()) return m;
    if (!m.vbo) {
      glGenBuffers(1, &m.vbo);
      glGenBuffers(1, &m.ibo);
    }
    const auto& pos = mesh.vertices();
    const auto& nrm = mesh.normals();
    const auto& uv = mesh.uv();
    const auto& col = mesh.colors32();
    std::vector<GpuVertex> verts(pos.size());
    for (size_t i = 0; i < pos.size(); ++i) {
      verts[i].position = pos[i];
      // Normals, UVs and colours may be shorter than the positions; missing entries get a normal
      // towards -Z, a zero UV and opaque white.
      verts[i].normal = i < nrm.size() ? nrm[i] : Vector3(0, 0, -1);
      verts[i].uv = i < uv.size() ? uv[i] : Vector2::zero();
      verts[i].color = i < col.size() ? col[i] : Color32(255, 255, 255, 255);
    }
    std::vector<uint32_t> idx;
    m.ranges.clear();
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
      const auto& sub = mesh.GetIndices(s);
      // The size before the insert is the sub-mesh's first index: sub-meshes of 6 and 3 indices
      // give (0, 6) and (6, 3).
      m.ranges.emplace_back(idx.size(), sub.size());
      idx.insert(idx.end(), sub.begin(), sub.end());
    }
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    Refill(GL_ARRAY_BUFFER, verts.data(), verts.size() * sizeof(GpuVertex));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    Refill(GL_ELEMENT_ARRAY_BUFFER, idx.data(), idx.size() * sizeof(uint32_t));
    m.version = mesh.version();
    return m;
  }

  // The vertex layout of the bound array buffer, vertices from byte `base` on.
  void BindLayout(size_t base = 0) {
    const GLsizei stride = sizeof(GpuVertex);
    auto at = [base](size_t field) { return reinterpret_cast<void*>(base + field); };
    // glVertexAttribPointer records the buffer bound to GL_ARRAY_BUFFER at the time of the call,
    // so the vertex buffer must be bound before this runs, and the layout set again whenever the
    // buffer or base changes.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(GpuVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(GpuVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(GpuVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(GpuVertex, color)));
  }

  // Copies the render texture's buffers in `mask` unchanged onto the current
  // target at (atX, atY), whatever the scissor and write masks were; with a
  // clip, only the part inside it.
  void BlitFrom(const TextureEntry& e, int atX, int atY, GLbitfield mask) {
    PixelRect to{atX, atY, e.w, e.h};
    if (clip_) to = to.Intersection(*clip_);
    if (to.empty()) return;
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, e.fbo);
    // The source rectangle is the clipped target moved back by (atX, atY). A 100-wide texture
    // placed at x = -10 with a clip from 0 to 50 reads columns 10 to 60. Both rectangles have the
    // same size, so nothing is scaled.
    glBlitFramebuffer(to.x - atX, to.y - atY, to.x - atX + to.width, to.y - atY + to.height, to.x, to.y,
                      to.x + to.width, to.y + to.height, mask, GL_NEAREST);
    // Binding GL_FRAMEBUFFER elsewhere sets the read and draw bindings together, so the read
    // binding is put back to match the current target.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, currentFbo_);
  }

  // The pixels a clear or draw may touch: the viewport, within the clip.
  PixelRect DrawRegion() const { return clip_ ? viewport_.Intersection(*clip_) : viewport_; }

  // Clears the bound framebuffer, then erases the entry, which invalidates the iterator and the
  // reference r. Nothing here binds the framebuffer that keys the entry. The scissor is left off
  // and depth writes on, so draw state must be set afterwards.
  void ClearDepthNow(std::unordered_map<GLuint, PixelRect>::iterator it) {
    const PixelRect& r = it->second;
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.x, r.y, r.width, r.height);
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    pendingDepthClears_.erase(it);
  }

  // Whether a draw with this state needs the depth test, clearing the target's
  // pending depth first where it does. Against a cleared buffer (1.0 across
  // the viewport) a LEqual test passes every fragment, so a draw that only
  // tests that way and writes no depth leaves the clear pending and the test off.
  bool UseDepth(const PassState& s) {
    // Always without depth writes needs no depth buffer. Always with writes still needs the test
    // enabled, because GL writes depth only while GL_DEPTH_TEST is on.
    if (s.ztest == CompareFunction::Always && !s.zwrite) return false;
    auto it = pendingDepthClears_.find(currentFbo_);
    if (it == pendingDepthClears_.end()) return true;
    // The shortcut needs the whole draw region inside the pending rectangle; pixels outside it may
    // hold real depth that has to be tested.
    if (!s.zwrite && s.ztest == CompareFunction::LEqual && it->second.Contains(DrawRegion())) return false;
    ClearDepthNow(it);
    return true;
  }

  // Sets all blend, depth, cull, winding and colour mask state on each draw, so no pass depends on
  // what the previous one left. depthTest comes from UseDepth and can be false even where the pass
  // asks for a test.
  void ApplyState(const PassState& s, bool flip, bool depthTest) {
    if (s.blend) {
      // With alpha 0.5 drawn over alpha 0, the separate factors give 0.5 * 1 + 0 * 0.5 = 0.5; the
      // colour factors would give 0.25. Over alpha 1 the result is 0.5 + 1 * 0.5 = 1.
      glEnable(GL_BLEND);
      // Alpha accumulates as coverage (One, OneMinusSrcAlpha), so that
      // blended render textures hold a usable alpha and the screen stays opaque.
      if (s.src == BlendFactor::SrcAlpha && s.dst == BlendFactor::OneMinusSrcAlpha)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      else
        glBlendFunc(BlendOf(s.src), BlendOf(s.dst));
    } else {
      glDisable(GL_BLEND);
    }
    // A test that cannot fail and writes nothing is no test (UseDepth): off, so
    // the rasteriser does not touch the depth buffer at all (full-screen blits).
    if (!depthTest) {
      glDisable(GL_DEPTH_TEST);
    } else {
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(CompareOf(s.ztest));
    }
    glDepthMask(s.zwrite ? GL_TRUE : GL_FALSE);
    if (s.cull == CullMode::Off) {
      glDisable(GL_CULL_FACE);
    } else {
      glEnable(GL_CULL_FACE);
      glCullFace(s.cull == CullMode::Back ? GL_BACK : GL_FRONT);
    }
    // Front faces wind clockwise on screen (the left-handed convention); a
    // mirrored model matrix turns them around.
    glFrontFace(flip ? GL_CCW : GL_CW);
    GLboolean c = s.colorWrite ? GL_TRUE : GL_FALSE;
    glColorMask(c, c, c, c);
  }

  // ---- programs

  using ProgramKey = std::tuple<uint64_t, int, uint64_t>;

  // Returns the shader object, or 0 with the reason in log. On failure the object is already
  // deleted, so the caller has nothing to free. Messages longer than the buffer are cut short by
  // GL.
  GLuint Compile(GLenum stage, const std::string& src, const std::string& shaderName, std::string& log) {
    GLuint s = glCreateShader(stage);
    const char* text = src.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char buf[4096];
      GLsizei n = 0;
      glGetShaderInfoLog(s, sizeof(buf), &n, buf);
      log = shaderName + (stage == GL_VERTEX_SHADER ? " (vertex): " : " (fragment): ") + std::string(buf, n);
      glDeleteShader(s);
      return 0;
    }
    return s;
  }

  // Returns the cached program for this shader, pass and mask, building it on first use. A build
  // leaves the new program in use. The pointer stays valid until ReleaseShader erases the entry,
  // since std::map does not move its elements.
  Program* GetProgram(const Shader& shader, int pass, uint64_t keywordMask) {
    ProgramKey key{shader.serial(), pass, keywordMask};
    auto it = programs_.find(key);
    if (it != programs_.end()) return &it->second;
    // The entry is inserted before compiling, so a failure is cached as well and later draws skip
    // it without compiling again.
    Program& p = programs_[key];
    // GLSL requires #version to come before everything but comments and blank space, so the
    // defines follow it. Bit i of the mask stands for keyword i: a mask of 5 defines the first and
    // third keywords.
    std::string defines = "#version 330 core\n#define PASS " + std::to_string(pass) + "\n";
    for (size_t i = 0; i < shader.keywords().size(); ++i)
      if (keywordMask & (uint64_t{1} << i)) defines += "#define " + shader.keywords()[i] + " 1\n";
    if (keywordMask & kMainTextureUnsetBit) defines += "#define MAIN_TEXTURE_UNSET 1\n";
    std::string vs = defines + "#define VERTEX 1\n" + kPrelude + kVertexPrelude + "#line 1\n" + shader.source();
    std::string fs = defines + "#define FRAGMENT 1\n" + kPrelude + kFragmentPrelude + "#line 1\n" + shader.source();
    std::string log;
    GLuint v = Compile(GL_VERTEX_SHADER, vs, shader.shaderName(), log);
    // The fragment stage is compiled only if the vertex stage succeeded, so log holds the message
    // of a single stage.
    GLuint f = v ? Compile(GL_FRAGMENT_SHADER, fs, shader.shaderName(), log) : 0;
    if (!v || !f) {
      if (v) glDeleteShader(v);
      ReportOnce("Shader " + log);
      shader.compiledState = -1;
      return &p;
    }
    p.id = glCreateProgram();
    glAttachShader(p.id, v);
    glAttachShader(p.id, f);
    glLinkProgram(p.id);
    // Attached shader objects are only marked for deletion here; GL frees them together with the
    // program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
      char buf[4096];
      GLsizei n = 0;
      glGetProgramInfoLog(p.id, sizeof(buf), &n, buf);
      ReportOnce("Shader " + shader.shaderName() + " (link): " + std::string(buf, n));
      glDeleteProgram(p.id);
      p.id = 0;
      shader.compiledState = -1;
      return &p;
    }
    p.ok = true;
    // glUniform1i below sets sampler units on the program in use, so this one must be current
    // while its uniforms are listed.
    glUseProgram(p.id);
    GLint count = 0;
    glGetProgramiv(p.id, GL_ACTIVE_UNIFORMS, &count);
    int unit = 0;
    // GL lists only active uniforms, so a prelude uniform that the shader does not use costs
    // nothing per draw.
    for (GLint i = 0; i < count; ++i) {
      char nameBuf[256];
      GLsizei len = 0;
      GLint size = 0;
      GLenum type = 0;
      glGetActiveUniform(p.id, static_cast<GLuint>(i), sizeof(nameBuf), &len, &size, &type, nameBuf);
      std::string name(nameBuf, len);
      // GL reports an array under the name of its first element, such as "_Palette[0]"; the
      // property lookup needs the bare name.
      if (auto br = name.find('['); br != std::string::npos) name = name.substr(0, br);
      if (size > 1 && type != GL_SAMPLER_2D) {
        // An array of values: element i is its own property, the name followed by i
        // ("_Palette[2]" reads "_Palette2"), so that a shader can index it at run time.
        for (GLint e = 0; e < size; ++e) {
          const std::string element = name + "[" + std::to_string(e) + "]";
          Uniform u;
          u.location = glGetUniformLocation(p.id, element.c_str());
          if (u.location < 0) continue;
          u.type = type;
          u.property = Shader::PropertyToID(name + std::to_string(e));
          ReadDefaults(p.id, u);
          p.uniforms.push_back(u);
        }
        continue;
      }
      Uniform u;
      u.location = glGetUniformLocation(p.id, name.c_str());
      // Active uniforms without a location, such as members of uniform blocks, cannot be set
      // through glUniform calls and are skipped.
      if (u.location < 0) continue;
      u.type = type;
      // These names must match the declarations in kPrelude; a uniform declared there but absent
      // here would be looked up as a material property.
      static const std::pair<const char*, Builtin> builtins[] = {
          {"_ObjectToWorld", Builtin::ObjectToWorld}, {"_WorldToObject", Builtin::WorldToObject},
          {"_MatrixV", Builtin::View},                {"_MatrixP", Builtin::Proj},
          {"_MatrixVP", Builtin::VP},                 {"_MatrixMVP", Builtin::MVP},
          {"_Time", Builtin::Time},                   {"_ScreenParams", Builtin::ScreenParams},
      };
      for (auto& [bn, b] : builtins)
        if (name == bn) u.builtin = b;
      if (u.builtin == Builtin::None) {
        if (type == GL_SAMPLER_2D) {
          u.kind = Uniform::Kind::Sampler;
          // Units count up from 0 within each program. The assignment is stored in the program, so
          // draws only have to bind a texture to each unit.
          u.unit = unit++;
          u.property = Shader::PropertyToID(name);
          glUniform1i(u.location, u.unit);
        } else if (EndsWith(name, "_ST") && type == GL_FLOAT_VEC4) {
          u.kind = Uniform::Kind::ST;
          // Cuts the three characters of "_ST", so "_MainTex_ST" refers to the property
          // "_MainTex".
          u.property = Shader::PropertyToID(name.substr(0, name.size() - 3));
        } else if (EndsWith(name, "_TexelSize") && type == GL_FLOAT_VEC4) {
          u.kind = Uniform::Kind::TexelSize;
          // "_TexelSize" has ten characters, so "_MainTex_TexelSize" also refers to "_MainTex".
          u.property = Shader::PropertyToID(name.substr(0, name.size() - 10));
        } else {
          u.property = Shader::PropertyToID(name);
          ReadDefaults(p.id, u);
        }
      }
      p.uniforms.push_back(u);
    }
    return &p;
  }

  // The value a uniform has before any material sets it: its initialiser in the source.
  static void ReadDefaults(GLuint program, Uniform& u) {
    const GLenum type = u.type;
    if (type == GL_FLOAT || type == GL_FLOAT_VEC2 || type == GL_FLOAT_VEC3 || type == GL_FLOAT_VEC4 ||
        type == GL_FLOAT_MAT4)
      glGetUniformfv(program, u.location, u.defaults);
    else if (type == GL_INT || type == GL_BOOL) {
      GLint iv = 0;
      glGetUniformiv(program, u.location, &iv);
      u.defaults[0] = static_cast<float>(iv);
    }
  }

  // Searches the draw's overrides, then the material, then the globals. The first property with
  // the id wins whatever its type, so an override of the wrong type hides a usable material value.
  // The material must not be null, which Draw checks beforehand.
  const ShaderProperty* Lookup(int id, const DrawCall& call) const {
    if (call.overrides)
      if (const ShaderProperty* p = call.overrides->Find(id)) return p;
    if (const ShaderProperty* p = call.material->properties().Find(id)) return p;
    if (RenderSystem* rs = RenderSystem::Get())
      if (const ShaderProperty* p = rs->globals().Find(id)) return p;
    return nullptr;
  }

  // Picks the glUniform call by the uniform's declared type, so v must hold as many floats as that
  // type reads, up to 16 for a matrix. Integers are truncated towards zero: 2.9 becomes 2. Types
  // not listed are left untouched.
  void SetValue(const Uniform& u, const float* v) {
    switch (u.type) {
      case GL_FLOAT: glUniform1f(u.location, v[0]); break;
      case GL_FLOAT_VEC2: glUniform2f(u.location, v[0], v[1]); break;
      case GL_FLOAT_VEC3: glUniform3f(u.location, v[0], v[1], v[2]); break;
      case GL_FLOAT_VEC4: glUniform4f(u.location, v[0], v[1], v[2], v[3]); break;
      case GL_FLOAT_MAT4: glUniformMatrix4fv(u.location, 1, GL_FALSE, v); break;
      case GL_INT:
      case GL_BOOL: glUniform1i(u.location, static_cast<GLint>(v[0])); break;
      default: break;
    }
  }

  // Sets every listed uniform on each draw. Uniform values persist in a program between draws, so
  // a property that is missing now has to be written back to its default, or it would keep the
  // previous material's value.
  void SetUniforms(const Program& p, const DrawCall& call) {
    Matrix4x4 vp = call.projection * call.view;
    float t = Time::time();
    for (const Uniform& u : p.uniforms) {
      switch (u.builtin) {
        case Builtin::ObjectToWorld: glUniformMatrix4fv(u.location, 1, GL_FALSE, call.model.m); continue;
        case Builtin::WorldToObject: {
          Matrix4x4 inv = call.model.inverse();
          glUniformMatrix4fv(u.location, 1, GL_FALSE, inv.m);
          continue;
        }
        case Builtin::View: glUniformMatrix4fv(u.location, 1, GL_FALSE, call.view.m); continue;
        case Builtin::Proj: glUniformMatrix4fv(u.location, 1, GL_FALSE, call.projection.m); continue;
        case Builtin::VP: glUniformMatrix4fv(u.location, 1, GL_FALSE, vp.m); continue;
        case Builtin::MVP: {
          // Matrices apply from right to left: model first, then view, then projection.
          Matrix4x4 mvp = vp * call.model;
          glUniformMatrix4fv(u.location, 1, GL_FALSE, mvp.m);
          continue;
        }
        // At t = 10 the shader receives (0.5, 10, 20, 30).
        case Builtin::Time: glUniform4f(u.location, t / 20, t, t * 2, t * 3); continue;
        case Builtin::ScreenParams:
          // Uses the size of the current target, which for a render texture is not the screen's. A
          // target of 800 by 600 gives (800, 600, 1.00125, 1.00167).
          glUniform4f(u.location, static_cast<float>(targetW_), static_cast<float>(targetH_), 1.0f + 1.0f / targetW_,
                      1.0f + 1.0f / targetH_);
          continue;
        case Builtin::None: break;
      }
      const ShaderProperty* prop = Lookup(u.property, call);
      switch (u.kind) {
        case Uniform::Kind::Sampler: {
          const Texture* tex = prop && prop->type == ShaderProperty::Type::Texture ? prop->texture.get() : nullptr;
          // The unit first: a texture used for the first time is uploaded
          // through a bind on the active unit, which must not be another
          // sampler's unit of this draw.
          glActiveTexture(GL_TEXTURE0 + u.unit);
          GLuint handle = TextureHandle(tex);
          // With no texture set, a plain one from the render system is bound, chosen by the
          // property's name; names ending in BumpMap or NormalMap take a different one. Without a
          // render system, 0 is bound.
          if (!handle) {
            RenderSystem* rs = RenderSystem::Get();
            const std::string& n = Shader::IDToName(u.property);
            int plain = EndsWith(n, "BumpMap") || EndsWith(n, "NormalMap") ? 3 : 0;
            handle = rs ? TextureHandle(rs->PlainTexture(plain)) : 0;
          }
          glBindTexture(GL_TEXTURE_2D, handle);
          break;
        }
        case Uniform::Kind::ST: {
          // Without a texture property the value is (1, 1, 0, 0).
          Vector4 st = prop && prop->type == ShaderProperty::Type::Texture ? prop->st : Vector4(1, 1, 0, 0);
          glUniform4f(u.location, st.x, st.y, st.z, st.w);
          break;
        }
        case Uniform::Kind::TexelSize: {
          const Texture* tex = prop && prop->type == ShaderProperty::Type::Texture ? prop->texture.get() : nullptr;
          // A 256 by 128 texture gives (1/256, 1/128, 256, 128); without a texture all four are 1.
          float w = tex ? static_cast<float>(tex->width()) : 1.0f, h = tex ? static_cast<float>(tex->height()) : 1.0f;
          glUniform4f(u.location, 1.0f / w, 1.0f / h, w, h);
          break;
        }
        case Uniform::Kind::Value: {
          if (!prop) {
            SetValue(u, u.defaults);
          } else if (prop->type == ShaderProperty::Type::Matrix) {
            SetValue(u, prop->matrix.m);
          } else if (prop->type != ShaderProperty::Type::Texture) {
            // The array is padded with zeros to 16 floats, so a vector property given to a matrix
            // uniform stays within bounds in SetValue.
            float v[16] = {prop->value.x, prop->value.y, prop->value.z, prop->value.w};
            SetValue(u, v);
          } else {
            SetValue(u, u.defaults);
          }
          break;
        }
      }
    }
    // Returns to unit 0, so that texture binds made outside a draw do not land on the last
    // sampler's unit.
    glActiveTexture(GL_TEXTURE0);
  }

  // Owns the GL context on which every name below depends; the destructor resets it only after
  // deleting them.
  std::unique_ptr<GLSurface> surface_;
  GLuint vao_ = 0;
  StreamBuffer streamVertices_, streamIndices_;
  GLuint screenFbo_ = 0, screenColor_ = 0, screenDepth_ = 0;
  // The size the offscreen framebuffer was built with, compared in BeginFrame. screenW_ and
  // screenH_ hold the current frame's size, and targetW_ and targetH_ that of the bound target;
  // these start at 1 so that _ScreenParams does not divide by zero.
  int screenFboW_ = 0, screenFboH_ = 0;
  int screenW_ = 1, screenH_ = 1, targetW_ = 1, targetH_ = 1;
  // Mirrors the framebuffer binding; code that binds another one temporarily restores this value,
  // and pending depth clears are looked up by it.
  GLuint currentFbo_ = 0;
  // Depth clears not yet made, by framebuffer: the rectangle to clear.
  std::unordered_map<GLuint, PixelRect> pendingDepthClears_;
  // Set once by the first failed depth copy and not reset, so CopyPixelsAndDepth returns false
  // from then on.
  bool depthCopyFails_ = false;
  PixelRect viewport_;
  // Shared by textures and meshes and starting at 1, so this device does not hand out 0 as an id.
  uint32_t nextId_ = 1;
  std::unordered_map<uint32_t, TextureEntry> textures_;
  std::unordered_map<uint32_t, MeshEntry> meshes_;
  std::map<ProgramKey, Program> programs_;
  std::set<std::string> reported_;
};

}  // namespace

// Returns null for a missing surface without touching error, or for a context below 3.3 with a
// message if error is given. The surface is owned from the call on, so it is destroyed when
// creation fails.
std::unique_ptr<GraphicsDevice> CreateGLDevice(std::unique_ptr<GLSurface> surface, std::string* error) {
  if (!surface) return nullptr;
  surface->MakeCurrent();
  // The query needs a current context, hence the MakeCurrent before it. epoxy reports ten times
  // the major version plus the minor one, so 3.3 reads as 33.
  if (epoxy_gl_version() < 33) {
    if (error) *error = "OpenGL 3.3 is not available (got " + std::to_string(epoxy_gl_version()) + ")";
    return nullptr;
  }
  return std::make_unique<GLDevice>(std::move(surface));
}

}  // namespace platform
