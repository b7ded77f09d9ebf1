/*
 * Checks what UI graphics hand to the renderer. The tests build images, texts and canvases, then
 * read either the mesh of one graphic, in the local units of its rectangle, or the draw commands
 * UISystem makes of all canvases, in screen pixels and after a Step. MeshArea and MeshBox reduce a
 * mesh to its area or bounds, so a check need not know how the shape is cut into triangles. Canvas
 * scaling, preferred text sizes and the conversion between screen and UI points are covered as
 * well.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneLoader.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Shader.h"
#include "platform/render/Screen.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/text/TextSpriteAsset.h"
#include "platform/ui/Mask.h"
#include "platform/ui/Text.h"
#include "platform/render/UIDraw.h"
#include "platform/ui/UISystem.h"
#include "platform/ui/UiTestUtil.h"
#include "support/TestEngine.h"

namespace {

using namespace platform;
using namespace ui_test;
using Image = platform::ui::Image;  // the renderer's pixel record is named Image too

// Adds up the triangles of all parts, each as half the absolute cross product of two edges, so the
// winding does not matter. For (0,0), (200,0), (200,100) that is |200 * 100 - 200 * 0| / 2 =
// 10000. Overlapping triangles count twice.
float MeshArea(const VertexHelper& vh) {
  float area = 0;
  for (const UIMeshPart& p : vh.parts())
    for (size_t i = 0; i + 2 < p.indices.size(); i += 3) {
      Vector3 a = p.vertices[p.indices[i]].position, b = p.vertices[p.indices[i + 1]].position,
              c = p.vertices[p.indices[i + 2]].position;
      area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
  return area;
}

// Takes the bounds from the vertices, not the indices, so a vertex that no triangle uses counts
// too. A mesh without vertices would leave the starting values of 1e9 in place, so callers need
// one that draws something.
Rect MeshBox(const VertexHelper& vh) {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const UIMeshPart& p : vh.parts())
    for (const UIMeshVertex& v : p.vertices) {
      x0 = std::min(x0, v.position.x);
      y0 = std::min(y0, v.position.y);
      x1 = std::max(x1, v.position.x);
      y1 = std::max(y1, v.position.y);
    }
  return Rect::MinMaxRect(x0, y0, x1, y1);
}

class GraphicsTest : public ::testing::Test {
 protected:
  // The sprite covers its whole texture. The border holds insets, the first two being left and
  // bottom; left out, it is zero.
  Sprite* MakeSprite(int w, int h, Vector4 border = {}) {
    Texture2D* tex = Texture2D::Create(w, h);
    return Sprite::Create(tex, Rect(0, 0, static_cast<float>(w), static_cast<float>(h)), {0.5f, 0.5f}, 100, border);
  }
  testing_support::TestEngine t;
};

TEST_F(GraphicsTest, FilledImagesCoverTheirShareOfTheRectangle) {
  struct Case {
    Image::FillMethod method;
    int origin;
    float amount;
    Vector2 size;
    float share;
  };
  // In the radial rows angle and area agree by symmetry. An eighth of a turn from the top of a 100
  // x 100 square is a triangle of 50 * 50 / 2 = 1250, which is 0.125 of 10000. Other angles would
  // cover a share that differs from the amount.
  const Case cases[] = {
      {Image::FillMethod::Horizontal, 0, 0.3f, {200, 100}, 0.3f},
      {Image::FillMethod::Horizontal, 1, 0.6f, {200, 100}, 0.6f},
      {Image::FillMethod::Vertical, 0, 0.25f, {100, 100}, 0.25f},
      {Image::FillMethod::Radial360, 2, 0.125f, {100, 100}, 0.125f},
      {Image::FillMethod::Radial360, 0, 0.5f, {100, 100}, 0.5f},
      {Image::FillMethod::Radial360, 1, 0.75f, {100, 100}, 0.75f},
      {Image::FillMethod::Radial180, 0, 0.5f, {200, 100}, 0.5f},
      {Image::FillMethod::Radial90, 0, 0.5f, {100, 100}, 0.5f},
      {Image::FillMethod::Radial90, 2, 1.0f, {100, 100}, 1.0f},
      {Image::FillMethod::Radial360, 0, 0.0f, {100, 100}, 0.0f},
  };
  for (const Case& c : cases) {
    RectTransform* rt = NewRect("Fill");
    rt->SetSizeDelta(c.size);
    auto* img = rt->gameObject()->AddComponent<Image>();
    img->SetType(Image::Type::Filled);
    img->SetFillMethod(c.method);
    img->SetFillOrigin(c.origin);
    img->SetFillAmount(c.amount);
    // Divided by the rectangle's own area, so that rows of different sizes compare with the same
    // tolerance.
    const float area = MeshArea(img->GetMesh());
    EXPECT_NEAR(area / (c.size.x * c.size.y), c.share, 1e-3f) << static_cast<int>(c.method) << " " << c.amount;
  }
}

TEST_F(GraphicsTest, HorizontalFillKeepsItsOriginEdgeAndRadialFillStartsAtItsOrigin) {
  RectTransform* rt = NewRect("Bar");
  rt->SetSizeDelta({200, 20});
  auto* img = rt->gameObject()->AddComponent<Image>();
  img->SetType(Image::Type::Filled);
  img->SetFillMethod(Image::FillMethod::Horizontal);
  img->SetFillAmount(0.5f);
  // Around a centred pivot the bar runs from x = -100 to 100. Half of it from origin 0 keeps the
  // left edge; origin 1 keeps the right edge and starts at 0.
  EXPECT_EQ(MeshBox(img->GetMesh()), Rect(-100, -10, 100, 20));
  img->SetFillOrigin(1);
  EXPECT_EQ(MeshBox(img->GetMesh()), Rect(0, -10, 100, 20));

  // A quarter clockwise from the top of a square is its upper-right quarter.
  rt->SetSizeDelta({100, 100});
  img->SetFillMethod(Image::FillMethod::Radial360);
  img->SetFillOrigin(2);
  img->SetFillAmount(0.25f);
  // The square runs from -50 to 50 both ways, so its upper-right quarter is 0 to 50.
  Rect box = MeshBox(img->GetMesh());
  EXPECT_NEAR(box.xMin(), 0, 1e-3f);
  EXPECT_NEAR(box.yMin(), 0, 1e-3f);
  EXPECT_NEAR(box.xMax(), 50, 1e-3f);
  EXPECT_NEAR(box.yMax(), 50, 1e-3f);
}

TEST_F(GraphicsTest, SlicedImagesKeepTheirCornersAndNativeSizeFollowsTheSprite) {
  RectTransform* rt = NewRect("Panel");
  rt->SetSizeDelta({300, 200});
  auto* img = rt->gameObject()->AddComponent<Image>();
  img->SetSprite(MakeSprite(64, 64, {20, 10, 20, 30}));
  img->SetType(Image::Type::Sliced);
  const VertexHelper& vh = img->GetMesh();
  // Three columns by three rows of quads, each with four vertices of its own.
  EXPECT_EQ(vh.vertexCount(), 9 * 4);
  EXPECT_NEAR(MeshArea(vh), 300 * 200, 1e-2f);
  // The lower-left corner quad is the border's size.
  const UIMeshPart& part = vh.parts()[0];
  // Vertex 2 is the corner opposite the quad's first vertex: one border in from the panel's
  // lower-left corner at (-150, -100), which is (-130, -90).
  EXPECT_EQ(part.vertices[2].position, Vector3(-150 + 20, -100 + 10, 0));
  img->SetFillCenter(false);
  EXPECT_EQ(img->GetMesh().vertexCount(), 8 * 4);

  img->SetSprite(MakeSprite(128, 40));
  img->SetNativeSize();
  EXPECT_EQ(rt->rect().size(), Vector2(128, 40));
  EXPECT_FLOAT_EQ(img->preferredWidth(), 128);
  img->SetType(Image::Type::Simple);
  rt->SetSizeDelta({100, 100});
  // The width is the tighter limit for a 128 x 40 sprite in 100 x 100: the height becomes 100 * 40
  // / 128 = 31.25, centred, so it starts at -15.625.
  img->SetPreserveAspect(true);
  EXPECT_EQ(MeshBox(img->GetMesh()), Rect(-50, -15.625f, 100, 31.25f));
}

TEST_F(GraphicsTest, CanvasScalerMatchesTheReferenceResolution) {
  CanvasScaler scaler;
  scaler.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler.referenceResolution = {1080, 1920};
  struct Case {
    Vector2 screen;
    float match;
    CanvasScaler::ScreenMatchMode mode;
    float scale;
  };
  // At 1080 x 2340 the width ratio is 1 and the height ratio 2340 / 1920 = 1.21875. Match 0 takes
  // the first and 1 the second; 0.5 takes their geometric mean, about 1.104, not the average of
  // 1.109. Expand uses the smaller ratio, Shrink the larger.
  const Case cases[] = {
      {{540, 960}, 0, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.5f},
      {{1080, 1920}, 0.5f, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1.0f},
      {{1080, 2340}, 0, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1.0f},
      {{1080, 2340}, 1, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 2340.0f / 1920},
      {{1080, 2340}, 0.5f, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, std::sqrt(2340.0f / 1920)},
      {{1080, 2340}, 0, CanvasScaler::ScreenMatchMode::Expand, 1.0f},
      {{1080, 2340}, 0, CanvasScaler::ScreenMatchMode::Shrink, 2340.0f / 1920},
  };
  for (const Case& c : cases) {
    scaler.matchWidthOrHeight = c.match;
    scaler.screenMatchMode = c.mode;
    EXPECT_NEAR(scaler.ComputeScale(c.screen, 160), c.scale, 1e-4f) << c.screen.x << "x" << c.screen.y;
  }

  // A scaled root canvas covers the screen in reference units.
  Canvas* canvas = MakeCanvas();
  auto* live = canvas->gameObject()->AddComponent<CanvasScaler>();
  live->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
  live->referenceResolution = {1080, 1920};
  t.Step();
  // The screen starts at 540 x 960, half the reference both ways.
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
  EXPECT_EQ(canvas->rectTransform()->rect().size(), Vector2(1080, 1920));
  // This size has the same shape as the reference, so both ratios are 2/3 and the canvas keeps its
  // size in reference units. The new scale is read after a Step.
  Screen::SetResolution(720, 1280);
  t.Step();
  EXPECT_NEAR(canvas->scaleFactor(), 720.0f / 1080, 1e-5f);
  EXPECT_EQ(canvas->rectTransform()->rect().size(), Vector2(1080, 1920));
}

TEST_F(GraphicsTest, DrawListFollowsCanvasOrderMasksAndGroupAlpha) {
  // The front canvas is made first but has the higher order, so creation order cannot produce the
  // expected result.
  Canvas* front = MakeCanvas(10);
  Canvas* back = MakeCanvas(0);
  Image* frontImage = MakeImage("Front", front->transform(), {0, 0, 100, 100});
  frontImage->SetColor(Color(1, 0, 0, 1));
  Image* viewport = MakeImage("Viewport", back->transform(), {100, 100, 200, 200});
  viewport->gameObject()->AddComponent<RectMask2D>();
  viewport->SetColor(Color(0, 0, 1, 1));
  // At 400 wide the child cannot fit into the viewport of 200, so it depends on the mask's
  // clipping.
  Image* inner = MakeImage("Inner", viewport->transform(), {150, 150, 400, 50});
  inner->SetColor(Color(0, 1, 0, 1));
  inner->gameObject()->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
  Image* hidden = MakeImage("Hidden", viewport->transform(), {150, 250, 20, 20});
  hidden->gameObject()->AddComponent<CanvasGroup>()->SetAlpha(0);
  t.Step();

  std::vector<UIDrawCommand> cmds;
  UISystem::Get()->BuildDrawList(cmds);
  // Back canvas first: the viewport and its masked child in one clipped batch
  // (the fully transparent image draws nothing); the front canvas last.
  ASSERT_EQ(cmds.size(), 2u);
  ASSERT_EQ(cmds[0].vertices.size(), 8u);
  // Vertices 0 to 3 are the viewport's quad, 4 to 7 the child's. The group's alpha is multiplied
  // into the child's color: 0.5 * 255 = 127.5, rounded to 128.
  EXPECT_EQ(cmds[0].vertices[0].color, Color32(0, 0, 255, 255));
  EXPECT_EQ(cmds[0].vertices[4].color, Color32(0, 255, 0, 128));
  EXPECT_TRUE(cmds[0].scissor);
  EXPECT_EQ(cmds[0].scissorRect, Rect(100, 100, 200, 200));
  // The mask's clipping must end with its own canvas.
  EXPECT_FALSE(cmds[1].scissor);
  EXPECT_EQ(cmds[1].vertices[0].color, Color32(255, 0, 0, 255));
  // Vertices are screen pixels.
  EXPECT_EQ(cmds[1].vertices[0].position, Vector3(0, 0, 0));
  EXPECT_EQ(cmds[1].vertices[2].position, Vector3(100, 100, 0));
}

TEST_F(GraphicsTest, ACanvasInTheWorldDrawsUnderEveryCanvasOnTheScreen) {
  // A character's speech bubble (a canvas in the world, sorting order 41) and
  // a view on the screen (order 10): the view covers the bubble's words.
  GameObject* camObject = GameObject::Create("Camera");
  camObject->transform()->SetPosition({0, 0, -10});
  auto* cam = camObject->AddComponent<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 5;
  Canvas* view = MakeCanvas(10);
  MakeImage("View", view->transform(), {0, 0, 540, 960})->SetColor(Color(0, 0, 1, 1));
  // By sorting order alone 41 would come after the view's 10. The expected result shows that world
  // canvases go first, before orders are compared.
  Canvas* bubble = MakeCanvas(41);
  bubble->renderMode = RenderMode::WorldSpace;
  bubble->worldCamera = cam;
  // At this scale the 100 x 50 words measure 1 x 0.5 world units, well inside the 10 units of
  // height the camera shows.
  bubble->transform()->SetLocalScale({0.01f, 0.01f, 0.01f});
  MakeImage("Words", bubble->transform(), {0, 0, 100, 50})->SetColor(Color(1, 0, 0, 1));
  t.Step();

  std::vector<UIDrawCommand> cmds;
  UISystem::Get()->BuildDrawList(cmds);
  // Takes one color from each quad of four vertices, so the result is the same whether or not
  // quads share a command.
  std::vector<Color32> order;
  for (const UIDrawCommand& cmd : cmds)
    for (size_t i = 0; i < cmd.vertices.size(); i += 4) order.push_back(cmd.vertices[i].color);
  EXPECT_EQ(order, (std::vector<Color32>{Color32(255, 0, 0, 255), Color32(0, 0, 255, 255)}))
      << "the words first, the view over them";
}

TEST(GraphicsClearImage, DrawsNothingButStillTakesTheRay) {
  // A clear raycast target over the whole canvas (a view's root catching
  // taps) changes no pixel under the default material: it is left out of the
  // draw list, and the images drawn round it still share a command.
  struct Case {
    const char* what;
    float alpha;
    bool customMaterial;
    bool drawn;
  };
  const Case cases[] = {
      {"clear", 0.0f, false, false},
      {"nearly clear (one step of 255)", 1.0f / 255.0f, false, true},
      {"clear under a material of its own (it may not blend)", 0.0f, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row has an engine of its own, so no canvas from an earlier row gets into the draw list.
    testing_support::TestEngine engine;
    Canvas* canvas = MakeCanvas(0);
    Image* below = MakeImage("Below", canvas->transform(), {0, 0, 50, 50});
    Image* catcher = MakeImage("Catcher", canvas->transform(), {0, 0, 540, 960});
    catcher->SetColor(Color(0.2f, 0.3f, 0.4f, c.alpha));
    if (c.customMaterial) catcher->SetMaterial(Material::Create(Shader::Find("UI/Default")));
    Image* above = MakeImage("Above", canvas->transform(), {60, 0, 50, 50});
    engine.Step();
    std::vector<UIDrawCommand> cmds;
    UISystem::Get()->BuildDrawList(cmds);
    size_t vertices = 0;
    for (const UIDrawCommand& cmd : cmds) vertices += cmd.vertices.size();
    // Four vertices for each image: 8 for the two small ones, 12 if the catcher is drawn as well.
    EXPECT_EQ(vertices, c.drawn ? 12u : 8u);
    if (!c.drawn) EXPECT_EQ(cmds.size(), 1u) << "the two images round it in one command";
    // It still stands in drawing order and takes the ray.
    bool listed = false;
    // Looks the catcher up among the entries rather than the draw commands. If it is not there at
    // all, listed stays false and the check fails too.
    for (const UISystem::Entry& e : UISystem::Get()->entries())
      if (e.graphic.get() == catcher) listed = e.visible && e.blocksRaycasts;
    EXPECT_TRUE(listed);
    (void)below;
    (void)above;
  }
}

TEST_F(GraphicsTest, TextMeshesUseGlyphAtlasesInlineSpritesAndOutlines) {
  Canvas* canvas = MakeCanvas();
  RectTransform* rt = PlaceRect("Label", canvas->transform(), {0, 0, 400, 100});
  auto* text = rt->gameObject()->AddComponent<Text>();
  text->SetFontSize(40);
  text->SetText("ab");
  const VertexHelper& plain = text->GetMesh();
  ASSERT_EQ(plain.vertexCount(), 8);
  ASSERT_NE(plain.parts()[0].atlas, nullptr);
  // Kept as a number, so the outline check does not rely on the mesh reference after the material
  // has changed.
  const int glyphVerts = plain.vertexCount();

  // An outline material draws eight copies under each glyph.
  Material* outline = Material::Create(static_cast<Shader*>(nullptr));
  outline->SetFloat("_OutlineWidth", 0.05f);
  outline->SetColor("_OutlineColor", Color::black());
  text->SetMaterial(outline);
  // Eight copies and the glyph itself make nine quads a letter: 8 * 9 = 72 vertices for "ab".
  EXPECT_EQ(text->GetMesh().vertexCount(), glyphVerts * 9);
  // The first vertex is black because the copies come before the glyph, which is then drawn over
  // them.
  EXPECT_EQ(text->GetMesh().parts()[0].vertices[0].color, Color32(0, 0, 0, 255));
  // Takes the outline off again, so its copies do not mix into the sprite checks.
  text->SetMaterial(nullptr);

  // <sprite=0> draws the first sprite of the text's sprite atlas.
  Texture2D* tex = Texture2D::Create(64, 32);
  auto* atlas = new TextSpriteAsset();
  atlas->SetSprites({Sprite::Create(tex, Rect(0, 0, 32, 32)), Sprite::Create(tex, Rect(32, 0, 32, 32))});
  // The unique_ptr hands the atlas over to the resources. The raw pointer used below does not own
  // it.
  t->resources().Put("Tests/Icons", typeid(TextSpriteAsset), std::unique_ptr<Object>(atlas));
  text->spriteAsset = atlas;
  text->SetText("<sprite=1> 5");
  const VertexHelper& withSprite = text->GetMesh();
  bool sawSprite = false;
  for (const UIMeshPart& p : withSprite.parts())
    if (p.texture.get() == tex) {
      sawSprite = true;
      // Sprite 1 begins at x = 32 in a texture 64 wide, so its left edge is at u = 32 / 64 = 0.5.
      // Sprite 0 would give 0.
      EXPECT_NEAR(p.vertices[0].uv.x, 0.5f, 1e-4f);
    }
  EXPECT_TRUE(sawSprite);
  // The whole tag counts as one object replacement character, so the visible text is three
  // characters long.
  EXPECT_EQ(text->layout().visibleText, U"\uFFFC 5");

  // The mesh draws: the atlas page becomes a texture of the draw list.
  t.Step();
  std::vector<UIDrawCommand> cmds;
  UISystem::Get()->BuildDrawList(cmds);
  ASSERT_FALSE(cmds.empty());
  bool atlasTexture = false;
  // A glyph page is told by its Alpha8 format. The cast gives null for a texture of another class,
  // which is then passed over.
  for (auto& c : cmds)
    if (auto* page = dynamic_cast<Texture2D*>(c.texture.get()); page && page->format() == TextureFormat::Alpha8)
      atlasTexture = true;
  EXPECT_TRUE(atlasTexture);
}

TEST_F(GraphicsTest, TextReportsPreferredSizesToLayouts) {
  RectTransform* rt = NewRect("Label");
  rt->SetSizeDelta({100, 40});
  auto* text = rt->gameObject()->AddComponent<Text>();
  text->SetFontSize(20);
  text->SetText("one two three");
  // The preferred width is that of a single line, whatever the rectangle's width. It has to exceed
  // 100 here, or the height below would not show any wrapping.
  const float oneLine = text->preferredWidth();
  EXPECT_GT(oneLine, 100.0f);
  const float wrapped = text->preferredHeight();
  // More than one and a half line heights means at least two lines, without fixing where the font
  // breaks them.
  EXPECT_GT(wrapped, text->font()->LineHeight(20) * 1.5f);
  // The 2 units to spare let the text fit on one line again.
  rt->SetSizeDelta({oneLine + 2, 40});
  EXPECT_NEAR(text->preferredHeight(), text->font()->LineHeight(20), 0.5f);
}

TEST_F(GraphicsTest, CameraCanvasConvertsBetweenScreenAndUi) {
  GameObject* camObject = GameObject::Create("UI Camera");
  camObject->transform()->SetPosition({0, 0, -10});
  auto* cam = camObject->AddComponent<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 5;
  Canvas* canvas = MakeCanvas();
  canvas->renderMode = RenderMode::ScreenSpaceCamera;
  canvas->worldCamera = cam;
  // From the camera at z = -10, a distance of 10 puts the canvas at z = 0, which the corner check
  // below confirms.
  canvas->planeDistance = 10;
  RectTransform* box = NewRect("Box", canvas->transform());
  // Anchors and pivot at the top right put the box into the screen's corner: x from 440 to 540 and
  // y from 910 to 960. So x = 500 is inside and 400 is not.
  box->SetAnchorMin({1, 1});
  box->SetAnchorMax({1, 1});
  box->SetPivot({1, 1});
  box->SetSizeDelta({100, 50});
  t.Step();

  // The canvas fills the camera's view: its corners meet the screen's corners.
  std::array<Vector3, 4> corners;
  canvas->rectTransform()->GetWorldCorners(corners);
  EXPECT_EQ(RectTransformUtility::WorldToScreenPoint(cam, corners[0]), Vector2(0, 0));
  EXPECT_EQ(RectTransformUtility::WorldToScreenPoint(cam, corners[2]), Vector2(540, 960));
  EXPECT_NEAR(corners[0].z, 0, 1e-4f);

  EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(box, {500, 940}, cam));
  EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(box, {400, 940}, cam));
  Vector2 local;
  ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(box, {490, 935}, cam, local));
  // Local points are measured from the pivot, which lies at (540, 960) on the screen: 490 - 540 =
  // -50 and 935 - 960 = -25.
  EXPECT_NEAR(local.x, -50, 1e-3f);
  EXPECT_NEAR(local.y, -25, 1e-3f);
  EXPECT_EQ(RectTransformUtility::WorldToScreenPoint(cam, box->position()), Vector2(540, 960));
}

}  // namespace
