// CPU pixels of textures (rows bottom-up, exact bytes from PNG files), image
// decoding of downloaded bytes, and sprites sliced by a sidecar file.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/render/ImageIO.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "support/TestEngine.h"

using namespace platform;

namespace {

// A w x h image whose pixel (x, y) from the bottom-left encodes its position.
ImageData Coded(int w, int h) {
  ImageData img;
  img.width = w;
  img.height = h;
  // Pushing rows from y = 0 puts pixel (x, y) at index y * w + x: in a 4 x 3 image (3, 2) is the
  // last one, index 11, with red 30 and green 20. Coordinates up to 25 fit a byte; larger ones
  // wrap.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.pixels.push_back(Color32(static_cast<uint8_t>(x * 10), static_cast<uint8_t>(y * 10), 7, 255));
  return img;
}

void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
  // An output file stream does not create missing folders, so they have to exist first.
  std::filesystem::create_directories(p.parent_path());
  // Binary mode keeps newline translation away from the PNG bytes. The temporary stream closes at
  // the end of the statement, so the file is complete when the function returns.
  std::ofstream(p, std::ios::binary) << bytes;
}

}  // namespace

TEST(TexturePixels, RowsAreBottomUp) {
  testing_support::TestEngine t;
  Texture2D* tex = Texture2D::Create(3, 2);
  tex->SetPixel(2, 0, Color::red());
  tex->SetPixel(0, 1, Color::blue());
  auto px = tex->GetPixels32();
  ASSERT_EQ(px.size(), 6u);
  EXPECT_EQ(px[2], Color32(255, 0, 0, 255)) << "(2, 0) is index 2 of the bottom row";
  EXPECT_EQ(px[3], Color32(0, 0, 255, 255)) << "(0, 1) starts the next row up";
  EXPECT_EQ(tex->GetPixel(2, 0), Color::red());
}

TEST(TexturePixels, PngBytesDecodeWithTheTopRowLast) {
  testing_support::TestEngine t;
  std::string png = EncodePng(Coded(4, 3));
  // Starts at 1 x 1 so that the 4 x 3 size checked below can only come from the decoded image.
  Texture2D* tex = Texture2D::Create(1, 1);
  ASSERT_TRUE(tex->LoadImage(png));
  EXPECT_EQ(tex->width(), 4);
  EXPECT_EQ(tex->height(), 3);
  auto px = tex->GetPixels32();
  // Green grows with y, so a decoder that left the file's top row first would give 20 instead of 0
  // at index 0.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(px[y * 4 + x], Color32(x * 10, y * 10, 7, 255)) << x << "," << y;
  EXPECT_FALSE(tex->LoadImage(std::string("not an image")));
  EXPECT_EQ(tex->width(), 4) << "a failed decode keeps the texture";
  EXPECT_EQ(tex->EncodeToPNG().empty(), false);
}

TEST(TexturePixels, MaskFilesKeepExactBytes) {
  testing_support::TestEngine t;
  Texture2D* mask = Resources::Load<Texture2D>("Textures/Generated/Masks/circle");
  ASSERT_NE(mask, nullptr);
  ASSERT_TRUE(mask->isReadable());
  auto px = mask->GetPixels32();
  ASSERT_EQ(px.size(), static_cast<size_t>(mask->width() * mask->height()));
  int inside = 0;
  // Resampling or lossy storage would leave reds between 0 and 255. The comparison adds 1 for each
  // full pixel, to check afterwards that the shape fills over half of the image.
  for (Color32 c : px) {
    EXPECT_TRUE(c.r == 0 || c.r == 255) << "masks are exact: " << int(c.r);
    inside += c.r == 255;
  }
  EXPECT_EQ(mask->GetPixel(mask->width() / 2, mask->height() / 2).r, 1.0f);
  EXPECT_EQ(px[0].r, 0);
  EXPECT_GT(inside, mask->width() * mask->height() / 2);
}

TEST(TexturePixels, UnreadableTexturesRefuseOnce) {
  testing_support::TestEngine t;
  // The last argument makes the texture unreadable: reading gives an empty list, and the read and
  // the write below log one error between them.
  Texture2D* tex = Texture2D::Create(2, 2, TextureFormat::RGBA32, false);
  LogCapture cap;
  EXPECT_TRUE(tex->GetPixels32().empty());
  tex->SetPixel(0, 0, Color::red());
  EXPECT_EQ(cap.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(cap.Contains("not readable"));
}

TEST(TexturePixels, RawDataByFormatTable) {
  testing_support::TestEngine t;
  struct Case {
    TextureFormat format;
    std::vector<uint8_t> bytes;
    Color32 first;
  };
  // Each case holds the bytes of a 2 x 1 texture and the colour its first pixel must read as.
  // ARGB32 stores alpha first, so 4, 1, 2, 3 reads as (1, 2, 3, 4). Channels a format lacks are
  // filled in: Alpha8 reads as white, R8 with zero green and blue, and both RGB24 and R8 as
  // opaque.
  const Case cases[] = {
      {TextureFormat::RGBA32, {1, 2, 3, 4, 0, 0, 0, 0}, {1, 2, 3, 4}},
      {TextureFormat::ARGB32, {4, 1, 2, 3, 0, 0, 0, 0}, {1, 2, 3, 4}},
      {TextureFormat::RGB24, {1, 2, 3, 0, 0, 0}, {1, 2, 3, 255}},
      {TextureFormat::Alpha8, {9, 0}, {255, 255, 255, 9}},
      {TextureFormat::R8, {9, 0}, {9, 0, 0, 255}},
  };
  for (const Case& c : cases) {
    Texture2D* tex = Texture2D::Create(2, 1, c.format);
    ASSERT_TRUE(tex->LoadRawTextureData(c.bytes)) << static_cast<int>(c.format);
    EXPECT_EQ(tex->GetPixels32()[0], c.first) << static_cast<int>(c.format);
    EXPECT_EQ(tex->GetRawTextureData(), c.bytes) << static_cast<int>(c.format);
    // One byte is too few for every format here, as even the one-byte formats need two for 2 x 1
    // pixels.
    EXPECT_FALSE(tex->LoadRawTextureData({1})) << "too short";
  }
}

TEST(SpriteSheets, SidecarSlicesRectsPivotsAndNames) {
  // A resource folder of its own with a 4 x 2 texture and a sidecar.
  auto root = std::filesystem::temp_directory_path() / ("lumafox-sprites-" + std::to_string(::getpid()));
  // Clears what an earlier process with the same id may have left, so that only the files written
  // below are found.
  std::filesystem::remove_all(root);
  WriteFile(root / "Textures/sheet.png", EncodePng(Coded(4, 2)));
  // Pivots are fractions of the rect. "right" overrides the sheet's 2 pixels per unit with 1, and
  // "outside" would span x 3 to 5 in a texture 4 wide.
  WriteFile(root / "Textures/sheet.sprite.json", R"({"pixelsPerUnit": 2, "sprites": [
      {"name": "left", "rect": [0, 0, 2, 2], "pivot": [0, 0]},
      {"name": "right", "rect": [2, 0, 2, 2], "pivot": [0.5, 1], "pixelsPerUnit": 1},
      {"name": "outside", "rect": [3, 0, 2, 2]}]})");
  WriteFile(root / "Textures/plain.png", EncodePng(Coded(8, 4)));
  EngineOptions o;
  o.resourcesDir = root;
  testing_support::TestEngine t(o);
  LogCapture cap;

  auto all = Sprite::LoadAll("Textures/sheet");
  ASSERT_EQ(all.size(), 2u) << "the sprite outside the texture is reported and skipped";
  EXPECT_TRUE(cap.Contains("lies outside the texture"));
  EXPECT_EQ(all[0]->name, "left");
  EXPECT_EQ(all[1]->rect(), Rect(2, 0, 2, 2));
  // The fraction (0.5, 1) of a 2 x 2 rect is (1, 2) in pixels.
  EXPECT_EQ(all[1]->pivot(), Vector2(1, 2));
  EXPECT_EQ(all[1]->texture(), all[0]->texture());
  EXPECT_EQ(Sprite::Find("Textures/sheet", "right"), all[1]);
  EXPECT_EQ(Sprite::Find("Textures/sheet", "nope"), nullptr);
  // The left slice ends at 2 of 4 columns, hence 0.5, and takes the full height.
  EXPECT_EQ(all[0]->uvRect(), Vector4(0, 0, 0.5f, 1));
  // Bounds in world units: size rect / ppu, placed by the pivot.
  Bounds b = all[1]->bounds();
  // At 1 pixel per unit the sprite is 2 x 2 units. Its pivot, 1 from the left and 2 up, sits at
  // the origin, so x runs from -1 to 1 and y from -2 to 0.
  EXPECT_EQ(b.min(), Vector3(-1, -2, 0));
  EXPECT_EQ(b.max(), Vector3(1, 0, 0));

  // Loading a sliced sheet as one sprite gives its first slice.
  Sprite* first = Resources::Load<Sprite>("Textures/sheet");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->rect(), Rect(0, 0, 2, 2));
  // With no sidecar the sprite covers the whole image, with a centred pivot and 100 pixels per
  // unit.
  Sprite* plain = Resources::Load<Sprite>("Textures/plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->rect(), Rect(0, 0, 8, 4));
  EXPECT_EQ(plain->normalizedPivot(), Vector2(0.5f, 0.5f));
  EXPECT_EQ(plain->pixelsPerUnit(), 100.0f);
  std::filesystem::remove_all(root);
}

TEST(SpriteSheets, TextureAndTexture2DOfOneFileSharePixels) {
  testing_support::TestEngine t;
  Texture* asBase = Resources::Load<Texture>("Textures/Generated/Masks/star");
  Texture2D* as2D = Resources::Load<Texture2D>("Textures/Generated/Masks/star");
  ASSERT_NE(asBase, nullptr);
  ASSERT_NE(as2D, nullptr);
  // A write through one pointer must show through the other, whichever type the file was asked for
  // first.
  auto* base2D = dynamic_cast<Texture2D*>(asBase);
  ASSERT_NE(base2D, nullptr);
  as2D->SetPixel(0, 0, Color::green());
  EXPECT_EQ(base2D->GetPixel(0, 0), Color::green());
}
