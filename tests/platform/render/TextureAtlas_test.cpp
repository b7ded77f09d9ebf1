// Small asset textures packed into shared pages: which textures may be packed,
// where they go, the edge texels around them, and draws of different textures
// that share a page joining one call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/render/TextureAtlas.h"
#include "platform/render/UIDraw.h"

using namespace platform;
using render_test::Draws;
using render_test::MakeCamera;
using render_test::StartRecording;

namespace {

// A texture of distinct pixels (x + 16 y in red, 7 in green), as an image file loads it.
Texture2D* Asset(int w, int h, const char* name) {
  Texture2D* t = Texture2D::Create(w, h);
  std::vector<Color32> px(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = Color32(static_cast<uint8_t>(x + 16 * y), 7, 0, 255);
  t->SetPixels32(px);
  t->name = name;
  t->packable = true;
  return t;
}

Color32 PageAt(const TextureAtlas::Place& p, float u, float v) {
  const int x = static_cast<int>(u * TextureAtlas::kPageSize), y = static_cast<int>(v * TextureAtlas::kPageSize);
  return p.page->pixelData()[static_cast<size_t>(y) * TextureAtlas::kPageSize + x];
}

TEST(TextureAtlas, PacksSmallAssetTexturesThatClampAndHaveNoMipmaps) {
  testing_support::TestEngine t;
  struct Case {
    const char* what;
    int w, h;
    bool asset;
    TextureWrapMode wrap;
    FilterMode filter;
    bool packed;
  };
  const Case cases[] = {
      {"a small asset", 8, 4, true, TextureWrapMode::Clamp, FilterMode::Bilinear, true},
      {"point sampled", 8, 8, true, TextureWrapMode::Clamp, FilterMode::Point, true},
      {"as large as packed", TextureAtlas::kMaxSide, 16, true, TextureWrapMode::Clamp, FilterMode::Bilinear, true},
      {"larger", TextureAtlas::kMaxSide + 1, 16, true, TextureWrapMode::Clamp, FilterMode::Bilinear, false},
      {"drawn at run time", 8, 8, false, TextureWrapMode::Clamp, FilterMode::Bilinear, false},
      {"repeats", 8, 8, true, TextureWrapMode::Repeat, FilterMode::Bilinear, false},
      {"mirrors", 8, 8, true, TextureWrapMode::Mirror, FilterMode::Bilinear, false},
      {"has mipmaps", 8, 8, true, TextureWrapMode::Clamp, FilterMode::Trilinear, false},
  };
  TextureAtlas atlas;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Texture2D* tex = Asset(c.w, c.h, c.what);
    tex->packable = c.asset;
    tex->SetWrapMode(c.wrap);
    tex->SetFilterMode(c.filter);
    const TextureAtlas::Place p = atlas.Find(tex);
    ASSERT_EQ(p.page != nullptr, c.packed);
    if (!p.page) continue;
    EXPECT_EQ(p.page->filterMode(), c.filter) << "a page samples as its textures do";
    EXPECT_EQ(p.page->wrapMode(), TextureWrapMode::Clamp);
    EXPECT_FLOAT_EQ(p.scale.x * TextureAtlas::kPageSize, static_cast<float>(c.w));
    EXPECT_FLOAT_EQ(p.scale.y * TextureAtlas::kPageSize, static_cast<float>(c.h));
    const TextureAtlas::Place again = atlas.Find(tex);
    EXPECT_EQ(again.page, p.page);
    EXPECT_EQ(again.offset, p.offset) << "a packed texture stays where it is";
  }
  EXPECT_EQ(atlas.pageCount(), 2) << "one page per filter mode";
  EXPECT_EQ(atlas.Find(nullptr).page, nullptr);
}

TEST(TextureAtlas, EdgeTexelsRepeatAroundEachImageAndChangedTexturesLeave) {
  testing_support::TestEngine t;
  TextureAtlas atlas;
  Texture2D* a = Asset(4, 4, "a");
  Texture2D* b = Asset(4, 4, "b");
  const TextureAtlas::Place pa = atlas.Find(a), pb = atlas.Find(b);
  ASSERT_TRUE(pa.page && pb.page);
  const float texel = 1.0f / TextureAtlas::kPageSize;
  struct Case {
    const char* what;
    Vector2 uv;           // where in the texture, 0..1 (outside: the padding)
    int x, y;             // the texel of the texture it must hold
  };
  const Case cases[] = {
      {"inside", {0.375f, 0.625f}, 1, 2},
      {"left of the image, half a texel out", {-0.125f, 0.125f}, 0, 0},
      {"below a corner", {0.875f, -0.2f}, 3, 0},
      {"right, two texels out", {1.0f + 1.5f / 4, 0.875f}, 3, 3},
      {"above, two texels out", {0.125f, 1.0f + 1.5f / 4}, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Vector2 at = pa.Map(c.uv);
    EXPECT_EQ(PageAt(pa, at.x, at.y), a->pixelData()[static_cast<size_t>(c.y) * 4 + c.x]);
  }
  EXPECT_GE(pb.offset.x - (pa.offset.x + pa.scale.x), 2 * TextureAtlas::kPadding * texel - 1e-7f)
      << "the paddings of neighbours do not overlap";
  // A texture whose pixels change draws on its own from then on; the others stay.
  a->SetPixel(1, 2, Color(0, 1, 0, 1));
  a->Apply();
  EXPECT_EQ(atlas.Find(a).page, nullptr);
  a->SetPixel(1, 2, Color(1, 0, 0, 1));
  a->Apply();
  EXPECT_EQ(atlas.Find(a).page, nullptr);
  EXPECT_EQ(atlas.Find(b).page, pb.page);
  EXPECT_EQ(atlas.Find(b).offset, pb.offset);
}

SpriteRenderer* MakeSprite(Sprite* sprite, Vector3 pos, int order) {
  auto* go = GameObject::Create("sprite");
  go->transform()->SetPosition(pos);
  auto* r = go->AddComponent<SpriteRenderer>();
  r->sprite = sprite;
  r->sortingOrder = order;
  return r;
}

TEST(TextureAtlas, OverlappingSpritesOfAssetTexturesShareADrawOnTheirPage) {
  testing_support::TestEngine t;
  MakeCamera("Main", {0, 0, -10}, true);
  Texture2D* panel = Asset(8, 8, "panel");
  Texture2D* knob = Asset(4, 4, "knob");
  Texture2D* drawn = Asset(4, 4, "drawn");
  drawn->packable = false;
  Sprite* a = Sprite::Create(panel, {0, 0, 8, 8});
  Sprite* b = Sprite::Create(knob, {0, 0, 4, 4});
  Sprite* c = Sprite::Create(drawn, {0, 0, 4, 4});
  // Panel, knob over it, panel over the knob: one draw, in that order.
  MakeSprite(a, {0, 0, 0}, 0);
  MakeSprite(b, {0.01f, 0, 0}, 1);
  MakeSprite(a, {0.02f, 0, 0}, 2);
  // Apart from them: a texture drawn at run time, alone.
  MakeSprite(c, {1, 0, 0}, 3);
  StartRecording();
  t.Step();
  auto draws = Draws();
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].mainTexture, "atlas 0");
  EXPECT_EQ(draws[0].indexCount, 18u);
  EXPECT_EQ(draws[1].mainTexture, "drawn");
}


TEST(TextureAtlas, OverlayImagesShareAPageWhereTheirCoordinatesStayInside) {
  testing_support::TestEngine t;
  Texture2D* icon = Asset(8, 8, "icon");
  Texture2D* badge = Asset(4, 4, "badge");
  std::vector<UIDrawCommand> list;
  // An icon, a badge over it, a plain quad (white) over both, and a tiled
  // icon (coordinates past 1) over them all: that one draws on its own.
  list.push_back(render_test::OverlayQuad(0, 0, icon));
  list.push_back(render_test::OverlayQuad(5, 5, badge));
  list.push_back(render_test::OverlayQuad(2, 2, nullptr));
  list.push_back(render_test::OverlayQuad(4, 4, icon, 10, {2, 2}));
  int token = RenderSystem::AddOverlayProvider([&](std::vector<UIDrawCommand>& out) {
    out.insert(out.end(), list.begin(), list.end());
  });
  StartRecording();
  t.Step();
  auto draws = Draws();
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].mainTexture, "atlas 0");
  EXPECT_EQ(draws[0].indexCount, 18u);
  EXPECT_EQ(draws[1].mainTexture, "icon");
  RenderSystem::RemoveOverlayProvider(token);
}

}  // namespace
