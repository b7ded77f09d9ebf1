/*
 * Holds mesh data on the CPU, builds the primitive shapes, reads .mesh.json files and lets a
 * MeshFilter pick which mesh an object shows. Built and loaded shapes go through the same setters,
 * which replace a whole list and raise version_. Vertices have to be set before indices, because
 * SetIndices checks each index against the current vertex list. A primitive is first collected in
 * a Builder, has its triangles turned to face outward and is then moved into the mesh. MeshFilter
 * prefers its own copy, then the assigned mesh, then the named primitive.
 */
#include "platform/storage/Files.h"
#include "platform/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Resources.h"
#include "platform/core/Serialization.h"
#include "platform/render/GraphicsDevice.h"
#include "platform/render/RenderSystem.h"

namespace platform {

namespace {

// The constant exists for its side effect: its initialiser runs at static initialisation and
// registers the loader. A file that can't be read or parsed gives nullptr, and the half-filled
// mesh goes with its unique_ptr.
const int kRegisterMeshLoader = [] {
  ResourceLoaders::Get().Add(
      typeid(Mesh), {{".mesh.json"}, [](const std::filesystem::path& file, const std::string&) -> std::unique_ptr<Object> {
        auto text = ReadFileText(file);
        if (!text) return nullptr;
        auto m = std::make_unique<Mesh>();
        if (!m->LoadJson(*text, file.string())) return nullptr;
        return m;
      }});
  return 0;
}();

// Front faces wind clockwise as the viewer sees them, which in this
// left-handed world means Cross(b - a, c - a) points toward the viewer. Each
// triangle is turned to agree with its vertex normals.
void OrientTriangles(const std::vector<Vector3>& v, const std::vector<Vector3>& n, std::vector<uint32_t>& tris) {
  for (size_t i = 0; i + 2 < tris.size(); i += 3) {
    Vector3 a = v[tris[i]], b = v[tris[i + 1]], c = v[tris[i + 2]];
    Vector3 face = Vector3::Cross(b - a, c - a);
    Vector3 avg = n[tris[i]] + n[tris[i + 1]] + n[tris[i + 2]];
    if (Vector3::Dot(face, avg) < 0) std::swap(tris[i + 1], tris[i + 2]);
  }
}

// Collects one shape. Add keeps the three vertex lists the same length and returns the new
// vertex's index. Quad takes corners in order around the edge and splits them along the a-c
// diagonal.
struct Builder {
  std::vector<Vector3> v, n;
  std::vector<Vector2> uv;
  std::vector<uint32_t> t;
  uint32_t Add(Vector3 p, Vector3 normal, Vector2 tex) {
    v.push_back(p);
    n.push_back(normal);
    uv.push_back(tex);
    return static_cast<uint32_t>(v.size() - 1);
  }
  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { t.insert(t.end(), {a, b, c, a, c, d}); }
};

// A latitude-longitude sphere of radius r, its upper half raised and its lower
// half lowered by `stretch` (a capsule when stretch > 0).
void Sphere(Builder& b, float r, float stretch, int segments, int rings) {
  // Rings from the south pole (i = 0) to the north pole (i = rings); the
  // equator ring is doubled for capsules so both halves keep their normals.
  std::vector<std::pair<float, float>> lats;  // (latitude, offset)
  for (int i = 0; i <= rings; ++i) {
    float lat = -Mathf::PI / 2 + Mathf::PI * i / rings;
    // With 16 rings, i = 8 is latitude 0, the equator. This needs an even ring count, as the
    // entries of kFacets have.
    if (stretch > 0 && i == rings / 2) {
      lats.emplace_back(lat, -stretch);
      lats.emplace_back(lat, stretch);
    } else {
      lats.emplace_back(lat, lat < 0 ? -stretch : stretch);
    }
  }
  // Full height, used to run the v coordinate from 0 to 1. A capsule with r and stretch 0.5 has
  // total 2: its south pole at y = -1 gets v = 0 and its lower equator ring at y = -0.5 gets 0.25.
  float total = 2 * r + 2 * stretch;
  uint32_t base = static_cast<uint32_t>(b.v.size());
  for (auto [lat, off] : lats) {
    // Runs to segments inclusive, so the first and last vertex of a ring share a position but have
    // u = 0 and u = 1. Without the extra vertex the last column would squeeze the whole texture
    // backwards.
    for (int j = 0; j <= segments; ++j) {
      float lon = 2 * Mathf::PI * j / segments;
      Vector3 normal{std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon)};
      Vector3 p = normal * r + Vector3(0, off, 0);
      b.Add(p, normal, {static_cast<float>(j) / segments, (p.y + total / 2) / total});
    }
  }
  uint32_t stride = static_cast<uint32_t>(segments + 1);
  // Index of the topmost strip: n rings make n - 1 strips, so 17 rings give strips 0 to 15. A
  // capsule has 18 rings because of the doubled equator, hence the count is taken from lats and
  // not from rings.
  const uint32_t last = static_cast<uint32_t>(lats.size()) - 2;
  for (uint32_t i = 0; i + 1 < lats.size(); ++i)
    for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j) {
      // a lies on the lower ring and c directly above it. With 24 segments the stride is 25, so i
      // = 1, j = 2 gives a = 27 and c = 52 when base is 0.
      uint32_t a = base + i * stride + j, c = base + (i + 1) * stride + j;
      // The rings at the poles are one point each: a triangle, not a quad.
      if (i == 0)
        b.t.insert(b.t.end(), {a, c + 1, c});
      else if (i == last)
        b.t.insert(b.t.end(), {a, a + 1, c + 1});
      else
        b.Quad(a, a + 1, c + 1, c);
    }
}

// Makes two side rings, then two caps with vertices of their own. The rim positions are repeated
// because the side needs outward normals and the caps need vertical ones; sharing them would blur
// the edge in the lighting.
void Cylinder(Builder& b, int segments) {
  const float r = 0.5f, h = 1.0f;
  for (int side = 0; side < 2; ++side) {
    uint32_t base = static_cast<uint32_t>(b.v.size());
    for (int j = 0; j <= segments; ++j) {
      float lon = 2 * Mathf::PI * j / segments;
      Vector3 normal{std::sin(lon), 0, std::cos(lon)};
      float y = side == 0 ? -h : h;
      b.Add(normal * r + Vector3(0, y, 0), normal, {static_cast<float>(j) / segments, side == 0 ? 0.0f : 1.0f});
    }
    (void)base;
  }
  uint32_t stride = static_cast<uint32_t>(segments + 1);
  // These indices count from 0, so the builder must be empty on entry. With 24 segments the first
  // quad is 0, 1, 26, 25.
  for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j) b.Quad(j, j + 1, stride + j + 1, stride + j);
  for (int cap = 0; cap < 2; ++cap) {
    float y = cap == 0 ? -h : h;
    Vector3 normal{0, cap == 0 ? -1.0f : 1.0f, 0};
    uint32_t centre = b.Add({0, y, 0}, normal, {0.5f, 0.5f});
    uint32_t first = static_cast<uint32_t>(b.v.size());
    for (int j = 0; j <= segments; ++j) {
      float lon = 2 * Mathf::PI * j / segments;
      b.Add({std::sin(lon) * r, y, std::cos(lon) * r}, normal, {0.5f + std::sin(lon) * 0.5f, 0.5f + std::cos(lon) * 0.5f});
    }
    // Both caps list their corners in the same direction; OrientTriangles later turns whichever
    // disagrees with its normal.
    for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j) b.t.insert(b.t.end(), {centre, first + j, first + j + 1});
  }
}

// Gives each face four vertices of its own, 24 in all, so that normals stay flat and the texture
// covers each face from (0,0) to (1,1).
void Cube(Builder& b) {
  // Each face: normal, and two axes spanning it.
  const Vector3 faces[6][3] = {
      {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
  };
  for (auto& f : faces) {
    Vector3 n = f[0], u = f[1], w = f[2];
    Vector3 c = n * 0.5f;
    uint32_t a = b.Add(c - u * 0.5f - w * 0.5f, n, {0, 0});
    uint32_t bb = b.Add(c + u * 0.5f - w * 0.5f, n, {1, 0});
    uint32_t cc = b.Add(c + u * 0.5f + w * 0.5f, n, {1, 1});
    uint32_t d = b.Add(c - u * 0.5f + w * 0.5f, n, {0, 1});
    b.Quad(a, bb, cc, d);
  }
}

}  // namespace

static auto kMeshType = Register<Mesh>("Mesh");
static auto kMeshFilterType = Register<MeshFilter>("MeshFilter");

Mesh::Mesh() { subMeshes_.resize(1); }

// gpu.device is a serial number and not a pointer. Looking it up means that a mesh which outlives
// its device skips the release instead of calling into a destroyed object.
Mesh::~Mesh() {
  if (gpu.device)
    if (GraphicsDevice* d = GraphicsDevice::Live(gpu.device)) d->ReleaseMesh(gpu.id);
}

// Returns null when there is no current RenderSystem, so callers have to check.
Mesh* Mesh::Create() {
  RenderSystem* rs = RenderSystem::Get();
  return rs ? rs->Adopt(std::make_unique<Mesh>()) : nullptr;
}

// Matches the exact, case-sensitive name and leaves out untouched when it returns false.
bool Mesh::ParsePrimitive(const std::string& name, PrimitiveType& out) {
  static const std::pair<const char*, PrimitiveType> table[] = {
      {"Quad", PrimitiveType::Quad},       {"Plane", PrimitiveType::Plane},     {"Cube", PrimitiveType::Cube},
      {"Sphere", PrimitiveType::Sphere},   {"Capsule", PrimitiveType::Capsule}, {"Cylinder", PrimitiveType::Cylinder},
  };
  for (auto& [n, t] : table)
    if (name == n) {
      out = t;
      return true;
    }
  return false;
}

Mesh* Mesh::GetPrimitive(PrimitiveType type) {
  // Indexed by the enum's value, so the order must match PrimitiveType. A new primitive also needs
  // an entry in ParsePrimitive and a case in BuildPrimitive.
  static const char* names[] = {"Quad", "Plane", "Cube", "Sphere", "Capsule", "Cylinder"};
  return Resources::Load<Mesh>(std::string("Builtin/") + names[static_cast<int>(type)]);
}

namespace {
// Segments around and rings from pole to pole of each level of detail. Every
// level keeps vertices at the poles, the equator and the four quarter
// meridians, so a primitive's bounds are the same at every level. Past the
// first, a level's rings are as far apart as its segments (twice as many
// segments as rings), so neither has facets finer than the other's.
struct Facets {
  int segments, rings;
};
// A new level needs segments divisible by 4 and an even ring count, or the bounds would change
// between levels.
constexpr Facets kFacets[Mesh::kPrimitiveDetailLevels] = {{24, 16}, {20, 10}, {16, 8}, {12, 6}, {8, 4}};
}  // namespace

float Mesh::PrimitiveFacetHalfAngle(int detail) {
  const Facets f = kFacets[std::clamp(detail, 0, kPrimitiveDetailLevels - 1)];
  // Segments split a full turn and rings half a turn, so the half steps are PI / segments and PI /
  // (2 * rings). Level 0 gives max(PI/24, PI/32) = PI/24, or 7.5 degrees; level 1 gives PI/20 both
  // ways.
  return std::max(Mathf::PI / f.segments, Mathf::PI / (2.0f * f.rings));
}

void Mesh::BuildPrimitive(Mesh& mesh, PrimitiveType type) { BuildPrimitive(mesh, type, 0); }

void Mesh::BuildPrimitive(Mesh& mesh, PrimitiveType type, int detail) {
  // An out-of-range detail is clamped: -1 uses level 0 and 9 uses level 4.
  const Facets facets = kFacets[std::clamp(detail, 0, kPrimitiveDetailLevels - 1)];
  Builder b;
  switch (type) {
    case PrimitiveType::Quad: {
      Vector3 n{0, 0, -1};
      uint32_t a = b.Add({-0.5f, -0.5f, 0}, n, {0, 0});
      uint32_t c = b.Add({0.5f, -0.5f, 0}, n, {1, 0});
      uint32_t d = b.Add({0.5f, 0.5f, 0}, n, {1, 1});
      uint32_t e = b.Add({-0.5f, 0.5f, 0}, n, {0, 1});
      b.Quad(a, c, d, e);
      break;
    }
    case PrimitiveType::Plane: {
      const int cells = 10;
      for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
          b.Add({-5.0f + x, 0, -5.0f + z}, {0, 1, 0}, {static_cast<float>(x) / cells, static_cast<float>(z) / cells});
      for (uint32_t z = 0; z < cells; ++z)
        for (uint32_t x = 0; x < cells; ++x) {
          // A row has cells + 1 = 11 vertices, so the vertex one row on is a + 11. The first cell
          // is the quad 0, 1, 12, 11.
          uint32_t a = z * (cells + 1) + x;
          b.Quad(a, a + 1, a + cells + 2, a + cells + 1);
        }
      break;
    }
    case PrimitiveType::Cube: Cube(b); break;
    case PrimitiveType::Sphere: Sphere(b, 0.5f, 0.0f, facets.segments, facets.rings); break;
    case PrimitiveType::Capsule: Sphere(b, 0.5f, 0.5f, facets.segments, facets.rings); break;
    case PrimitiveType::Cylinder: Cylinder(b, facets.segments); break;
  }
  // Has to run before the lists are moved out below. Clear then drops old colours and extra
  // sub-meshes, and the vertices go in ahead of the triangles that are checked against them.
  OrientTriangles(b.v, b.n, b.t);
  mesh.Clear();
  mesh.SetVertices(std::move(b.v));
  mesh.SetNormals(std::move(b.n));
  mesh.SetUVs(std::move(b.uv));
  mesh.SetTriangles(std::move(b.t));
}

// Converts the stored Color32 values into a new list on each call; colors32() gives the stored
// list without a copy.
std::vector<Color> Mesh::colors() const {
  std::vector<Color> out;
  out.reserve(colors_.size());
  for (Color32 c : colors_) out.push_back(Color(c));
  return out;
}

void Mesh::SetSubMeshCount(int n) {
  // At least one sub-mesh must remain, since triangles() reads the front one unchecked. Shrinking
  // drops the index lists past the new end.
  subMeshes_.resize(static_cast<size_t>(std::max(n, 1)));
  ++version_;
}

MeshTopology Mesh::GetTopology(int subMesh) const {
  return subMesh >= 0 && subMesh < subMeshCount() ? subMeshes_[subMesh].topology : MeshTopology::Triangles;
}

const std::vector<uint32_t>& Mesh::triangles() const { return subMeshes_.front().indices; }

const std::vector<uint32_t>& Mesh::GetIndices(int subMesh) const {
  // Gives the out-of-range case something to refer to, as the method returns a reference.
  static const std::vector<uint32_t> none;
  return subMesh >= 0 && subMesh < subMeshCount() ? subMeshes_[subMesh].indices : none;
}

// Indices are checked only in SetIndices, so after shortening the vertex list set them again.
void Mesh::SetVertices(std::vector<Vector3> v) {
  vertices_ = std::move(v);
  RecalculateBounds();
  ++version_;
}
void Mesh::SetNormals(std::vector<Vector3> n) {
  normals_ = std::move(n);
  ++version_;
}
void Mesh::SetUVs(std::vector<Vector2> uv) {
  uv_ = std::move(uv);
  ++version_;
}
void Mesh::SetColors(const std::vector<Color>& c) {
  colors_.clear();
  colors_.reserve(c.size());
  for (const Color& x : c) colors_.push_back(Color32(x));
  ++version_;
}
void Mesh::SetColors32(std::vector<Color32> c) {
  colors_ = std::move(c);
  ++version_;
}

void Mesh::SetTriangles(std::vector<uint32_t> tris, int subMesh) { SetIndices(std::move(tris), MeshTopology::Triangles, subMesh); }

// A negative sub-mesh is ignored and one past the end is created, along with those before it. One
// bad index, such as 4 in a mesh of 4 vertices, rejects the whole list and leaves the sub-mesh's
// previous indices in place.
void Mesh::SetIndices(std::vector<uint32_t> indices, MeshTopology topology, int subMesh) {
  if (subMesh < 0) return;
  if (subMesh >= subMeshCount()) subMeshes_.resize(static_cast<size_t>(subMesh) + 1);
  for (uint32_t i : indices)
    if (i >= vertices_.size()) {
      Log::Error("Mesh.SetIndices: an index (" + std::to_string(i) + ") is out of bounds of the " +
                 std::to_string(vertices_.size()) + " vertices", this);
      return;
    }
  subMeshes_[subMesh].indices = std::move(indices);
  subMeshes_[subMesh].topology = topology;
  ++version_;
}

void Mesh::Clear() {
  vertices_.clear();
  normals_.clear();
  uv_.clear();
  colors_.clear();
  subMeshes_.assign(1, SubMesh{});
  bounds_ = Bounds();
  // Raised rather than reset, so a reader that remembers an earlier version still sees a change.
  ++version_;
}

void Mesh::RecalculateNormals() {
  std::vector<Vector3> n(vertices_.size(), Vector3::zero());
  for (auto& sm : subMeshes_) {
    if (sm.topology != MeshTopology::Triangles) continue;
    for (size_t i = 0; i + 2 < sm.indices.size(); i += 3) {
      uint32_t a = sm.indices[i], b = sm.indices[i + 1], c = sm.indices[i + 2];
      // Left unnormalised on purpose: the cross product's length is twice the triangle's area, so
      // larger triangles weigh more in a shared vertex's normal. Vertices duplicated at one
      // position aren't merged and keep a hard edge.
      Vector3 face = Vector3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
      n[a] += face;
      n[b] += face;
      n[c] += face;
    }
  }
  for (auto& x : n) x = x.normalized();
  normals_ = std::move(n);
  ++version_;
}

void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = Bounds();
    return;
  }
  // Starts from a real vertex and not from zero, which would pull the origin into the box of a
  // mesh lying away from it.
  Vector3 lo = vertices_[0], hi = vertices_[0];
  for (const Vector3& p : vertices_) {
    lo = Vector3::Min(lo, p);
    hi = Vector3::Max(hi, p);
  }
  bounds_.SetMinMax(lo, hi);
}

// The checks that return false come before the first setter, so a rejected description leaves the
// mesh as it was. A "primitive" key wins, and any vertex lists beside it are ignored.
bool Mesh::LoadJson(const std::string& text, const std::string& file) {
  Json j;
  try {
    j = Json::parse(text);
  } catch (const std::exception& e) {
    Log::Error(file + ": not valid JSON: " + e.what());
    return false;
  }
  if (j.contains("primitive")) {
    PrimitiveType t;
    if (!j["primitive"].is_string() || !ParsePrimitive(j["primitive"].get<std::string>(), t)) {
      Log::Error(file + ": unknown primitive " + j["primitive"].dump());
      return false;
    }
    BuildPrimitive(*this, t);
    return true;
  }
  // Reads one optional list; a missing key counts as success and n is the least number of entries
  // per element. The fourth float starts at 1, so the colour [1,0,0] is opaque while [1,0,0,0.5]
  // keeps its alpha.
  auto vecs = [&](const char* key, int n, auto fn) -> bool {
    if (!j.contains(key)) return true;
    if (!j[key].is_array()) return false;
    for (auto& e : j[key]) {
      if (!e.is_array() || static_cast<int>(e.size()) < n) return false;
      float f[4] = {0, 0, 0, 1};
      for (int i = 0; i < n && i < static_cast<int>(e.size()); ++i) f[i] = e[i].get<float>();
      if (n == 3 && e.size() >= 4) f[3] = e[3].get<float>();
      fn(f);
    }
    return true;
  };
  std::vector<Vector3> v, n;
  std::vector<Vector2> uv;
  std::vector<Color> c;
  bool ok = vecs("vertices", 3, [&](float* f) { v.push_back({f[0], f[1], f[2]}); }) &&
            vecs("normals", 3, [&](float* f) { n.push_back({f[0], f[1], f[2]}); }) &&
            vecs("uv", 2, [&](float* f) { uv.push_back({f[0], f[1]}); }) &&
            vecs("colors", 3, [&](float* f) { c.push_back({f[0], f[1], f[2], f[3]}); });
  if (!ok) {
    Log::Error(file + ": vertex lists hold arrays of numbers");
    return false;
  }
  // An empty list means the attribute is absent; otherwise its length must equal the vertex count.
  if ((!n.empty() && n.size() != v.size()) || (!uv.empty() && uv.size() != v.size()) ||
      (!c.empty() && c.size() != v.size())) {
    Log::Error(file + ": every vertex list needs one entry per vertex");
    return false;
  }
  std::vector<uint32_t> tris;
  if (j.contains("triangles") && j["triangles"].is_array())
    for (auto& e : j["triangles"]) tris.push_back(e.get<uint32_t>());
  if (tris.size() % 3 != 0) {
    Log::Error(file + ": the triangle list length is not a multiple of 3");
    return false;
  }
  SetVertices(std::move(v));
  SetUVs(std::move(uv));
  SetColors(c);
  SetTriangles(std::move(tris));
  // Comes after SetTriangles because the computed normals are summed from the indices.
  if (n.empty()) RecalculateNormals();
  else SetNormals(std::move(n));
  return true;
}

// ---------------------------------------------------------------- MeshFilter

Mesh* MeshFilter::sharedMesh() const {
  // The primitive is looked up only when neither an own copy nor an assigned mesh exists. The
  // result is shared, so changes to it show in other users; mesh() gives a private copy.
  if (own_) return own_;
  if (Mesh* m = mesh_.get()) return m;
  if (primitive_.empty()) return nullptr;
  if (primitive_ == primitiveMeshName_)
    if (Mesh* m = primitiveMesh_.get()) return m;
  PrimitiveType t;
  Mesh* m = Mesh::ParsePrimitive(primitive_, t) ? Mesh::GetPrimitive(t) : nullptr;
  primitiveMesh_ = m;
  primitiveMeshName_ = primitive_;
  return m;
}

// Clearing the primitive name makes SetSharedMesh(nullptr) mean no mesh at all. The old private
// copy is freed unless it is the very mesh passed in, which the filter then merely stops treating
// as its own.
void MeshFilter::SetSharedMesh(Mesh* mesh) {
  mesh_ = mesh;
  primitive_.clear();
  if (own_ && own_ != mesh) {
    if (RenderSystem* rs = RenderSystem::Get()) rs->Free(own_);
  }
  own_ = nullptr;
}

Mesh* MeshFilter::mesh() {
  if (own_) return own_;
  Mesh* src = sharedMesh();
  Mesh* copy = Mesh::Create();
  // Without a render system no copy can be made, and the caller gets the shared mesh itself, or
  // null.
  if (!copy) return src;
  if (src) {
    copy->SetVertices(src->vertices());
    copy->SetNormals(src->normals());
    copy->SetUVs(src->uv());
    copy->SetColors32(src->colors32());
    // Set before the loop so that the copy has the same sub-mesh count. With no source mesh the
    // copy stays empty.
    copy->SetSubMeshCount(src->subMeshCount());
    for (int i = 0; i < src->subMeshCount(); ++i) copy->SetIndices(src->GetIndices(i), src->GetTopology(i), i);
    copy->name = src->name + " Instance";
  }
  own_ = copy;
  mesh_ = copy;
  return copy;
}

void MeshFilter::Fields(FieldVisitor& v) {
  Component::Fields(v);
  // own_ and the cached primitive are not visited; a private copy is seen here only through mesh_.
  v("mesh", mesh_)("primitive", primitive_);
}

// Frees the private copy alone, as an assigned mesh or a primitive may be in use elsewhere. If the
// render system is already gone, the pointer is just dropped.
void MeshFilter::OnDestroy() {
  if (own_)
    if (RenderSystem* rs = RenderSystem::Get()) rs->Free(own_);
  own_ = nullptr;
}

}  // namespace platform
