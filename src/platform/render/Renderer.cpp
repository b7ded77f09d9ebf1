/*
 * Registers the sprite, mesh, line and trail renderers and turns each one's state into draws for
 * one camera. Enabling a renderer adds it to the RenderSystem, and disabling or destroying it
 * takes it out. Its bounds give a world-space box, and Submit picks materials through MaterialAt
 * and hands its draws to a RenderQueueBuilder: sprites, lines and trails as ready world-space
 * vertices, meshes as a reference plus a matrix. Lines and trails share BuildRibbon, which turns a
 * centre line into a strip facing a given direction. A trail's points come from its LateUpdate, so
 * Submit draws what the last update left.
 */
#include "platform/render/Renderer.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Serialization.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Shader.h"

namespace platform {

static auto kSpriteRendererType = Register<SpriteRenderer>("SpriteRenderer");
static auto kMeshRendererType = Register<MeshRenderer>("MeshRenderer");
static auto kLineRendererType = Register<LineRenderer>("LineRenderer");
static auto kTrailRendererType = Register<TrailRenderer>("TrailRenderer").Method("Clear", &TrailRenderer::Clear);

namespace {

// Encloses all eight transformed corners, as a rotation can make any of them the outermost. The
// bits of i choose the corner: i = 5 (binary 101) takes hi.x, lo.y and hi.z. Corner 0 seeds the
// box, so the loop starts at 1.
Bounds TransformBounds(const Bounds& local, const Matrix4x4& m) {
  Vector3 lo = local.min(), hi = local.max();
  Bounds out(m.MultiplyPoint3x4(lo), Vector3::zero());
  for (int i = 1; i < 8; ++i) {
    Vector3 p{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
    out.Encapsulate(m.MultiplyPoint3x4(p));
  }
  return out;
}

// The points are only the centre line of a ribbon, so callers pass its greatest width as pad, or 0
// when they just want the centre. No points give a default Bounds.
Bounds PointsBounds(const std::vector<Vector3>& pts, float pad) {
  if (pts.empty()) return Bounds();
  Bounds b(pts[0], Vector3::zero());
  for (const Vector3& p : pts) b.Encapsulate(p);
  b.Expand(pad);
  return b;
}

}  // namespace

// ---------------------------------------------------------------- Renderer

Renderer::~Renderer() {
  if (renderIndex >= 0)
    if (RenderSystem* rs = RenderSystem::Get()) rs->RemoveRenderer(this);
}

Material* Renderer::sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0].get(); }

// Replaces slot 0 only; further materials stay as they are.
void Renderer::SetSharedMaterial(Material* m) {
  if (materials_.empty()) materials_.emplace_back();
  materials_[0] = m;
}

std::vector<Material*> Renderer::sharedMaterials() const {
  std::vector<Material*> out;
  for (auto& r : materials_) out.push_back(r.get());
  return out;
}

// Replaces the whole list, but leaves instances_ alone: copies made earlier stay owned by this
// renderer even when no slot refers to them.
void Renderer::SetSharedMaterials(const std::vector<Material*>& list) {
  materials_.clear();
  for (Material* m : list) materials_.emplace_back(m);
}

// Gives the slot a private copy of its material, so that changing it leaves other users of the
// shared one untouched. The renderer owns the copy in instances_, and the slot only refers to it.
// A second call finds that copy and returns it; after another material is set in the slot, the
// next call makes a new copy. An empty slot copies the default material, or gets a material with a
// null shader where there is no default.
Material* Renderer::MakeInstance(size_t index) {
  if (index >= materials_.size()) materials_.resize(index + 1);
  Material* current = materials_[index].get();
  for (auto& own : instances_)
    if (own.get() == current) return current;  // already this renderer's copy
  const Material* source = current ? current : DefaultMaterial();
  auto copy = std::make_unique<Material>(source ? source->shader() : nullptr);
  if (source) {
    copy->CopyPropertiesFromMaterial(source);
    copy->name = source->name + " (Instance)";
  }
  Material* raw = copy.get();
  instances_.push_back(std::move(copy));
  materials_[index] = raw;
  return raw;
}

Material* Renderer::material() { return MakeInstance(0); }

std::vector<Material*> Renderer::materials() {
  std::vector<Material*> out;
  // MakeInstance(0) adds the first slot to an empty list, so the loop then returns the same copy
  // again: out holds two entries for one slot, and the resize below cuts it to one.
  if (materials_.empty()) out.push_back(MakeInstance(0));
  for (size_t i = 0; i < materials_.size(); ++i) out.push_back(MakeInstance(i));
  if (out.size() > materials_.size()) out.resize(materials_.size());
  return out;
}

// Tells a slot that was never set, or an index past the end, from one whose material has been
// destroyed: the first two fall back to the default, the last yields none. Callers must expect
// null.
const Material* Renderer::MaterialAt(size_t i) const {
  if (i < materials_.size()) {
    if (const Material* m = materials_[i].get()) return m;
    if (materials_[i].WasAssigned()) return nullptr;  // was set and is gone: draw nothing
  }
  return DefaultMaterial();
}

// The value is the layer's place in the RenderSystem's list, looked up by name at each call. A
// name that is not in the list counts as layer 0.
int Renderer::sortingLayerValue() const {
  RenderSystem* rs = RenderSystem::Get();
  if (!rs) return 0;
  const auto& layers = rs->sortingLayers();
  for (size_t i = 0; i < layers.size(); ++i)
    if (layers[i] == sortingLayerName) return static_cast<int>(i);
  return 0;
}

int Renderer::sortingLayerID() const { return sortingLayerValue(); }

// An id outside the list is ignored and the old name stays.
void Renderer::SetSortingLayerID(int id) {
  RenderSystem* rs = RenderSystem::Get();
  if (rs && id >= 0 && id < static_cast<int>(rs->sortingLayers().size())) sortingLayerName = rs->sortingLayers()[id];
}

// A box without size at the object's position, which the subclasses fall back on when they have
// nothing to measure.
Bounds Renderer::bounds() const {
  Transform* t = transform();
  return Bounds(t ? t->position() : Vector3::zero(), Vector3::zero());
}

bool Renderer::isVisible() const {
  RenderSystem* rs = RenderSystem::Get();
  // Seen in this frame or the one before counts as visible. The test against 0 matters in frame 0,
  // where a lastVisibleFrame of -1 would pass the first comparison (-1 >= -1).
  return rs && lastVisibleFrame >= rs->frameIndex() - 1 && lastVisibleFrame >= 0;
}

void Renderer::Fields(FieldVisitor& v) {
  Behaviour::Fields(v);
  v("materials", materials_)("sortingLayerName", sortingLayerName)("sortingOrder", sortingOrder);
}

void Renderer::OnEnable() {
  if (RenderSystem* rs = RenderSystem::Get()) rs->AddRenderer(this);
}

void Renderer::OnDisable() {
  if (RenderSystem* rs = RenderSystem::Get()) rs->RemoveRenderer(this);
}

void Renderer::OnDestroy() {
  // Called without the renderIndex check of the destructor, so RemoveRenderer has to cope with a
  // renderer that OnDisable has already taken out.
  if (RenderSystem* rs = RenderSystem::Get()) rs->RemoveRenderer(this);
}

// ---------------------------------------------------------------- SpriteRenderer

Material* SpriteRenderer::DefaultMaterial() const { return Material::Default("Sprites/Default"); }

Bounds SpriteRenderer::bounds() const {
  Transform* t = transform();
  Sprite* s = sprite.get();
  if (!t || !s) return Renderer::bounds();
  return TransformBounds(s->bounds(), t->localToWorldMatrix());
}

// Builds the quad in world space, which lets sprites with different transforms be batched. The
// sprite's own texture goes along to override the material's "_MainTex".
void SpriteRenderer::Submit(RenderQueueBuilder& out) {
  Sprite* s = sprite.get();
  const Material* m = MaterialAt(0);
  if (!s || !m || !s->texture()) return;
  const Matrix4x4& world = transform()->localToWorldMatrix();
  Bounds b = s->bounds();
  Vector3 lo = b.min(), hi = b.max();
  Vector4 uv = s->uvRect();
  float fx = flipX ? -1.0f : 1.0f, fy = flipY ? -1.0f : 1.0f;
  Color32 c(color);
  GpuVertex v[4];
  const Vector3 corners[4] = {{lo.x, lo.y, 0}, {lo.x, hi.y, 0}, {hi.x, hi.y, 0}, {hi.x, lo.y, 0}};
  const Vector2 uvs[4] = {{uv.x, uv.y}, {uv.x, uv.w}, {uv.z, uv.w}, {uv.z, uv.y}};
  // The sprite faces its local -Z. The normal is worked out apart from the corners, so a flip,
  // which turns the winding round, does not change it.
  Vector3 normal = world.MultiplyVector(Vector3(0, 0, -1)).normalized();
  for (int i = 0; i < 4; ++i) {
    // A flip mirrors the corners about the local origin while each keeps its uv: with x from -1 to
    // 3, flipX places them at 1 and -3.
    v[i].position = world.MultiplyPoint3x4(Vector3(corners[i].x * fx, corners[i].y * fy, 0));
    v[i].normal = normal;
    v[i].uv = uvs[i];
    v[i].color = c;
  }
  static const uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
  out.AddGeometry(this, m, v, 4, idx, 6, DrawTopology::Triangles, s->texture(), true, "Sprite");
}

void SpriteRenderer::Fields(FieldVisitor& v) {
  Renderer::Fields(v);
  v("sprite", sprite)("color", color)("flipX", flipX)("flipY", flipY);
}

// ---------------------------------------------------------------- MeshRenderer

Material* MeshRenderer::DefaultMaterial() const { return nullptr; }

Bounds MeshRenderer::bounds() const {
  auto* f = GetComponent<MeshFilter>();
  Mesh* mesh = f ? f->sharedMesh() : nullptr;
  if (!mesh) return Renderer::bounds();
  const Transform* t = transform();
  // The world box is kept until the mesh, its version or the transform's pose changes, which saves
  // transforming eight corners at each call. A mesh id of 0 never counts as a match, so an
  // unfilled cache is always computed.
  BoundsSeen& seen = boundsSeen_;
  if (seen.mesh != mesh->GetInstanceID() || seen.meshVersion != mesh->version() || seen.pose != t->poseVersion() ||
      seen.mesh == 0) {
    seen = BoundsSeen{mesh->GetInstanceID(), mesh->version(), t->poseVersion(),
                      TransformBounds(mesh->bounds(), t->localToWorldMatrix())};
  }
  return seen.world;
}

void MeshRenderer::Submit(RenderQueueBuilder& out) {
  auto* f = GetComponent<MeshFilter>();
  Mesh* mesh = f ? f->sharedMesh() : nullptr;
  if (!mesh || mesh->vertexCount() == 0) return;
  const Matrix4x4& world = transform()->localToWorldMatrix();
  // At least one round, so that a renderer without materials still asks MaterialAt for a default.
  // A slot without a material is skipped and the others still draw. With two sub-meshes and three
  // materials the draws are sub-meshes 0, 1 and 1; with one material only sub-mesh 0 is drawn.
  size_t count = std::max(materialCount(), size_t{1});
  for (size_t i = 0; i < count; ++i) {
    const Material* m = MaterialAt(i);
    if (!m) continue;
    // Extra materials draw the last sub-mesh again (a second pass over it).
    int sub = std::min(static_cast<int>(i), mesh->subMeshCount() - 1);
    out.AddMesh(this, m, mesh, sub, world, "Mesh");
  }
}

void MeshRenderer::Fields(FieldVisitor& v) { Renderer::Fields(v); }

// ---------------------------------------------------------------- ribbons

void BuildRibbon(const std::vector<Vector3>& points, const std::vector<float>& widths,
                 const std::vector<Color32>& colors, bool loop, Vector3 viewDirection, bool tileUv,
                 std::vector<GpuVertex>& vertices, std::vector<uint32_t>& indices) {
  // Emits two vertices per point, half a width to either side, and two triangles per segment. The
  // output vectors are always cleared first, so fewer than two points leave them empty.
  vertices.clear();
  indices.clear();
  size_t n = points.size();
  if (n < 2) return;
  std::vector<float> along(n, 0.0f);
  for (size_t i = 1; i < n; ++i) along[i] = along[i - 1] + Vector3::Distance(points[i], points[i - 1]);
  float total = along.back() + (loop ? Vector3::Distance(points.back(), points.front()) : 0.0f);
  // Points that all coincide have no length; 1 keeps the division for u defined.
  if (total <= 0) total = 1;
  // A loop visits its first point twice, because the closing pair needs the same position but a
  // different u. A unit square has along = 0, 1, 2, 3 and total 4; its fifth pair gets u = 4 when
  // tiling and 1 otherwise, instead of the 0 of the first pair.
  size_t count = loop ? n + 1 : n;
  Vector3 lastSide{0, 1, 0};
  for (size_t k = 0; k < count; ++k) {
    size_t i = k % n;
    Vector3 prev, next;
    if (loop) {
      // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero at i = 0.
      prev = points[(i + n - 1) % n];
      next = points[(i + 1) % n];
    } else {
      prev = points[i > 0 ? i - 1 : 0];
      next = points[std::min(i + 1, n - 1)];
    }
    Vector3 tangent = (next - prev).normalized();
    Vector3 side = Vector3::Cross(tangent, viewDirection).normalized();
    // The cross product vanishes where neighbours coincide or the ribbon runs straight along the
    // view. The previous side is then used again so that the ribbon keeps its width; the first
    // point falls back on +Y.
    if (side.sqrMagnitude() < 1e-8f) side = lastSide;
    lastSide = side;
    // Lists shorter than the points repeat their last entry; empty ones mean a width of 0.1 and
    // white.
    float w = widths.empty() ? 0.1f : widths[std::min(i, widths.size() - 1)];
    Color32 c = colors.empty() ? Color32(255, 255, 255, 255) : colors[std::min(i, colors.size() - 1)];
    float a = (k == n) ? total : along[i];
    float u = tileUv ? a : a / total;
    GpuVertex v0, v1;
    v0.position = points[i] - side * (w * 0.5f);
    v1.position = points[i] + side * (w * 0.5f);
    v0.normal = v1.normal = -viewDirection;
    v0.uv = {u, 0};
    v1.uv = {u, 1};
    v0.color = v1.color = c;
    vertices.push_back(v0);
    vertices.push_back(v1);
  }
  for (uint32_t k = 0; k + 1 < count; ++k) {
    uint32_t a = 2 * k;
    // Pair k holds vertices 2k and 2k + 1, so the first segment becomes the triangles 0, 1, 3 and
    // 0, 3, 2.
    indices.insert(indices.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
  }
}

// ---------------------------------------------------------------- LineRenderer

Material* LineRenderer::DefaultMaterial() const { return Material::Default("Sprites/Default"); }

// Points that still fit are kept, and a negative count empties the line.
void LineRenderer::SetPositionCount(int n) { positions_.resize(static_cast<size_t>(std::max(n, 0))); }

void LineRenderer::SetPosition(int index, Vector3 p) {
  if (index < 0 || index >= positionCount()) {
    Log::Error("LineRenderer.SetPosition: index " + std::to_string(index) + " out of bounds", this);
    return;
  }
  positions_[index] = p;
}

// Unlike SetPosition, an index out of range is not logged and reads as zero.
Vector3 LineRenderer::GetPosition(int index) const {
  return index >= 0 && index < positionCount() ? positions_[index] : Vector3::zero();
}

void LineRenderer::SetPositions(const std::vector<Vector3>& points) { positions_ = points; }

Bounds LineRenderer::bounds() const {
  if (positions_.empty()) return Renderer::bounds();
  std::vector<Vector3> world = positions_;
  if (!useWorldSpace)
    for (auto& p : world) p = transform()->TransformPoint(p);
  return PointsBounds(world, std::max(startWidth, endWidth) * widthMultiplier);
}

void LineRenderer::Submit(RenderQueueBuilder& out) {
  const Material* m = MaterialAt(0);
  if (!m || positions_.size() < 2) return;
  std::vector<Vector3> pts = positions_;
  if (!useWorldSpace)
    for (auto& p : pts) p = transform()->TransformPoint(p);
  // Width and colour follow the distance along the line, not the point's index: points at 0, 1 and
  // 4 get t = 0, 0.25 and 1. The closing segment of a loop is not counted; it blends from the end
  // values back to the start ones.
  std::vector<float> along(pts.size(), 0.0f);
  for (size_t i = 1; i < pts.size(); ++i) along[i] = along[i - 1] + Vector3::Distance(pts[i], pts[i - 1]);
  float total = along.back() > 0 ? along.back() : 1.0f;
  std::vector<float> widths;
  std::vector<Color32> colors;
  for (size_t i = 0; i < pts.size(); ++i) {
    float t = along[i] / total;
    widths.push_back(Mathf::Lerp(startWidth, endWidth, t) * widthMultiplier);
    colors.push_back(Color32(Color::Lerp(startColor, endColor, t)));
  }
  Vector3 centre = PointsBounds(pts, 0).center;
  // One direction serves the whole line, taken at the centre of its box, so the ribbon does not
  // twist from point to point under a perspective camera.
  Vector3 view = alignment == LineAlignment::TransformZ ? transform()->forward() : out.ViewDirection(centre);
  // Kept between calls to reuse their memory. BuildRibbon clears them, so nothing carries over
  // from the previous line.
  static thread_local std::vector<GpuVertex> verts;
  static thread_local std::vector<uint32_t> idx;
  BuildRibbon(pts, widths, colors, loop, view, textureMode == LineTextureMode::Tile, verts, idx);
  out.AddGeometry(this, m, verts.data(), verts.size(), idx.data(), idx.size(), DrawTopology::Triangles,
                  nullptr, false, "Line");
}

void LineRenderer::Fields(FieldVisitor& v) {
  Renderer::Fields(v);
  v("positions", positions_)("useWorldSpace", useWorldSpace)("loop", loop)("startWidth", startWidth)(
      "endWidth", endWidth)("widthMultiplier", widthMultiplier)("startColor", startColor)("endColor", endColor)(
      "alignment", alignment)("textureMode", textureMode);
}

// ---------------------------------------------------------------- TrailRenderer

Material* TrailRenderer::DefaultMaterial() const { return Material::Default("Sprites/Default"); }

// Forgetting the last emit lets the next LateUpdate add a point at once, even if the object has
// not moved. hadPoints_ stays set, so a cleared trail that is not emitting still meets the
// autodestruct condition.
void TrailRenderer::Clear() {
  points_.clear();
  hasLastEmit_ = false;
}

Vector3 TrailRenderer::GetPosition(int index) const {
  return index >= 0 && index < positionCount() ? points_[index].position : Vector3::zero();
}

void TrailRenderer::OnEnable() {
  Renderer::OnEnable();
  // An empty trail that is enabled again must gain a point before autodestruct can apply.
  hadPoints_ = !points_.empty();
}

// The order matters: old points go first, then a new one may be added, and only then is the trail
// judged empty. An emitting trail that moves on thus survives the update in which its last old
// point fades.
void TrailRenderer::LateUpdate() {
  double now = Time::time();
  std::erase_if(points_, [&](const Point& p) { return now - p.birth > time; });
  if (emitting) {
    Vector3 pos = transform()->position();
    // A trail that stands still adds nothing, even once its points have faded.
    if (!hasLastEmit_ || Vector3::Distance(lastEmit_, pos) >= minVertexDistance) {
      points_.push_back({pos, now});
      lastEmit_ = pos;
      hasLastEmit_ = true;
    }
  }
  if (!points_.empty()) hadPoints_ = true;
  if (autodestruct && hadPoints_ && points_.empty() && gameObject()) Destroy(gameObject());
}

Bounds TrailRenderer::bounds() const {
  if (points_.empty()) return Renderer::bounds();
  std::vector<Vector3> pts;
  for (auto& p : points_) pts.push_back(p.position);
  // Submit may draw the head at the object's current position, so the box has to include it.
  pts.push_back(transform()->position());
  return PointsBounds(pts, std::max(startWidth, endWidth) * widthMultiplier);
}

void TrailRenderer::Submit(RenderQueueBuilder& out) {
  const Material* m = MaterialAt(0);
  if (!m || points_.empty()) return;
  double now = Time::time();
  std::vector<Vector3> pts;
  std::vector<float> widths;
  std::vector<Color32> colors;
  auto add = [&](Vector3 p, double birth) {
    // Here t is the point's age as a share of its lifetime, not its distance as in LineRenderer:
    // with time = 2, a point 0.5 old gets 0.25. New points have the start width and colour. A
    // lifetime of zero or less counts as fully aged.
    float t = time > 0 ? Mathf::Clamp01(static_cast<float>((now - birth) / time)) : 1.0f;
    pts.push_back(p);
    widths.push_back(Mathf::Lerp(startWidth, endWidth, t) * widthMultiplier);
    colors.push_back(Color32(Color::Lerp(startColor, endColor, t)));
  };
  for (auto& p : points_) add(p.position, p.birth);
  // The head follows the object between added points.
  Vector3 head = transform()->position();
  // A head this close to the newest point would only add a segment of almost no length. Once
  // emitting stops, the trail ends at its last point instead of following the object.
  if (emitting && Vector3::Distance(head, points_.back().position) > 1e-4f) add(head, now);
  if (pts.size() < 2) return;
  Vector3 centre = PointsBounds(pts, 0).center;
  Vector3 view = alignment == LineAlignment::TransformZ ? transform()->forward() : out.ViewDirection(centre);
  static thread_local std::vector<GpuVertex> verts;
  static thread_local std::vector<uint32_t> idx;
  // Points run from oldest to newest, so u is 0 at the faded tail and 1 at the head.
  BuildRibbon(pts, widths, colors, false, view, false, verts, idx);
  out.AddGeometry(this, m, verts.data(), verts.size(), idx.data(), idx.size(), DrawTopology::Triangles,
                  nullptr, false, "Trail");
}

// The recorded points are not among the visited fields, only the settings that shape them.
void TrailRenderer::Fields(FieldVisitor& v) {
  Renderer::Fields(v);
  v("time", time)("startWidth", startWidth)("endWidth", endWidth)("widthMultiplier", widthMultiplier)(
      "startColor", startColor)("endColor", endColor)("minVertexDistance", minVertexDistance)("emitting", emitting)(
      "autodestruct", autodestruct)("alignment", alignment);
}

}  // namespace platform
