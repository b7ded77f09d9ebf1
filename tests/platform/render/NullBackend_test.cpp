// The render loop on the recording null backend: blits, camera effects,
// sorting, batching, culling masks, one-frame meshes, and that nothing is
// done per frame unless a test asks for recording.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

using namespace platform;
using render_test::Draws;
using render_test::MakeCamera;
using render_test::StartRecording;

namespace {

// Takes the first override vector stored under this name. A missing name marks the test as failed
// but does not stop it, so the caller goes on with a default vector and its own float checks may
// fail as well.
Vector4 Override(const RecordedCall& c, const std::string& name) {
  for (auto& [n, v] : c.overrideVectors)
    if (n == name) return v;
  ADD_FAILURE() << "no override " << name;
  return {};
}

// Builds an object of its own for each sprite. The position is set before the renderer is added,
// and the texture that decides batching comes in through the sprite, so sprites made from one
// texture can share a draw.
SpriteRenderer* MakeSprite(const std::string& name, Sprite* sprite, Vector3 pos, int order = 0,
                           const std::string& layer = "Default") {
  auto* go = GameObject::Create(name);
  go->transform()->SetPosition(pos);
  auto* r = go->AddComponent<SpriteRenderer>();
  r->sprite = sprite;
  r->sortingOrder = order;
  r->sortingLayerName = layer;
  return r;
}

// An effect that records the textures it was handed and copies through.
class CopyEffect final : public MonoBehaviour {
 public:
  // The flag is what asks the camera for the image pass. CoveringEffect and RegionEffect set it in
  // their constructors too, so it is on before the first frame they see.
  CopyEffect() { wantsRenderImage = true; }
  void OnRenderImage(RenderTexture* src, RenderTexture* dst) override {
    source = src;
    destination = dst;
    ++calls;
    Graphics::Blit(src, dst);
  }
  RenderTexture* source = nullptr;
  // Null is a real answer here, since it means the screen. The field therefore starts at an
  // address that is neither null nor a texture, which lets a test tell "handed null" from "never
  // called". It may be compared but never dereferenced before OnRenderImage has run.
  RenderTexture* destination = reinterpret_cast<RenderTexture*>(1);
  int calls = 0;
};

// A copy effect that says its output writes its whole viewport.
class CoveringEffect final : public MonoBehaviour {
 public:
  CoveringEffect() { wantsRenderImage = true; }
  // The promise is repeated in every LateUpdate and names this component, so it covers this
  // effect's output and not the camera's other effects.
  void LateUpdate() override { RenderSystem::Get()->SetEffectCoversOutput(this, true); }
  void OnRenderImage(RenderTexture* src, RenderTexture* dst) override { Graphics::Blit(src, dst); }
};

// An effect that draws its image only over what the camera's draws touched, when it knows.
class RegionEffect final : public MonoBehaviour {
 public:
  RegionEffect() { wantsRenderImage = true; }
  void OnRenderImage(RenderTexture* src, RenderTexture* dst) override {
    // The question is asked from inside OnRenderImage, while the camera's own draws are done and
    // its image is being handed over. The answer goes into the fields so that the test can read it
    // after the step.
    known = RenderSystem::Get()->CameraDrawnArea(area);
    if (known)
      Graphics::BlitRegion(src, dst, Material::Create(Shader::Find("Hidden/BlitCopy")), area);
    else
      Graphics::Blit(src, dst);
  }
  bool known = false;
  // Starts at values no real area has, so an area that was never filled in cannot pass for an
  // empty one at the origin.
  PixelRect area{-1, -1, -1, -1};
};

}  // namespace

// Runs one frame for each way of clearing and compares what the effect was told. The area can be
// known only if everything outside the draws is empty: an opaque clear colours every pixel, and a
// depth-only clear keeps pixels drawn earlier, so both answer false.
TEST(NullBackend, AnEffectKnowsWhatItsCamerasDrawsTouched) {
  // Orthographic size 5 on the 540 x 960 screen: 96 pixels a unit; a 4-pixel
  // sprite at 100 pixels a unit is 3.84 pixels wide.
  struct Case {
    const char* what;
    Color clear;
    CameraClearFlags flags;
    bool sprite;
    bool known;
  };
  const Case cases[] = {
      {"a sprite over transparent black", Color::clear(), CameraClearFlags::SolidColor, true, true},
      {"nothing over transparent black", Color::clear(), CameraClearFlags::SolidColor, false, true},
      {"a clear to a colour touches everything", Color(0, 0, 0, 1), CameraClearFlags::SolidColor, true, false},
      {"a depth-only clear keeps what was there", Color::clear(), CameraClearFlags::Depth, true, false},
      {"no clear: the effect's image starts empty", Color(1, 0, 0, 1), CameraClearFlags::Nothing, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new engine for each case keeps cameras, sprites and recorded calls of one case out of the
    // next.
    testing_support::TestEngine t;
    Camera* cam = MakeCamera("Main", {0, 0, -10}, true);
    cam->backgroundColor = c.clear;
    cam->clearFlags = c.flags;
    auto* effect = cam->gameObject()->AddComponent<RegionEffect>();
    if (c.sprite) MakeSprite("drop", Sprite::Create(Texture2D::Create(4, 4), {0, 0, 4, 4}), {2, -3, 0});
    StartRecording();
    t.Step();
    EXPECT_EQ(effect->known, c.known);
    // Without a known area the effect has made a plain full blit, and its area field means
    // nothing, so the remaining checks are skipped.
    if (!c.known) continue;
    auto draws = Draws();
    if (!c.sprite) {
      // Nothing was drawn, so the area is known and has no pixels. That differs from an unknown
      // area, which would force a blit of the whole image.
      EXPECT_EQ(effect->area.width * effect->area.height, 0);
      EXPECT_TRUE(draws.empty()) << "a blit over no pixels draws nothing";
      continue;
    }
    ASSERT_FALSE(draws.empty());
    // The sprite is drawn before the effect runs, so the effect's blit is the last draw of the
    // frame.
    const RecordedCall& blit = draws.back();
    EXPECT_EQ(blit.tag, "Blit");
    // The sprite's pixels (centre 270 + 192, 480 - 288), a few pixels of margin around them.
    const PixelRect& a = effect->area;
    // The sprite covers x from 460.08 to 463.92 and y from 190.08 to 193.92, as it reaches 1.92
    // pixels to each side of its centre (462, 192). The bounds require the area to hold it and
    // allow about ten pixels of margin on each side.
    EXPECT_LE(a.x, 461);
    EXPECT_GE(a.x, 450);
    EXPECT_LE(a.y, 191);
    EXPECT_GE(a.y, 180);
    EXPECT_GE(a.x + a.width, 464);
    EXPECT_LE(a.x + a.width, 475);
    EXPECT_GE(a.y + a.height, 194);
    EXPECT_LE(a.y + a.height, 205);
    // The blit is held to the area by a scissor, which must be exactly the rectangle the effect
    // was given, margin included.
    EXPECT_TRUE(blit.scissor);
    EXPECT_EQ(blit.scissorRect, Rect(static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(a.width),
                                     static_cast<float>(a.height)));
  }
}

// Calls the blits directly, with no camera and no step, so the three recorded draws are exactly
// the three calls below in their order.
TEST(NullBackend, BlitRecordsTargetSourceShaderAndTapOffsets) {
  testing_support::TestEngine t;
  StartRecording();
  RenderTexture* a = RenderTexture::Create(64, 32);
  RenderTexture* b = RenderTexture::GetTemporary(16, 8);
  a->name = "A";
  b->name = "B";
  Material* blur = Material::Create(Shader::Find("Hidden/BlurTap4"));
  // Stops here if the shader is not found, because the later checks on its name and tap overrides
  // would then say nothing useful.
  ASSERT_NE(blur->shader(), nullptr);

  Graphics::Blit(a, b);
  Graphics::Blit(b, nullptr, blur, 0);
  // Goes back to writing b after the blit to the screen, which also decides the active target
  // checked at the end.
  Graphics::BlitMultiTap(a, b, blur, {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}});

  auto draws = Draws();
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[0].tag, "Blit");
  EXPECT_EQ(draws[0].shader, "Hidden/BlitCopy");
  EXPECT_EQ(draws[0].target, "B");
  EXPECT_EQ(draws[0].mainTexture, "A");
  // The viewport follows the destination, not the source: 16 x 8 for the temporary, and the whole
  // 540 x 960 screen for the null destination below.
  EXPECT_EQ(draws[0].viewport, (PixelRect{0, 0, 16, 8}));
  EXPECT_EQ(draws[1].shader, "Hidden/BlurTap4");
  EXPECT_EQ(draws[1].target, "<screen>");
  EXPECT_EQ(draws[1].mainTexture, "B");
  EXPECT_EQ(draws[1].viewport, (PixelRect{0, 0, 540, 960}));
  // Offsets are texels of the source (64 x 32), in texture coordinates.
  Vector4 t01 = Override(draws[2], "_Tap01"), t23 = Override(draws[2], "_Tap23");
  // Two taps share one vector: tap 0 in x and y, tap 1 in z and w. Tap 1 is (-1, 1), so z is -1/64
  // and w is 1/32. In the same way _Tap23 holds (1, 1) and (1, -1), which makes its w -1/32.
  EXPECT_FLOAT_EQ(t01.x, -1.0f / 64);
  EXPECT_FLOAT_EQ(t01.y, -1.0f / 32);
  EXPECT_FLOAT_EQ(t01.z, -1.0f / 64);
  EXPECT_FLOAT_EQ(t01.w, 1.0f / 32);
  EXPECT_FLOAT_EQ(t23.x, 1.0f / 64);
  EXPECT_FLOAT_EQ(t23.w, -1.0f / 32);
  // A blit leaves its destination active. The second blit went to the screen, so finding b here
  // shows that the multi-tap blit sets it as well. The check comes before b is given back.
  EXPECT_EQ(RenderTexture::active(), b);
  RenderTexture::ReleaseTemporary(b);
}

// Follows temporaries through the pool: a released one is handed out again for the same size, one
// in use is not shared, and those left idle are destroyed.
TEST(NullBackend, TemporariesAreReusedAndFreedWhenIdle) {
  testing_support::TestEngine t;
  RenderSystem* rs = RenderSystem::Get();
  RenderTexture* a = RenderTexture::GetTemporary(32, 32);
  RenderTexture::ReleaseTemporary(a);
  // The handle does not keep the texture alive. It turns false once the texture is destroyed,
  // which the last check relies on, since the bare pointer could not tell.
  Ref<RenderTexture> kept(a);
  RenderTexture* again = RenderTexture::GetTemporary(32, 32);
  EXPECT_EQ(again, a);
  // The first texture is in use again at this point, so a request of the same size has to give a
  // second one.
  RenderTexture* other = RenderTexture::GetTemporary(32, 32);
  EXPECT_NE(other, a);
  RenderTexture::ReleaseTemporary(again);
  RenderTexture::ReleaseTemporary(other);
  // Both have been released, and the pool still counts them because it holds them for reuse.
  EXPECT_EQ(rs->temporaryCount(), 2u);
  // Enough steps with no request for either texture for the pool to let both go.
  t.Step(40);
  EXPECT_EQ(rs->temporaryCount(), 0u);
  EXPECT_FALSE(kept);
}

// Checks the two textures an effect is handed, first for a camera on the screen and then for the
// same camera with a target texture.
TEST(NullBackend, CameraEffectGetsTheSceneAndWritesTheOutput) {
  testing_support::TestEngine t;
  StartRecording();
  Camera* cam = MakeCamera("Main", {0, 0, -10}, true);
  auto* effect = cam->gameObject()->AddComponent<CopyEffect>();
  t.Step();
  EXPECT_EQ(effect->calls, 1);
  ASSERT_NE(effect->source, nullptr);
  // The source is read after the step, so the image must still exist once the frame is over. It
  // has the size of the camera's output, here the screen.
  EXPECT_EQ(effect->source->width(), 540);
  EXPECT_EQ(effect->source->height(), 960);
  EXPECT_EQ(effect->destination, nullptr) << "a camera without a target writes the screen";
  auto draws = Draws();
  // The scene is empty, so one draw means that the effect writes straight to the output and no
  // further copy follows it.
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].tag, "Blit");
  EXPECT_EQ(draws[0].target, "<screen>");
  EXPECT_EQ(draws[0].mainTexturePtr, effect->source);

  // With a target texture, the effect writes into it.
  RenderTexture* target = RenderTexture::Create(100, 50);
  target->name = "Target";
  // Changing the target changes both sides of the effect: the destination becomes this texture,
  // and the source image takes its 100 x 50 size on the next frame.
  cam->targetTexture = target;
  render_test::StartRecording();
  t.Step();
  EXPECT_EQ(effect->destination, target);
  EXPECT_EQ(effect->source->width(), 100);
  EXPECT_EQ(Draws().at(0).target, "Target");
}

// Each flag should give a single clear call that carries both the colour and the depth choice, or
// no call when neither is cleared.
TEST(NullBackend, ClearModesTable) {
  struct Case {
    CameraClearFlags flags;
    bool color, depth;
  };
  const Case cases[] = {{CameraClearFlags::SolidColor, true, true},
                        {CameraClearFlags::Depth, false, true},
                        {CameraClearFlags::Nothing, false, false}};
  for (const Case& c : cases) {
    testing_support::TestEngine t;
    Camera* cam = MakeCamera("Main", {0, 0, -10}, true);
    RenderTexture* rt = RenderTexture::Create(8, 8, 24);
    rt->name = "RT";
    cam->targetTexture = rt;
    cam->clearFlags = c.flags;
    cam->backgroundColor = Color(0.25f, 0.5f, 0.75f, 1);
    StartRecording();
    t.Step();
    int clears = 0;
    for (auto& call : RenderSystem::Get()->device().recorded()) {
      // Only clears of the camera's own texture count, as a frame may also clear other targets.
      if (call.kind != RecordedCall::Kind::Clear || call.target != "RT") continue;
      ++clears;
      EXPECT_EQ(call.clearColor, c.color) << static_cast<int>(c.flags);
      EXPECT_EQ(call.clearDepth, c.depth) << static_cast<int>(c.flags);
      // The background colour is recorded even with a depth-only clear, where the colour flag
      // tells that it is not applied.
      EXPECT_EQ(call.color, cam->backgroundColor);
    }
    EXPECT_EQ(clears, (c.color || c.depth) ? 1 : 0) << static_cast<int>(c.flags);
  }
}

// Sprites are made out of drawing order, so the result must come from sorting. The expected
// sequence is bg, back, front, then top and top2 together, which gives the textures B, A, B, A.
TEST(NullBackend, SpritesSortByLayerOrderThenDistanceAndBatchByTexture) {
  testing_support::TestEngine t;
  MakeCamera("Main", {0, 0, -10}, true);
  Texture2D* texA = Texture2D::Create(4, 4);
  Texture2D* texB = Texture2D::Create(4, 4);
  texA->name = "A";
  texB->name = "B";
  Sprite* a = Sprite::Create(texA, {0, 0, 4, 4});
  Sprite* b = Sprite::Create(texB, {0, 0, 4, 4});
  // Background layer first whatever the order; within a layer by order, then far to near.
  MakeSprite("front", b, {0, 0, -1}, 0);
  MakeSprite("back", a, {0, 0, 1}, 0);
  MakeSprite("top", a, {0, 0, 5}, 3);
  // Has the highest order and is nearest to the camera at z -5, yet must come first, because the
  // layer is compared before either of them.
  MakeSprite("bg", b, {0, 0, -5}, 99, "Background");
  // Same texture, order and depth as "top", with nothing sorted between the two, so both fit in
  // one draw: two quads of 6 indices make 12.
  MakeSprite("top2", a, {0.5f, 0, 5}, 3);
  StartRecording();
  t.Step();
  auto draws = Draws();
  ASSERT_EQ(draws.size(), 4u);
  std::vector<std::string> textures;
  for (auto& d : draws) textures.push_back(d.mainTexture);
  EXPECT_EQ(textures, (std::vector<std::string>{"B", "A", "B", "A"}));
  EXPECT_EQ(draws[3].indexCount, 12u) << "the two order-3 sprites share one draw";
  EXPECT_EQ(draws[0].tag, "Sprite");
}

// Two depths and two shaders, made in mixed order. Seen from z -10, the opaque cubes come at
// distance 8 then 15, and the transparent ones at 15 then 8, after all the opaque ones.
TEST(NullBackend, OpaqueFrontToBackTransparentBackToFront) {
  testing_support::TestEngine t;
  MakeCamera("Main", {0, 0, -10}, true);
  // Opaque by a shader whose meshes are never batched, so that each cube stays a draw.
  Material* opaque = Material::Create(Shader::Find("Unlit/Texture"));
  Material* clear = Material::Create(Shader::Find("Unlit/Transparent"));
  auto make = [&](const char* name, float z, Material* m) {
    auto* go = GameObject::Create(name);
    go->transform()->SetPosition({0, 0, z});
    go->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::GetPrimitive(PrimitiveType::Cube));
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
  };
  make("far clear", 5, clear);
  make("near opaque", -2, opaque);
  make("near clear", -2, clear);
  make("far opaque", 5, opaque);
  StartRecording();
  t.Step();
  auto draws = Draws();
  ASSERT_EQ(draws.size(), 4u);
  std::vector<std::pair<std::string, float>> seen;
  // Shader and depth together identify each of the four cubes, so the pairs show the whole order.
  for (auto& d : draws) seen.emplace_back(d.shader, d.model.GetPosition().z);
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, float>>{
                      {"Unlit/Texture", -2}, {"Unlit/Texture", 5}, {"Unlit/Transparent", 5}, {"Unlit/Transparent", -2}}));
}

TEST(NullBackend, CullingMaskAndOneFrameMeshes) {
  testing_support::TestEngine t;
  Camera* main = MakeCamera("Main", {0, 0, -10}, true);
  Camera* canvas = MakeCamera("Canvas", {0, 0, -10}, true);
  RenderTexture* rt = RenderTexture::Create(32, 32);
  rt->name = "Canvas RT";
  canvas->targetTexture = rt;
  const int brushLayer = 4;
  // The two masks split the layers: canvas sees only bit 4, a mask of 16, and main sees every
  // other layer. A mesh on layer 4 can then reach only one of them.
  canvas->cullingMask = 1u << brushLayer;
  main->cullingMask = ~(1u << brushLayer);
  Material* m = Material::Create(Shader::Find("Unlit/Color"));
  Mesh* quad = Mesh::GetPrimitive(PrimitiveType::Quad);

  StartRecording();
  // Queues the mesh for the next rendered frame. No camera is named, so the culling masks alone
  // decide who draws it.
  Graphics::DrawMesh(quad, Matrix4x4::Translate({1, 2, 0}), m, brushLayer);
  t.Step();
  auto draws = Draws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].tag, "DrawMesh");
  EXPECT_EQ(draws[0].target, "Canvas RT");
  EXPECT_EQ(draws[0].layer, brushLayer);
  EXPECT_EQ(draws[0].model.GetPosition(), Vector3(1, 2, 0));

  StartRecording();
  t.Step();
  EXPECT_TRUE(Draws().empty()) << "a queued mesh is drawn for one frame only";

  // Only the named camera, even when others see the layer.
  main->cullingMask = LayerMask::Everything;
  StartRecording();
  Graphics::DrawMesh(quad, Matrix4x4::identity(), m, brushLayer, main);
  t.Step();
  draws = Draws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].target, "<screen>");
}

// A visible cube stands before the camera for three steps, yet without recording the device sees
// no call at all. The renderer also stays invisible, since visibility is set by the culling that
// is skipped.
TEST(NullBackend, NothingIsDoneWithoutRecording) {
  testing_support::TestEngine t;
  MakeCamera("Main", {0, 0, -10}, true);
  auto* go = GameObject::Create("Cube");
  go->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::GetPrimitive(PrimitiveType::Cube));
  go->AddComponent<MeshRenderer>()->SetSharedMaterial(Material::Create(Shader::Find("Unlit/Color")));
  t.Step(3);
  EXPECT_TRUE(RenderSystem::Get()->device().recorded().empty());
  EXPECT_EQ(RenderSystem::Get()->device().drawCallsThisFrame(), 0);
  EXPECT_FALSE(go->GetComponent<MeshRenderer>()->isVisible());
  // The same scene with recording on must mark the cube visible, which proves that the checks
  // above did not pass merely because it was out of view.
  StartRecording();
  t.Step();
  EXPECT_TRUE(go->GetComponent<MeshRenderer>()->isVisible());
}

// Two providers append to one shared list. Their commands must come out in the order the providers
// were added, and within a provider in the order it appended them.
TEST(NullBackend, OverlayCommandsDrawAfterCamerasInTokenOrder) {
  testing_support::TestEngine t;
  MakeCamera("Main", {0, 0, -10}, true);
  // Each on a texture of its own, so that every command stays a draw of its own.
  auto quad = [](float x) {
    UIDrawCommand c;
    c.vertices = {{{x, 0, 0}, {255, 255, 255, 255}, {0, 0}},
                  {{x, 10, 0}, {255, 255, 255, 255}, {0, 1}},
                  {{x + 10, 10, 0}, {255, 255, 255, 255}, {1, 1}}};
    c.indices = {0, 1, 2};
    Texture2D* tex = Texture2D::Create(2, 2);
    tex->name = "at " + std::to_string(static_cast<int>(x));
    c.texture = tex;
    return c;
  };
  std::vector<int> order;
  int first = RenderSystem::AddOverlayProvider([&](std::vector<UIDrawCommand>& out) {
    order.push_back(1);
    out.push_back(quad(0));
  });
  int second = RenderSystem::AddOverlayProvider([&](std::vector<UIDrawCommand>& out) {
    order.push_back(2);
    out.push_back(quad(20));
    out.push_back(quad(40));
  });
  EXPECT_LT(first, second);
  StartRecording();
  t.Step();
  auto draws = Draws();
  ASSERT_EQ(draws.size(), 3u);
  for (auto& d : draws) {
    EXPECT_EQ(d.tag, "Overlay");
    EXPECT_EQ(d.shader, "UI/Default");
    EXPECT_EQ(d.target, "<screen>");
  }
  // Also shows that each provider was asked exactly once during the step.
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(draws[0].mainTexture, "at 0");
  EXPECT_EQ(draws[1].mainTexture, "at 20");
  EXPECT_EQ(draws[2].mainTexture, "at 40");
  // Removing by token takes away only the first provider's command, so the second one's two draws
  // remain.
  RenderSystem::RemoveOverlayProvider(first);
  StartRecording();
  t.Step();
  EXPECT_EQ(Draws().size(), 2u);
}

// A mesh that only Under can draw tells whether Under was drawn. Under may be skipped only if
// later cameras replace both its colour and its depth on the whole screen, and if nothing else
// uses its image.
TEST(NullBackend, ScreenCamerasWhosePixelsALaterCameraReplacesAreNotDrawn) {
  enum class Effect { None, Copy, Covering };
  struct Case {
    const char* what;
    CameraClearFlags overClear;
    Rect overRect;
    Effect overEffect;
    bool third;  // a camera after "Over"
    // Read only when a third camera is made. In the other rows it merely fills the place.
    CameraClearFlags thirdClear;
    bool underEffect, underTarget;
    bool underDrawn;
  };
  const Rect full{0, 0, 1, 1}, half{0, 0, 0.5f, 1};
  using F = CameraClearFlags;
  // A covering effect replaces the colour but leaves Under's depth on the screen. A third camera
  // that clears depth removes the last trace, so Under can go; one that clears nothing would still
  // test against that depth, so Under must be drawn.
  const Case cases[] = {
      {"cleared to a colour", F::SolidColor, full, Effect::None, false, F::Nothing, false, false, false},
      {"cleared to the sky", F::Skybox, full, Effect::None, false, F::Nothing, false, false, false},
      {"only the depth cleared", F::Depth, full, Effect::None, false, F::Nothing, false, false, true},
      {"nothing cleared", F::Nothing, full, Effect::None, false, F::Nothing, false, false, true},
      {"half the screen cleared", F::SolidColor, half, Effect::None, false, F::Nothing, false, false, true},
      {"an effect that may blend", F::SolidColor, full, Effect::Copy, true, F::Depth, false, false, true},
      {"a covering effect, then a depth clear", F::SolidColor, full, Effect::Covering, true, F::Depth, false, false,
       false},
      {"a covering effect, the depth left", F::SolidColor, full, Effect::Covering, false, F::Nothing, false, false,
       true},
      {"a covering effect, then a camera on its depth", F::SolidColor, full, Effect::Covering, true, F::Nothing, false,
       false, true},
      {"the earlier camera has an effect", F::SolidColor, full, Effect::None, false, F::Nothing, true, false, true},
      {"the earlier camera draws into a texture", F::SolidColor, full, Effect::None, false, F::Nothing, false, true,
       true},
  };
  for (const Case& c : cases) {
    testing_support::TestEngine t;
    Camera* under = MakeCamera("Under", {0, 0, -10}, true);
    under->depth = 0;
    under->clearFlags = CameraClearFlags::SolidColor;
    if (c.underEffect) under->gameObject()->AddComponent<CopyEffect>();
    if (c.underTarget) {
      RenderTexture* rt = RenderTexture::Create(16, 16, 24);
      rt->name = "Under RT";
      under->targetTexture = rt;
    }
    Camera* over = MakeCamera("Over", {0, 0, -10}, true);
    over->depth = 1;
    over->clearFlags = c.overClear;
    over->rect = c.overRect;
    // Over draws no scene objects, so whatever it replaces comes from its clear or its effect.
    over->cullingMask = 0;
    if (c.overEffect == Effect::Copy) over->gameObject()->AddComponent<CopyEffect>();
    if (c.overEffect == Effect::Covering) over->gameObject()->AddComponent<CoveringEffect>();
    if (c.third) {
      Camera* third = MakeCamera("Third", {0, 0, -10}, true);
      third->depth = 2;
      third->clearFlags = c.thirdClear;
      third->cullingMask = 0;
    }
    Material* m = Material::Create(Shader::Find("Unlit/Color"));
    StartRecording();
    // Names Under as the camera, so no other camera can add a draw with this tag.
    Graphics::DrawMesh(Mesh::GetPrimitive(PrimitiveType::Quad), Matrix4x4::identity(), m, 0, under);
    t.Step();
    int underDraws = 0;
    for (const RecordedCall& d : Draws())
      if (d.tag == "DrawMesh") ++underDraws;
    EXPECT_EQ(underDraws, c.underDrawn ? 1 : 0) << c.what;
  }
}
