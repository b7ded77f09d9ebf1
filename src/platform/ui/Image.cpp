/*
 * Generates the triangles for sprite images (simple, sliced, tiled, filled) and for raw textures.
 * OnPopulateMesh picks the texture, then one generator lays out positions in canvas units and
 * matching uvs; tiled falls back to sliced, and sliced to simple, when the sprite does not suit
 * the style. Sprite pixels become canvas units through pixelsPerUnit, which the preferred and
 * native sizes share. The alpha hit test maps the pointer back through the same drawing rectangle
 * and sprite uvs. Setters only mark the image dirty, and the mesh is made on the next GetMesh.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Registry.h"
#include "platform/core/Serialization.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"

namespace platform {

namespace {

auto registerImage = Register<Image>("Image").Method("SetNativeSize", &Image::SetNativeSize);
auto registerRawImage = Register<RawImage>("RawImage");

// Maps a point linearly from the rectangle to the uvs: x = 40 in a width of 100, with uvs starting
// at 0.5 and 0.25 wide, gives 0.6. A side of zero length maps to the uv start instead of dividing
// by zero.
Vector2 UvAt(const Rect& pos, const Rect& uv, Vector2 p) {
  float tx = pos.width != 0 ? (p.x - pos.x) / pos.width : 0;
  float ty = pos.height != 0 ? (p.y - pos.y) / pos.height : 0;
  return {uv.x + uv.width * tx, uv.y + uv.height * ty};
}

// Where a ray from `p` at `deg` degrees leaves the rectangle.
Vector2 RayToEdge(const Rect& r, Vector2 p, float deg) {
  // Takes the nearest of the sides the ray heads for. From the centre of a 100 x 50 rectangle at
  // 45 degrees the top is met before the right side, 25 across and 25 up.
  const float a = deg * Mathf::Deg2Rad;
  const float dx = std::cos(a), dy = std::sin(a);
  float t = 1e30f;
  // The tolerance matters when the pivot lies on an edge: the cosine of 90 degrees comes out as a
  // tiny negative number, and without it the left side would be hit at length 0 and the ray would
  // collapse.
  if (dx > 1e-6f) t = std::min(t, (r.xMax() - p.x) / dx);
  if (dx < -1e-6f) t = std::min(t, (r.xMin() - p.x) / dx);
  if (dy > 1e-6f) t = std::min(t, (r.yMax() - p.y) / dy);
  if (dy < -1e-6f) t = std::min(t, (r.yMin() - p.y) / dy);
  if (t > 1e29f) t = 0;
  return {p.x + dx * t, p.y + dy * t};
}

// The part of the rectangle swept by a ray turning from `start` by `sweep`
// degrees around `pivot` (negative sweeps turn clockwise), as a fan.
void RadialFan(VertexHelper& vh, const Rect& pos, const Rect& uv, Vector2 pivot, float start, float sweep, Color32 c) {
  // The outline runs from the edge point at the start angle, through the corners inside the sweep,
  // to the edge point at the end. In a square with a central pivot, -90 turning by 180 passes the
  // corners at 45 and 135 degrees from the start, giving 4 points and 3 triangles that cover the
  // right half.
  if (std::fabs(sweep) < 1e-4f) return;
  const Vector2 corners[4] = {{pos.xMin(), pos.yMin()}, {pos.xMin(), pos.yMax()}, {pos.xMax(), pos.yMax()}, {pos.xMax(), pos.yMin()}};
  const bool clockwise = sweep < 0;
  const float span = std::fabs(sweep);
  std::vector<std::pair<float, Vector2>> inner;
  for (const Vector2& k : corners) {
    Vector2 d = k - pivot;
    // A corner that is the pivot itself has no direction; this happens in quarter fills.
    if (d.sqrMagnitude() < 1e-8f) continue;
    float a = std::atan2(d.y, d.x) * Mathf::Rad2Deg;
    float rel = clockwise ? start - a : a - start;
    // Brings the angle swept from the start into 0 to 360, measured in the turning direction, so
    // it can be compared with the span.
    rel = std::fmod(rel, 360.0f);
    if (rel < 0) rel += 360.0f;
    // Corners at either end are left out, as the edge points already land there and would only add
    // empty triangles.
    if (rel > 1e-3f && rel < span - 1e-3f) inner.emplace_back(rel, k);
  }
  // The corners must follow the sweep, or neighbouring triangles of the fan would overlap.
  std::sort(inner.begin(), inner.end(), [](auto& x, auto& y) { return x.first < y.first; });
  std::vector<Vector2> pts;
  pts.push_back(RayToEdge(pos, pivot, start));
  for (auto& [rel, k] : inner) pts.push_back(k);
  pts.push_back(RayToEdge(pos, pivot, start + sweep));
  const int base = vh.currentVertCount();
  vh.AddVert(Vector3(pivot.x, pivot.y, 0), c, UvAt(pos, uv, pivot));
  for (const Vector2& p : pts) vh.AddVert(Vector3(p.x, p.y, 0), c, UvAt(pos, uv, p));
  for (int i = 0; i + 1 < static_cast<int>(pts.size()); ++i) vh.AddTriangle(base, base + 1 + i, base + 2 + i);
}

}  // namespace

// ---------------------------------------------------------------- image

Sprite* Image::sprite() const { return sprite_.get(); }
Sprite* Image::overrideSprite() const { return overrideSprite_.get(); }
Sprite* Image::activeSprite() const { return overrideSprite_ ? overrideSprite_.get() : sprite_.get(); }

void Image::SetSprite(Sprite* s) {
  if (sprite_.get() == s) return;
  sprite_ = s;
  // The layout is marked too, because the preferred size follows the sprite. The setters for
  // drawing style below leave that size alone and mark only the vertices.
  SetAllDirty();
}
void Image::SetOverrideSprite(Sprite* s) {
  if (overrideSprite_.get() == s) return;
  overrideSprite_ = s;
  SetAllDirty();
}
void Image::SetType(Type t) {
  type_ = t;
  SetVerticesDirty();
}
void Image::SetPreserveAspect(bool v) {
  preserveAspect_ = v;
  SetVerticesDirty();
}
void Image::SetFillCenter(bool v) {
  fillCenter_ = v;
  SetVerticesDirty();
}
void Image::SetFillMethod(FillMethod m) {
  fillMethod_ = m;
  SetVerticesDirty();
}
void Image::SetFillAmount(float f) {
  // Clamping before the comparison means that values running past 1 do not rebuild an image that
  // is already full.
  f = Mathf::Clamp01(f);
  if (f == fillAmount_) return;
  fillAmount_ = f;
  SetVerticesDirty();
}
void Image::SetFillClockwise(bool v) {
  fillClockwise_ = v;
  SetVerticesDirty();
}
void Image::SetFillOrigin(int o) {
  fillOrigin_ = o;
  SetVerticesDirty();
}

// Sprite pixels per canvas unit. A sprite of 200 pixels per unit on a canvas with a reference of
// 100 gives 2, so 100 pixels span 50 units. A reference or multiplier that is not positive falls
// back to its default.
float Image::pixelsPerUnit() const {
  Sprite* s = activeSprite();
  float spritePpu = s ? s->pixelsPerUnit() : 100.0f;
  float reference = 100.0f;
  if (Canvas* c = canvas()) reference = c->rootCanvas()->referencePixelsPerUnit;
  float ppu = spritePpu / (reference > 0 ? reference : 100.0f);
  return ppu * (pixelsPerUnitMultiplier > 0 ? pixelsPerUnitMultiplier : 1.0f);
}

Texture* Image::mainTexture() const {
  Sprite* s = activeSprite();
  if (s && s->texture()) return s->texture();
  return Texture2D::whiteTexture();
}

Rect Image::SpriteUv() const {
  Sprite* s = activeSprite();
  if (!s) return Rect(0, 0, 1, 1);
  // The vector holds the minimum and maximum corners, while Rect wants a size: (0.25, 0.5, 0.75,
  // 1) becomes a rectangle at (0.25, 0.5) measuring 0.5 by 0.5.
  Vector4 u = s->uvRect();
  return Rect(u.x, u.y, u.z - u.x, u.w - u.y);
}

void Image::SetNativeSize() {
  Sprite* s = activeSprite();
  RectTransform* rt = rectTransform();
  if (!s || !rt) return;
  const float ppu = pixelsPerUnit();
  // With both anchors at one point the size delta is the size itself; stretched anchors would add
  // the parent's share.
  rt->SetAnchorMax(rt->anchorMin());
  rt->SetSizeDelta(Vector2(s->rect().width / ppu, s->rect().height / ppu));
  SetAllDirty();
}

float Image::preferredWidth() const {
  Sprite* s = activeSprite();
  return s ? s->rect().width / pixelsPerUnit() : 0.0f;
}

float Image::preferredHeight() const {
  Sprite* s = activeSprite();
  return s ? s->rect().height / pixelsPerUnit() : 0.0f;
}

// Shrinks the side that is too long for the sprite's ratio and shares the freed space out by the
// pivot. A square sprite in a 200 x 100 rectangle becomes 100 wide and moves 50 to the right with
// a pivot of 0.5, or stays at the left with 0. Zero heights return early, as both ratios divide by
// them.
Rect Image::DrawingRect() const {
  Rect r = GetPixelAdjustedRect();
  Sprite* s = activeSprite();
  if (!preserveAspect_ || !s || s->rect().height <= 0 || r.height <= 0) return r;
  const float spriteRatio = s->rect().width / s->rect().height;
  const float rectRatio = r.width / r.height;
  const Vector2 pivot = rectTransform() ? rectTransform()->pivot() : Vector2(0.5f, 0.5f);
  if (spriteRatio > rectRatio) {
    const float old = r.height;
    r.height = r.width / spriteRatio;
    r.y += (old - r.height) * pivot.y;
  } else {
    const float old = r.width;
    r.width = r.height * spriteRatio;
    r.x += (old - r.width) * pivot.x;
  }
  return r;
}

void Image::AddQuad(VertexHelper& vh, Rect p, Rect uv, Color32 c) const {
  UIMeshVertex q[4] = {{{p.xMin(), p.yMin(), 0}, c, {uv.xMin(), uv.yMin()}},
                   {{p.xMin(), p.yMax(), 0}, c, {uv.xMin(), uv.yMax()}},
                   {{p.xMax(), p.yMax(), 0}, c, {uv.xMax(), uv.yMax()}},
                   {{p.xMax(), p.yMin(), 0}, c, {uv.xMax(), uv.yMin()}}};
  vh.AddUIVertexQuad(q);
}

void Image::GenerateSimple(VertexHelper& vh, Color32 c) const { AddQuad(vh, DrawingRect(), SpriteUv(), c); }

void Image::GenerateSliced(VertexHelper& vh, Color32 c) const {
  Sprite* s = activeSprite();
  const Vector4 border = s ? s->border() : Vector4();
  if (!s || !s->texture() || (border.x == 0 && border.y == 0 && border.z == 0 && border.w == 0)) {
    GenerateSimple(vh, c);
    return;
  }
  const Rect r = GetPixelAdjustedRect();
  const Rect uv = SpriteUv();
  const float ppu = pixelsPerUnit();
  // The border holds left, bottom, right and top in sprite pixels, converted here to canvas units.
  float l = border.x / ppu, b = border.y / ppu, rr = border.z / ppu, t = border.w / ppu;
  // Borders wider than the rectangle shrink together.
  if (l + rr > r.width && l + rr > 0) {
    // Borders of 30 and 10 in a width of 20 are scaled by 0.5 to 15 and 5. The uvs below keep the
    // full border, so the corners are squeezed rather than cropped.
    float k = r.width / (l + rr);
    l *= k;
    rr *= k;
  }
  if (b + t > r.height && b + t > 0) {
    float k = r.height / (b + t);
    b *= k;
    t *= k;
  }
  const float tw = static_cast<float>(s->texture()->width()), th = static_cast<float>(s->texture()->height());
  const float xs[4] = {r.xMin(), r.xMin() + l, r.xMax() - rr, r.xMax()};
  const float ys[4] = {r.yMin(), r.yMin() + b, r.yMax() - t, r.yMax()};
  // Uvs span the whole texture, so the borders are divided by the texture's size, not the
  // sprite's.
  const float us[4] = {uv.xMin(), uv.xMin() + border.x / tw, uv.xMax() - border.z / tw, uv.xMax()};
  const float vs[4] = {uv.yMin(), uv.yMin() + border.y / th, uv.yMax() - border.w / th, uv.yMax()};
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y) {
      if (!fillCenter_ && x == 1 && y == 1) continue;
      // Drops cells without area, such as the column of a missing border or a centre squeezed out
      // by shrunken borders.
      if (xs[x + 1] - xs[x] <= 0 || ys[y + 1] - ys[y] <= 0) continue;
      AddQuad(vh, Rect::MinMaxRect(xs[x], ys[y], xs[x + 1], ys[y + 1]), Rect::MinMaxRect(us[x], vs[y], us[x + 1], vs[y + 1]), c);
    }
}

void Image::GenerateTiled(VertexHelper& vh, Color32 c) const {
  Sprite* s = activeSprite();
  const Vector4 border = s ? s->border() : Vector4();
  // Bordered sprites tile as nine-slices (their centre stretches).
  if (!s || border.x != 0 || border.y != 0 || border.z != 0 || border.w != 0) {
    GenerateSliced(vh, c);
    return;
  }
  const Rect r = GetPixelAdjustedRect();
  const Rect uv = SpriteUv();
  const float ppu = pixelsPerUnit();
  const float tileW = s->rect().width / ppu, tileH = s->rect().height / ppu;
  // Limits the mesh to about 10000 tiles; 5 x 5 tiles over 1000 x 1000 would need 40000, so one
  // stretched quad is drawn instead. Tiles without a size would never advance the loops below.
  if (tileW <= 0 || tileH <= 0 || (r.width / tileW) * (r.height / tileH) > 10000.0f) {
    GenerateSimple(vh, c);
    return;
  }
  // Tiles start at the bottom left, and the last row and column are cut to fit. The small
  // tolerance avoids a sliver when the added steps end just short of the edge.
  for (float y = r.yMin(); y < r.yMax() - 1e-4f; y += tileH) {
    const float y1 = std::min(y + tileH, r.yMax());
    for (float x = r.xMin(); x < r.xMax() - 1e-4f; x += tileW) {
      const float x1 = std::min(x + tileW, r.xMax());
      // A cut tile shows the matching share of the sprite: in a width of 250 with tiles of 100 the
      // third is 50 wide and uses half the uv width. Being separate quads, the tiles need no
      // texture repeat.
      Rect tileUv(uv.x, uv.y, uv.width * (x1 - x) / tileW, uv.height * (y1 - y) / tileH);
      AddQuad(vh, Rect::MinMaxRect(x, y, x1, y1), tileUv, c);
    }
  }
}

void Image::GenerateFilled(VertexHelper& vh, Color32 c) const {
  const float fill = Mathf::Clamp01(fillAmount_);
  if (fill <= 0.001f) return;
  const Rect r = DrawingRect();
  const Rect uv = SpriteUv();
  switch (fillMethod_) {
    case FillMethod::Horizontal: {
      // Position and uv are cut by the same share, so the sprite is uncovered rather than
      // squeezed. A fill of 0.25 on a width of 200 draws 50 units from the left, or the rightmost
      // 50 with origin 1.
      Rect p = r, u = uv;
      p.width *= fill;
      u.width *= fill;
      if (fillOrigin_ == 1) {
        p.x = r.xMax() - p.width;
        u.x = uv.xMax() - u.width;
      }
      AddQuad(vh, p, u, c);
      return;
    }
    case FillMethod::Vertical: {
      Rect p = r, u = uv;
      p.height *= fill;
      u.height *= fill;
      if (fillOrigin_ == 1) {
        p.y = r.yMax() - p.height;
        u.y = uv.yMax() - u.height;
      }
      AddQuad(vh, p, u, c);
      return;
    }
    default: break;
  }
  if (fill >= 0.999f) {
    AddQuad(vh, r, uv, c);
    return;
  }
  // Radial fills: a pivot and the range of directions it sweeps.
  Vector2 pivot = r.center();
  // Directions are in degrees, counterclockwise from the right; lo and hi bound the sweep of half
  // and quarter fills, while a full circle uses only start.
  float lo = 0, hi = 360, start = 0;
  bool full = false;
  if (fillMethod_ == FillMethod::Radial360) {
    const float starts[4] = {-90, 180, 90, 0};
    // Origins out of range are clamped to stay inside the table; the half and quarter fills do the
    // same.
    start = starts[std::clamp(fillOrigin_, 0, 3)];
    full = true;
  } else if (fillMethod_ == FillMethod::Radial180) {
    // The pivot is the middle of one side and the half turn faces inwards: from the bottom side it
    // covers 0 to 180, from the left side -90 to 90.
    const Vector2 pivots[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
    const float los[4] = {0, -90, 180, 90};
    Vector2 n = pivots[std::clamp(fillOrigin_, 0, 3)];
    pivot = Vector2(r.x + r.width * n.x, r.y + r.height * n.y);
    lo = los[std::clamp(fillOrigin_, 0, 3)];
    hi = lo + 180;
  } else {
    // The pivot is a corner and the quarter turn covers the rectangle seen from it: 0 to 90 from
    // the bottom left, 180 to 270 from the top right.
    const Vector2 pivots[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const float los[4] = {0, -90, 180, 90};
    Vector2 n = pivots[std::clamp(fillOrigin_, 0, 3)];
    pivot = Vector2(r.x + r.width * n.x, r.y + r.height * n.y);
    lo = los[std::clamp(fillOrigin_, 0, 3)];
    hi = lo + 90;
  }
  if (full) {
    RadialFan(vh, r, uv, pivot, start, (fillClockwise_ ? -360.0f : 360.0f) * fill, c);
  } else if (fillClockwise_) {
    // Clockwise fills start at the far end and turn back: a quarter fill of 0.5 from the bottom
    // left begins at 90 and sweeps -45, uncovering the area beside the left edge first.
    RadialFan(vh, r, uv, pivot, hi, -(hi - lo) * fill, c);
  } else {
    RadialFan(vh, r, uv, pivot, lo, (hi - lo) * fill, c);
  }
}

void Image::OnPopulateMesh(VertexHelper& vh) {
  // Must come before any vertex, so that the generated quads land in the part that carries this
  // texture.
  vh.SetTexture(mainTexture());
  const Color32 c(color_);
  switch (type_) {
    case Type::Simple: GenerateSimple(vh, c); break;
    case Type::Sliced: GenerateSliced(vh, c); break;
    case Type::Tiled: GenerateTiled(vh, c); break;
    case Type::Filled: GenerateFilled(vh, c); break;
  }
}

// A threshold of 0 or less accepts the whole rectangle and one above 1 rejects every point.
// Textures whose pixels can't be read count as hit, since there is no alpha to compare.
bool Image::Raycast(Vector2 screenPoint, const Camera* eventCamera) const {
  if (alphaHitTestMinimumThreshold <= 0) return true;
  if (alphaHitTestMinimumThreshold > 1) return false;
  Sprite* s = activeSprite();
  if (!s || !s->texture() || !s->texture()->isReadable()) return true;
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(rectTransform(), screenPoint, eventCamera, local)) return false;
  Vector2 u = UvAt(DrawingRect(), SpriteUv(), local);
  return s->texture()->GetPixelBilinear(u.x, u.y).a >= alphaHitTestMinimumThreshold;
}

void Image::Fields(FieldVisitor& v) {
  Graphic::Fields(v);
  v("sprite", sprite_)("overrideSprite", overrideSprite_)("type", type_)("preserveAspect", preserveAspect_)(
      "fillCenter", fillCenter_)("fillMethod", fillMethod_)("fillAmount", fillAmount_)("fillClockwise", fillClockwise_)(
      "fillOrigin", fillOrigin_)("pixelsPerUnitMultiplier", pixelsPerUnitMultiplier)(
      "alphaHitTestMinimumThreshold", alphaHitTestMinimumThreshold);
  // The visitor writes the member directly, past the clamp in SetFillAmount.
  fillAmount_ = Mathf::Clamp01(fillAmount_);
  SetAllDirty();
}

// ---------------------------------------------------------------- raw image

Texture* RawImage::texture() const { return texture_.get(); }

void RawImage::SetTexture(Texture* t) {
  if (texture_.get() == t) return;
  texture_ = t;
  SetAllDirty();
}

void RawImage::SetUVRect(Rect r) {
  uvRect_ = r;
  SetVerticesDirty();
}

Texture* RawImage::mainTexture() const { return texture_ ? texture_.get() : Texture2D::whiteTexture(); }

void RawImage::SetNativeSize() {
  RectTransform* rt = rectTransform();
  Texture* t = texture_.get();
  if (!rt || !t) return;
  rt->SetAnchorMax(rt->anchorMin());
  // Sized to the part of the texture that is shown: half the width of a 512-pixel texture gives
  // 256 units, with no pixels-per-unit conversion as for sprites.
  rt->SetSizeDelta(Vector2(t->width() * uvRect_.width, t->height() * uvRect_.height));
}

void RawImage::OnPopulateMesh(VertexHelper& vh) {
  vh.SetTexture(mainTexture());
  const Rect r = GetPixelAdjustedRect();
  const Color32 c(color_);
  // The uv rectangle is used as given, with each corner paired to the same corner of the quad.
  UIMeshVertex q[4] = {{{r.xMin(), r.yMin(), 0}, c, {uvRect_.xMin(), uvRect_.yMin()}},
                   {{r.xMin(), r.yMax(), 0}, c, {uvRect_.xMin(), uvRect_.yMax()}},
                   {{r.xMax(), r.yMax(), 0}, c, {uvRect_.xMax(), uvRect_.yMax()}},
                   {{r.xMax(), r.yMin(), 0}, c, {uvRect_.xMax(), uvRect_.yMin()}}};
  vh.AddUIVertexQuad(q);
}

void RawImage::Fields(FieldVisitor& v) {
  Graphic::Fields(v);
  v("texture", texture_)("uvRect", uvRect_);
  SetAllDirty();
}

}  // namespace platform
