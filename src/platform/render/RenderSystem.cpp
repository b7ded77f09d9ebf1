#include "platform/render/RenderSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <span>

#include "platform/core/GameObject.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawBatcher.h"
#include "platform/render/Mesh.h"
#include "platform/render/OverlayCover.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/render/VirtualCamera.h"

namespace platform {

static const bool kRenderSystemRegistered =
    (EngineSystems::Add("render", [](Engine& e) { return std::make_unique<RenderSystem>(e); }), true);

namespace {

// Frustum planes (a, b, c, d with a*x + b*y + c*z + d >= 0 inside) of a clip matrix.
struct Frustum {
  Vector4 planes[6];
  explicit Frustum(const Matrix4x4& m) {
    Vector4 r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
    planes[0] = r3 + r0;
    planes[1] = r3 - r0;
    planes[2] = r3 + r1;
    planes[3] = r3 - r1;
    planes[4] = r3 + r2;
    planes[5] = r3 - r2;
  }
  bool Visible(const Bounds& b) const {
    Vector3 c = b.center, e = b.extents;
    for (const Vector4& p : planes) {
      float d = p.x * c.x + p.y * c.y + p.z * c.z + p.w;
      float r = std::fabs(p.x) * e.x + std::fabs(p.y) * e.y + std::fabs(p.z) * e.z;
      if (d + r < 0) return false;
    }
    return true;
  }
};

constexpr int kTransparentQueue = 2500;  // above this: drawn back to front
constexpr int kTemporaryIdleFrames = 30;
// Meshes up to this size are moved into the world on the CPU to share a draw.
constexpr int kMaxBatchedMeshVertices = 1024;
// Colours of one draw of several materials: four matrices of four.
constexpr int kPaletteMatrices = 4;

// The shell's flag of a fused draw's vertex.
constexpr uint8_t kShell = 255;

// How far (world units, signed) vertices of a batchable shader move out along their normals.
float SignedBatchGrow(const Material& m, const Shader& s) {
  const int id = s.batchGrowProperty();
  if (id < 0) return 0.0f;
  const ShaderProperty* p = m.properties().Find(id);
  if (!p || p->type == ShaderProperty::Type::Texture) {
    RenderSystem* rs = RenderSystem::Get();
    p = rs ? rs->globals().Find(id) : nullptr;
    if (p && p->type == ShaderProperty::Type::Texture) p = nullptr;
  }
  return p ? p->value.x : s.batchGrowDefault();
}

// How far (world units) vertices of a batchable shader may move out of the mesh.
float BatchGrow(const Material& m, const Shader& s) { return std::fabs(SignedBatchGrow(m, s)); }

// Drops the triangles of a draw in world space that culling back faces would
// drop anyway, so the backend never transforms or sets them up: those facing
// clearly away from the eye (`toEye` for an orthographic camera, else from
// `eye`), and those without area. Shell vertices (colour green kShell) sit
// `grow` further out along their normals, as the shader puts them (with
// `growFlagged`, only those whose colour's blue is set). Triangles seen nearly
// edge-on stay.
void DropBackFaces(const std::vector<GpuVertex>& v, std::vector<uint32_t>& idx, bool orthographic, Vector3 eye,
                   Vector3 toEye, float grow, bool growFlagged, std::vector<Vector3>& scratch) {
  scratch.resize(v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    const GpuVertex& g = v[i];
    scratch[i] = g.position;
    if (g.color.g == kShell && grow != 0.0f && (!growFlagged || g.color.b != 0)) {
      const float len = g.normal.magnitude();
      if (len > 0.0f) scratch[i] = g.position + g.normal * (grow / len);
    }
  }
  size_t out = 0;
  for (size_t t = 0; t + 2 < idx.size(); t += 3) {
    const Vector3& a = scratch[idx[t]];
    const Vector3 face = Vector3::Cross(scratch[idx[t + 1]] - a, scratch[idx[t + 2]] - a);
    const Vector3 view = orthographic ? toEye : eye - a;
    const float d = Vector3::Dot(face, view);
    // Without area a triangle covers no pixel either.
    if (face.sqrMagnitude() == 0.0f) continue;
    if (d < 0.0f && d * d > 1e-6f * face.sqrMagnitude() * view.sqrMagnitude()) continue;
    idx[out++] = idx[t];
    idx[out++] = idx[t + 1];
    idx[out++] = idx[t + 2];
  }
  idx.resize(out);
}

// Keeps only the vertices that `idx` names, in their order, and renumbers
// `idx` to match, so that the backend neither uploads nor fetches vertices
// that no triangle left uses. `place` is scratch.
void KeepUsedVertices(std::vector<GpuVertex>& v, std::vector<uint32_t>& idx, std::vector<uint32_t>& place) {
  constexpr uint32_t kUnused = ~0u;
  place.assign(v.size(), kUnused);
  for (uint32_t i : idx) place[i] = 0;
  uint32_t kept = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    if (place[i] == kUnused) continue;
    place[i] = kept;
    if (kept != i) v[kept] = v[i];
    ++kept;
  }
  if (kept == v.size()) return;
  v.resize(kept);
  for (uint32_t& i : idx) i = place[i];
}

// Whether a matrix's upper 3x3 is all zeros: every point goes to the same place.
bool CollapsesToPoint(const Matrix4x4& m) {
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r)
      if (m.m[c * 4 + r] != 0.0f) return false;
  return true;
}

// The upper 3x3 of a matrix applied to a direction.
Vector3 Linear(const Matrix4x4& m, Vector3 v) { return m.MultiplyVector(v); }

// Whether the depth test alone decides what shows: every pass opaque,
// testing and writing depth. Such draws (and their passes) may run in any
// order where their depths lie apart, and pass by pass.
bool DepthDecides(const Shader& s) {
  for (int p = 0; p < s.passCount(); ++p) {
    const PassState& st = s.pass(p);
    if (st.blend || !st.zwrite || !st.colorWrite ||
        (st.ztest != CompareFunction::Less && st.ztest != CompareFunction::LEqual))
      return false;
  }
  return true;
}

// Whether every pass only adds to the colours behind it: a share that does
// not depend on them, added, and no depth written. Such draws may run in any
// order among themselves (sums in whole steps of the target come out the same).
bool AddsOnly(const Shader& s) {
  auto readsTarget = [](BlendFactor f) {
    return f == BlendFactor::DstColor || f == BlendFactor::OneMinusDstColor || f == BlendFactor::DstAlpha ||
           f == BlendFactor::OneMinusDstAlpha;
  };
  for (int p = 0; p < s.passCount(); ++p) {
    const PassState& st = s.pass(p);
    if (st.zwrite || (st.colorWrite && (!st.blend || st.dst != BlendFactor::One || readsTarget(st.src)))) return false;
  }
  return s.passCount() > 0;
}

bool MeshJoinable(const RenderItem& it) {
  const Mesh& mesh = *it.mesh;
  if (it.topology != DrawTopology::Triangles || mesh.vertexCount() > kMaxBatchedMeshVertices) return false;
  if (it.subMesh < 0 || it.subMesh >= mesh.subMeshCount()) return false;
  const auto& idx = mesh.GetIndices(it.subMesh);
  if (idx.empty() || idx.size() % 3 != 0) return false;
  for (uint32_t i : idx)
    if (i >= static_cast<uint32_t>(mesh.vertexCount())) return false;
  // Not flattened to a plane or a line: measured against the lengths of its
  // axes, so that small parts of a small model (eyes, glints) still join.
  const Matrix4x4& m = it.model;
  auto axis = [&m](int c) { return Vector3(m.m[c * 4 + 0], m.m[c * 4 + 1], m.m[c * 4 + 2]).magnitude(); };
  const float lengths = axis(0) * axis(1) * axis(2);
  return lengths > 0.0f && std::fabs(m.determinant()) > 1e-6f * lengths;
}

bool SameProperty(const ShaderProperty& a, const ShaderProperty& b) {
  if (a.type != b.type) return false;
  switch (a.type) {
    case ShaderProperty::Type::Float:
    case ShaderProperty::Type::Vector: return a.value.x == b.value.x && a.value.y == b.value.y &&
                                              a.value.z == b.value.z && a.value.w == b.value.w;
    case ShaderProperty::Type::Texture: return a.texture.get() == b.texture.get() && a.st.x == b.st.x &&
                                               a.st.y == b.st.y && a.st.z == b.st.z && a.st.w == b.st.w;
    case ShaderProperty::Type::Matrix: return a.matrix == b.matrix;
  }
  return false;
}

// The value a draw of `m` reads for property `id`: the material's, else the
// global table's, else the shader's initializer (none: nothing known).
const ShaderProperty* EffectiveProperty(const Material& m, const Shader& s, int id, ShaderProperty& scratch) {
  if (const ShaderProperty* p = m.properties().Find(id)) return p;
  if (RenderSystem* rs = RenderSystem::Get())
    if (const ShaderProperty* p = rs->globals().Find(id)) return p;
  scratch = ShaderProperty{};
  if (!s.UniformInitializer(id, scratch.value)) return nullptr;
  scratch.type = ShaderProperty::Type::Vector;
  return &scratch;
}

bool SameValue(const ShaderProperty* a, const ShaderProperty* b) {
  if (!a || !b) return a == b;
  auto number = [](const ShaderProperty& p) {
    return p.type == ShaderProperty::Type::Float || p.type == ShaderProperty::Type::Vector;
  };
  // A float and its initializer differ in type alone.
  if (number(*a) && number(*b))
    return a->value.x == b->value.x && a->value.y == b->value.y && a->value.z == b->value.z &&
           a->value.w == b->value.w;
  return SameProperty(*a, *b);
}

// The shader's keywords a material draws with, but those that are on and idle
// (draw as off, see "@keywordprops").
uint64_t DrawnKeywords(const Material& m, const Shader& s) {
  uint64_t mask = m.KeywordMask();
  ShaderProperty scratch;
  for (const Shader::KeywordProperties& kp : s.keywordProperties()) {
    const uint64_t bit = uint64_t{1} << kp.keyword;
    if (!(mask & bit) || kp.idleProperty < 0) continue;
    const ShaderProperty* p = EffectiveProperty(m, s, kp.idleProperty, scratch);
    if (p && p->type != ShaderProperty::Type::Texture && p->type != ShaderProperty::Type::Matrix &&
        p->value.x == kp.idleValue)
      mask &= ~bit;
  }
  return mask;
}

// Whether two materials draw alike but for the property `skip` (and `skipAlso`):
// their values alike where set or not (unset reads the global table, then the
// shader's initializer), those of keywords off or idle left out.
bool SameMaterialBut(const Material& a, const Material& b, int skip, int skipAlso = -1) {
  const Shader* s = a.shader();
  if (!s || s != b.shader() || a.renderQueue() != b.renderQueue()) return false;
  const uint64_t mask = DrawnKeywords(a, *s);
  if (mask != DrawnKeywords(b, *s)) return false;
  auto counts = [&](int id) {
    if (id == skip || id == skipAlso) return false;
    for (const Shader::KeywordProperties& kp : s->keywordProperties())
      if (!(mask & (uint64_t{1} << kp.keyword)) &&
          std::find(kp.properties.begin(), kp.properties.end(), id) != kp.properties.end())
        return false;
    return true;
  };
  ShaderProperty sa, sb;
  for (const auto& [id, p] : a.properties().all())
    if (counts(id) && !SameValue(&p, EffectiveProperty(b, *s, id, sb))) return false;
  for (const auto& [id, p] : b.properties().all())
    if (counts(id) && !a.properties().Has(id) && !SameValue(EffectiveProperty(a, *s, id, sa), &p)) return false;
  return true;
}

// The colour a material's property holds (white when unset, the shader's default).
bool MaterialColor(const Material& m, int id, Vector4& out) {
  const ShaderProperty* p = m.properties().Find(id);
  if (!p) {
    out = Vector4(1, 1, 1, 1);
    return true;
  }
  if (p->type != ShaderProperty::Type::Vector && p->type != ShaderProperty::Type::Float) return false;
  out = p->value;
  return true;
}

// Whether every texture coordinate lies in 0..1 (where an atlas page reads as the texture alone).
template <typename V>
bool UVsInUnit(const V* v, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (!(v[i].uv.x >= 0.0f && v[i].uv.x <= 1.0f && v[i].uv.y >= 0.0f && v[i].uv.y <= 1.0f)) return false;
  return true;
}

bool SameColor(const Vector4& a, const Vector4& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

// Appends a sub-mesh moved into the world (a mirrored matrix turns the
// triangles around, so that they keep facing the same way).
void AppendWorldMesh(const RenderItem& it, const Color32* tint, std::vector<GpuVertex>& verts,
                     std::vector<uint32_t>& idx) {
  const Mesh& mesh = *it.mesh;
  const auto& pos = mesh.vertices();
  const auto& nrm = mesh.normals();
  const auto& uv = mesh.uv();
  const auto& col = mesh.colors32();
  const uint32_t base = static_cast<uint32_t>(verts.size());
  // Normals as the shader would turn them: by the matrix as they are (the
  // shader normalises after interpolation), or by the inverse transpose, normalised.
  const bool byInverse = it.material->shader() && it.material->shader()->batchNormalsByInverse();
  const Matrix4x4 inverse = byInverse ? it.model.inverse() : Matrix4x4::identity();
  for (size_t i = 0; i < pos.size(); ++i) {
    GpuVertex v;
    v.position = it.model.MultiplyPoint3x4(pos[i]);
    const Vector3 n = i < nrm.size() ? nrm[i] : Vector3(0, 0, -1);
    if (byInverse) {
      // The inverse transpose times n: the columns of the inverse dotted with n.
      v.normal = Vector3(inverse.m[0] * n.x + inverse.m[1] * n.y + inverse.m[2] * n.z,
                         inverse.m[4] * n.x + inverse.m[5] * n.y + inverse.m[6] * n.z,
                         inverse.m[8] * n.x + inverse.m[9] * n.y + inverse.m[10] * n.z)
                     .normalized();
    } else {
      v.normal = Linear(it.model, n);
    }
    v.uv = i < uv.size() ? uv[i] : Vector2::zero();
    v.color = tint ? *tint : i < col.size() ? col[i] : Color32(255, 255, 255, 255);
    verts.push_back(v);
  }
  const auto& sub = mesh.GetIndices(it.subMesh);
  const bool mirrored = it.model.determinant() < 0;
  for (size_t t = 0; t + 2 < sub.size(); t += 3) {
    idx.push_back(base + sub[t]);
    idx.push_back(base + sub[mirrored ? t + 2 : t + 1]);
    idx.push_back(base + sub[mirrored ? t + 1 : t + 2]);
  }
}

// Whether a sub-mesh is a valid triangle list.
bool TriangleList(const Mesh& mesh, int subMesh) {
  if (subMesh < 0 || subMesh >= mesh.subMeshCount() || mesh.GetTopology(subMesh) != MeshTopology::Triangles)
    return false;
  const auto& idx = mesh.GetIndices(subMesh);
  if (idx.empty() || idx.size() % 3 != 0) return false;
  for (uint32_t i : idx)
    if (i >= static_cast<uint32_t>(mesh.vertexCount())) return false;
  return true;
}

// The order of a camera's draws: opaque ones front to back, then the others
// back to front by sorting layer and order.
void SortForDrawing(std::vector<RenderItem>& items) {
  std::stable_sort(items.begin(), items.end(), [](const RenderItem& x, const RenderItem& y) {
    bool tx = x.queue > kTransparentQueue, ty = y.queue > kTransparentQueue;
    if (tx != ty) return ty;  // opaque first
    if (!tx) {
      if (x.queue != y.queue) return x.queue < y.queue;
      if (x.distance != y.distance) return x.distance < y.distance;  // front to back
      return x.sequence < y.sequence;
    }
    if (x.sortingLayer != y.sortingLayer) return x.sortingLayer < y.sortingLayer;
    if (x.sortingOrder != y.sortingOrder) return x.sortingOrder < y.sortingOrder;
    if (x.queue != y.queue) return x.queue < y.queue;
    if (x.distance != y.distance) return x.distance > y.distance;  // back to front
    return x.sequence < y.sequence;
  });
}

// A still picture is worth its copy (about a clear's cost) where the boxes of
// its draws on screen add up to this share of the viewport.
constexpr float kMinStillCover = 0.5f;

uint64_t Mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h;
}

uint64_t BitsOf(const Vector4& v) {
  uint32_t w[4];
  std::memcpy(w, &v, sizeof w);
  uint64_t h = 0;
  for (uint32_t x : w) h = Mix(h, x);
  return h;
}

// Whether a group's draws may come in one draw of both passes: a "@fuse"
// shader and triangles of meshes only (lines and transient geometry draw pass
// by pass). Members of a group of several have valid triangle lists already;
// a mesh alone is looked at when its fused copy is made.
bool Fusable(const std::vector<RenderItem>& items, const std::vector<uint32_t>& members) {
  const Shader* s = items[members[0]].material->shader();
  if (!s || !s->fusable()) return false;
  for (uint32_t k : members) {
    const RenderItem& r = items[k];
    if (!r.mesh || r.topology != DrawTopology::Triangles) return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------- builder

void RenderQueueBuilder::Reset() {
  items.clear();
  vertices.clear();
  indices.clear();
}

Vector3 RenderQueueBuilder::ViewDirection(Vector3 at) const {
  if (orthographic) return cameraForward;
  Vector3 d = at - cameraPosition;
  return d.sqrMagnitude() > 1e-12f ? d.normalized() : cameraForward;
}

void RenderQueueBuilder::Finish(RenderItem& item, Renderer* r, Vector3 center) {
  item.renderer = r;
  item.queue = item.material ? item.material->renderQueue() : 2000;
  if (r) {
    item.sortingLayer = r->sortingLayerValue();
    item.sortingOrder = r->sortingOrder;
    item.layer = r->gameObject() ? r->gameObject()->layer : 0;
    item.sequence = static_cast<uint32_t>(r->GetInstanceID());
  } else {
    item.sequence = 0x7fffffffu;
  }
  Vector3 d = center - cameraPosition;
  item.distance = orthographic ? Vector3::Dot(d, cameraForward) : d.magnitude();
  items.push_back(item);
}

void PrimitiveDetail::Build(const Mesh* sphere, const Mesh* capsule, const Mesh* cylinder) {
  const std::pair<const Mesh*, PrimitiveType> shared[3] = {
      {sphere, PrimitiveType::Sphere}, {capsule, PrimitiveType::Capsule}, {cylinder, PrimitiveType::Cylinder}};
  for (int i = 0; i < 3; ++i) {
    Entry& e = entries_[i];
    e.shared = shared[i].first;
    e.version = e.shared->version();
    for (int level = 1; level < Mesh::kPrimitiveDetailLevels; ++level) {
      e.levels[level] = std::make_unique<Mesh>();
      Mesh::BuildPrimitive(*e.levels[level], shared[i].second, level);
      e.levels[level]->name = e.shared->name + " (detail " + std::to_string(level) + ")";
    }
  }
}

void PrimitiveDetail::Clear() {
  for (Entry& e : entries_) e = Entry{};
}

int PrimitiveDetail::LevelFor(float radiusPixels) {
  int level = 0;
  while (level + 1 < Mesh::kPrimitiveDetailLevels &&
         radiusPixels * (1.0f - std::cos(Mesh::PrimitiveFacetHalfAngle(level + 1))) <= kMaxOutlineErrorPixels)
    ++level;
  return level;
}

const Mesh* PrimitiveDetail::Pick(const Mesh* mesh, float radiusPixels) const {
  for (const Entry& e : entries_) {
    if (e.shared != mesh) continue;
    // A shared primitive a game has changed draws as it now is.
    if (mesh->version() != e.version) return mesh;
    const int level = LevelFor(radiusPixels);
    return level == 0 ? mesh : e.levels[level].get();
  }
  return mesh;
}

void RenderQueueBuilder::AddMesh(Renderer* r, const Material* m, const Mesh* mesh, int subMesh,
                                 const Matrix4x4& model, const char* tag) {
  if (!m || !mesh) return;
  // A mesh scaled to nothing (an object hidden at zero scale until it pops up)
  // covers no pixel under a shader that says where its vertices go: every
  // vertex lands on one point, and normals through the matrix are none.
  if (m->shader() && m->shader()->batchable() && CollapsesToPoint(model)) return;
  if (detail && pixelsPerUnit > 0.0f) {
    // The round part's radius (0.5 in the primitive's own units) under the
    // largest scale of the matrix, in pixels at the object's depth.
    float scale = 0.0f;
    for (int c = 0; c < 3; ++c)
      scale = std::max(scale, Vector3(model.m[c * 4], model.m[c * 4 + 1], model.m[c * 4 + 2]).magnitude());
    float ppu = pixelsPerUnit;
    if (!orthographic) {
      const float depth = Vector3::Dot(Vector3(model.m[12], model.m[13], model.m[14]) - cameraPosition, cameraForward);
      ppu = depth > 1e-3f ? pixelsPerUnit / depth : 0.0f;
    }
    if (ppu > 0.0f) mesh = detail->Pick(mesh, 0.5f * scale * ppu);
  }
  RenderItem item;
  item.material = m;
  item.mesh = mesh;
  item.subMesh = subMesh;
  item.model = model;
  item.tag = tag;
  item.topology = mesh->GetTopology(subMesh) == MeshTopology::Lines ? DrawTopology::Lines : DrawTopology::Triangles;
  Finish(item, r, model.MultiplyPoint3x4(mesh->bounds().center));
}

void RenderQueueBuilder::AddGeometry(Renderer* r, const Material* m, const GpuVertex* v, size_t vertexCount,
                                     const uint32_t* idx, size_t indexCount, DrawTopology topology,
                                     const Texture* mainTexture, bool batchable, const char* tag) {
  if (!m || vertexCount == 0 || indexCount == 0) return;
  RenderItem item;
  item.material = m;
  item.firstVertex = static_cast<uint32_t>(vertices.size());
  item.vertexCount = static_cast<uint32_t>(vertexCount);
  item.firstIndex = static_cast<uint32_t>(indices.size());
  item.indexCount = static_cast<uint32_t>(indexCount);
  item.topology = topology;
  item.mainTexture = mainTexture;
  item.batchable = batchable;
  item.tag = tag;
  Vector3 lo = v[0].position, hi = v[0].position;
  for (size_t i = 0; i < vertexCount; ++i) {
    vertices.push_back(v[i]);
    lo = Vector3::Min(lo, v[i].position);
    hi = Vector3::Max(hi, v[i].position);
  }
  indices.insert(indices.end(), idx, idx + indexCount);
  Finish(item, r, (lo + hi) * 0.5f);
}

// ---------------------------------------------------------------- system

RenderSystem::RenderSystem(Engine& engine) : engine_(engine), device_(CreateNullDevice()) {
  LoadSortingLayers();
  static const char* names[] = {"Quad", "Plane", "Cube", "Sphere", "Capsule", "Cylinder"};
  const Mesh* shared[6] = {};
  for (int i = 0; i < 6; ++i) {
    auto m = std::make_unique<Mesh>();
    Mesh::BuildPrimitive(*m, static_cast<PrimitiveType>(i));
    m->name = names[i];
    shared[i] = m.get();
    engine.resources().Put(std::string("Builtin/") + names[i], typeid(Mesh), std::move(m));
  }
  primitiveDetail_.Build(shared[static_cast<int>(PrimitiveType::Sphere)],
                         shared[static_cast<int>(PrimitiveType::Capsule)],
                         shared[static_cast<int>(PrimitiveType::Cylinder)]);
}

RenderSystem::~RenderSystem() {
  fusedMeshes_.clear();
  primitiveDetail_.Clear();
  overlay_.clear();
  queued_.clear();
  temporaries_.clear();
  spriteSheets.clear();
  owned_.clear();
  device_.reset();
}

RenderSystem* RenderSystem::Get() {
  Engine* e = Engine::Current();
  return e ? e->GetSystem<RenderSystem>() : nullptr;
}

void RenderSystem::LoadSortingLayers() {
  std::ifstream in(engine_.resourcesDir() / "ProjectSettings.json");
  if (!in) return;
  try {
    Json j = Json::parse(in);
    if (j.contains("sortingLayers") && j["sortingLayers"].is_array()) {
      sortingLayers_.clear();
      for (auto& s : j["sortingLayers"]) {
        if (s.is_string()) sortingLayers_.push_back(s.get<std::string>());
        else if (s.is_object() && s.contains("name")) sortingLayers_.push_back(s["name"].get<std::string>());
      }
      if (std::find(sortingLayers_.begin(), sortingLayers_.end(), "Default") == sortingLayers_.end())
        sortingLayers_.insert(sortingLayers_.begin(), "Default");
    }
  } catch (const std::exception&) {
    // ProjectSettings reports broken files itself.
  }
}

void RenderSystem::SetDevice(std::unique_ptr<GraphicsDevice> device) {
  if (!device) device = CreateNullDevice();
  // GPU copies of the old device die with it; every texture re-uploads lazily.
  bool rec = device_ && device_->recording();
  // Still pictures lived on the old device.
  DropStillPictures();
  stillCopyFails_ = false;
  device_ = std::move(device);
  if (rec) device_->SetRecording(true);
  activeSet_ = false;
  active_ = nullptr;
  for (auto& o : owned_)
    if (auto* s = dynamic_cast<Shader*>(o.get())) s->compiledState = 0;
}

bool RenderSystem::UseOffscreenGL(std::string* error) {
  auto dev = CreateOffscreenGLDevice(error);
  if (!dev) return false;
  SetDevice(std::move(dev));
  return true;
}

void RenderSystem::SetRecording(bool on) { device_->SetRecording(on); }

void RenderSystem::SetScreenSize(int w, int h) {
  screenWidth_ = std::max(w, 1);
  screenHeight_ = std::max(h, 1);
}

// ---------------------------------------------------------------- registration

void RenderSystem::AddRenderer(Renderer* r) {
  if (!r || r->renderIndex >= 0) return;
  r->renderIndex = static_cast<int>(renderers_.size());
  renderers_.push_back(r);
}

void RenderSystem::RemoveRenderer(Renderer* r) {
  if (!r || r->renderIndex < 0) return;
  size_t i = static_cast<size_t>(r->renderIndex);
  if (i < renderers_.size() && renderers_[i] == r) {
    renderers_[i] = renderers_.back();
    renderers_[i]->renderIndex = static_cast<int>(i);
    renderers_.pop_back();
  }
  r->renderIndex = -1;
}

void RenderSystem::AddCamera(Camera* c) {
  if (c && std::find(cameras_.begin(), cameras_.end(), c) == cameras_.end()) cameras_.push_back(c);
}
void RenderSystem::RemoveCamera(Camera* c) {
  std::erase(cameras_, c);
  if (current_ == c) current_ = nullptr;
}
void RenderSystem::AddBrain(CameraBrain* b) {
  if (b && std::find(brains_.begin(), brains_.end(), b) == brains_.end()) brains_.push_back(b);
}
void RenderSystem::RemoveBrain(CameraBrain* b) { std::erase(brains_, b); }
void RenderSystem::AddVirtualCamera(VirtualCamera* v) {
  if (v && std::find(vcams_.begin(), vcams_.end(), v) == vcams_.end()) vcams_.push_back(v);
}
void RenderSystem::RemoveVirtualCamera(VirtualCamera* v) { std::erase(vcams_, v); }

void RenderSystem::OnObjectDestroyed(Object* obj) {
  std::erase(coveringEffects_, obj);
  if (auto* r = dynamic_cast<Renderer*>(obj)) RemoveRenderer(r);
  else if (auto* c = dynamic_cast<Camera*>(obj)) {
    RemoveCamera(c);
    DropStillPicture(c);
  }
  else if (auto* b = dynamic_cast<CameraBrain*>(obj)) RemoveBrain(b);
  else if (auto* v = dynamic_cast<VirtualCamera*>(obj)) RemoveVirtualCamera(v);
  else if (dynamic_cast<Texture*>(obj)) atlas_.Forget(obj);
  else if (auto* m = dynamic_cast<Mesh*>(obj)) {
    for (auto at = fusedMeshes_.begin(); at != fusedMeshes_.end();)
      at = at->first.mesh == m ? fusedMeshes_.erase(at) : std::next(at);
  }
}

void RenderSystem::SetEffectCoversOutput(const Component* effect, bool covers) {
  if (!effect) return;
  std::erase(coveringEffects_, effect);
  if (covers) coveringEffects_.push_back(effect);
}

namespace {

// The components of a camera's object that take part in its rendering as effects, in order.
void EffectsOf(Camera* cam, std::vector<Component*>& out) {
  out.clear();
  for (auto& c : cam->gameObject()->components())
    if (c.get() != cam && c->wantsRenderImage && c->isActiveAndEnabled()) out.push_back(c.get());
}

PixelRect ViewportOf(const Camera* cam) {
  Rect pr = cam->pixelRect();
  return {static_cast<int>(std::lround(pr.x)), static_cast<int>(std::lround(pr.y)),
          static_cast<int>(std::lround(pr.width)), static_cast<int>(std::lround(pr.height))};
}

}  // namespace

std::vector<bool> RenderSystem::HiddenCameras(const std::vector<Camera*>& sorted) const {
  // A screen camera without effects is hidden when a later screen camera
  // replaces every pixel of its viewport, colour and depth: by clearing both
  // (no effects, so the clear is on the screen), or through a last effect that
  // covers its output when the screen camera right after that one clears the
  // depth there. Cameras with a target or effects always render.
  std::vector<bool> hidden(sorted.size(), false);
  std::vector<Component*> effects;
  // Viewports wholly replaced by the cameras after the current one.
  std::vector<PixelRect> covers;
  bool haveNext = false, nextClearsDepth = false;  // the next screen camera in render order
  PixelRect nextViewport;
  for (size_t i = sorted.size(); i-- > 0;) {
    Camera* cam = sorted[i];
    if (!cam || !cam->gameObject() || cam->targetTexture.get()) continue;
    const PixelRect vp = ViewportOf(cam);
    if (vp.width <= 0 || vp.height <= 0) continue;
    EffectsOf(cam, effects);
    if (effects.empty())
      for (const PixelRect& c : covers)
        if (c.Contains(vp)) hidden[i] = true;
    const bool clearsColor =
        cam->clearFlags == CameraClearFlags::SolidColor || cam->clearFlags == CameraClearFlags::Skybox;
    bool replaces = false;
    if (effects.empty())
      replaces = clearsColor;
    else
      replaces = std::find(coveringEffects_.begin(), coveringEffects_.end(), effects.back()) !=
                     coveringEffects_.end() &&
                 haveNext && nextClearsDepth && nextViewport.Contains(vp);
    if (replaces) covers.push_back(vp);
    // With effects the camera's own clear goes to a temporary, not the screen.
    haveNext = true;
    nextClearsDepth = effects.empty() && (clearsColor || cam->clearFlags == CameraClearFlags::Depth);
    nextViewport = vp;
  }
  return hidden;
}

std::vector<Camera*> RenderSystem::SortedCameras() const {
  std::vector<Camera*> out;
  for (Camera* c : cameras_)
    if (c->isActiveAndEnabled()) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) {
    bool ta = a->targetTexture.get() != nullptr, tb = b->targetTexture.get() != nullptr;
    if (ta != tb) return ta;
    return a->depth < b->depth;
  });
  return out;
}

// ---------------------------------------------------------------- owned objects

void RenderSystem::Free(Object* obj) {
  if (!obj) return;
  std::erase(temporaries_, obj);
  for (size_t i = 0; i < owned_.size(); ++i)
    if (owned_[i].get() == obj) {
      owned_[i] = std::move(owned_.back());
      owned_.pop_back();
      return;
    }
}

void RenderSystem::SweepOwned() {
  // Objects destroyed with Destroy() lose their handles at the destroy point;
  // their memory goes here.
  for (size_t i = 0; i < owned_.size();) {
    Object* o = owned_[i].get();
    if (o->handleSlot() != ObjectTable::kNoSlot && engine_.objects().Resolve(o->handleSlot(), o->handleGeneration()) != o) {
      std::erase(temporaries_, o);
      owned_[i] = std::move(owned_.back());
      owned_.pop_back();
    } else {
      ++i;
    }
  }
}

Material* RenderSystem::DefaultMaterial(const std::string& shaderName) {
  auto it = defaultMaterials_.find(shaderName);
  if (it != defaultMaterials_.end()) return it->second;
  Shader* s = Shader::Find(shaderName);
  auto m = std::make_unique<Material>(s);
  m->name = "Default " + shaderName;
  Material* raw = Adopt(std::move(m));
  defaultMaterials_[shaderName] = raw;
  return raw;
}

Texture2D* RenderSystem::PlainTexture(int which) {
  if (which < 0 || which > 3) which = 0;
  if (!plain_[which]) {
    static const Color32 colours[4] = {{255, 255, 255, 255}, {0, 0, 0, 255}, {0, 0, 0, 0}, {128, 128, 255, 255}};
    static const char* names[4] = {"white", "black", "clear", "bump"};
    auto t = std::make_unique<Texture2D>(4, 4);
    t->SetPixels32(std::vector<Color32>(16, colours[which]));
    t->name = names[which];
    t->packable = true;
    plain_[which] = Adopt(std::move(t));
  }
  return plain_[which];
}

RenderTexture* RenderSystem::GetTemporary(int w, int h, int depth) {
  w = std::max(w, 1);
  h = std::max(h, 1);
  for (RenderTexture* rt : temporaries_)
    if (!rt->inUse && rt->width() == w && rt->height() == h && rt->depth() == depth) {
      rt->inUse = true;
      rt->idleFrames = 0;
      return rt;
    }
  auto rt = std::make_unique<RenderTexture>(w, h, depth);
  rt->isTemporary = true;
  rt->inUse = true;
  rt->name = "TempBuffer " + std::to_string(temporaries_.size()) + " " + std::to_string(w) + "x" + std::to_string(h);
  RenderTexture* raw = Adopt(std::move(rt));
  temporaries_.push_back(raw);
  return raw;
}

void RenderSystem::ReleaseTemporary(RenderTexture* rt) {
  if (rt && rt->isTemporary) {
    rt->inUse = false;
    rt->idleFrames = 0;
  }
}

// ---------------------------------------------------------------- overlay

int RenderSystem::AddOverlayProvider(OverlayProvider provider) {
  RenderSystem* rs = Get();
  if (!rs || !provider) return 0;
  int token = rs->nextOverlayToken_++;
  rs->overlay_[token] = std::move(provider);
  return token;
}

void RenderSystem::RemoveOverlayProvider(int token) {
  if (RenderSystem* rs = Get()) rs->overlay_.erase(token);
}

void RenderSystem::CollectOverlay(std::vector<UIDrawCommand>& out) {
  // Providers may add or remove providers while asked; walk a snapshot of tokens.
  std::vector<int> tokens;
  for (auto& [t, p] : overlay_) tokens.push_back(t);
  for (int t : tokens) {
    auto it = overlay_.find(t);
    if (it == overlay_.end()) continue;
    OverlayProvider p = it->second;
    p(out);
  }
}

namespace {

// Whether a covering command's first quad (see OverlayCover) is of one colour
// and the rest of the command leaves its four vertices alone, so that a clear
// can stand for it.
bool ClearsAsCover(const UIDrawCommand& cmd) {
  const Color32 c = cmd.vertices[0].color;
  for (const UIVertex& v : std::span(cmd.vertices.data(), 4))
    if (v.color.r != c.r || v.color.g != c.g || v.color.b != c.b || v.color.a != c.a) return false;
  return std::all_of(cmd.indices.begin() + 6, cmd.indices.end(), [](uint32_t q) { return q >= 4; });
}

}  // namespace

// Draws the overlay commands gathered for this frame, from the last one that
// covers the whole screen on.
void RenderSystem::DrawOverlay() {
  const std::optional<size_t> cover =
      OverlayCover(overlayScratch_, PlainTexture(0), static_cast<float>(screenWidth_), static_cast<float>(screenHeight_));
  const size_t first = cover.value_or(0);
  if (overlayScratch_.size() <= first) return;
  SetActiveTarget(nullptr);
  device_->SetViewport({0, 0, screenWidth_, screenHeight_});
  // A covering rectangle of one colour is a clear of the screen to that
  // colour: the same pixels as the blended quad at a fraction of its fill.
  // The rest of its command then draws as usual.
  const size_t coverAt = first;
  const bool coverCleared = cover && ClearsAsCover(overlayScratch_[coverAt]);
  if (coverCleared) {
    const Color32 c = overlayScratch_[coverAt].vertices[0].color;
    device_->Clear(true, false, static_cast<Color>(c));
  }
  Matrix4x4 proj = Matrix4x4::Ortho(0, static_cast<float>(screenWidth_), 0, static_cast<float>(screenHeight_), -1, 1);
  Material* uiDefault = DefaultMaterial("UI/Default");
  const int mainTex = Shader::PropertyToID("_MainTex");

  // Commands of the same texture, material and clip share a draw where no
  // command drawn between them covers their pixels (boxes in screen pixels).
  struct Resolved {
    Texture* texture;
    const Material* material;
    TextureAtlas::Place place;  // where small textures share a page
  };
  std::vector<Resolved> resolved(overlayScratch_.size());
  std::vector<const UIDrawCommand*> clips;  // one per distinct clip; the variant is its position + 1
  batcher_.Reset();
  for (uint32_t i = static_cast<uint32_t>(first); i < overlayScratch_.size(); ++i) {
    const UIDrawCommand& cmd = overlayScratch_[i];
    if (cmd.vertices.empty() || cmd.indices.empty()) continue;
    // A command's texture wins over its material's; with neither, white.
    const Material* mat = cmd.material.get() ? cmd.material.get() : uiDefault;
    Texture* tex = cmd.texture.get();
    if (!tex && !mat->GetTexture("_MainTex")) tex = PlainTexture(0);
    const Shader* s = mat->shader();
    resolved[i] = {tex, mat, {}};
    if (tex && s && s->atlasable() && UVsInUnit(cmd.vertices.data(), cmd.vertices.size()))
      resolved[i].place = atlas_.Find(tex);
    const Texture* texKey = resolved[i].place.page ? resolved[i].place.page : tex;
    int variant = 0;
    if (cmd.scissor) {
      size_t c = 0;
      while (c < clips.size() && !(clips[c]->scissorRect == cmd.scissorRect)) ++c;
      if (c == clips.size()) clips.push_back(&cmd);
      variant = static_cast<int>(c) + 1;
    }
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const UIVertex& v : cmd.vertices) {
      x0 = std::min(x0, v.position.x);
      y0 = std::min(y0, v.position.y);
      x1 = std::max(x1, v.position.x);
      y1 = std::max(y1, v.position.y);
    }
    batcher_.Add(i, mat, texKey, variant, true, s && s->passCount() > 1, CoverBox::Of(x0 - 2, y0 - 2, x1 + 2, y1 + 2));
  }

  PropertyTable overrides;
  for (const DrawBatcher::Batch& batch : batcher_.batches()) {
    const std::vector<uint32_t>& members = batcher_.members(batch);
    const UIDrawCommand& first = overlayScratch_[members[0]];
    // A group of one draws its own texture; a group on an atlas page reads the page.
    const bool atlased = batch.count > 1 && resolved[members[0]].place.page;
    batchVerts_.clear();
    batchIdx_.clear();
    for (uint32_t k : members) {
      const UIDrawCommand& cmd = overlayScratch_[k];
      // The cleared rectangle's quad is left out of its command.
      const uint32_t skip = coverCleared && k == coverAt ? 4 : 0;
      const uint32_t base = static_cast<uint32_t>(batchVerts_.size());
      for (const UIVertex& v : std::span(cmd.vertices).subspan(skip)) {
        GpuVertex g;
        g.position = {v.position.x, v.position.y, 0};
        g.normal = {0, 0, -1};
        g.uv = atlased ? resolved[k].place.Map(v.uv) : v.uv;
        g.color = v.color;
        batchVerts_.push_back(g);
      }
      for (uint32_t q : std::span(cmd.indices).subspan(skip / 4 * 6)) batchIdx_.push_back(base + q - skip);
    }
    if (batchIdx_.empty()) continue;
    const Resolved& r = resolved[members[0]];
    overrides.Clear();
    if (atlased) overrides.At(mainTex, ShaderProperty::Type::Texture).texture = r.place.page;
    else if (r.texture) overrides.At(mainTex, ShaderProperty::Type::Texture).texture = r.texture;
    DrawCall call;
    call.vertices = batchVerts_.data();
    call.vertexCount = batchVerts_.size();
    call.indices = batchIdx_.data();
    call.indexCount = batchIdx_.size();
    call.projection = proj;
    call.material = r.material;
    call.overrides = &overrides;
    call.scissor = first.scissor;
    call.scissorRect = first.scissorRect;
    call.tag = "Overlay";
    Shader* s = call.material->shader();
    int passes = s ? s->passCount() : 1;
    for (int p = 0; p < passes; ++p) {
      call.pass = p;
      device_->Draw(call);
    }
  }
}

// ---------------------------------------------------------------- frame

void RenderSystem::UpdateRigs() {
  if (brains_.empty()) return;
  auto brains = brains_;
  for (CameraBrain* b : brains)
    if (b->isActiveAndEnabled()) b->UpdateRig(b->ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime());
}

void RenderSystem::OnRender() {
  ++frame_;
  UpdateRigs();
  if (!device_->active() && !device_->recording()) {
    queued_.clear();
    if (!screenshotPath_.empty()) {
      Log::Warning("No screenshot written to " + screenshotPath_ + ": there is no GPU renderer");
      screenshotPath_.clear();
    }
    return;
  }
  RenderFrame();
}

void RenderSystem::OnEndOfFrame() {
  // Pictures of cameras that stopped drawing (or drew without theirs) let their texture go.
  for (auto it = stills_.begin(); it != stills_.end();) {
    const auto next = std::next(it);
    if (frame_ - it->second.lastFrame > kTemporaryIdleFrames) DropStillPicture(it->first);
    it = next;
  }
  for (RenderTexture* rt : std::vector<RenderTexture*>(temporaries_)) {
    if (rt->inUse) continue;
    if (++rt->idleFrames > kTemporaryIdleFrames) Free(rt);
  }
  SweepOwned();
}

void RenderSystem::RenderFrame() {
  inRender_ = true;
  device_->BeginFrame(screenWidth_, screenHeight_);
  activeSet_ = false;
  SetActiveTarget(nullptr);
  device_->SetViewport({0, 0, screenWidth_, screenHeight_});
  bool screenCamera = false;
  for (Camera* cam : SortedCameras())
    if (!cam->targetTexture.get()) screenCamera = true;
  // With no camera drawing to the screen it shows black.
  if (!screenCamera) device_->Clear(true, true, Color::black());
  const std::vector<Camera*> cameras = SortedCameras();
  const std::vector<bool> hidden = HiddenCameras(cameras);
  // An overlay that paints the whole screen opaque (a full-screen ad, say)
  // hides every screen camera under it, and the overlay drawn before it.
  overlayScratch_.clear();
  CollectOverlay(overlayScratch_);
  const std::optional<size_t> cover =
      OverlayCover(overlayScratch_, PlainTexture(0), static_cast<float>(screenWidth_), static_cast<float>(screenHeight_));
  // What the overlay leaves open of the screen: nothing under an opaque
  // full-screen quad (a full-screen ad's backdrop); else all but the rows it
  // paints opaque edge to edge (a sheet over the bottom of the screen). Screen
  // cameras without effects clear and draw only there.
  screenOpening_.reset();
  if (cover)
    screenOpening_ = PixelRect{0, 0, screenWidth_, 0};
  else if (clipUnderOverlay_)
    screenOpening_ = OverlayOpening(overlayScratch_, PlainTexture(0), screenWidth_, screenHeight_, opaqueTexels_);
  for (size_t i = 0; i < cameras.size(); ++i) RenderCamera(cameras[i], hidden[i]);
  device_->SetClip(std::nullopt);
  SetActiveTarget(nullptr);
  DrawOverlay();
  if (!screenshotPath_.empty()) {
    ImageData img;
    bool ok = ReadScreen(img);
    // The screen has no alpha of its own; the file is opaque.
    for (Color32& c : img.pixels) c.a = 255;
    if (ok && WritePngFile(screenshotPath_, img))
      Log::Info("Screenshot written to " + screenshotPath_);
    else
      Log::Error("Could not write the screenshot " + screenshotPath_);
    screenshotPath_.clear();
  }
  device_->EndFrame();
  queued_.clear();
  activeSet_ = false;
  active_ = nullptr;
  inRender_ = false;
}

bool RenderSystem::ReadScreen(ImageData& out) {
  if (!device_->hasGpu()) return false;
  SetActiveTarget(nullptr);
  out.width = screenWidth_;
  out.height = screenHeight_;
  return device_->ReadPixels({0, 0, screenWidth_, screenHeight_}, out.pixels) &&
         out.pixels.size() == static_cast<size_t>(out.width) * out.height;
}

void RenderSystem::SetActiveTarget(RenderTexture* rt) {
  if (activeSet_ && active_.get() == rt) return;
  active_ = rt;
  activeSet_ = true;
  device_->SetRenderTarget(rt);
}

void RenderSystem::RenderCamera(Camera* cam, bool hidden) {
  if (!cam || !cam->gameObject()) return;
  Camera* previousCamera = current_;
  current_ = cam;

  // Camera effects: components of the camera's object that asked for OnRenderImage.
  std::vector<Component*> effects;
  EffectsOf(cam, effects);
  if (!effects.empty()) hidden = false;

  RenderTexture* finalTarget = cam->targetTexture.get();
  Rect pr = cam->pixelRect();
  PixelRect viewport{static_cast<int>(std::lround(pr.x)), static_cast<int>(std::lround(pr.y)),
                     static_cast<int>(std::lround(pr.width)), static_cast<int>(std::lround(pr.height))};
  if (viewport.width <= 0 || viewport.height <= 0) {
    current_ = previousCamera;
    return;
  }
  // A screen camera without effects draws only what the overlay leaves open.
  std::optional<PixelRect> clip;
  if (inRender_ && screenOpening_ && effects.empty() && !finalTarget) {
    const PixelRect open = viewport.Intersection(*screenOpening_);
    if (open.empty())
      hidden = true;
    else if (!(open == viewport))
      clip = open;
  }
  device_->SetClip(clip);
  RenderTexture* sceneTarget = finalTarget;
  RenderTexture* sceneTemp = nullptr;
  if (!effects.empty()) {
    sceneTemp = GetTemporary(viewport.width, viewport.height, 24);
    sceneTarget = sceneTemp;
  }
  activeSet_ = false;
  SetActiveTarget(sceneTarget);
  PixelRect sceneViewport = sceneTemp ? PixelRect{0, 0, viewport.width, viewport.height} : viewport;
  device_->SetViewport(sceneViewport);
  auto clear = [&] {
    switch (cam->clearFlags) {
      case CameraClearFlags::Skybox:
      case CameraClearFlags::SolidColor: device_->Clear(true, true, cam->backgroundColor); break;
      case CameraClearFlags::Depth: device_->Clear(false, true, cam->backgroundColor); break;
      case CameraClearFlags::Nothing:
        // A fresh temporary holds nothing worth keeping; only the camera's own target accumulates.
        if (sceneTemp) device_->Clear(true, true, Color::clear());
        break;
    }
  };

  Matrix4x4 view = cam->worldToCameraMatrix();
  Matrix4x4 proj = cam->projectionMatrix();
  Frustum frustum(proj * view);
  builder_.Reset();
  builder_.camera = cam;
  builder_.cameraPosition = cam->transform()->position();
  builder_.cameraForward = cam->transform()->forward();
  builder_.orthographic = cam->orthographic;
  builder_.detail = &primitiveDetail_;
  builder_.pixelsPerUnit =
      cam->orthographic ? static_cast<float>(viewport.height) / (2.0f * std::max(cam->orthographicSize, 1e-6f))
                        : static_cast<float>(viewport.height) /
                              (2.0f * std::tan(cam->fieldOfView * Mathf::Deg2Rad * 0.5f));
  const uint32_t mask = cam->cullingMask;
  for (Renderer* r : renderers_) {
    GameObject* rgo = r->gameObject();
    if (!rgo || r->forceRenderingOff || !r->isActiveAndEnabled()) continue;
    if (!((mask >> (rgo->layer & 31)) & 1u)) continue;
    if (!frustum.Visible(r->bounds())) continue;
    size_t before = builder_.items.size();
    r->Submit(builder_);
    if (builder_.items.size() != before) r->lastVisibleFrame = frame_;
  }
  for (const QueuedMesh& q : queued_) {
    if (q.camera.WasAssigned() && q.camera.get() != cam) continue;
    if (!((mask >> (q.layer & 31)) & 1u)) continue;
    if (!q.mesh || !q.material) continue;
    size_t before = builder_.items.size();
    builder_.AddMesh(nullptr, q.material.get(), q.mesh.get(), q.subMesh, q.matrix, "DrawMesh");
    if (builder_.items.size() != before) builder_.items.back().layer = q.layer;
  }
  viewportForBatching_ = sceneViewport;
  drawnAnything_ = false;
  drawnBox_ = CoverBox{};
  if (!hidden) SortForDrawing(builder_.items);
  // A still picture stands for the clear and the draws it holds.
  const bool still = !hidden && !sceneTemp && !finalTarget &&
                     DrawWithStillPicture(cam, builder_.items, sceneViewport, view, proj);
  if (!hidden && !still) {
    clear();
    DrawItems(builder_.items, builder_, view, proj, false);
  }
  // Only an image cleared to transparent black holds nothing outside its draws.
  const bool clearedToNothing =
      cam->clearFlags == CameraClearFlags::Nothing
          ? sceneTemp != nullptr
          : cam->clearFlags != CameraClearFlags::Depth && cam->backgroundColor == Color::clear();
  if (hidden || !clearedToNothing) drawnBox_ = CoverBox::Everywhere();

  if (!effects.empty()) {
    // Each effect reads the previous image and writes the next; the last one
    // writes the camera's output.
    RenderTexture* src = sceneTemp;
    for (size_t i = 0; i < effects.size(); ++i) {
      bool last = i + 1 == effects.size();
      RenderTexture* dst = last ? finalTarget : GetTemporary(viewport.width, viewport.height, 24);
      RenderTexture* savedOutput = cameraOutput_;
      bool savedScreen = cameraOutputIsScreen_;
      cameraOutput_ = finalTarget;
      cameraOutputIsScreen_ = finalTarget == nullptr;
      cameraViewport_ = viewport;
      activeSet_ = false;
      SetActiveTarget(dst);
      inEffects_ = i == 0;
      effects[i]->OnRenderImage(src, dst);
      inEffects_ = false;
      cameraOutput_ = savedOutput;
      cameraOutputIsScreen_ = savedScreen;
      if (i > 0) ReleaseTemporary(src);
      src = dst;
    }
    ReleaseTemporary(sceneTemp);
  }
  device_->SetClip(std::nullopt);
  current_ = previousCamera;
}

// ---------------------------------------------------------------- still pictures

bool RenderSystem::StillView::operator==(const StillView& o) const {
  return std::memcmp(view.m, o.view.m, sizeof view.m) == 0 &&
         std::memcmp(projection.m, o.projection.m, sizeof projection.m) == 0 && viewport == o.viewport &&
         background == o.background && globals == o.globals;
}

void RenderSystem::SetClipUnderOverlay(bool on) {
  clipUnderOverlay_ = on;
  if (!on) screenOpening_.reset();
}

void RenderSystem::SetStillPictures(bool on) {
  stillPictures_ = on;
  if (!on) DropStillPictures();
}

void RenderSystem::DropStillPictures() {
  while (!stills_.empty()) DropStillPicture(stills_.begin()->first);
}

bool RenderSystem::UsedStillPicture(const Camera* cam) const {
  auto it = stills_.find(cam);
  return it != stills_.end() && it->second.used && it->second.lastFrame == frame_;
}

void RenderSystem::DropStillPicture(const Camera* cam) {
  auto it = stills_.find(cam);
  if (it == stills_.end()) return;
  ReleaseTemporary(it->second.texture);
  stills_.erase(it);
}

// The global values and keywords every shader may read.
uint64_t RenderSystem::GlobalsStamp() const {
  // Summed per entry: the map's order does not count.
  uint64_t sum = 0;
  for (const auto& [id, p] : globals_.all()) {
    uint64_t h = Mix(static_cast<uint64_t>(id), static_cast<uint64_t>(p.type));
    h = Mix(h, BitsOf(p.value));
    h = Mix(h, BitsOf(p.st));
    h = Mix(h, reinterpret_cast<uintptr_t>(p.texture.get()));
    if (const Texture* t = p.texture.get()) {
      // What a render texture holds changes unseen: such a global changes every frame.
      const auto* pixels = dynamic_cast<const Texture2D*>(t);
      h = Mix(h, t->isRenderTexture() ? static_cast<uint64_t>(frame_) : pixels ? pixels->gpuVersion() : t->contentVersion());
    }
    for (int r = 0; r < 4; ++r) h = Mix(h, BitsOf(p.matrix.GetRow(r)));
    sum += Mix(h, 0x5bd1e995u);
  }
  uint64_t h = sum;
  for (const std::string& k : globalKeywords_) h = Mix(h, std::hash<std::string>{}(k));
  return h;
}

// Draws whose picture is theirs alone: a renderer's mesh with a material that
// reads no texture and a shader that does not change with time.
bool RenderSystem::StillCandidate(const RenderItem& it) {
  if (!it.renderer || !it.mesh || it.mainTexture || it.topology != DrawTopology::Triangles) return false;
  const Shader* shader = it.material->shader();
  if (!shader) return false;
  for (const auto& [id, p] : it.material->properties().all())
    if (p.type == ShaderProperty::Type::Texture && p.texture.get()) return false;
  // Nor one that draws differently where the picture lies on the screen.
  auto [at, added] = shaderMoves_.try_emplace(shader->serial(), false);
  if (added)
    for (const char* word : {"_Time", "_ScreenParams", "gl_FragCoord"})
      at->second = at->second || shader->source().find(word) != std::string::npos;
  return !at->second;
}

bool RenderSystem::DrawWithStillPicture(Camera* cam, const std::vector<RenderItem>& items, const PixelRect& viewport,
                                        const Matrix4x4& view, const Matrix4x4& proj) {
  if (!stillPictures_ || stillCopyFails_ || !device_->hasGpu() ||
      (cam->clearFlags != CameraClearFlags::SolidColor && cam->clearFlags != CameraClearFlags::Skybox) ||
      cam->backgroundColor.a < 1.0f) {
    DropStillPicture(cam);
    return false;
  }
  StillPicture& sp = stills_[cam];
  sp.lastFrame = frame_;
  sp.used = false;
  // The candidates are among the leading opaque draws that the depth test
  // alone decides: drawn before the others, in any order, their picture is the
  // same. A candidate is still when it was drawn the same way last frame.
  stampsNow_.clear();
  keyNow_.clear();
  isStill_.assign(items.size(), 0);
  const Matrix4x4 vp = proj * view;
  float stillCover = 0.0f;
  const auto stampLess = [](const StillStamp& a, const StillStamp& b) { return std::memcmp(&a, &b, sizeof a) < 0; };
  for (size_t k = 0; k < items.size(); ++k) {
    const RenderItem& it = items[k];
    const Shader* shader = it.material ? it.material->shader() : nullptr;
    if (it.queue > kTransparentQueue || !shader || !DepthDecides(*shader)) break;
    if (!StillCandidate(it)) continue;
    StillStamp st;
    std::memset(&st, 0, sizeof st);
    st.mesh = it.mesh;
    st.material = it.material;
    st.materialVersion = it.material->version();
    st.renderer = it.renderer->GetInstanceID();
    st.meshId = it.mesh->GetInstanceID();
    st.meshVersion = it.mesh->version();
    st.subMesh = it.subMesh;
    st.materialId = it.material->GetInstanceID();
    std::memcpy(st.model, it.model.m, sizeof st.model);
    stampsNow_.push_back(st);
    if (std::binary_search(sp.seen.begin(), sp.seen.end(), st, stampLess)) {
      isStill_[k] = 1;
      keyNow_.push_back(st);
      const Bounds& mb = it.mesh->bounds();
      const CoverBox box = CoverBox::OfBox(vp, it.model, mb.min(), mb.max(), 0.0f, 0.0f, 0.0f);
      // In normalised device units the viewport is 2 x 2.
      stillCover += box.everywhere ? 1.0f
                                   : std::max(0.0f, std::min(box.x1, 1.0f) - std::max(box.x0, -1.0f)) *
                                         std::max(0.0f, std::min(box.y1, 1.0f) - std::max(box.y0, -1.0f)) / 4.0f;
    }
  }
  std::sort(stampsNow_.begin(), stampsNow_.end(), stampLess);
  sp.seen.swap(stampsNow_);
  // Too little to be worth a picture: none can be held either (the same draws
  // under the same view cover as much), and the run of still frames starts over.
  if (stillCover < kMinStillCover) {
    sp.lastKey.clear();
    return false;
  }
  const auto sameKey = [](const std::vector<StillStamp>& a, const std::vector<StillStamp>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
  };
  const StillView now{view, proj, viewport, cam->backgroundColor, GlobalsStamp()};
  const bool holds = sp.texture && !sp.drawnKey.empty() && sp.drawnView == now && sameKey(sp.drawnKey, keyNow_);
  // A picture is drawn once the same draws were still two frames running: a
  // camera or a scene that keeps changing draws as before.
  const bool steady = sp.lastView == now && sameKey(sp.lastKey, keyNow_);
  sp.lastKey = keyNow_;
  sp.lastView = now;
  if (!holds) {
    if (!steady) return false;
    if (sp.texture && (sp.texture->width() != viewport.width || sp.texture->height() != viewport.height)) {
      ReleaseTemporary(sp.texture);
      sp.texture = nullptr;
    }
    if (!sp.texture) sp.texture = GetTemporary(viewport.width, viewport.height, 24);
    stillItems_.clear();
    for (size_t k = 0; k < items.size(); ++k)
      if (isStill_[k]) stillItems_.push_back(items[k]);
    // The whole picture, whatever part of it the screen shows now.
    const std::optional<PixelRect> clip = device_->clip();
    device_->SetClip(std::nullopt);
    SetActiveTarget(sp.texture);
    device_->SetViewport({0, 0, viewport.width, viewport.height});
    device_->Clear(true, true, cam->backgroundColor);
    DrawItems(stillItems_, builder_, view, proj, false);
    SetActiveTarget(nullptr);
    device_->SetViewport(viewport);
    device_->SetClip(clip);
    sp.drawnKey = keyNow_;
    sp.drawnView = now;
  }
  if (!device_->CopyPixelsAndDepth(*sp.texture, viewport.x, viewport.y)) {
    stillCopyFails_ = true;
    DropStillPicture(cam);
    return false;
  }
  sp.used = true;
  restItems_.clear();
  for (size_t k = 0; k < items.size(); ++k)
    if (!isStill_[k]) restItems_.push_back(items[k]);
  DrawItems(restItems_, builder_, view, proj, false);
  return true;
}

const Mesh* RenderSystem::FusedCopy(const Mesh& mesh, int subMesh, bool surfacesFirst) {
  FusedMesh& f = fusedMeshes_[{&mesh, subMesh, surfacesFirst}];
  if (f.version != 0 && f.meshId == mesh.GetInstanceID() && f.version == mesh.version()) return f.mesh.get();
  f.meshId = mesh.GetInstanceID();
  f.version = mesh.version();
  if (!TriangleList(mesh, subMesh)) {
    f.mesh.reset();
    return nullptr;
  }
  if (!f.mesh) f.mesh = std::make_unique<Mesh>();
  // Every vertex twice, with the attributes the mesh's own upload would give it.
  const size_t n = mesh.vertices().size();
  const auto& nrm = mesh.normals();
  const auto& uv = mesh.uv();
  std::vector<Vector3> positions(mesh.vertices());
  positions.insert(positions.end(), mesh.vertices().begin(), mesh.vertices().end());
  std::vector<Vector3> normals(2 * n);
  std::vector<Vector2> uvs(2 * n);
  std::vector<Color32> colors(2 * n, Color32(255, 0, 255, 255));
  for (size_t i = 0; i < n; ++i) {
    normals[i] = normals[n + i] = i < nrm.size() ? nrm[i] : Vector3(0, 0, -1);
    uvs[i] = uvs[n + i] = i < uv.size() ? uv[i] : Vector2::zero();
    colors[i].g = kShell;
  }
  const auto& sub = mesh.GetIndices(subMesh);
  std::vector<uint32_t> idx;
  idx.reserve(2 * sub.size());
  auto surfaces = [&] {
    for (uint32_t i : sub) idx.push_back(static_cast<uint32_t>(n) + i);
  };
  if (surfacesFirst) surfaces();
  for (size_t t = 0; t + 2 < sub.size(); t += 3) {
    idx.push_back(sub[t]);
    idx.push_back(sub[t + 2]);
    idx.push_back(sub[t + 1]);
  }
  if (!surfacesFirst) surfaces();
  f.mesh->Clear();
  f.mesh->SetVertices(std::move(positions));
  f.mesh->SetNormals(std::move(normals));
  f.mesh->SetUVs(std::move(uvs));
  f.mesh->SetColors32(std::move(colors));
  f.mesh->SetTriangles(std::move(idx));
  return f.mesh.get();
}

void RenderSystem::DrawItems(const std::vector<RenderItem>& items, RenderQueueBuilder& b, const Matrix4x4& view,
                             const Matrix4x4& proj, bool) {
  // Batches: an item joins an earlier batch of the same material and texture
  // when nothing drawn between them covers any of its pixels, so the picture
  // is the sorted order's.
  const Matrix4x4 vp = proj * view;
  const PixelRect& port = viewportForBatching_;
  const float marginX = 4.0f / static_cast<float>(std::max(port.width, 1));
  const float marginY = 4.0f / static_cast<float>(std::max(port.height, 1));
  batcher_.Reset();
  itemKeys_.assign(items.size(), nullptr);
  itemPlaces_.assign(items.size(), {});
  itemColors_.resize(items.size());
  colorPeers_.clear();
  colorPeers_.reserve(items.size());  // their addresses are keys
  peerGrows_.clear();
  for (uint32_t i = 0; i < items.size(); ++i) {
    const RenderItem& it = items[i];
    itemKeys_[i] = it.material;
    CoverBox box;
    bool joinable = false;
    const Shader* shader = it.material->shader();
    if (it.mesh) {
      // Only shaders that say where their vertices go have a box to trust.
      if (shader && shader->batchable()) {
        const Bounds& mb = it.mesh->bounds();
        box = CoverBox::OfBox(vp, it.model, mb.min(), mb.max(), BatchGrow(*it.material, *shader), marginX, marginY);
        joinable = MeshJoinable(it);
        // Materials that differ in their colour alone share a draw, the colour in the vertices.
        const int colorId = shader->batchColorProperty();
        if (joinable && colorId >= 0 && MaterialColor(*it.material, colorId, itemColors_[i])) {
          // Where the grow may be switched off per vertex, materials with none join
          // those with one; a group holds one grow besides none.
          const int growId = shader->batchGrowPerVertex() ? shader->batchGrowProperty() : -1;
          const float grow = growId >= 0 ? SignedBatchGrow(*it.material, *shader) : 0.0f;
          auto growFits = [&](size_t peer) {
            return growId < 0 || grow == 0.0f || peerGrows_[peer] == 0.0f || peerGrows_[peer] == grow;
          };
          size_t peer = 0;
          while (peer < colorPeers_.size() &&
                 !(growFits(peer) && (colorPeers_[peer] == it.material ||
                                      SameMaterialBut(*colorPeers_[peer], *it.material, colorId, growId))))
            ++peer;
          if (peer == colorPeers_.size()) {
            colorPeers_.push_back(it.material);
            peerGrows_.push_back(0.0f);
          }
          if (growId >= 0 && grow != 0.0f) peerGrows_[peer] = grow;
          // The key is the peers' slot, never a material: such draws batch with their peers only.
          itemKeys_[i] = &colorPeers_[peer];
        }
      } else {
        box = CoverBox::Everywhere();
      }
    } else if (it.batchable) {
      joinable = true;
      box = CoverBox::OfPoints(vp, b.vertices.data() + it.firstVertex, it.vertexCount, marginX, marginY);
      if (it.mainTexture && shader && shader->atlasable() &&
          UVsInUnit(b.vertices.data() + it.firstVertex, it.vertexCount))
        itemPlaces_[i] = atlas_.Find(it.mainTexture);
    } else {
      box = CoverBox::Everywhere();
    }
    if (drawnAnything_)
      drawnBox_.Grow(box);
    else
      drawnBox_ = box;
    drawnAnything_ = true;
    const bool depthDecides = shader && DepthDecides(*shader);
    const bool multiPass = shader && shader->passCount() > 1 && !depthDecides;
    const void* texKey = itemPlaces_[i].page ? itemPlaces_[i].page : it.mainTexture;
    const bool adds = shader && AddsOnly(*shader);
    batcher_.Add(i, itemKeys_[i], texKey, static_cast<int>(it.topology), joinable, multiPass, box, depthDecides, adds);
  }

  const int mainTex = Shader::PropertyToID("_MainTex");
  const int vertexColor = Shader::PropertyToID("_VertexColor");
  const int fusedId = Shader::PropertyToID("_Fused");
  static const int palette[kPaletteMatrices] = {
      Shader::PropertyToID("_BatchPalette0"), Shader::PropertyToID("_BatchPalette1"),
      Shader::PropertyToID("_BatchPalette2"), Shader::PropertyToID("_BatchPalette3")};
  PropertyTable overrides;
  std::vector<Vector4> colors;
  for (const DrawBatcher::Batch& batch : batcher_.batches()) {
    const std::vector<uint32_t>& members = batcher_.members(batch);
    const RenderItem& it = items[members[0]];
    // Materials that differ in colour alone: each vertex names its colour in the draw's palette.
    const bool tinted = batch.count > 1 && itemKeys_[members[0]] != it.material;
    // Members with a grow and members without: the group's grow, switched off per vertex.
    const Shader* groupShader = it.material->shader();
    const int growId = tinted && groupShader && groupShader->batchGrowPerVertex() ? groupShader->batchGrowProperty() : -1;
    const float groupGrow =
        growId >= 0 ? peerGrows_[static_cast<const Material* const*>(itemKeys_[members[0]]) - colorPeers_.data()] : 0.0f;
    // A group of one draws its own texture; a group on an atlas page reads the page.
    const bool atlased = batch.count > 1 && itemPlaces_[members[0]].page;
    const Texture* texture = atlased ? itemPlaces_[members[0]].page : it.mainTexture;
    // A shell that does not grow lies on its surface's back faces, behind the surface
    // wherever the depth test decides (shellsHide): parts without a line draw their surfaces alone.
    const bool shellsHide = groupShader && groupShader->fusable() && DepthDecides(*groupShader);
    const float shellGrow = growId >= 0 ? groupGrow : groupShader ? SignedBatchGrow(*it.material, *groupShader) : 0.0f;
    const bool noShells = shellsHide && shellGrow == 0.0f;
    // Both passes in one draw, the shells' triangles turned around. Where the depth test alone
    // decides what shows, the surfaces come first: the shells then only draw their rims, every
    // fragment of theirs behind a surface failing the test, and the picture is the same as
    // with the shells first (but for fragments at exactly equal depths). Otherwise the shells
    // come first, as with two passes.
    bool fused = !noShells && Fusable(items, members);
    const bool surfacesFirst = fused && shellsHide;
    const Mesh* fusedMesh =
        fused && it.mesh && batch.count == 1 ? FusedCopy(*it.mesh, it.subMesh, surfacesFirst) : nullptr;
    if (fused && batch.count == 1) fused = fusedMesh != nullptr;
    DrawCall call;
    call.view = view;
    call.projection = proj;
    call.material = it.material;
    call.tag = it.tag;
    call.layer = it.layer;
    call.topology = it.topology;
    auto draw = [&] {
      overrides.Clear();
      if (texture) {
        overrides.At(mainTex, ShaderProperty::Type::Texture).texture = texture;
        call.overrides = &overrides;
      }
      if (tinted) {
        overrides.At(vertexColor, ShaderProperty::Type::Float).value = Vector4(1, 0, 0, 0);
        for (int m = 0; m < kPaletteMatrices; ++m) {
          Matrix4x4& mat = overrides.At(palette[m], ShaderProperty::Type::Matrix).matrix;
          mat = Matrix4x4::zero();
          for (int c = 0; c < 4; ++c) {
            const size_t k = static_cast<size_t>(m) * 4 + c;
            if (k >= colors.size()) break;
            mat.m[c * 4 + 0] = colors[k].x;
            mat.m[c * 4 + 1] = colors[k].y;
            mat.m[c * 4 + 2] = colors[k].z;
            mat.m[c * 4 + 3] = colors[k].w;
          }
        }
        call.overrides = &overrides;
      }
      if (growId >= 0) {
        overrides.At(growId, ShaderProperty::Type::Float).value = Vector4(groupGrow, 0, 0, 0);
        call.overrides = &overrides;
      }
      if (fused) {
        overrides.At(fusedId, ShaderProperty::Type::Float).value = Vector4(1, 0, 0, 0);
        call.overrides = &overrides;
        call.pass = 1;
        device_->Draw(call);
        return;
      }
      Shader* s = it.material->shader();
      int passes = s ? s->passCount() : 1;
      for (int p = noShells ? 1 : 0; p < passes; ++p) {
        call.pass = p;
        device_->Draw(call);
      }
    };
    if (it.mesh && batch.count == 1) {
      call.mesh = fused ? fusedMesh : it.mesh;
      call.subMesh = fused ? 0 : it.subMesh;
      call.model = it.model;
      call.flipWinding = it.model.determinant() < 0;
      draw();
      continue;
    }
    batchVerts_.clear();
    batchIdx_.clear();
    shellIdx_.clear();
    colors.clear();
    auto flush = [&] {
      if (fused && surfacesFirst) batchIdx_.insert(batchIdx_.end(), shellIdx_.begin(), shellIdx_.end());
      else if (fused) shellIdx_.insert(shellIdx_.end(), batchIdx_.begin(), batchIdx_.end());
      std::vector<uint32_t>& indices = fused && !surfacesFirst ? shellIdx_ : batchIdx_;
      // Joined meshes are in world space already: their back faces are dropped here.
      if (it.mesh && it.material->shader()) {
        const Shader& sh = *it.material->shader();
        const PassState& st = sh.pass(fused || noShells ? 1 : 0);
        if (st.cull == CullMode::Back && (fused || noShells || sh.passCount() == 1)) {
          DropBackFaces(batchVerts_, indices, b.orthographic, b.cameraPosition, -b.cameraForward,
                        fused ? shellGrow : 0.0f, growId >= 0, cullScratch_);
          KeepUsedVertices(batchVerts_, indices, usedPlace_);
        }
      }
      call.vertices = batchVerts_.data();
      call.vertexCount = batchVerts_.size();
      call.indices = indices.data();
      call.indexCount = indices.size();
      // Every face turned away: nothing to draw, and a draw of nothing still costs the backend its state.
      if (!indices.empty()) draw();
      batchVerts_.clear();
      batchIdx_.clear();
      shellIdx_.clear();
      colors.clear();
    };
    for (uint32_t k : members) {
      const RenderItem& r = items[k];
      if (r.mesh) {
        Color32 tint(255, 255, 255, 255);
        bool grows = true;
        if (tinted) {
          size_t c = 0;
          while (c < colors.size() && !SameColor(colors[c], itemColors_[k])) ++c;
          if (c == colors.size()) {
            // A full palette: what is gathered so far draws now, in order.
            if (colors.size() == static_cast<size_t>(kPaletteMatrices) * 4) {
              flush();
              c = 0;
            }
            colors.push_back(itemColors_[k]);
          }
          // Blue: whether the vertex grows (always, but where the group switches it off for members without).
          grows = growId < 0 || SignedBatchGrow(*r.material, *groupShader) != 0.0f;
          tint = Color32(static_cast<uint8_t>(c), 0, grows ? 255 : 0, 255);
        }
        const size_t v0 = batchVerts_.size(), i0 = batchIdx_.size();
        AppendWorldMesh(r, tinted ? &tint : nullptr, batchVerts_, batchIdx_);
        if (fused) {
          // The vertices as appended are the shell's; a copy of them the surface's.
          const size_t n = batchVerts_.size() - v0;
          batchVerts_.reserve(batchVerts_.size() + n);
          for (size_t q = v0; q < v0 + n; ++q) {
            batchVerts_[q].color.g = kShell;
            batchVerts_.push_back(batchVerts_[q]);
            batchVerts_.back().color.g = 0;
          }
          // A member without a line keeps no shell (see noShells).
          const bool shell = grows || !shellsHide;
          for (size_t t = i0; shell && t + 2 < batchIdx_.size(); t += 3) {
            shellIdx_.push_back(batchIdx_[t]);
            shellIdx_.push_back(batchIdx_[t + 2]);
            shellIdx_.push_back(batchIdx_[t + 1]);
          }
          for (size_t q = i0; q < batchIdx_.size(); ++q) batchIdx_[q] += static_cast<uint32_t>(n);
        }
      } else {
        uint32_t base = static_cast<uint32_t>(batchVerts_.size());
        batchVerts_.insert(batchVerts_.end(), b.vertices.begin() + r.firstVertex,
                           b.vertices.begin() + r.firstVertex + r.vertexCount);
        if (atlased)
          for (size_t q = base; q < batchVerts_.size(); ++q) batchVerts_[q].uv = itemPlaces_[k].Map(batchVerts_[q].uv);
        for (uint32_t q = 0; q < r.indexCount; ++q) batchIdx_.push_back(base + b.indices[r.firstIndex + q]);
      }
    }
    flush();
  }
}

bool RenderSystem::CameraDrawnArea(PixelRect& out) const {
  if (!inEffects_ || drawnBox_.everywhere) return false;
  const PixelRect& port = viewportForBatching_;
  if (!drawnAnything_) {
    out = PixelRect{0, 0, 0, 0};
    return true;
  }
  auto px = [](float ndc, int size) { return (ndc + 1.0f) * 0.5f * static_cast<float>(size); };
  const int x0 = std::clamp(static_cast<int>(std::floor(px(drawnBox_.x0, port.width))), 0, port.width);
  const int y0 = std::clamp(static_cast<int>(std::floor(px(drawnBox_.y0, port.height))), 0, port.height);
  const int x1 = std::clamp(static_cast<int>(std::ceil(px(drawnBox_.x1, port.width))), 0, port.width);
  const int y1 = std::clamp(static_cast<int>(std::ceil(px(drawnBox_.y1, port.height))), 0, port.height);
  out = PixelRect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  return true;
}

void RenderSystem::Blit(Texture* source, RenderTexture* dest, Material* material, int pass,
                        const PropertyTable* extra, const PixelRect* region) {
  if (!device_->active() && !device_->recording()) return;
  bool intoCameraOutput = dest == nullptr && current_ != nullptr && inRender_;
  if (intoCameraOutput) dest = cameraOutput_;
  activeSet_ = false;
  SetActiveTarget(dest);
  PixelRect port = dest                ? PixelRect{0, 0, dest->width(), dest->height()}
                   : intoCameraOutput ? cameraViewport_
                                      : PixelRect{0, 0, screenWidth_, screenHeight_};
  device_->SetViewport(port);
  // A plain copy of a render texture the size of the viewport is its pixels
  // as they are: the backend may copy them without drawing.
  if (region && (region->width <= 0 || region->height <= 0)) return;
  if (!material && !extra && !region && pass <= 0 && source && source->isRenderTexture() &&
      source->width() == port.width && source->height() == port.height &&
      device_->CopyPixels(*static_cast<RenderTexture*>(source), port.x, port.y))
    return;

  static const GpuVertex quad[4] = {
      {{-1, -1, 0}, {0, 0, -1}, {0, 0}, {255, 255, 255, 255}},
      {{-1, 1, 0}, {0, 0, -1}, {0, 1}, {255, 255, 255, 255}},
      {{1, 1, 0}, {0, 0, -1}, {1, 1}, {255, 255, 255, 255}},
      {{1, -1, 0}, {0, 0, -1}, {1, 0}, {255, 255, 255, 255}},
  };
  static const uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
  Material* m = material ? material : DefaultMaterial("Hidden/BlitCopy");
  PropertyTable overrides;
  if (extra) overrides = *extra;
  const int mainTex = Shader::PropertyToID("_MainTex");
  overrides.At(mainTex, ShaderProperty::Type::Texture).texture = source ? source : PlainTexture(2);
  DrawCall call;
  call.vertices = quad;
  call.vertexCount = 4;
  call.indices = idx;
  call.indexCount = 6;
  call.material = m;
  call.overrides = &overrides;
  call.tag = "Blit";
  if (region) {
    call.scissor = true;
    call.scissorRect = Rect(static_cast<float>(port.x + region->x), static_cast<float>(port.y + region->y),
                            static_cast<float>(region->width), static_cast<float>(region->height));
  }
  Shader* s = m->shader();
  int passes = s ? s->passCount() : 1;
  if (pass >= 0 && pass < passes) {
    call.pass = pass;
    device_->Draw(call);
  } else {
    for (int p = 0; p < passes; ++p) {
      call.pass = p;
      device_->Draw(call);
    }
  }
}

}  // namespace platform
