// The block count of the paint canvas against a pixel-by-pixel reference:
// stamps anywhere (centre, edges, corners, outside), masks and brushes that
// are refused, the 0.95 rule and stroke stepping.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "games/paint/DrawCanvas.h"
#include "games/paint/PaintCoverage.h"
#include "platform/render/Texture.h"
#include "support/TestEngine.h"

namespace {

using Paint::PaintCoverage;
using Paint::PaintMask;
using Paint::Pixels;
using platform::Color32;
using platform::Vector2;

// Builds an image row by row, pixel (x, y) at index x + w * y, with y = 0 as the bottom row. Just
// the red channel varies, since red is what decides both the mask region and the brush shape.
Pixels Image(int w, int h, const std::function<uint8_t(int x, int y)>& red) {
  Pixels p(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p[static_cast<size_t>(x) + static_cast<size_t>(w) * y] = Color32(red(x, y), 0, 0, 255);
  return p;
}

// Every pixel is in the region, so nothing counts as covered before the first stamp. Both sides
// must be multiples of 8. The check is an EXPECT because an ASSERT cannot be used in a function
// that returns a value.
PaintMask FullMask(int w, int h) {
  PaintMask m;
  std::string error;
  EXPECT_TRUE(PaintCoverage::BuildMask(Image(w, h, [](int, int) { return uint8_t{255}; }), w, h, m, &error)) << error;
  return m;
}

// Reads one pixel from the block map: each 64-bit word holds an 8 x 8 block, the blocks row by row
// and the bits row by row inside a block. On a canvas 8 blocks wide, pixel (10, 9) is in word 1 *
// 8 + 1 = 9, bit 2 + 8 * 1 = 10.
bool Bit(const PaintCoverage& c, int x, int y) {
  const uint64_t word = c.canvasMap[static_cast<size_t>(y / 8) * c.canvasGroupCol + x / 8];
  return (word >> ((x % 8) + 8 * (y % 8))) & 1u;
}

// The same red function builds the brush image and serves as the pixel-by-pixel reference, so the
// two cannot drift apart.
struct BrushCase {
  const char* name;
  int w, h;
  std::function<uint8_t(int x, int y)> red;
};

// The pixel (a, b) is the brush's centre and may lie outside the canvas, even so far that no brush
// pixel lands on it.
struct StampCase {
  const char* name;
  int a, b;
};

// Canvas 64 x 48: blocks of 8 x 6.
constexpr int kCanvasW = 64, kCanvasH = 48;

TEST(PaintCoverage, StampCoversExactlyTheBrushPixelsInsideTheCanvas) {
  const std::vector<BrushCase> brushes = {
      {"full 8x8", 8, 8, [](int, int) { return uint8_t{255}; }},
      {"checker 16x10", 16, 10, [](int x, int y) { return uint8_t((x + y) % 2 ? 1 : 0); }},
      {"disc 24x24", 24, 24,
       [](int x, int y) {
         const float dx = x + 0.5f - 12, dy = y + 0.5f - 12;
         return uint8_t(dx * dx + dy * dy < 144 ? 200 : 0);
       }},
      {"corner-marked 10x14", 10, 14, [](int x, int y) { return uint8_t((x == 0 || y == 13 || x == y) ? 9 : 0); }},
  };
  const std::vector<StampCase> stamps = {
      {"centre", 32, 24},       {"unaligned", 29, 21},       {"left edge", 1, 24},      {"right edge", 63, 20},
      {"bottom edge", 30, 0},   {"top edge", 33, 47},        {"bottom-left", 0, 0},     {"top-right", 64, 48},
      {"half past left", -3, 17}, {"half past top", 40, 50}, {"outside left", -40, 24}, {"outside top", 32, 200},
  };
  // Every brush meets every stamp position with a new PaintCoverage, so no paint carries over from
  // one pair to the next.
  for (const BrushCase& brush : brushes) {
    const Pixels pixels = Image(brush.w, brush.h, brush.red);
    for (const StampCase& s : stamps) {
      SCOPED_TRACE(std::string(brush.name) + " stamped at " + s.name);
      PaintCoverage c;
      std::string error;
      ASSERT_TRUE(c.Setup(pixels, brush.w, brush.h, kCanvasW, kCanvasH, &error)) << error;
      ASSERT_TRUE(c.BeginLayer(FullMask(kCanvasW, kCanvasH)));
      c.StampAtPixel(s.a, s.b);
      // Lower left corner of the brush. The 8x8 brush centred on (29, 21) starts at (25, 17) and
      // so straddles block borders; centred on (64, 48) it starts at (60, 44), and just 4 x 4 of
      // its pixels are on the canvas.
      const int x0 = s.a - brush.w / 2, y0 = s.b - brush.h / 2;
      int expected = 0, wrong = 0;
      for (int y = 0; y < kCanvasH; ++y)
        for (int x = 0; x < kCanvasW; ++x) {
          const int bx = x - x0, by = y - y0;
          const bool painted = bx >= 0 && by >= 0 && bx < brush.w && by < brush.h && brush.red(bx, by) != 0;
          expected += painted;
          // Counts errors both ways, paint missing and paint where none belongs. The total alone
          // would miss a shape that is shifted but has the right number of pixels.
          wrong += painted != Bit(c, x, y);
        }
      EXPECT_EQ(wrong, 0);
      EXPECT_EQ(c.canvasBitCount, expected);
      // The per-block counts must add up to the total; a stamp has to keep both in step.
      int cached = 0;
      for (int n : c.canvasBitCountCache) cached += n;
      EXPECT_EQ(cached, c.canvasBitCount);
    }
  }
}

TEST(PaintCoverage, MaskNeedsRedAt255AndBrushPaintsWithAnyRed) {
  // Mask: the left half at red 255, the right half at 254 (outside).
  PaintMask mask;
  ASSERT_TRUE(PaintCoverage::BuildMask(Image(16, 8, [](int x, int) { return uint8_t(x < 8 ? 255 : 254); }), 16, 8,
                                       mask, nullptr));
  EXPECT_EQ(mask.regionPixels, 64);
  // Word 0 is the block x 0 to 7, all in the region, and word 1 the block x 8 to 15, where red 254
  // leaves every bit clear.
  EXPECT_EQ(mask.words[0], ~uint64_t{0});
  EXPECT_EQ(mask.words[1], 0u);

  PaintCoverage c;
  ASSERT_TRUE(c.Setup(Image(8, 8, [](int, int) { return uint8_t{1}; }), 8, 8, 16, 8, nullptr));
  ASSERT_TRUE(c.BeginLayer(mask));
  EXPECT_EQ(c.canvasMaskBitCount, 64);  // the right half counts as covered from the start
  EXPECT_FLOAT_EQ(c.Ratio(), 0.0f);
  // Centre (4, 4) puts the 8x8 brush at exactly x 0 to 7, y 0 to 7, so one stamp fills the region
  // of 64 pixels and the ratio goes from 0 to 1.
  EXPECT_TRUE(c.StampAtPixel(4, 4));  // red 1 paints the whole left block
  EXPECT_FLOAT_EQ(c.Ratio(), 1.0f);
}

TEST(PaintCoverage, RefusesWhatItCannotCount) {
  struct MaskCase {
    const char* name;
    int w, h;
    size_t pixels;
    uint8_t red;
  };
  // Each row breaks one condition and meets the others: the zero-sided image has the 0 pixels its
  // sides ask for, and the short one has 240 pixels instead of 256 but good sides and colour.
  const std::vector<MaskCase> masks = {
      {"side not a multiple of 8", 12, 16, 12 * 16, 255},
      {"zero side", 0, 16, 0, 255},
      {"fewer pixels than its sides", 16, 16, 16 * 15, 255},
      {"no pixel of the region colour", 16, 16, 16 * 16, 254},
  };
  for (const MaskCase& m : masks) {
    SCOPED_TRACE(m.name);
    Pixels p(m.pixels, Color32(m.red, 0, 0, 255));
    PaintMask out;
    std::string error;
    EXPECT_FALSE(PaintCoverage::BuildMask(p, m.w, m.h, out, &error));
    EXPECT_FALSE(error.empty());
    // A refusal leaves no half-built words behind in the result.
    EXPECT_TRUE(out.words.empty());
  }

  struct SetupCase {
    const char* name;
    int bw, bh;
    size_t pixels;
    int cw, ch;
  };
  // The sides of a brush must be even and at least 8, but need not be multiples of 8, as the 10x14
  // brush above shows; the canvas sides must be multiples of 8.
  const std::vector<SetupCase> setups = {
      {"odd brush side", 9, 10, 90, 64, 64},     {"brush below 8", 6, 6, 36, 64, 64},
      {"brush pixels short", 8, 8, 63, 64, 64},  {"canvas not a multiple of 8", 8, 8, 64, 60, 64},
      {"no canvas", 8, 8, 64, 0, 0},
  };
  for (const SetupCase& s : setups) {
    SCOPED_TRACE(s.name);
    PaintCoverage c;
    std::string error;
    EXPECT_FALSE(c.Setup(Pixels(s.pixels, Color32(255, 0, 0, 255)), s.bw, s.bh, s.cw, s.ch, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(c.IsReady());
    EXPECT_FALSE(c.StampAtPixel(4, 4));  // a refused canvas counts nothing
  }

  // A mask that does not match the canvas is refused and changes nothing.
  PaintCoverage c;
  ASSERT_TRUE(c.Setup(Pixels(64, Color32(255, 0, 0, 255)), 8, 8, 32, 32, nullptr));
  ASSERT_TRUE(c.BeginLayer(FullMask(32, 32)));
  c.StampAtPixel(4, 4);
  const int before = c.canvasBitCount;
  // Each of the two masks differs from the 32 x 32 canvas in one side only, so both the height and
  // the width have to be compared. The earlier stamp gives a count that a wrongly started layer
  // would reset.
  EXPECT_FALSE(c.BeginLayer(FullMask(32, 16)));
  EXPECT_FALSE(c.BeginLayer(FullMask(16, 32)));
  EXPECT_EQ(c.canvasBitCount, before);
}

TEST(PaintCoverage, LayerIsDoneAtNinetyFivePercent) {
  // Region: the bottom-left block (64 pixels) of a 16 x 16 canvas. The brush
  // paints its first k pixels (row by row), lining up with that block.
  struct Case {
    int painted;
    bool done;
  };
  // 0.95 of 64 pixels is 60.8, so 60 pixels (0.9375) are too few and 61 (about 0.953) are enough.
  for (const Case& k : {Case{60, false}, Case{61, true}, Case{64, true}, Case{0, false}}) {
    SCOPED_TRACE(k.painted);
    PaintMask mask;
    ASSERT_TRUE(PaintCoverage::BuildMask(Image(16, 16, [](int x, int y) { return uint8_t(x < 8 && y < 8 ? 255 : 0); }),
                                         16, 16, mask, nullptr));
    PaintCoverage c;
    // The brush has red where x + 8 * y is below the wanted number. For 61 that is seven full
    // rows, 56 pixels, and five pixels of the eighth.
    ASSERT_TRUE(c.Setup(Image(8, 8, [&](int x, int y) { return uint8_t(x + 8 * y < k.painted ? 255 : 0); }), 8, 8, 16,
                        16, nullptr));
    ASSERT_TRUE(c.BeginLayer(mask));
    c.StampAtPixel(4, 4);
    EXPECT_FLOAT_EQ(c.Ratio(), k.painted / 64.0f);
    EXPECT_EQ(c.IsFilled(), k.done);
  }
}

TEST(PaintCoverage, SameSpotTwiceChangesNothingAndANewLayerStartsAtZero) {
  PaintCoverage c;
  ASSERT_TRUE(c.Setup(Pixels(16 * 16, Color32(255, 0, 0, 255)), 16, 16, 64, 64, nullptr));
  ASSERT_TRUE(c.BeginLayer(FullMask(64, 64)));
  // The return value tells whether the stamp covered anything new. The 16 x 16 brush at (20, 20)
  // covers x and y from 12 to 27, all of it new.
  EXPECT_TRUE(c.StampAtPixel(20, 20));
  const int count = c.canvasBitCount;
  EXPECT_FALSE(c.StampAtPixel(20, 20));  // no change: no progress to send
  EXPECT_EQ(c.canvasBitCount, count);
  EXPECT_GT(c.Ratio(), 0.0f);

  PaintMask next;
  ASSERT_TRUE(PaintCoverage::BuildMask(Image(64, 64, [](int x, int) { return uint8_t(x >= 32 ? 255 : 0); }), 64, 64,
                                       next, nullptr));
  // Starting a layer drops the paint of the one before and marks everything outside the new region
  // as covered, here x below 32.
  ASSERT_TRUE(c.BeginLayer(next));
  EXPECT_FLOAT_EQ(c.Ratio(), 0.0f);
  // This stamp covers x from 2 to 17, entirely in the part marked as covered, so it reports no
  // change although nothing was painted there in this layer.
  EXPECT_FALSE(c.StampAtPixel(10, 10));  // outside the new region: already counted
}

TEST(PaintCoverage, CentrePixelRoundsHalfToEven) {
  PaintCoverage c;
  ASSERT_TRUE(c.Setup(Pixels(8 * 8, Color32(255, 0, 0, 255)), 8, 8, 16, 16, nullptr));  // canvasSize 2
  struct Case {
    float x;
    int a;
  };
  // Pixel = (x + 1) / 2 * 16: 2.5 -> 2, 3.5 -> 4, exact values stay.
  for (const Case& k : {Case{-1.0f, 0}, Case{0.0f, 8}, Case{-0.6875f, 2}, Case{-0.5625f, 4}, Case{1.0f, 16}}) {
    int a = 0, b = 0;
    c.PixelOf(k.x, k.x, a, b);
    EXPECT_EQ(a, k.a) << k.x;
    EXPECT_EQ(b, k.a) << k.x;
  }
}

TEST(PaintCoverage, StrokeStepsAtMostHalfAUnit) {
  struct Case {
    const char* name;
    Vector2 from, to;
    std::vector<Vector2> stamps;
  };
  // The start is left out, as the previous stroke's end has stamped it, and the end is the last
  // stamp. The length is split into equal steps of at most 0.5: 1.2 units need three steps of 0.4.
  // A stroke of zero length still gives one stamp.
  const std::vector<Case> cases = {
      {"zero length", {1, 1}, {1, 1}, {{1, 1}}},
      {"exactly 0.5", {0, 0}, {0.5f, 0}, {{0.5f, 0}}},
      {"1.2 units", {0, 0}, {0, 1.2f}, {{0, 0.4f}, {0, 0.8f}, {0, 1.2f}}},
      {"1.0 units", {0, 0}, {-1, 0}, {{-0.5f, 0}, {-1, 0}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::vector<Vector2> got = PaintCoverage::StrokeStamps(k.from, k.to, 0.5f);
    ASSERT_EQ(got.size(), k.stamps.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, k.stamps[i].x, 1e-5f);
      EXPECT_NEAR(got[i].y, k.stamps[i].y, 1e-5f);
    }
  }
}

TEST(PaintCoverage, BlinkIsATriangleWaveUpToAQuarter) {
  struct Case {
    float clock, alpha;
  };
  // The wave rises to 0.25 at clock 0.25 and is back at 0 at 0.5; 0.625 gives the same alpha as
  // 0.125, one period earlier.
  for (const Case& k : {Case{0, 0}, Case{0.125f, 0.125f}, Case{0.25f, 0.25f}, Case{0.375f, 0.125f}, Case{0.5f, 0},
                        Case{0.625f, 0.125f}})
    EXPECT_NEAR(Paint::BlinkAlpha(k.clock), k.alpha, 1e-6f) << k.clock;
}

}  // namespace

// The one rule of every paint kind for a layer it cannot count: refused with
// the reason, so the level neither wins by itself nor locks.
TEST(PaintCoverage, LayerRegionsAreCountedOrRefusedWithTheirReasonTable) {
  testing_support::TestEngine t;
  // The pixels must be set before Apply, whose second argument makes the texture unreadable when
  // readable is false.
  auto texture = [](int w, int h, bool readable, uint8_t red) {
    auto* tex = platform::Texture2D::Create(w, h, platform::TextureFormat::RGBA32, true);
    tex->SetPixels32(Image(w, h, [red](int, int) { return red; }));
    tex->Apply(false, !readable);
    return tex;
  };
  struct RegionCase {
    const char* name;
    bool hasCanvas;
    platform::Texture* region;
    const char* reason;  // empty: counted
  };
  // The wrong-sized mask has sides that are multiples of 8 and red 255, so it is refused for its
  // size against the canvas and nothing else. A "?" asks for some reason without fixing its
  // wording.
  const RegionCase cases[] = {
      {"counted", true, texture(kCanvasW, kCanvasH, true, 255), ""},
      {"no canvas", false, texture(kCanvasW, kCanvasH, true, 255), "no canvas"},
      {"no region", true, nullptr, "it has no mask"},
      {"unreadable", true, texture(kCanvasW, kCanvasH, false, 255), "is not readable"},
      {"no region pixel", true, texture(kCanvasW, kCanvasH, true, 0), "?"},
      {"unlike the canvas", true, texture(32, 48, true, 255), "the mask is 32x48 but the canvas is 64x48"},
  };
  for (const RegionCase& c : cases) {
    PaintMask mask;
    std::string error;
    const bool counted = Paint::CountLayerRegion(c.hasCanvas, kCanvasW, kCanvasH, c.region, mask, error);
    // Counted and refused must match the table in both directions: a row without a reason has to
    // succeed, and a row with one has to fail.
    EXPECT_EQ(counted, std::string(c.reason).empty()) << c.name << ": " << error;
    if (counted) {
      EXPECT_EQ(mask.width, kCanvasW) << c.name;
      EXPECT_GT(mask.regionPixels, 0) << c.name;
    } else if (std::string(c.reason) != "?") {
      EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    } else {
      EXPECT_FALSE(error.empty()) << c.name;
    }
  }
}
