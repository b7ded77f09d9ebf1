// What the overlay hides of the cameras under it: rows painted opaque edge to
// edge (a sheet over the bottom of the screen) are left out of the cameras'
// clears and draws, and the screen shows the same.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/OverlayCover.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"

using namespace platform;
using render_test::MakeCamera;
using render_test::Panel;
using render_test::Sheet;
using render_test::StartRecording;

namespace {

// Moves the four corners of a ready-made quad, in the order bottom left, top left, top right,
// bottom right. Indices and colours stay as the helper set them, so the corner order must not
// change.
UIDrawCommand Box(float x0, float y0, float x1, float y1) {
  UIDrawCommand c = render_test::OverlayQuad(x0, y0, nullptr, 1);
  c.vertices[0].position = {x0, y0, 0};
  c.vertices[1].position = {x0, y1, 0};
  c.vertices[2].position = {x1, y1, 0};
  c.vertices[3].position = {x1, y0, 0};
  return c;
}

// Turns a rectangle into text, so that a failed comparison can be read. Ends are exclusive: {0,
// 80, 100, 120} becomes "rows 80..200 of columns 0..100". An empty rectangle still prints its
// rows, which keeps "everything hidden" apart from "none".
std::string Describe(const std::optional<PixelRect>& r) {
  if (!r) return "none";
  return "rows " + std::to_string(r->y) + ".." + std::to_string(r->y + r->height) + " of columns " +
         std::to_string(r->x) + ".." + std::to_string(r->x + r->width);
}

// Each case gives an overlay and the part of the screen it leaves open. Rows count as covered only
// if they are opaque across the full width and reach on from the top or bottom edge, so that what
// is left is one rectangle.
TEST(OverlayCover, RowsPaintedOpaqueEdgeToEdgeFromAnEdgeOfTheScreenAreCovered) {
  testing_support::TestEngine t;
  // A screen of 100 x 200; quads under 12 rows tall are not looked at.
  Texture2D* panel = Panel();
  Texture2D* holed = Panel(0, 2);     // in the texels the middle row's lookups read
  Texture2D* lowHole = Panel(3, 1);   // below them
  Material* custom = Material::Create(Shader::Find("UI/Default"));
  Texture2D* big = Texture2D::Create(200, 100);  // fresh textures are opaque
  Texture2D* small = Texture2D::Create(100, 100);
  struct Case {
    const char* what;
    std::function<std::vector<UIDrawCommand>()> list;
    // No value means that nothing can be left out and cameras draw everything. A height of 0 means
    // the opposite, that the overlay hides every row.
    std::optional<PixelRect> open;
  };
  const std::optional<PixelRect> none;
  // The sheet over the bottom, changed.
  auto bottomSheet = [&](const std::function<void(UIDrawCommand&)>& change) {
    // Works on a new copy for each case, so one case's change cannot reach another.
    UIDrawCommand c = Sheet(0, -10, 100, 90, 10, panel);
    change(c);
    return std::vector{c};
  };
  // The first sheet spans rows -10 to 90 with borders of 10, so its middle is rows 0 to 80 and 80
  // to 200 stay open. With its bottom at 0 and borders of 14, the middle starts at row 14, touches
  // no edge of the screen and hides nothing.
  const Case cases[] = {
      {"a sheet over the bottom, its rounded bottom corners below the screen",
       [&] { return std::vector{Sheet(0, -10, 100, 90, 10, panel)}; }, PixelRect{0, 80, 100, 120}},
      {"its rounded bottom corners on the screen", [&] { return std::vector{Sheet(0, 0, 100, 90, 14, panel)}; }, none},
      {"a see-through texel below those its middle row reads",
       [&] { return std::vector{Sheet(0, -10, 100, 90, 10, lowHole)}; }, PixelRect{0, 80, 100, 120}},
      {"a see-through texel its middle row reads", [&] { return std::vector{Sheet(0, -10, 100, 90, 10, holed)}; }, none},
      {"a sheet over the top", [&] { return std::vector{Sheet(0, 110, 100, 210, 10, panel)}; }, PixelRect{0, 0, 100, 120}},
      {"both", [&] { return std::vector{Sheet(0, -10, 100, 90, 10, panel), Sheet(0, 110, 100, 210, 10, panel)}; },
       PixelRect{0, 80, 100, 40}},
      {"across the middle only", [&] { return std::vector{Sheet(0, 40, 100, 160, 10, panel)}; }, none},
      {"a column short of the left edge", [&] { return std::vector{Sheet(1, -10, 100, 90, 10, panel)}; }, none},
      {"see-through by its colour",
       [&] { return bottomSheet([](UIDrawCommand& c) { for (UIVertex& v : c.vertices) v.color.a = 254; }); }, none},
      {"drawn with a material of its own", [&] { return bottomSheet([&](UIDrawCommand& c) { c.material = custom; }); },
       none},
      {"clipped by a mask to its lower rows",
       [&] {
         return bottomSheet([](UIDrawCommand& c) {
           c.scissor = true;
           // The sheet would cover rows 0 to 80, but the mask lets only 0 to 50 be painted, so the
           // opening starts at 50.
           c.scissorRect = Rect(0, 0, 100, 50);
         });
       },
       PixelRect{0, 50, 100, 150}},
      {"two plain boxes side by side", [&] { return std::vector{Box(0, 0, 50, 60), Box(50, 0, 100, 60)}; },
       PixelRect{0, 60, 100, 140}},
      {"two boxes with a column between them", [&] { return std::vector{Box(0, 0, 49, 60), Box(50, 0, 100, 60)}; },
       none},
      {"boxes of rows apart", [&] { return std::vector{Box(0, 0, 50, 60), Box(50, 0, 100, 61)}; }, none},
      {"a stack of boxes, the upper one over the lower one's top rows",
       [&] { return std::vector{Box(0, 0, 100, 40), Box(0, 30, 100, 70)}; }, PixelRect{0, 70, 100, 130}},
      {"too few rows to look at (a line of text)", [&] { return std::vector{Box(0, 0, 100, 11)}; }, none},
      {"edges through pixel centres: only the rows wholly inside",
       [&] { return std::vector{Box(-0.5f, -0.5f, 100.5f, 40.5f)}; }, PixelRect{0, 40, 100, 160}},
      {"every row", [&] { return std::vector{Box(0, 0, 100, 200)}; }, PixelRect{0, 0, 100, 0}},
      {"every row, of an opaque picture too big to read each frame",
       [&] {
         UIDrawCommand c = Box(0, 0, 100, 200);
         // Opaque all over, but its 20000 texels are over the limit for reading, so it is treated
         // as not covering. The 10000 texels of the small picture below are still read.
         c.texture = big;
         return std::vector{c};
       },
       none},
      {"every row, of a small opaque picture",
       [&] {
         UIDrawCommand c = Box(0, 0, 100, 200);
         c.texture = small;
         return std::vector{c};
       },
       PixelRect{0, 0, 100, 0}},
      {"a box reaching far beyond the screen", [&] { return std::vector{Box(-1e12f, 0, 1e12f, 60)}; },
       PixelRect{0, 60, 100, 140}},
      {"a box with a corner at no place", [&] { return std::vector{Box(0, 0, 100, std::nanf(""))}; }, none},
      {"a turned box",
       [&] {
         UIDrawCommand c = Box(0, 0, 100, 60);
         // One corner moved 5 to the right leaves a slanted left side, so the shape is no longer
         // an upright rectangle and cannot vouch for whole rows.
         c.vertices[1].position.x = 5;
         return std::vector{c};
       },
       none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts empty for each case, so the first call has to read the texels and the second can use
    // what was remembered.
    OpaqueTexels texels;
    const std::vector<UIDrawCommand> list = c.list();
    const std::optional<PixelRect> open = OverlayOpening(list, Texture2D::whiteTexture(), 100, 200, texels);
    EXPECT_EQ(Describe(open), Describe(c.open));
    // Asked again, from what it remembers of the texels: the same.
    EXPECT_EQ(Describe(OverlayOpening(list, Texture2D::whiteTexture(), 100, 200, texels)), Describe(c.open));
  }
}

// Uses one memory of texels for both questions. An answer remembered from before the change would
// go on hiding camera pixels under a spot that is now see-through.
TEST(OverlayCover, ATextureChangedUnderItIsLookedAtAgain) {
  testing_support::TestEngine t;
  Texture2D* panel = Panel();
  OpaqueTexels texels;
  const std::vector<UIDrawCommand> list = {Sheet(0, -10, 100, 90, 10, panel)};
  // Must hold first: it shows that the sheet covered, and it fills the memory that the change has
  // to overcome.
  ASSERT_TRUE(OverlayOpening(list, Texture2D::whiteTexture(), 100, 200, texels));
  panel->SetPixel(4, 4, Color(1, 1, 1, 0.5f));
  panel->Apply();
  EXPECT_FALSE(OverlayOpening(list, Texture2D::whiteTexture(), 100, 200, texels));
}

// The recorded calls of one camera's part of the frame: its clear and its mesh.
struct CameraCalls {
  // Each entry is the clip of one call, in recorded order. An entry without a value is a call that
  // was made unclipped, which differs from a missing entry, where no call was made.
  std::vector<std::optional<PixelRect>> clears, meshes, overlay;
};
// Sorts the frame's calls by kind and tag, and drops the rest. It takes in every target, so the
// tests keep to one camera to know whose calls these are.
CameraCalls Recorded() {
  CameraCalls out;
  for (const RecordedCall& c : RenderSystem::Get()->device().recorded()) {
    if (c.kind == RecordedCall::Kind::Clear) out.clears.push_back(c.clip);
    if (c.kind == RecordedCall::Kind::Draw && c.tag == "Mesh") out.meshes.push_back(c.clip);
    if (c.kind == RecordedCall::Kind::Draw && c.tag == "Overlay") out.overlay.push_back(c.clip);
  }
  return out;
}

// Steps one scene through four states: under the sheet, wholly hidden, drawing into a texture, and
// with the clipping switched off.
TEST(OverlayCover, ScreenCamerasDrawOnlyWhatTheSheetLeavesOpen) {
  testing_support::TestEngine t;
  RenderSystem* rs = RenderSystem::Get();
  // Matches the sheet's coordinates to the screen, so the opening is the one worked out in the
  // table above: rows 80 to 200.
  rs->SetScreenSize(100, 200);
  Camera* cam = MakeCamera("Main", {0, 0, -10}, true);
  auto* box = GameObject::Create("box");
  box->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::GetPrimitive(PrimitiveType::Cube));
  box->AddComponent<MeshRenderer>()->SetSharedMaterial(Material::Create(Shader::Find("Lit/Simple")));
  UIDrawCommand sheet = Sheet(0, -10, 100, 90, 10, Panel());
  // The provider refers to the local sheet and gives the same one each frame, so it is removed
  // before the test returns.
  int token = RenderSystem::AddOverlayProvider([&](std::vector<UIDrawCommand>& out) { out.push_back(sheet); });
  const PixelRect open{0, 80, 100, 120};

  StartRecording();
  t.Step();
  CameraCalls calls = Recorded();
  ASSERT_EQ(calls.clears.size(), 1u);
  EXPECT_EQ(Describe(calls.clears[0]), Describe(open));
  ASSERT_EQ(calls.meshes.size(), 1u);
  EXPECT_EQ(Describe(calls.meshes[0]), Describe(open));
  ASSERT_FALSE(calls.overlay.empty());
  EXPECT_EQ(Describe(calls.overlay[0]), "none") << "the overlay draws everywhere";
  EXPECT_EQ(Describe(rs->screenOpening()), Describe(open));

  // A camera wholly under the sheet draws nothing; one drawing into a texture
  // draws all of it.
  cam->rect = Rect(0, 0, 1, 0.3f);
  StartRecording();
  t.Step();
  calls = Recorded();
  EXPECT_TRUE(calls.clears.empty());
  EXPECT_TRUE(calls.meshes.empty());
  cam->rect = Rect(0, 0, 1, 1);
  // The overlay lies over the screen, not over this texture, so the mesh has to be drawn without a
  // clip.
  cam->targetTexture = RenderTexture::Create(100, 200, 24);
  StartRecording();
  t.Step();
  calls = Recorded();
  ASSERT_EQ(calls.meshes.size(), 1u);
  EXPECT_EQ(Describe(calls.meshes[0]), "none");
  cam->targetTexture = nullptr;

  // Switched off, cameras draw their whole viewport.
  rs->SetClipUnderOverlay(false);
  StartRecording();
  t.Step();
  calls = Recorded();
  ASSERT_EQ(calls.meshes.size(), 1u);
  EXPECT_EQ(Describe(calls.meshes[0]), "none");
  EXPECT_EQ(Describe(rs->screenOpening()), "none");
  RenderSystem::RemoveOverlayProvider(token);
}

}  // namespace
