/*
 * Turns taps into colour moves between the picture's zones and the dropper, and paints them as
 * disc stamps. Awake builds the zone map, canvas size and colour table that later calls index, so
 * it must run first; BeginGame then resets the play state and SetUpDrawing paints the opening
 * colours over several frames. FillAt chooses between suck and pour, UpdateGame grows or shrinks
 * the disc, and EndPour or EndSuck writes the outcome into fillMasks and has CheckPass test for
 * the win. Both brushes share one mask, and dropColor changes when a tap starts, not when its
 * animation ends.
 */
#include "games/ink/DrawCanvas.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/MathUtils.h"
#include "games/ink/Dropper.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Registry.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/Renderer.h"
#include "ui/sound/HapticFeedback.h"

namespace InkGame {

namespace {

using platform::Color;
using platform::Vector2;
using platform::Vector3;

const char* const kTag = "Ink canvas: ";

}  // namespace

// Visits just the configured values; colorId and the two flags are derived in Awake and kept up to
// date during play.
void DrawCanvas::FillLayer::Fields(platform::FieldVisitor& v) {
  v("mask", mask)("color", color)("curColorId", curColorId);
}

void DrawCanvas::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  v("brushObject", brushObject)("clearBrushObject", clearBrushObject)("canvasCamera", canvasCamera)(
      "fillMasks", fillMasks)("isShuffleColor", isShuffleColor)("previewImage", previewImage)(
      "guideImage", guideImage)("maxBrushUVDistance", maxBrushUVDistance)("penSize", penSize);
}

// ------------------------------------------------------------------ creation

bool DrawCanvas::TakeBrush(platform::GameObject* brush, platform::Ref<platform::Material>& material,
                           platform::Ref<platform::Mesh>& mesh, int& layer, const char* what) {
  platform::Renderer* r = brush ? brush->GetComponent<platform::Renderer>() : nullptr;
  platform::MeshFilter* f = brush ? brush->GetComponent<platform::MeshFilter>() : nullptr;
  if (!r || !f || !f->sharedMesh()) {
    // The out parameters stay untouched on failure, so that brush keeps a null material and mesh,
    // and its later draw calls return early.
    platform::Log::Error(std::string(kTag) + "the " + what + " has no mesh or no renderer", this);
    return false;
  }
  material = r->material();
  mesh = f->sharedMesh();
  layer = brush->layer;
  return true;
}

void DrawCanvas::Awake() {
  GameItem::Awake();
  if (auto* r = GetComponentInChildren<platform::MeshRenderer>(true)) canvasMaterial = r->material();
  if (platform::Material* m = canvasMaterial.get()) m->SetTexture("_GuideTex", guideImage.get());

  TakeBrush(brushObject.get(), brushMaterial, brushMesh, brushLayer, "colour brush");
  TakeBrush(clearBrushObject.get(), clearBrushMaterial, clearBrushMesh, clearBrushLayer, "white brush");
  // The white border is drawn first and the colour disc over it.
  if (platform::Material* m = clearBrushMaterial.get()) m->SetRenderQueue(3000);
  if (platform::Material* m = brushMaterial.get()) m->SetRenderQueue(3001);

  platform::Camera* cam = canvasCamera.get();
  platform::RenderTexture* rt = cam ? cam->targetTexture.get() : nullptr;
  if (rt) {
    // The picture shows what the canvas camera has stamped.
    if (platform::Material* m = canvasMaterial.get()) m->SetMainTexture(rt);
    // The size has to be known before BuildZoneMap compares the masks with it. Without a render
    // texture it stays 0 by 0, so no mask matches and the picture ends up with no zones.
    canvasWidth = rt->width();
    canvasHeight = rt->height();
    canvasSize = cam->orthographicSize * 2;
  } else {
    platform::Log::Error(std::string(kTag) + "the canvas camera has no render texture; no tap will find a zone", this);
  }
  // Twice the canvas diagonal, so that a disc centred on one corner still reaches the opposite
  // one, given a brush mesh one unit across. With an orthographic size of 5 the canvas is 10 wide,
  // its diagonal is 14.14 and the largest disc is 28.28.
  fillPenSizeMax = canvasSize * 2 * 1.4142135f;

  BuildZoneMap();
  drawColors.clear();
  // Runs after BuildZoneMap because dropped zones shift the indices: colorId must equal both the
  // zone's final index and its colour's place in drawColors.
  for (size_t i = 0; i < fillMasks.size(); ++i) {
    FillLayer& zone = fillMasks[i];
    drawColors.push_back(zone.color);
    zone.colorId = static_cast<int>(i);
    zone.isRightColor = false;
    zone.isColored = false;
  }

  previewPixels.clear();
  if (auto* t = dynamic_cast<platform::Texture2D*>(previewImage.get()); t && t->isReadable())
    previewPixels = t->GetPixels();
  dropColor.clear();
}

// Every zone mask must be a readable texture of the render texture's size; a
// zone whose mask is not could never be tapped, so it is left out of the level
// (the zones after it move up one index).
bool DrawCanvas::BuildZoneMap() {
  const size_t pixels = static_cast<size_t>(canvasWidth) * static_cast<size_t>(canvasHeight);
  // 0 means no zone and zone i is stored as i + 1, so FindMaskIndex gets -1 for bare pixels by
  // subtracting 1.
  fillZoneMap.assign(pixels, 0);
  std::vector<FillLayer> kept;
  bool allKept = true;
  for (size_t i = 0; i < fillMasks.size(); ++i) {
    FillLayer& zone = fillMasks[i];
    auto* mask = dynamic_cast<platform::Texture2D*>(zone.mask.get());
    std::string why;
    if (!mask) why = "it has no mask";
    else if (!mask->isReadable()) why = "its mask \"" + mask->name + "\" is not readable";
    else if (mask->width() != canvasWidth || mask->height() != canvasHeight)
      why = "its mask \"" + mask->name + "\" is " + std::to_string(mask->width()) + "x" +
            std::to_string(mask->height()) + " but the canvas is " + std::to_string(canvasWidth) + "x" +
            std::to_string(canvasHeight);
    if (!why.empty()) {
      platform::Log::Error(std::string(kTag) + "zone " + std::to_string(i) + " left out: " + why, this);
      allKept = false;
      continue;
    }
    kept.push_back(zone);
  }
  fillMasks = std::move(kept);
  if (fillMasks.empty()) platform::Log::Error(std::string(kTag) + "the picture has no zone", this);
  // A second loop, because the stored value has to be the zone's index in the filtered list, not
  // its configured one.
  for (size_t i = 0; i < fillMasks.size(); ++i) {
    const std::vector<platform::Color32> px = static_cast<platform::Texture2D*>(fillMasks[i].mask.get())->GetPixels32();
    const size_t n = std::min(pixels, px.size());
    // A byte tells 255 zones apart; from index 254 on, zones share the value 255.
    const auto value = static_cast<uint8_t>(std::min<size_t>(i + 1, 255));
    for (size_t j = 0; j < n; ++j)
      if (px[j].r != 0) fillZoneMap[j] = value;  // a later zone takes the overlap
  }
  return allKept;
}

// ------------------------------------------------------------------ the level

void DrawCanvas::BeginGame() {
  GameItem::BeginGame();
  isFilling = isDeFilling = false;
  maskIndex = -1;
  // Cleared by hand: maskIndex is already -1 here, so SetMaskIndex(-1) would return early and
  // leave an old mask on the brushes.
  for (platform::Material* m : {brushMaterial.get(), clearBrushMaterial.get()})
    if (m) {
      m->DisableKeyword("HAS_MASK");
      m->SetTexture("_MaskTex", nullptr);
    }
  curColorId = -1;
  rightColorCount = 0;
  fillTimer = 0;
  fillZone_ = -1;
  if (Game* g = game.get()) dropper = g->dropper;
}

void DrawCanvas::BeginDraw() {
  // With clearing off, each frame's stamps add to what the texture already holds. Finished zones
  // rely on this, as they are not drawn again.
  if (platform::Camera* cam = canvasCamera.get()) cam->clearFlags = platform::CameraClearFlags::Nothing;
}

void DrawCanvas::EndDraw() {
  if (platform::Camera* cam = canvasCamera.get()) cam->clearFlags = platform::CameraClearFlags::SolidColor;
}

void DrawCanvas::SetUpDrawing() {
  const int n = static_cast<int>(fillMasks.size());
  // Entry i is the colour index that zone i opens with.
  std::vector<int> colors(static_cast<size_t>(n));
  if (isShuffleColor) {
    for (int i = 0; i < n; ++i) colors[static_cast<size_t>(i)] = fillMasks[static_cast<size_t>(i)].colorId;
    // The shuffle repeats until the order differs from this one, so the level cannot open solved.
    // With two zones only {1, 0} passes; with three, {0, 2, 1} is accepted although zone 0 keeps
    // its own colour.
    const std::vector<int> identity = colors;
    // One zone has no other order: it opens in its own colour.
    if (n >= 2) {
      while (colors == identity) LumaFox::MathUtils::ShuffleIntegerArray(colors);
    }
  } else {
    for (int i = 0; i < n; ++i) colors[static_cast<size_t>(i)] = fillMasks[static_cast<size_t>(i)].curColorId;
  }
  // Two openings running at once would switch the shared brush mask and colour under each other.
  if (openingFill_) StopCoroutine(openingFill_);
  openingFill_ = StartCoroutine(OpeningFill(std::move(colors)));
}

// The list is taken by value so that it lives in the coroutine's frame; a reference to the
// caller's local would dangle after the first wait.
platform::Routine DrawCanvas::OpeningFill(std::vector<int> colors) {
  isSettingUp_ = true;
  fillPenUv = Vector2(0.5f, 0.5f);
  // The render texture may still hold another picture (the same texture serves
  // every level) or nothing defined yet: it is wiped white first.
  SetMaskIndex(-1);
  DrawWhiteMesh(fillPenUv, fillPenSizeMax);
  const int n = static_cast<int>(fillMasks.size());
  for (int i = 0; i < n && i < static_cast<int>(colors.size()); ++i) {
    // One zone a frame: the brush's mask and colour hold for the whole frame.
    co_await platform::NextFrame{};
    FillLayer& zone = fillMasks[static_cast<size_t>(i)];
    const int c = colors[static_cast<size_t>(i)];
    // The mask goes on before the stamp: the disc is large enough to cover the whole canvas, and
    // the mask alone keeps it inside the zone.
    SetMaskIndex(i);
    if (c >= 0 && c < static_cast<int>(drawColors.size())) {
      SetColor(drawColors[static_cast<size_t>(c)], c);
      DrawMesh(fillPenUv, fillPenSizeMax);
      zone.isColored = true;
      zone.curColorId = c;
    } else {
      // No such colour: the zone opens empty.
      zone.isColored = false;
      zone.curColorId = -1;
    }
    CheckPass();
  }
  // The last zone's stamp renders before a tap may change the brush.
  co_await platform::NextFrame{};
  isSettingUp_ = false;
}

// May take effect later than the call, since ApplyColor waits for a running animation to end.
void DrawCanvas::SetColor(Color color, int index) { StartCoroutine(ApplyColor(color, index)); }

platform::Routine DrawCanvas::ApplyColor(Color color, int index) {
  while (IsFilling()) co_await platform::Seconds{0.1f};
  if (platform::Material* m = brushMaterial.get()) m->SetColor("_Color", color);
  curColorId = index;
}

void DrawCanvas::SetMaskIndex(int value) {
  // An index out of range counts as no mask, which lets the next stamps cover the whole canvas.
  if (value < 0 || value >= static_cast<int>(fillMasks.size())) value = -1;
  if (value == maskIndex) return;
  maskIndex = value;
  platform::Texture* mask = value < 0 ? nullptr : fillMasks[static_cast<size_t>(value)].mask.get();
  // Both brushes get the same mask because a suck draws white and colour into the same zone in one
  // frame.
  for (platform::Material* m : {brushMaterial.get(), clearBrushMaterial.get()}) {
    if (!m) continue;
    if (mask) m->EnableKeyword("HAS_MASK");
    else m->DisableKeyword("HAS_MASK");
    m->SetTexture("_MaskTex", mask);
  }
}

int DrawCanvas::ZoneShowing(int colour) const {
  for (size_t i = 0; i < fillMasks.size(); ++i)
    if (fillMasks[i].isColored && fillMasks[i].curColorId == colour) return static_cast<int>(i);
  return -1;
}

int DrawCanvas::ZoneFor(int colour) const {
  // After Awake colorId equals the index, so a match is found at position `colour` itself.
  for (size_t i = 0; i < fillMasks.size(); ++i)
    if (fillMasks[i].colorId == colour) return static_cast<int>(i);
  return -1;
}

bool DrawCanvas::AimPoint(int zone, platform::Vector3& world) const {
  const int w = canvasWidth, h = canvasHeight;
  // The two passes below index the map as x + y * w, so its size must agree with the canvas.
  if (zone < 0 || zone >= static_cast<int>(fillMasks.size()) || w <= 0 || h <= 0 ||
      fillZoneMap.size() != static_cast<size_t>(w) * static_cast<size_t>(h))
    return false;
  // The picture the taps hit: the renderer on the "Ground" layer below the canvas.
  const int ground = platform::LayerMask::NameToLayer("Ground");
  const platform::Transform* picture = nullptr;
  for (platform::Renderer* r : gameObject()->GetComponentsInChildren<platform::Renderer>())
    if (r->gameObject()->layer == ground) {
      picture = r->transform();
      break;
    }
  if (!picture) return false;
  // City-block distance of every zone pixel to the nearest pixel outside the
  // zone (or the picture's edge), in two passes; the largest is the deepest.
  const auto value = static_cast<uint8_t>(std::min(zone + 1, 255));
  std::vector<int> d(fillZoneMap.size(), 0);
  // Larger than any distance possible in the picture, so the neighbours decide the minimum.
  const int far = w + h;
  // The first pass measures towards the left and lower edges, whose neighbours are already done in
  // this scan order. Pixels beyond the picture count as 0, so a border pixel gets 1.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(x + y * w);
      if (fillZoneMap[i] != value) continue;
      const int left = x > 0 ? d[i - 1] : 0, down = y > 0 ? d[i - static_cast<size_t>(w)] : 0;
      d[i] = std::min({left + 1, down + 1, far});
    }
  int best = 0;
  size_t bestAt = 0;
  // The reverse scan adds the right and upper edges, which makes each distance final at its visit,
  // so the maximum can be taken here. For a zone filling a 3x3 picture the first pass gives the
  // top right pixel 3; this one cuts it to 1 and leaves the centre deepest with 2.
  for (int y = h - 1; y >= 0; --y)
    for (int x = w - 1; x >= 0; --x) {
      const size_t i = static_cast<size_t>(x + y * w);
      if (d[i] == 0) continue;
      const int right = x + 1 < w ? d[i + 1] : 0, up = y + 1 < h ? d[i + static_cast<size_t>(w)] : 0;
      d[i] = std::min({d[i], right + 1, up + 1});
      if (d[i] > best) {
        best = d[i];
        bestAt = i;
      }
    }
  if (best == 0) return false;
  // The half moves from the pixel's corner to its centre. In the 3x3 case bestAt is 4, so u = (1 +
  // 0.5) / 3 = 0.5, and v is the same.
  const float u = (static_cast<float>(bestAt % static_cast<size_t>(w)) + 0.5f) / static_cast<float>(w);
  const float v = (static_cast<float>(bestAt / static_cast<size_t>(w)) + 0.5f) / static_cast<float>(h);
  // The picture is taken as a unit square centred on its transform, hence the shift by half.
  world = picture->TransformPoint(Vector3(u - 0.5f, v - 0.5f, 0));
  return true;
}

int DrawCanvas::FindMaskIndex(Vector2 uv) const {
  if (canvasWidth <= 0 || canvasHeight <= 0 || fillZoneMap.empty()) return -1;
  // The clamp is for the far edge: u = 1 on a canvas 512 wide gives 512, which becomes column 511.
  const int x = std::clamp(static_cast<int>(std::floor(uv.x * static_cast<float>(canvasWidth))), 0, canvasWidth - 1);
  const int y = std::clamp(static_cast<int>(std::floor(uv.y * static_cast<float>(canvasHeight))), 0, canvasHeight - 1);
  return static_cast<int>(fillZoneMap[static_cast<size_t>(x + y * canvasWidth)]) - 1;
}

// ------------------------------------------------------------------ taps

void DrawCanvas::StartFill(Vector2 lastTexcoord, Vector2 texcoord) {
  fillTimer = 0;
  isFilling = true;
  isDeFilling = false;
  fillPenUv = texcoord;
  fillPenSize = penSize;
  const Vector2 d = texcoord - lastTexcoord;
  // A plain tap passes the same point twice, so the distance is 0 and FillAt runs once.
  const float distance = d.magnitude();
  if (distance <= maxBrushUVDistance) {
    FillAt(texcoord);
    return;
  }
  // Rounding up keeps the steps within the limit, and the last one lands on texcoord. A stroke of
  // 0.035 with a limit of 0.01 takes 4 steps of 0.00875.
  const int steps = static_cast<int>(std::ceil(distance / maxBrushUVDistance));
  for (int k = 1; k <= steps; ++k) FillAt(lastTexcoord + d * (static_cast<float>(k) / static_cast<float>(steps)));
}

void DrawCanvas::FillAt(Vector2 uv) {
  int zone = FindMaskIndex(uv);
  if (zone >= static_cast<int>(fillMasks.size())) zone = -1;
  SetMaskIndex(zone);
  // Remembered for EndPour and EndSuck, which write the result to this zone frames later.
  fillZone_ = zone;
  if (zone < 0) {
    isFilling = isDeFilling = false;
    ReleaseTap();
    return;
  }
  FillLayer& layer = fillMasks[static_cast<size_t>(zone)];
  if (layer.isColored) {
    // Suck: the disc shrinks from the whole zone back to the tap.
    isFilling = false;
    isDeFilling = true;
    fillPenSize = fillPenSizeMax;
    // A zone marked coloured but holding no colour adds nothing to the stack; the shrinking still
    // runs, and EndSuck marks it empty.
    if (layer.curColorId < 0) return;
    // The zone keeps its curColorId until EndSuck, because DrawMesh reads the shrinking disc's
    // colour from there.
    dropColor.push_back(layer.curColorId);
    SetDropColor();
    DrawMesh(uv, fillPenSize);
    return;
  }
  // Pour. With nothing in the dropper there is nothing to pour: the tap ends here.
  if (dropColor.empty()) {
    isFilling = isDeFilling = false;
    ReleaseTap();
    return;
  }
  // The colour leaves the stack now, but the dropper's picture is refreshed only in EndPour, so
  // its top layer can shrink while the disc grows.
  curColorId = dropColor.back();
  dropColor.pop_back();
  if (curColorId >= 0 && curColorId < static_cast<int>(drawColors.size()))
    SetColor(drawColors[static_cast<size_t>(curColorId)], curColorId);
  DrawMesh(uv, fillPenSize);
}

void DrawCanvas::ReleaseTap() {
  // Called wherever a tap ends: outside the zones, with an empty dropper, on a stop, and after a
  // finished pour or suck.
  if (Game* g = game.get()) g->isDrawing = false;
}

void DrawCanvas::StopFill() {
  // Cuts the animation short without writing to the zone; fillMasks and dropColor stay as FillAt
  // left them.
  isFilling = isDeFilling = false;
  ReleaseTap();
}

void DrawCanvas::UpdateGame(float dt) {
  GameItem::UpdateGame(dt);
  if (!isFilling && !isDeFilling) return;
  fillTimer += dt;
  // The fraction still outside the disc: a pour starts near 1 and empties the dropper's top layer,
  // while a suck starts at 0 and fills it.
  if (Dropper* d = dropper.get(); d && fillPenSizeMax > 0) d->UpdateFillAnim(1 - fillPenSize / fillPenSizeMax);
  if (isFilling) {
    // The disc holds its size for the first 0.05 seconds, then changes by 50 units a second; a
    // full size of 28.28 takes about 0.57 seconds more.
    if (fillTimer > FILL_PEN_WAIT_TIME) {
      fillPenSize += FILL_PEN_SIZE_INCREASE_SPEED * dt;
      if (fillPenSize > fillPenSizeMax) {
        fillPenSize = fillPenSizeMax;
        // Ends the pour before the last stamp below, which then keeps the brush colour set by the
        // previous stamp.
        EndPour();
      }
    }
    DrawMesh(fillPenUv, fillPenSize);
  } else {
    const float before = fillPenSize;
    if (fillTimer > FILL_PEN_WAIT_TIME) {
      fillPenSize -= FILL_PEN_SIZE_INCREASE_SPEED * dt;
      if (fillPenSize < 0) {
        fillPenSize = 0;
        EndSuck();
      }
    }
    // The texture is not cleared, so a smaller disc alone would leave the old ring visible. White
    // slightly wider than the last disc wipes it first: going from 12 to 11 draws white at 12.2,
    // then colour at 11.
    DrawWhiteMesh(fillPenUv, before + CLEAR_BORDER);
    DrawMesh(fillPenUv, fillPenSize);
  }
  LumaFox::HapticFeedback::Generate(LumaFox::UIFeedbackType::Soft);
}

void DrawCanvas::EndPour() {
  isFilling = false;
  ReleaseTap();
  if (fillZone_ >= 0 && fillZone_ < static_cast<int>(fillMasks.size())) {
    FillLayer& zone = fillMasks[static_cast<size_t>(fillZone_)];
    zone.isColored = true;
    zone.curColorId = curColorId;
  }
  // Redraws the stack without the poured colour and gives the dropper's top layer its full scale
  // back.
  SetDropColor();
  CheckPass();
}

void DrawCanvas::EndSuck() {
  isDeFilling = false;
  ReleaseTap();
  // The frame's scale was taken before the disc's last step: the colour now
  // sits whole in the dropper.
  if (Dropper* d = dropper.get()) d->UpdateFillAnim(1);
  if (fillZone_ >= 0 && fillZone_ < static_cast<int>(fillMasks.size())) {
    FillLayer& zone = fillMasks[static_cast<size_t>(fillZone_)];
    zone.isColored = false;
    zone.curColorId = -1;
  }
  CheckPass();
}

void DrawCanvas::CheckPass() {
  rightColorCount = 0;
  for (FillLayer& zone : fillMasks) {
    // An empty zone holds -1, which equals no colorId, so it never counts as right.
    zone.isRightColor = zone.colorId == zone.curColorId;
    rightColorCount += zone.isRightColor ? 1 : 0;
  }
  // A picture without zones has 0 right out of 0 and must not count as a win.
  if (!fillMasks.empty() && rightColorCount == static_cast<int>(fillMasks.size()))
    if (Game* g = game.get()) g->SetWin();
}

void DrawCanvas::SetDropColor() {
  std::vector<Color> colors;
  colors.reserve(dropColor.size());
  // Keeps the stack's order, bottom first; the dropper turns it round for display.
  for (int id : dropColor)
    if (id >= 0 && id < static_cast<int>(drawColors.size())) colors.push_back(drawColors[static_cast<size_t>(id)]);
  if (Dropper* d = dropper.get()) d->SetColors(colors);
}

// ------------------------------------------------------------------ stamps

void DrawCanvas::Stamp(platform::Mesh* mesh, platform::Material* material, int layer, Vector2 uv, float size) {
  if (!mesh || !material || canvasSize <= 0) return;
  // The stamp's share of the canvas width. Size 5 on a canvas of 10 gives 0.5, and at uv 0.5 the
  // offset below is 0.25, so the stamp samples the mask from 0.25 to 0.75.
  const float s = size / canvasSize;
  // "_Canvas_ST" = (s, s, u - s/2, v - s/2): the stamp's own coordinates into
  // canvas space, where the shader samples the zone's mask. The renderer fills
  // every "<name>_ST" uniform from the texture scale and offset of <name>.
  material->SetTextureScale("_Canvas", Vector2(s, s));
  material->SetTextureOffset("_Canvas", Vector2(uv.x - s / 2, uv.y - s / 2));
  // Canvas centre is the origin: on a canvas of 10, u = 0.75 lands at x = 2.5.
  const Vector3 at((uv.x - 0.5f) * canvasSize, (uv.y - 0.5f) * canvasSize, 0);
  platform::Graphics::DrawMesh(mesh, platform::Matrix4x4::TRS(at, platform::Quaternion::identity(), Vector3::one() * size),
                               material, layer, canvasCamera.get());
}

void DrawCanvas::DrawMesh(Vector2 uv, float size) {
  platform::Material* m = brushMaterial.get();
  if (!m) return;
  // Kept apart from -1, which means an animation whose zone has no colour and draws nothing.
  int index = -2;  // no animation: the brush keeps its colour
  if (isFilling) index = curColorId;
  else if (isDeFilling)
    index = maskIndex >= 0 ? fillMasks[static_cast<size_t>(maskIndex)].curColorId : -1;
  if (index != -2) {
    if (index < 0 || index >= static_cast<int>(drawColors.size())) return;
    m->SetColor("_Color", drawColors[static_cast<size_t>(index)]);
  }
  Stamp(brushMesh.get(), m, brushLayer, uv, size);
}

void DrawCanvas::DrawMesh(Vector3 worldPosition, float size) {
  if (canvasSize <= 0) return;
  // The inverse of the placement in Stamp: x = 2.5 on a canvas of 10 gives u = 0.75.
  DrawMesh(Vector2(worldPosition.x / canvasSize + 0.5f, worldPosition.y / canvasSize + 0.5f), size);
}

void DrawCanvas::DrawWhiteMesh(Vector2 uv, float size) {
  platform::Material* m = clearBrushMaterial.get();
  if (!m) return;
  m->SetColor("_Color", Color::white());
  Stamp(clearBrushMesh.get(), m, clearBrushLayer, uv, size);
}

// A stroke of stamps maxBrushUVDistance apart, without a mask.
void DrawCanvas::Draw(Vector2 lastTexcoord, Vector2 texcoord) {
  SetMaskIndex(-1);
  const Vector2 d = texcoord - lastTexcoord;
  // At least one step, so a stroke of no length still leaves one stamp.
  const int steps = std::max(1, static_cast<int>(std::ceil(d.magnitude() / maxBrushUVDistance)));
  for (int k = 1; k <= steps; ++k)
    DrawMesh(lastTexcoord + d * (static_cast<float>(k) / static_cast<float>(steps)), penSize);
}

namespace {
const auto kRegisterCanvas = platform::Register<DrawCanvas>("InkGame.DrawCanvas");
}  // namespace

}  // namespace InkGame
