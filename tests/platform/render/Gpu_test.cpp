// The OpenGL backend on an EGL surfaceless context (Mesa's software renderer
// on machines without a GPU): every shipped shader compiles, pixels round-trip
// through render textures, and the demo scene's screenshot has the expected
// picture. Skipped where no EGL display can be made.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "RenderTestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Transform.h"
#include "platform/render/Graphics.h"
#include "platform/render/ImageIO.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "lumafox_paths.h"

using namespace platform;

namespace {

bool UseGpu() {
  std::string error;
  if (RenderSystem::Get()->UseOffscreenGL(&error)) return true;
  std::cerr << "no EGL context: " << error << "\n";
  return false;
}

Color32 At(const ImageData& img, int x, int yFromTop) { return img.pixels[static_cast<size_t>(img.height - 1 - yFromTop) * img.width + x]; }

// Statistics of the demo picture as rendered by Mesa's software renderer.
constexpr double kMeanR = 204.4, kMeanG = 199.8, kMeanB = 190.3;
constexpr double kColourful = 0.183;  // share of pixels whose channels spread by more than 90

// A 4 x 4 texture of one colour.
Texture2D* Solid(Color32 c) {
  Texture2D* tex = Texture2D::Create(4, 4);
  tex->SetPixels32(std::vector<Color32>(16, c));
  tex->Apply();
  return tex;
}

void ExpectColour(Color32 got, Color32 want, int tol, const std::string& what) {
  EXPECT_NEAR(got.r, want.r, tol) << what;
  EXPECT_NEAR(got.g, want.g, tol) << what;
  EXPECT_NEAR(got.b, want.b, tol) << what;
}

}  // namespace

TEST(Gpu, EveryShaderCompiles) {
  testing_support::TestEngine t;
  if (!UseGpu()) GTEST_SKIP();
  int count = 0;
  for (auto& e : std::filesystem::recursive_directory_iterator(Resources::Root() / "Shaders")) {
    if (e.path().extension() != ".glsl") continue;
    std::string name = std::filesystem::relative(e.path(), Resources::Root() / "Shaders").replace_extension().string();
    Shader* s = Shader::Find(name);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_TRUE(s->isSupported()) << name;
    // Every keyword variant compiles too.
    for (const std::string& k : s->keywords()) {
      Material* m = Material::Create(s);
      m->EnableKeyword(k);
      EXPECT_TRUE(RenderSystem::Get()->device().PrepareShader(*s)) << name << " " << k;
    }
    ++count;
  }
  EXPECT_GE(count, 13);
}

TEST(Gpu, BlitAndReadPixelsRoundTrip) {
  testing_support::TestEngine t;
  if (!UseGpu()) GTEST_SKIP();
  Texture2D* src = Texture2D::Create(4, 2);
  src->SetFilterMode(FilterMode::Point);
  std::vector<Color32> px;
  for (int i = 0; i < 8; ++i) px.push_back(Color32(static_cast<uint8_t>(i * 30), static_cast<uint8_t>(255 - i * 30), 9, 255));
  src->SetPixels32(px);
  src->Apply();
  RenderTexture* rt = RenderTexture::Create(4, 2);
  Graphics::Blit(src, rt);
  RenderTexture::SetActive(rt);
  Texture2D* back = Texture2D::Create(4, 2);
  back->ReadPixels(Rect(0, 0, 4, 2), 0, 0);
  EXPECT_EQ(back->GetPixels32(), px) << "rows stay bottom-up through the GPU";
}

TEST(Gpu, CameraClearsAndDrawsSprites) {
  testing_support::TestEngine t;
  if (!UseGpu()) GTEST_SKIP();
  RenderSystem::Get()->SetScreenSize(64, 64);
  Camera* cam = render_test::MakeCamera("Main", {0, 0, -10}, true, 1.0f);
  cam->backgroundColor = Color(0, 0, 1, 1);
  Texture2D* white = Solid(Color32(255, 255, 255, 255));
  // A 1 x 1 unit red sprite in the left half of a 2 x 2 unit view.
  auto* go = GameObject::Create("Sprite");
  go->transform()->SetPosition({-0.5f, 0, 0});
  auto* sr = go->AddComponent<SpriteRenderer>();
  sr->sprite = Sprite::Create(white, {0, 0, 4, 4}, {0.5f, 0.5f}, 4);
  sr->color = Color::red();
  t.Step();
  ImageData img;
  ASSERT_TRUE(RenderSystem::Get()->ReadScreen(img));
  ExpectColour(At(img, 16, 32), {255, 0, 0, 255}, 2, "the sprite");
  ExpectColour(At(img, 48, 32), {0, 0, 255, 255}, 2, "the background");
  ExpectColour(At(img, 16, 4), {0, 0, 255, 255}, 2, "above the sprite");
}

TEST(Gpu, DemoSceneScreenshot) {
  // The game binary renders the demo scene headless and writes a PNG.
  std::string out = (std::filesystem::temp_directory_path() / ("lumafox-demo-" + std::to_string(::getpid()) + ".png")).string();
  std::string cmd = std::string(LUMAFOX_GAME_BINARY) + " --headless --scene RenderDemo --frames 60 --screenshot " + out +
                    " --data-dir " + std::filesystem::temp_directory_path().string() + "/lumafox-demo-data 2>&1";
  FILE* pipe = popen(cmd.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  std::array<char, 4096> buf{};
  while (size_t n = fread(buf.data(), 1, buf.size(), pipe)) output.append(buf.data(), n);
  int status = pclose(pipe);
  if (output.find("cannot render a screenshot") != std::string::npos) GTEST_SKIP() << output;
  ASSERT_EQ(status, 0) << output;
  ImageData img;
  ASSERT_TRUE(LoadImageFile(out, img)) << output;
  std::filesystem::remove(out);
  ASSERT_EQ(img.width, 540);
  ASSERT_EQ(img.height, 960);

  // Regions by what is there (rows from the top).
  ExpectColour(At(img, 4, 4), {191, 227, 255, 255}, 3, "camera background in the corner");
  Color32 sphere = At(img, 150, 440);
  EXPECT_GT(sphere.r, 200) << "the lit orange sphere";
  EXPECT_GT(sphere.r, sphere.b + 120);
  Color32 blob = At(img, 300, 860);
  EXPECT_GT(blob.b, blob.r + 100) << "the blue liquid blob";
  Color32 hero = At(img, 130, 200);
  EXPECT_GT(hero.b, hero.r + 100) << "the blue hero sprite";
  Color32 girl = At(img, 225, 200);
  EXPECT_GT(girl.r, girl.g + 60) << "the pink girl sprite";
  Color32 line = At(img, 270, 528);
  EXPECT_GT(line.r, 80) << "the line's middle is purple";
  EXPECT_GT(line.b, 150);

  // Whole-picture statistics against the known picture, with a tolerance.
  double sum[3] = {0, 0, 0};
  int colourful = 0;
  for (Color32 c : img.pixels) {
    sum[0] += c.r;
    sum[1] += c.g;
    sum[2] += c.b;
    int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    colourful += hi - lo > 90;
  }
  double n = static_cast<double>(img.pixels.size());
  EXPECT_NEAR(sum[0] / n, kMeanR, 8.0);
  EXPECT_NEAR(sum[1] / n, kMeanG, 8.0);
  EXPECT_NEAR(sum[2] / n, kMeanB, 8.0);
  EXPECT_NEAR(colourful / n, kColourful, 0.03);
}

// Textures are uploaded on their first draw through a bind on the active unit.
// A draw whose two samplers both meet new textures must still give each its own:
// the brush stamp (colour from "_MainTex", cut to the red of "_MaskTex") stays
// the colour of its main texture, not the mask's red.
TEST(Gpu, TwoTexturesFirstDrawnTogetherEachReachTheirOwnSampler) {
  testing_support::TestEngine t;
  if (!UseGpu()) GTEST_SKIP();
  RenderSystem::Get()->SetScreenSize(32, 32);
  Camera* cam = render_test::MakeCamera("Main", {0, 0, -10}, true, 1.0f);
  cam->backgroundColor = Color(0, 0, 0, 1);
  Material* brush = Material::Create(Shader::Find("Custom/Brush"));
  ASSERT_NE(brush, nullptr);
  brush->EnableKeyword("HAS_MASK");
  brush->SetTexture("_MainTex", Solid(Color32(0, 255, 0, 255)));
  brush->SetTexture("_MaskTex", Solid(Color32(255, 0, 0, 255)));
  auto* go = GameObject::Create("Stamp");
  go->transform()->SetLocalScale({2, 2, 1});
  go->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::GetPrimitive(PrimitiveType::Quad));
  go->AddComponent<MeshRenderer>()->SetSharedMaterial(brush);
  t.Step();
  ImageData img;
  ASSERT_TRUE(RenderSystem::Get()->ReadScreen(img));
  ExpectColour(At(img, 16, 16), {0, 255, 0, 255}, 2, "the stamp shows its main texture");
}

TEST(Gpu, PlainCopiesOfRenderTexturesKeepEveryPixelTable) {
  // A copy blit of a render texture the size of its destination may be made
  // without drawing; whichever way, every channel (alpha too) stays as it was.
  struct Case {
    const char* what;
    FilterMode filter;
    bool toScreen;
  };
  const Case cases[] = {{"point, into a texture", FilterMode::Point, false},
                        {"bilinear, into a texture", FilterMode::Bilinear, false},
                        {"bilinear, onto the screen", FilterMode::Bilinear, true}};
  for (const Case& c : cases) {
    testing_support::TestEngine t;
    if (!UseGpu()) GTEST_SKIP();
    RenderSystem::Get()->SetScreenSize(5, 3);
    t.Step();  // the screen exists at that size
    Texture2D* src = Texture2D::Create(5, 3);
    src->SetFilterMode(FilterMode::Point);
    std::vector<Color32> px;
    for (int i = 0; i < 15; ++i)
      px.push_back(Color32(static_cast<uint8_t>(i * 17), static_cast<uint8_t>(250 - i * 13), static_cast<uint8_t>(i * 5 + 1),
                           static_cast<uint8_t>(i * 18)));
    src->SetPixels32(px);
    src->Apply();
    RenderTexture* a = RenderTexture::Create(5, 3);
    a->SetFilterMode(c.filter);
    Graphics::Blit(src, a);
    std::vector<Color32> got;
    if (c.toScreen) {
      Graphics::Blit(a, nullptr);
      ImageData img;
      ASSERT_TRUE(RenderSystem::Get()->ReadScreen(img)) << c.what;
      got = img.pixels;
    } else {
      RenderTexture* b = RenderTexture::Create(5, 3);
      Graphics::Blit(a, b);
      RenderTexture::SetActive(b);
      Texture2D* back = Texture2D::Create(5, 3);
      back->ReadPixels(Rect(0, 0, 5, 3), 0, 0);
      got = back->GetPixels32();
    }
    EXPECT_EQ(got, px) << c.what;
  }
}

namespace {

// Two pictures of one scene drawn two ways are the same pixel for pixel, and
// the dark outline pixels show in them.
void ExpectSamePictureWithLines(const ImageData& first, const ImageData& second, const char* linesShow) {
  ASSERT_EQ(first.pixels.size(), second.pixels.size());
  int differing = 0, outline = 0;
  for (size_t i = 0; i < first.pixels.size(); ++i) {
    const Color32 a = first.pixels[i], b = second.pixels[i];
    if (a.r != b.r || a.g != b.g || a.b != b.b) ++differing;
    if (a.r < 40 && a.g < 40 && a.b < 50) ++outline;
  }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(outline, 50) << linesShow;
}

// Toon meshes (alone, mirrored, joined, in two colours, dissolving) drawn
// with `shader` into a 96-pixel screen.
void ToonScene(Shader* shader, bool orthographic) {
  RenderSystem::Get()->SetScreenSize(96, 96);
  Camera* cam = render_test::MakeCamera("Main", {0, 0, -10}, orthographic, 3.5f);
  cam->backgroundColor = Color(1, 1, 1, 1);
  auto material = [&](Color c, bool dissolve) {
    Material* m = Material::Create(shader);
    m->SetColor(c);
    m->SetFloat("_OutlineWidth", 0.12f);
    if (dissolve) {
      m->EnableKeyword("ENABLE_DISSOLVE");
      m->SetFloat("_Amount", 0.35f);
    }
    return m;
  };
  Material* red = material(Color(0.9f, 0.2f, 0.2f, 1), false);
  Material* blue = material(Color(0.2f, 0.3f, 0.9f, 1), false);
  Material* burning = material(Color(0.3f, 0.8f, 0.3f, 1), true);
  struct Part {
    Material* m;
    PrimitiveType type;
    Vector3 position, scale, angles;
  };
  const Part parts[] = {
      {red, PrimitiveType::Sphere, {-1.6f, 1.6f, 0}, {1.4f, 1.4f, 1.4f}, {0, 0, 0}},
      {blue, PrimitiveType::Cube, {1.6f, 1.6f, 0}, {-1, 1, 1}, {20, 35, 0}},  // mirrored
      {red, PrimitiveType::Capsule, {0, 0, 0.5f}, {0.8f, 0.6f, 0.8f}, {0, 0, 60}},
      {blue, PrimitiveType::Cube, {0.6f, 0.2f, -0.5f}, {0.7f, 0.7f, 0.7f}, {30, 10, 0}},  // over the capsule
      {burning, PrimitiveType::Sphere, {-1.4f, -1.6f, 0}, {1.5f, 1.5f, 1.5f}, {0, 0, 0}},
      {burning, PrimitiveType::Cylinder, {1.5f, -1.6f, 0}, {0.8f, 0.7f, 0.8f}, {70, 0, 0}},
  };
  for (const Part& p : parts) {
    auto* go = GameObject::Create("part");
    go->transform()->SetPosition(p.position);
    go->transform()->SetLocalScale(p.scale);
    go->transform()->SetRotation(Quaternion::Euler(p.angles));
    go->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::GetPrimitive(p.type));
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(p.m);
  }
}

}  // namespace

TEST(Gpu, ToonMeshesLookTheSameWithBothPassesInOneDraw) {
  // Joined meshes also leave out, before drawing, the faces culling would drop.
  // Where the depth test decides (the shader as it is) a fused draw may put the
  // surfaces before the shells; without depth writes the order of the passes
  // alone decides, and the shells must still come first.
  struct Variant {
    const char* what;
    const char* extraDirectives;
  };
  const Variant variants[] = {{"as it is", ""}, {"without depth writes", "// @zwrite off\n"}};
  for (const Variant& v : variants)
    for (bool orthographic : {false, true}) {
      SCOPED_TRACE(std::string(v.what) + (orthographic ? ", orthographic" : ", perspective"));
      ImageData pictures[2];
      int draws[2] = {};
      for (int fused = 0; fused < 2; ++fused) {
        testing_support::TestEngine t;
        if (!UseGpu()) GTEST_SKIP();
        Shader* toon = Shader::Find("Lit/Toon");
        ASSERT_TRUE(toon && toon->fusable());
        std::string text = std::string(v.extraDirectives) + toon->source();
        // The same shader without the directive: pass by pass.
        if (!fused) text.erase(text.find("// @fuse\n"), 9);
        Shader shader;
        std::string error;
        ASSERT_TRUE(shader.Parse("Lit/Toon", text, &error)) << error;
        ASSERT_EQ(shader.fusable(), fused == 1);
        ASSERT_TRUE(shader.isSupported());
        ToonScene(&shader, orthographic);
        t.Step();
        draws[fused] = RenderSystem::Get()->device().drawCallsThisFrame();
        ASSERT_TRUE(RenderSystem::Get()->ReadScreen(pictures[fused]));
      }
      EXPECT_LT(draws[1], draws[0]);
      ExpectSamePictureWithLines(pictures[0], pictures[1], "the outlines show");
    }
}

TEST(Gpu, ToonPartsWithoutALineOrWithAnIdleDissolveLookTheSameJoined) {
  // A head with a line, eyes and a mouth without one in front of it, and
  // copies of its material that carry the dissolve's values while it is off or
  // not begun: drawn with parts of every kind in one draw, and with the shader
  // that keeps them apart, the pictures are the same to the pixel.
  for (bool orthographic : {false, true}) {
    SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
    ImageData pictures[2];
    int draws[2] = {};
    for (int joined = 0; joined < 2; ++joined) {
      testing_support::TestEngine t;
      if (!UseGpu()) GTEST_SKIP();
      std::string text = Shader::Find("Lit/Toon")->source();
      if (!joined) {
        const size_t flag = text.find(" growflag");
        ASSERT_NE(flag, std::string::npos);
        text.erase(flag, 9);
        const size_t line = text.find("// @keywordprops");
        ASSERT_NE(line, std::string::npos);
        text.erase(line, text.find('\n', line) + 1 - line);
      }
      Shader shader;
      std::string error;
      ASSERT_TRUE(shader.Parse("Lit/Toon", text, &error)) << error;
      ASSERT_TRUE(shader.isSupported());
      RenderSystem::Get()->SetScreenSize(96, 96);
      Camera* cam = render_test::MakeCamera("Main", {0, 0, -10}, orthographic, 3.0f);
      cam->backgroundColor = Color(1, 1, 1, 1);
      auto material = [&](Color c, float width) {
        Material* m = Material::Create(&shader);
        m->SetColor(c);
        m->SetFloat("_OutlineWidth", width);
        return m;
      };
      Material* skin = material(Color(0.95f, 0.8f, 0.7f, 1), 0.1f);
      Material* eye = material(Color(0.1f, 0.1f, 0.15f, 1), 0.0f);
      Material* mouth = material(Color(0.8f, 0.2f, 0.3f, 1), 0.0f);
      Material* offCopy = material(Color(0.3f, 0.5f, 0.9f, 1), 0.1f);
      offCopy->SetTexture("_DissolveTex", Solid(Color32(10, 10, 10, 255)));
      offCopy->SetFloat("_Amount", 0.5f);
      Material* idleCopy = material(Color(0.4f, 0.8f, 0.4f, 1), 0.1f);
      idleCopy->EnableKeyword("ENABLE_DISSOLVE");
      idleCopy->SetTexture("_DissolveTex", Solid(Color32(10, 10, 10, 255)));
      idleCopy->SetFloat("_Amount", 0.0f);
      Material* ownColour = material(Color(0.9f, 0.9f, 0.3f, 1), 0.1f);
      ownColour->SetColor("_OutlineColor", Color(0.09f, 0.08f, 0.12f, 1.0f));
      struct Part {
        Material* m;
        PrimitiveType type;
        Vector3 position, scale;
      };
      const Part parts[] = {
          {skin, PrimitiveType::Sphere, {0, 0.6f, 0}, {1.6f, 1.6f, 1.6f}},
          {eye, PrimitiveType::Sphere, {-0.3f, 0.8f, -0.7f}, {0.3f, 0.4f, 0.2f}},
          {eye, PrimitiveType::Sphere, {0.3f, 0.8f, -0.7f}, {0.3f, 0.4f, 0.2f}},
          {mouth, PrimitiveType::Cube, {0, 0.2f, -0.75f}, {0.5f, 0.12f, 0.1f}},
          {offCopy, PrimitiveType::Cube, {0, -1.0f, 0.2f}, {1.4f, 1.0f, 0.8f}},
          {idleCopy, PrimitiveType::Capsule, {-1.1f, -1.0f, 0}, {0.4f, 0.5f, 0.4f}},
          {ownColour, PrimitiveType::Capsule, {1.1f, -1.0f, 0}, {0.4f, 0.5f, 0.4f}},
          {eye, PrimitiveType::Cube, {0, -1.0f, -0.25f}, {0.2f, 0.2f, 0.1f}},  // a button
      };
      for (const Part& p : parts) {
        auto* go = GameObject::Create("part");
        go->transform()->SetPosition(p.position);
        go->transform()->SetLocalScale(p.scale);
        go->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::GetPrimitive(p.type));
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(p.m);
      }
      t.Step();
      draws[joined] = RenderSystem::Get()->device().drawCallsThisFrame();
      ASSERT_TRUE(RenderSystem::Get()->ReadScreen(pictures[joined]));
    }
    EXPECT_LT(draws[1], draws[0]);
    ExpectSamePictureWithLines(pictures[0], pictures[1], "the lines show");
  }
}

TEST(Gpu, ToonMeshesShowTheirTextureAndPlainOnesTheirColourAlone) {
  // Draws without a texture take the shader's variant that skips the read; a
  // material given one in the next frame shows it.
  testing_support::TestEngine t;
  if (!UseGpu()) GTEST_SKIP();
  RenderSystem::Get()->SetScreenSize(64, 32);
  Camera* cam = render_test::MakeCamera("Main", {0, 0, -10}, true, 1.0f);
  cam->backgroundColor = Color(0, 0, 0, 1);
  Texture2D* red = Solid(Color32(255, 0, 0, 255));
  Material* textured = Material::Create(Shader::Find("Lit/Toon"));
  textured->SetTexture("_MainTex", red);
  Material* plain = Material::Create(Shader::Find("Lit/Toon"));
  Material* later = Material::Create(Shader::Find("Lit/Toon"));
  later->SetColor(Color(1, 1, 1, 0.999f));  // a material of its own, drawn apart
  const std::pair<Material*, float> boxes[] = {{textured, -1.4f}, {plain, 0.0f}, {later, 1.4f}};
  for (auto [m, x] : boxes) {
    auto* go = GameObject::Create("box");
    go->transform()->SetPosition({x, 0, 0});
    go->transform()->SetLocalScale({0.9f, 0.9f, 0.9f});
    go->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::GetPrimitive(PrimitiveType::Cube));
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
  }
  auto centre = [](const ImageData& img, int x) { return At(img, x, 16); };
  t.Step();
  ImageData img;
  ASSERT_TRUE(RenderSystem::Get()->ReadScreen(img));
  const Color32 tex = centre(img, 9), white = centre(img, 32), after = centre(img, 54);
  EXPECT_GT(tex.r, 120) << "the textured box";
  EXPECT_LT(tex.g, 20) << "the textured box";
  EXPECT_LT(tex.b, 20) << "the textured box";
  EXPECT_GT(white.g, 120) << "the plain box";
  EXPECT_NEAR(white.r, white.g, 12) << "the plain box is grey-white, not red";
  EXPECT_EQ(after.r, white.r) << "the same colour as the plain box";
  EXPECT_EQ(after.g, white.g);

  later->SetTexture("_MainTex", red);
  t.Step();
  ASSERT_TRUE(RenderSystem::Get()->ReadScreen(img));
  EXPECT_EQ(centre(img, 54).r, tex.r) << "given the texture, it shows it";
  EXPECT_LT(centre(img, 54).g, 20);
  EXPECT_EQ(centre(img, 32).g, white.g) << "the plain one is as it was";
}

TEST(Gpu, JoinedMeshesOfManyColoursEachShowTheirOwn) {
  // Boxes whose materials differ in colour alone draw together, each vertex
  // naming its colour in the draw's palette of sixteen: eighteen colours fill
  // one palette and start a second.
  testing_support::TestEngine t;
  if (!UseGpu()) GTEST_SKIP();
  RenderSystem::Get()->SetScreenSize(96, 48);
  Camera* cam = render_test::MakeCamera("Main", {0, 0, -10}, true, 1.5f);
  cam->backgroundColor = Color(0, 0, 0, 1);
  std::vector<Color32> colours;
  for (int i = 0; i < 18; ++i) {
    const Color32 c(static_cast<uint8_t>(20 + i * 13), static_cast<uint8_t>(250 - i * 11),
                    static_cast<uint8_t>((i * 97) % 256), 255);
    colours.push_back(c);
    Material* m = Material::Create(Shader::Find("Unlit/Color"));
    m->SetColor(Color(c));
    auto* go = GameObject::Create("box");
    go->transform()->SetPosition({-2.5f + static_cast<float>(i % 6), 1.0f - static_cast<float>(i / 6), 0});
    go->transform()->SetLocalScale({0.6f, 0.6f, 0.6f});
    go->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::GetPrimitive(PrimitiveType::Cube));
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
  }
  t.Step();
  EXPECT_LE(RenderSystem::Get()->device().drawCallsThisFrame(), 2) << "the boxes are drawn together";
  ImageData img;
  ASSERT_TRUE(RenderSystem::Get()->ReadScreen(img));
  for (int i = 0; i < 18; ++i) {
    const int x = 8 + (i % 6) * 16, y = 8 + (i / 6) * 16;
    ExpectColour(At(img, x, y), colours[i], 1, "box " + std::to_string(i));
  }
}

TEST(Gpu, DepthClearsHoldForEveryLaterDrawThatTestsDepth) {
  // Each case ends in a picture that only a depth clear made in time, over its
  // own rectangle and in its own target, gives. Quads fill the viewport at a
  // near (0.25) or far (0.75) depth.
  testing_support::TestEngine t;
  if (!UseGpu()) GTEST_SKIP();
  GraphicsDevice& device = RenderSystem::Get()->device();
  RenderTexture* targets[2] = {RenderTexture::Create(8, 8, 24), RenderTexture::Create(8, 8, 24)};
  std::map<std::string, std::unique_ptr<Shader>> shaders;
  auto shaderFor = [&](const std::string& test, bool write) {
    std::unique_ptr<Shader>& s = shaders[test + (write ? " on" : " off")];
    if (!s) {
      s = std::make_unique<Shader>();
      std::string error;
      const std::string text = "// @ztest " + test + "\n// @zwrite " + (write ? "on" : "off") +
                               "\n// @cull off\nuniform vec4 _Color = vec4(1.0);\n"
                               "#ifdef VERTEX\nvoid main() { gl_Position = _MatrixMVP * vec4(a_Position, 1.0); }\n#endif\n"
                               "#ifdef FRAGMENT\nvoid main() { o_Color = _Color; }\n#endif\n";
      EXPECT_TRUE(s->Parse("Test/Depth", text, &error)) << error;
    }
    return s.get();
  };
  const Color red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1);
  constexpr float kNear = -0.5f, kFar = 0.5f;
  auto target = [&](int i) { device.SetRenderTarget(targets[i]); };
  auto leftHalf = [&] { device.SetViewport({0, 0, 4, 8}); };
  auto whole = [&] { device.SetViewport({0, 0, 8, 8}); };
  auto clearDepth = [&] { device.Clear(false, true, Color::black()); };
  auto quad = [&](Color c, float z, const std::string& test, bool write) {
    Material* m = Material::Create(shaderFor(test, write));
    m->SetColor(c);
    const GpuVertex v[4] = {{{-1, -1, z}, {}, {}}, {{1, -1, z}, {}, {}}, {{1, 1, z}, {}, {}}, {{-1, 1, z}, {}, {}}};
    const uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
    DrawCall call;
    call.vertices = v;
    call.vertexCount = 4;
    call.indices = idx;
    call.indexCount = 6;
    call.material = m;
    device.Draw(call);
  };
  struct Case {
    const char* what;
    std::function<void()> steps;
    Color left, right;  // of target 0
  };
  const Case cases[] = {
      {"a clear between two draws lets the far one through",
       [&] { quad(red, kNear, "LEqual", true); clearDepth(); quad(blue, kFar, "LEqual", true); }, blue, blue},
      {"a draw that only tests LEqual sees the cleared buffer",
       [&] { quad(red, kNear, "LEqual", true); clearDepth(); quad(green, kFar, "LEqual", false); }, green, green},
      {"after such a draw the next one that writes still finds the buffer cleared",
       [&] {
         quad(red, kNear, "LEqual", true); clearDepth(); quad(green, kFar, "LEqual", false);
         quad(blue, kFar, "LEqual", true);
       },
       blue, blue},
      {"another test sees the cleared buffer too",
       [&] { quad(red, kNear, "LEqual", true); clearDepth(); quad(blue, kFar, "Greater", false); }, red, red},
      {"a clear of the left half keeps the right half's depth",
       [&] { quad(red, kNear, "LEqual", true); leftHalf(); clearDepth(); whole(); quad(blue, kFar, "LEqual", false); },
       blue, red},
      {"a smaller clear after a larger one keeps both",
       [&] {
         quad(red, kNear, "LEqual", true); clearDepth(); leftHalf(); clearDepth(); whole();
         quad(blue, kFar, "LEqual", true);
       },
       blue, blue},
      {"each target keeps its own clear",
       [&] {
         quad(red, kNear, "LEqual", true); clearDepth();
         target(1); clearDepth(); quad(green, kNear, "LEqual", true);
         target(0); quad(blue, kFar, "LEqual", true);
       },
       blue, blue},
      {"a clear of another target leaves this one's depth",
       [&] {
         quad(red, kNear, "LEqual", true);
         target(1); clearDepth(); quad(green, kNear, "LEqual", true);
         target(0); quad(blue, kFar, "LEqual", false);
       },
       red, red},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i : {1, 0}) {
      target(i);
      device.Clear(true, true, Color::black());
    }
    c.steps();
    target(0);
    std::vector<Color32> px;
    ASSERT_TRUE(device.ReadPixels({0, 0, 8, 8}, px));
    ExpectColour(px[4 * 8 + 1], Color32(c.left), 2, "left");
    ExpectColour(px[4 * 8 + 6], Color32(c.right), 2, "right");
  }
}

// A full-screen ad's backdrop of one colour is a clear of the screen, not a
// blended quad: the pixels must be the very bytes the quad drew, with the
// rest of its command (a card) and the overlay after it on top.
TEST(Gpu, AnOpaqueOverlayCoverOfOneColourShowsTheSameBytesAsItsQuad) {
  testing_support::TestEngine t;
  if (!UseGpu()) GTEST_SKIP();
  RenderSystem::Get()->SetScreenSize(64, 64);
  Camera* cam = render_test::MakeCamera("Main", {0, 0, -10}, true, 1.0f);
  cam->backgroundColor = Color(0, 0, 1, 1);
  struct Case {
    const char* what;
    Color32 corner;  // the cover's last corner; the others are `backdrop`
    int tolerance;   // of the backdrop by its first corner
  };
  const Color32 backdrop(20, 26, 47, 255), cardColour(201, 77, 13, 255);
  const Case cases[] = {{"one colour: cleared", backdrop, 0}, {"a corner apart: drawn", Color32(20, 26, 48, 255), 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UIDrawCommand cover = render_test::OverlayQuad(0, 0, nullptr, 64);
    for (UIVertex& v : cover.vertices) v.color = backdrop;
    cover.vertices[3].color = c.corner;
    // Both squares lie about the middle row, so that it holds whichever way y runs.
    UIDrawCommand card = render_test::OverlayQuad(8, 24, nullptr, 16);
    for (UIVertex& v : card.vertices) v.color = cardColour;
    for (uint32_t q : card.indices) cover.indices.push_back(q + 4);
    cover.vertices.insert(cover.vertices.end(), card.vertices.begin(), card.vertices.end());
    UIDrawCommand over = render_test::OverlayQuad(40, 28, nullptr, 8);
    for (UIVertex& v : over.vertices) v.color = Color32(255, 255, 255, 128);
    int token = RenderSystem::AddOverlayProvider([&](std::vector<UIDrawCommand>& out) {
      out.push_back(cover);
      out.push_back(over);
    });
    t.Step();
    ImageData img;
    ASSERT_TRUE(RenderSystem::Get()->ReadScreen(img));
    RenderSystem::RemoveOverlayProvider(token);
    ExpectColour(At(img, 1, 1), backdrop, c.tolerance, "the backdrop, by the first corner");
    ExpectColour(At(img, 16, 32), cardColour, 0, "the card on it");
    ExpectColour(At(img, 44, 32), {138, 141, 151, 255}, 2, "the half-clear square over it");
  }
}

namespace {

// A part of the test rooms: a primitive with a toon material of its own.
GameObject* ToonPart(Color c, PrimitiveType type, Vector3 at, Vector3 scale, float line) {
  Material* m = Material::Create(Shader::Find("Lit/Toon"));
  m->SetColor(c);
  m->SetFloat("_OutlineWidth", line);
  auto* go = GameObject::Create("part");
  go->transform()->SetPosition(at);
  go->transform()->SetLocalScale(scale);
  go->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::GetPrimitive(type));
  go->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
  return go;
}

// The test rooms' camera, on a screen of 96 x 128, with the room's floor and back wall.
Camera* RoomCamera() {
  RenderSystem::Get()->SetScreenSize(96, 128);
  Camera* cam = render_test::MakeCamera("Main", {0, 1.0f, -8}, false);
  cam->backgroundColor = Color(0.9f, 0.85f, 0.8f, 1);
  ToonPart(Color(0.85f, 0.6f, 0.4f, 1), PrimitiveType::Cube, {0, -1.5f, 0}, {9, 0.2f, 9}, 0.0f);  // floor
  ToonPart(Color(1.0f, 0.9f, 0.75f, 1), PrimitiveType::Cube, {0, 1.5f, 3}, {9, 6, 0.2f}, 0.0f);    // back wall
  return cam;
}

// Two runs' pictures, frame by frame: the same to the pixel.
void ExpectSamePictures(const std::vector<ImageData>& a, const std::vector<ImageData>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    ASSERT_EQ(a[i].pixels.size(), b[i].pixels.size());
    int differing = 0;
    for (size_t p = 0; p < a[i].pixels.size(); ++p) {
      const Color32 x = a[i].pixels[p], y = b[i].pixels[p];
      if (x.r != y.r || x.g != y.g || x.b != y.b) ++differing;
    }
    EXPECT_EQ(differing, 0);
  }
}

}  // namespace

TEST(Gpu, StillPicturesShowWhatDrawingEverythingShows) {
  // A room of toon parts that stay where they are, a part that turns every
  // frame, and a sprite over them; along the way a still part changes colour,
  // one moves, the light changes, the camera moves and a part is switched off.
  // Each frame's picture is the same to the pixel with still pictures and
  // without, and the picture is copied wherever the still parts were the same
  // for two frames running (a part that changed counts as still from the frame
  // after its change).
  struct Step {
    const char* what;
    std::function<void()> change;
    bool copied;  // with still pictures: whether this frame copies one
  };
  std::vector<ImageData> pictures[2];
  for (int still = 0; still < 2; ++still) {
    SCOPED_TRACE(still ? "still pictures" : "everything drawn");
    testing_support::TestEngine t;
    if (!UseGpu()) GTEST_SKIP();
    RenderSystem* rs = RenderSystem::Get();
    rs->SetStillPictures(still == 1);
    ASSERT_NE(Shader::Find("Lit/Toon"), nullptr);
    Camera* cam = RoomCamera();
    auto part = ToonPart;
    GameObject* sofa = part(Color(0.9f, 0.3f, 0.25f, 1), PrimitiveType::Cube, {-1.2f, -0.9f, 1}, {1.6f, 1, 0.8f}, 0.05f);
    GameObject* lamp = part(Color(1.0f, 0.85f, 0.4f, 1), PrimitiveType::Sphere, {1.4f, 0.4f, 1}, {0.8f, 0.8f, 0.8f}, 0.05f);
    // Its own copy of the material from the start: the change below is to the material drawn.
    Material* lampMaterial = lamp->GetComponent<MeshRenderer>()->material();
    GameObject* shelf = part(Color(0.3f, 0.5f, 0.9f, 1), PrimitiveType::Capsule, {1.6f, 2.2f, 2}, {0.5f, 0.9f, 0.5f}, 0.05f);
    // Standing in the sofa and the lamp: the copied depth decides what shows of it.
    GameObject* turning = part(Color(0.4f, 0.8f, 0.4f, 1), PrimitiveType::Capsule, {0.2f, -0.4f, 1}, {0.9f, 1.2f, 0.9f}, 0.06f);
    auto* spriteGo = GameObject::Create("sprite");
    spriteGo->transform()->SetPosition({0, 2.5f, -1});
    auto* sr = spriteGo->AddComponent<SpriteRenderer>();
    sr->sprite = Sprite::Create(Solid(Color32(30, 60, 200, 160)), Rect(0, 0, 4, 4), {0.5f, 0.5f}, 2.0f);
    const std::vector<Step> steps = {
        {"the first frame", [] {}, false},
        {"the same once", [] {}, false},
        {"the same twice", [] {}, true},
        {"still", [] {}, true},
        {"a still part's colour", [&] { lampMaterial->SetColor(Color(0.2f, 0.9f, 0.9f, 1)); }, false},
        {"after the colour", [] {}, false},
        {"after the colour, again", [] {}, true},
        {"a still part moved", [&] { sofa->transform()->SetPosition({-1.0f, -0.9f, 0.8f}); }, false},
        {"after the move", [] {}, false},
        {"after the move, again", [] {}, true},
        {"the light", [&] { Shader::SetGlobalVector("_LightDir", Vector4(-0.5f, -0.6f, 0.6f, 0)); }, false},
        {"after the light", [] {}, true},
        {"the camera", [&] { cam->transform()->SetPosition({0.3f, 1.2f, -8}); }, false},
        {"the camera again", [&] { cam->transform()->SetPosition({0.5f, 1.3f, -8}); }, false},
        {"the camera stopped", [] {}, true},
        {"a still part off", [&] { shelf->SetActive(false); }, false},
        {"after it went", [] {}, true},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE(steps[i].what);
      steps[i].change();
      turning->transform()->SetRotation(Quaternion::Euler(0, 0, 12.0f * static_cast<float>(i)));
      t.Step();
      EXPECT_EQ(rs->UsedStillPicture(cam), still == 1 && steps[i].copied);
      ImageData img;
      ASSERT_TRUE(rs->ReadScreen(img));
      pictures[still].push_back(std::move(img));
    }
  }
  ExpectSamePictures(pictures[0], pictures[1]);
  // The changes show: the first picture is not the last.
  EXPECT_NE(pictures[1].front().pixels, pictures[1].back().pixels);
}

TEST(Gpu, CamerasLeftOutUnderAnOpaqueSheetShowTheSame) {
  // A room with a part that turns every frame, and a sheet with rounded
  // corners that comes up over the bottom of the screen, stays, rises and
  // goes. Each frame's picture is the same to the pixel with the rows under
  // the sheet left out of the camera and without (the room shows through the
  // sheet's top corners), still pictures copied along the way or not.
  struct Step {
    float top;  // the sheet's top row; 0: no sheet
    int open;   // the first row the camera draws with the sheet there
  };
  const std::vector<Step> steps = {{0, 0}, {0, 0}, {60, 48}, {60, 48}, {60, 48}, {60, 48}, {84, 72}, {84, 72}, {0, 0}};
  std::vector<ImageData> pictures[2];
  int copied = 0;
  for (int left = 0; left < 2; ++left) {
    SCOPED_TRACE(left ? "rows under the sheet left out" : "everything drawn");
    testing_support::TestEngine t;
    if (!UseGpu()) GTEST_SKIP();
    RenderSystem* rs = RenderSystem::Get();
    rs->SetClipUnderOverlay(left == 1);
    ASSERT_NE(Shader::Find("Lit/Toon"), nullptr);
    Camera* cam = RoomCamera();
    auto part = ToonPart;
    part(Color(0.9f, 0.3f, 0.25f, 1), PrimitiveType::Cube, {-1.2f, -0.9f, 1}, {1.6f, 1, 0.8f}, 0.05f);
    GameObject* turning = part(Color(0.4f, 0.8f, 0.4f, 1), PrimitiveType::Capsule, {0.2f, -0.4f, 1}, {0.9f, 1.2f, 0.9f}, 0.06f);
    Texture2D* panel = render_test::Panel();
    float top = 0;
    int token = RenderSystem::AddOverlayProvider([&](std::vector<UIDrawCommand>& out) {
      // Its rounded bottom corners below the screen, as the shop's sheet.
      if (top > 0) out.push_back(render_test::Sheet(0, -12, 96, top, 12, panel));
    });
    for (size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE("frame " + std::to_string(i));
      top = steps[i].top;
      turning->transform()->SetRotation(Quaternion::Euler(0, 0, 12.0f * static_cast<float>(i)));
      t.Step();
      if (left) {
        const std::optional<PixelRect>& open = rs->screenOpening();
        EXPECT_EQ(open.has_value(), steps[i].top > 0);
        if (open) EXPECT_EQ(open->y, steps[i].open);
        copied += rs->UsedStillPicture(cam) ? 1 : 0;
      }
      ImageData img;
      ASSERT_TRUE(rs->ReadScreen(img));
      pictures[left].push_back(std::move(img));
    }
    RenderSystem::RemoveOverlayProvider(token);
  }
  EXPECT_GT(copied, 0) << "a still picture copied under the sheet";
  ExpectSamePictures(pictures[0], pictures[1]);
}
