#pragma once
// The count half of a paint canvas: the canvas is cut into blocks of 8x8
// pixels, each held as one 64-bit word with one bit per pixel (bit x + 8*y).
// A brush stamp ORs precomputed 8x8 windows of the brush into the blocks it
// touches, so coverage is kept incrementally and never read back from the
// picture. Shared by every paint kind; the component around it draws the
// picture.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/Color32.h"
#include "platform/math/Vector2.h"

namespace Paint {

using Pixels = std::vector<platform::Color32>;

// One region's bits over the block grid of a w x h texture: a pixel whose red
// is exactly 255 is inside. Pixels are in the texture's order (x + w*y, row 0
// at the bottom).
struct PaintMask {
  int width = 0, height = 0;
  std::vector<uint64_t> words;  // (w/8) * (h/8), block (i, j) at i*(w/8) + j
  int regionPixels = 0;         // pixels inside the region
};

class PaintCoverage {
 public:
  // Red 255 only: a mask pixel at 254 lies outside.
  static constexpr uint8_t MASK_RED = 255;
  static constexpr float FILL_SUCCESS_RATIO = 0.95f;
  static constexpr float DEFAULT_MAX_BRUSH_DISTANCE = 0.5f;

  // Builds a mask from pixels. Fails, with the reason in `error`, when the sides
  // are not positive multiples of 8, the pixel count does not match them, or
  // no pixel is inside the region (a layer nobody could ever finish).
  static bool BuildMask(const Pixels& pixels, int width, int height, PaintMask& out, std::string* error);

  static int CountBit(uint64_t word);

  // Sets up the brush windows and the block grid. Fails, with the reason, when
  // the brush sides are odd or below 8, its pixel count does not match them,
  // or the canvas sides are not positive multiples of 8. A failed setup leaves
  // the coverage empty: stamps then touch nothing.
  bool Setup(const Pixels& brushPixels, int brushCol, int brushRow, int canvasCol, int canvasRow,
             std::string* error);
  bool IsReady() const { return ready_; }

  // A mask fits when its sides equal the canvas's.
  bool Fits(const PaintMask& mask) const;
  // Starts a layer: every block becomes the inverted mask word, so pixels
  // outside the region count as covered from the start. A mask that does not
  // fit is refused (false) and nothing changes.
  bool BeginLayer(const PaintMask& mask);

  // Stamps the brush centred on canvas pixel (a, b); true when the count changed.
  bool StampAtPixel(int a, int b);
  // The centre pixel of a point in canvas units around the canvas centre,
  // rounded half to even.
  void PixelOf(float px, float py, int& a, int& b) const;

  // The stamp points of a stroke in canvas units: the new point alone when the
  // two are at most maxDistance apart, else n = ceil(distance / maxDistance)
  // even steps ending on the new point (the old point is not stamped again).
  static std::vector<platform::Vector2> StrokeStamps(platform::Vector2 last, platform::Vector2 position,
                                                     float maxDistance);

  // (covered - outside) / (total - outside): the region's covered share.
  float Ratio() const;
  bool IsFilled() const { return Ratio() >= FILL_SUCCESS_RATIO; }

  // ---- fields, named as the canvas names them
  int brushCol = 0, brushRow = 0;
  // (brushRow + 7) x (brushCol + 7) windows, entry [r, c] at r*(brushCol + 7) + c:
  // the 8x8 window whose top-right pixel is brush pixel (row r, column c).
  std::vector<uint64_t> brushMap;
  int canvasCol = 0, canvasRow = 0;
  int canvasGroupCol = 0, canvasGroupRow = 0;
  std::vector<uint64_t> canvasMap;
  std::vector<int> canvasBitCountCache;
  int canvasBitCount = 0;
  int canvasMaskBitCount = 0;
  int canvasBitTotal = 0;
  float canvasSize = 0;  // canvasRow / brushRow: canvas side in brush heights

  uint64_t BrushWindow(int r, int c) const { return brushMap[static_cast<size_t>(r) * (brushCol + 7) + c]; }

 private:
  bool ready_ = false;
};

}  // namespace Paint
