/*
 * Builds and caches the local-space mesh of a UI graphic, then lets effects on the same object
 * rework it. Setters and rectangle changes only mark the mesh dirty; the work happens in GetMesh,
 * which runs OnPopulateMesh and then each active effect in component order. The vertex helper
 * groups triangles into parts, one per run of the same texture or glyph page. Cross fades animate
 * a separate tint, so a running fade never rebuilds the mesh, and they advance only through
 * TickFade.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Serialization.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UISystem.h"

namespace platform {

namespace {
auto registerShadow = Register<Shadow>("Shadow");
auto registerOutline = Register<Outline>("Outline");
}  // namespace

// ---------------------------------------------------------------- vertex helper

UIMeshPart& VertexHelper::Current() {
  // Vertices may arrive before any texture is chosen; the part made here names none, so the
  // graphic's main texture applies.
  if (parts_.empty()) parts_.emplace_back();
  return parts_.back();
}

void VertexHelper::SetTexture(Texture* texture) {
  // Only the last part is compared. Going back to an earlier texture opens a new part, which keeps
  // the triangles in the order they were added.
  if (!parts_.empty() && !parts_.back().atlas && parts_.back().texture.get() == texture) return;
  // A part without vertices is retargeted, so switching textures twice in a row leaves no empty
  // part behind.
  if (!parts_.empty() && parts_.back().vertices.empty()) {
    parts_.back().texture = texture;
    parts_.back().atlas = nullptr;
    return;
  }
  UIMeshPart p;
  p.texture = texture;
  parts_.push_back(std::move(p));
}

void VertexHelper::SetAtlasPage(GlyphAtlas* atlas, int page) {
  if (!parts_.empty() && parts_.back().atlas == atlas && parts_.back().page == page && !parts_.back().texture.WasAssigned())
    return;
  UIMeshPart p;
  p.atlas = atlas;
  p.page = page;
  // Replacing the whole part also drops a texture set on it earlier, so the atlas page alone
  // decides what is sampled.
  if (!parts_.empty() && parts_.back().vertices.empty()) {
    parts_.back() = std::move(p);
    return;
  }
  parts_.push_back(std::move(p));
}

void VertexHelper::AddVert(const Vector3& position, Color32 color, Vector2 uv) { Current().vertices.push_back({position, color, uv}); }
void VertexHelper::AddVert(const UIMeshVertex& v) { Current().vertices.push_back(v); }

void VertexHelper::AddTriangle(int a, int b, int c) {
  auto& idx = Current().indices;
  idx.push_back(static_cast<uint32_t>(a));
  idx.push_back(static_cast<uint32_t>(b));
  idx.push_back(static_cast<uint32_t>(c));
}

void VertexHelper::AddUIVertexQuad(const UIMeshVertex quad[4]) {
  // Read before the corners are added, as indices count from the start of the current part. With 4
  // vertices present the triangles are 4, 5, 6 and 6, 7, 4.
  int start = currentVertCount();
  for (int i = 0; i < 4; ++i) AddVert(quad[i]);
  AddTriangle(start, start + 1, start + 2);
  AddTriangle(start + 2, start + 3, start);
}

int VertexHelper::vertexCount() const {
  int n = 0;
  for (auto& p : parts_) n += static_cast<int>(p.vertices.size());
  return n;
}

// ---------------------------------------------------------------- graphic

Graphic::Graphic() = default;
Graphic::~Graphic() = default;

void Graphic::SetColor(Color c) {
  // The channel comparisons demand exact equality, so even a tiny step of an animated colour still
  // rebuilds the mesh.
  if (c == color_ && c.r == color_.r && c.g == color_.g && c.b == color_.b && c.a == color_.a) return;
  color_ = c;
  SetVerticesDirty();
}

Material* Graphic::material() const { return material_.get(); }

void Graphic::SetMaterial(Material* m) {
  material_ = m;
  SetVerticesDirty();
}

Texture* Graphic::mainTexture() const { return Texture2D::whiteTexture(); }

// Disabled canvases and those about to be destroyed are passed over and the search goes on
// upwards; the result is null when none is left.
Canvas* Graphic::canvas() const {
  for (const Transform* t = transform(); t; t = t->parent())
    for (auto& c : t->gameObject()->components())
      if (auto* cv = dynamic_cast<Canvas*>(c.get()); cv && cv->enabled() && !cv->IsDestroyPending()) return cv;
  return nullptr;
}

void Graphic::SetLayoutDirty() {
  if (awakened() && gameObject() && gameObject()->activeInHierarchy())
    LayoutRebuilder::MarkLayoutForRebuild(rectTransform());
}

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB) {
  if (!useRGB && !useAlpha) return;
  // Starting from the current tint keeps the channels that were not asked for as they are now,
  // even in the middle of another fade, which this one replaces.
  Color to = rendererColor_;
  if (useRGB) {
    to.r = target.r;
    to.g = target.g;
    to.b = target.b;
  }
  if (useAlpha) to.a = target.a;
  // An inactive graphic takes the target at once instead of starting a fade, matching OnDisable,
  // which stops a running one.
  if (duration <= 0.0f || !isActiveAndEnabled()) {
    fading_ = false;
    rendererColor_ = to;
    return;
  }
  fading_ = true;
  fadeFrom_ = rendererColor_;
  fadeTo_ = to;
  fadeTime_ = 0;
  fadeDuration_ = duration;
  fadeUnscaled_ = ignoreTimeScale;
  if (UISystem* ui = UISystem::Get()) ui->AddFading(this);
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
  CrossFadeColor(Color(rendererColor_.r, rendererColor_.g, rendererColor_.b, alpha), duration, ignoreTimeScale, true, false);
}

void Graphic::TickFade(float dt, float unscaledDt) {
  if (!fading_) return;
  fadeTime_ += fadeUnscaled_ ? unscaledDt : dt;
  float t = fadeDuration_ > 0 ? fadeTime_ / fadeDuration_ : 1.0f;
  // Lands exactly on the target, however far the last frame overshot the duration.
  if (t >= 1.0f) {
    rendererColor_ = fadeTo_;
    fading_ = false;
    return;
  }
  rendererColor_ = Color::Lerp(fadeFrom_, fadeTo_, t);
}

bool Graphic::Raycast(Vector2, const Camera*) const { return true; }

Rect Graphic::GetPixelAdjustedRect() const {
  RectTransform* rt = rectTransform();
  return rt ? rt->rect() : Rect();
}

const VertexHelper& Graphic::GetMesh() {
  RectTransform* rt = rectTransform();
  // Three things trigger a rebuild: the dirty flag, the rectangle's version and, just for graphics
  // that depend on it, the root canvas's scale. Without a canvas the scale stays 0.
  const uint64_t version = rt ? rt->rectVersion() : 0;
  float scale = 0;
  if (DependsOnCanvasScale())
    if (Canvas* c = canvas()) scale = c->rootCanvas()->scaleFactor();
  if (verticesDirty_ || version != meshRectVersion_ || scale != meshScale_) {
    mesh_.Clear();
    OnPopulateMesh(mesh_);
    std::vector<BaseMeshEffect*> effects;
    for (auto& c : gameObject()->components())
      if (auto* e = dynamic_cast<BaseMeshEffect*>(c.get()); e && e->isActiveAndEnabled() && !e->IsDestroyPending())
        effects.push_back(e);
    for (BaseMeshEffect* e : effects) e->ModifyMesh(mesh_);
    // Cleared after the effects ran, so a dirty mark raised while the mesh is being filled does
    // not cause another rebuild.
    verticesDirty_ = false;
    meshRectVersion_ = version;
    meshScale_ = scale;
  }
  return mesh_;
}

void Graphic::OnPopulateMesh(VertexHelper& vh) {
  const Rect r = GetPixelAdjustedRect();
  const Color32 c(color_);
  UIMeshVertex q[4] = {{{r.xMin(), r.yMin(), 0}, c, {0, 0}},
                   {{r.xMin(), r.yMax(), 0}, c, {0, 1}},
                   {{r.xMax(), r.yMax(), 0}, c, {1, 1}},
                   {{r.xMax(), r.yMin(), 0}, c, {1, 0}}};
  vh.AddUIVertexQuad(q);
}

void Graphic::OnRectTransformDimensionsChange() { SetVerticesDirty(); }

void Graphic::OnEnable() { SetAllDirty(); }

void Graphic::OnDisable() {
  // A depth of -1 makes the ray caster skip this graphic. The tint stays wherever a stopped fade
  // left it.
  depth_ = -1;
  fading_ = false;
  SetLayoutDirty();
}

void Graphic::Fields(FieldVisitor& v) {
  Behaviour::Fields(v);
  v("color", color_)("raycastTarget", raycastTarget)("material", material_);
  // The visitor may have written the members directly, past the setters that would have marked
  // them dirty.
  SetAllDirty();
}

// ---------------------------------------------------------------- effects

void BaseMeshEffect::Refresh() {
  // The effect holds no mesh of its own, so a change has to dirty the graphic. Enabling and
  // disabling do so too, because GetMesh does not compare the set of active effects.
  if (!gameObject()) return;
  if (auto* g = gameObject()->GetComponent<Graphic>()) g->SetVerticesDirty();
}

void BaseMeshEffect::OnEnable() { Refresh(); }
void BaseMeshEffect::OnDisable() { Refresh(); }

void Shadow::SetEffectColor(Color c) {
  effectColor = c;
  Refresh();
}

void Shadow::SetEffectDistance(Vector2 d) {
  effectDistance = d;
  Refresh();
}

// Rewrites each part as shifted copies followed by the original, so the original's triangles come
// last and draw over them. For one quad and one offset the copy takes vertices 0 to 3 and the
// original 4 to 7, its indices raised by 4; an outline ends with 20 vertices. A second effect on
// the object copies the first one's output as well.
void Shadow::ApplyCopies(VertexHelper& vh, const std::vector<Vector2>& offsets) const {
  for (UIMeshPart& part : vh.parts()) {
    const auto original = part.vertices;
    const auto originalIdx = part.indices;
    const uint32_t n = static_cast<uint32_t>(original.size());
    part.vertices.clear();
    part.indices.clear();
    uint32_t base = 0;
    for (const Vector2& o : offsets) {
      for (UIMeshVertex v : original) {
        v.position.x += o.x;
        v.position.y += o.y;
        Color32 c(effectColor);
        // Scales the effect's alpha by the vertex's: 200 over a vertex alpha of 51 gives 200 * 51
        // / 255 = 40, so a faded graphic casts a fainter copy.
        if (useGraphicAlpha) c.a = static_cast<uint8_t>(c.a * v.color.a / 255);
        v.color = c;
        part.vertices.push_back(v);
      }
      for (uint32_t i : originalIdx) part.indices.push_back(i + base);
      base += n;
    }
    part.vertices.insert(part.vertices.end(), original.begin(), original.end());
    for (uint32_t i : originalIdx) part.indices.push_back(i + base);
  }
}

void Shadow::ModifyMesh(VertexHelper& vh) { ApplyCopies(vh, {effectDistance}); }

void Outline::ModifyMesh(VertexHelper& vh) {
  const Vector2 d = effectDistance;
  ApplyCopies(vh, {{d.x, d.y}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y}});
}

void Shadow::Fields(FieldVisitor& v) {
  BaseMeshEffect::Fields(v);
  v("effectColor", effectColor)("effectDistance", effectDistance)("useGraphicAlpha", useGraphicAlpha);
  Refresh();
}

}  // namespace platform
