/*
 * Keeps a bitmap of painted canvas pixels and a running count of them, so progress is known
 * without scanning the canvas. Setup must succeed first: it turns the brush into ready-shifted
 * 64-bit windows and sizes the block grid. BeginLayer then loads a mask from BuildMask and stores
 * the count of pixels outside the region as a baseline. Strokes flow from StrokeStamps through
 * PixelOf to StampAtPixel, which ORs windows into blocks and adjusts the count. Ratio subtracts
 * the baseline from that count.
 */
#include "games/paint/PaintCoverage.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace Paint {

namespace {

// Returns false so that a caller can store the reason and leave in one statement; a null error
// drops the reason.
bool Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

std::string Sides(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

}  // namespace

int PaintCoverage::CountBit(uint64_t word) { return std::popcount(word); }

bool PaintCoverage::BuildMask(const Pixels& pixels, int width, int height, PaintMask& out, std::string* error) {
  // Cleared before the checks, so a refused mask never keeps words from an earlier build.
  out = PaintMask{};
  if (width <= 0 || height <= 0 || width % 8 != 0 || height % 8 != 0)
    return Fail(error, "mask sides " + Sides(width, height) + " are not multiples of 8");
  if (pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
    return Fail(error, "mask has " + std::to_string(pixels.size()) + " pixels, not " + Sides(width, height));
  const int groupCol = width / 8;
  out.width = width;
  out.height = height;
  out.words.assign(static_cast<size_t>(groupCol) * (height / 8), 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (pixels[static_cast<size_t>(x) + static_cast<size_t>(width) * y].r != MASK_RED) continue;
      // Picks the block with the divisions and the bit with the remainders: in a 16-wide mask,
      // pixel (10, 3) is bit 2 + 8 * 3 = 26 of block 1.
      out.words[static_cast<size_t>(x / 8) + static_cast<size_t>(groupCol) * (y / 8)] |= uint64_t{1}
                                                                                        << ((x % 8) + 8 * (y % 8));
      ++out.regionPixels;
    }
  if (out.regionPixels == 0) {
    // The sides are already filled in here, so the mask is emptied again; with zero sides it
    // cannot pass Fits.
    out = PaintMask{};
    return Fail(error, "mask has no pixel of the region colour (red 255)");
  }
  return true;
}

bool PaintCoverage::Setup(const Pixels& brushPixels, int col, int row, int cCol, int cRow, std::string* error) {
  // Everything is reset before the arguments are checked, which is what makes a failed second
  // Setup leave no trace of the first.
  ready_ = false;
  brushCol = brushRow = canvasCol = canvasRow = canvasGroupCol = canvasGroupRow = 0;
  brushMap.clear();
  canvasMap.clear();
  canvasBitCountCache.clear();
  canvasBitCount = canvasMaskBitCount = canvasBitTotal = 0;
  canvasSize = 0;
  // Even sides let StampAtPixel split the brush into equal halves. At least 8 means the brush
  // can't lie strictly inside a block, touching neither edge; the window choice there relies on
  // that.
  if (col < 8 || row < 8 || col % 2 != 0 || row % 2 != 0)
    return Fail(error, "brush sides " + Sides(col, row) + " must be even and at least 8");
  if (brushPixels.size() != static_cast<size_t>(col) * static_cast<size_t>(row))
    return Fail(error, "brush has " + std::to_string(brushPixels.size()) + " pixels, not " + Sides(col, row));
  if (cCol <= 0 || cRow <= 0 || cCol % 8 != 0 || cRow % 8 != 0)
    return Fail(error, "canvas sides " + Sides(cCol, cRow) + " are not multiples of 8");

  brushCol = col;
  brushRow = row;
  // The 7 extra rows and columns hold windows that hang over the brush's top and right edges; they
  // start at zero, so the overhang paints nothing.
  const int rows = brushRow + 7, cols = brushCol + 7;
  brushMap.assign(static_cast<size_t>(rows) * cols, 0);
  auto at = [&](int r, int c) -> uint64_t& { return brushMap[static_cast<size_t>(r) * cols + c]; };
  // Any red above 0 makes a brush pixel solid, unlike a mask, where only 255 counts.
  for (int i = 0; i < brushRow; ++i)
    for (int j = 0; j < brushCol; ++j) at(i, j) = brushPixels[static_cast<size_t>(i) * brushCol + j].r != 0 ? 1 : 0;
  // Row pass: bit k of [i, j] holds pixel (i, j - 7 + k).
  for (int i = 0; i < rows; ++i) {
    uint64_t running = 0;
    for (int j = 0; j < cols; ++j) {
      // The shift right drops the pixel that leaves the window, and the new one enters at bit 7.
      // Overwriting in place works because entry j is read before it is written and not needed
      // again.
      running = (at(i, j) << 7) | (running >> 1);
      at(i, j) = running;
    }
  }
  // Column pass: byte m of [i, j] holds the row window of row i - 7 + m.
  for (int j = 0; j < cols; ++j) {
    uint64_t running = 0;
    for (int i = 0; i < rows; ++i) {
      running = (at(i, j) << 56) | (running >> 8);
      at(i, j) = running;
    }
  }
  // The row pass leaves only the low byte of each entry set, so the column
  // pass shifts whole row windows into place.

  canvasCol = cCol;
  canvasRow = cRow;
  canvasGroupCol = canvasCol / 8;
  canvasGroupRow = canvasRow / 8;
  canvasSize = static_cast<float>(canvasRow) / static_cast<float>(brushRow);
  const size_t blocks = static_cast<size_t>(canvasGroupCol) * canvasGroupRow;
  canvasMap.assign(blocks, 0);
  canvasBitCountCache.assign(blocks, 0);
  canvasBitTotal = static_cast<int>(64 * blocks);
  ready_ = true;
  return true;
}

bool PaintCoverage::Fits(const PaintMask& mask) const {
  return ready_ && mask.width == canvasCol && mask.height == canvasRow && mask.words.size() == canvasMap.size();
}

// Also discards all paint of the previous layer, since each block is overwritten rather than
// merged.
bool PaintCoverage::BeginLayer(const PaintMask& mask) {
  if (!Fits(mask)) return false;
  canvasBitCount = 0;
  for (size_t i = 0; i < canvasMap.size(); ++i) {
    canvasMap[i] = ~mask.words[i];
    canvasBitCountCache[i] = CountBit(canvasMap[i]);
    canvasBitCount += canvasBitCountCache[i];
  }
  // The baseline for Ratio: at this moment the covered pixels are exactly those outside the
  // region.
  canvasMaskBitCount = canvasBitCount;
  return true;
}

// Maps -canvasSize / 2 to pixel 0 and +canvasSize / 2 to the full side. With canvasSize 8 and 256
// columns, px = 1 gives 5 / 8 * 256 = 160. Points beyond the canvas give pixels beyond it, which
// StampAtPixel clips.
void PaintCoverage::PixelOf(float px, float py, int& a, int& b) const {
  // nearbyint rounds half to even in the default rounding mode.
  a = static_cast<int>(std::nearbyint(((px + canvasSize / 2) / canvasSize) * static_cast<float>(canvasCol)));
  b = static_cast<int>(std::nearbyint(((py + canvasSize / 2) / canvasSize) * static_cast<float>(canvasRow)));
}

bool PaintCoverage::StampAtPixel(int a, int b) {
  if (!ready_) return false;
  const int before = canvasBitCount;
  // Both ends are inclusive: a brush 8 wide at a = 10 covers columns 6 to 13.
  const int x0 = a - brushCol / 2, x1 = a + brushCol / 2 - 1;
  const int y0 = b - brushRow / 2, y1 = b + brushRow / 2 - 1;
  // Division truncates toward zero, so a brush ending at x1 = -3 still yields block 0; the
  // empty-overlap test in the loop skips it.
  const int j0 = std::max(x0 / 8, 0), j1 = std::min(x1 / 8, canvasGroupCol - 1);
  const int i0 = std::max(y0 / 8, 0), i1 = std::min(y1 / 8, canvasGroupRow - 1);
  for (int i = i0; i <= i1; ++i)
    for (int j = j0; j <= j1; ++j) {
      // The overlap of brush and block, in brush coordinates.
      const int sx = std::max(x0, 8 * j) - x0, ex = std::min(x1, 8 * j + 7) - x0;
      const int sy = std::max(y0, 8 * i) - y0, ey = std::min(y1, 8 * i + 7) - y0;
      if (ex < sx || ey < sy) continue;
      // Finds the brush column that falls on the block's last column, which may lie up to 7 past
      // the brush. For columns 6 to 13, block 0 has sx = 0, ex = 1 and takes c = 1; block 1 has sx
      // = 2, ex = 7 and takes c = 2 + 7 = 9, so its bit 0 is brush column 2, canvas column 8.
      const int c = (ex == brushCol - 1 && ex - sx < 7) ? sx + 7 : ex;
      const int r = (ey == brushRow - 1 && ey - sy < 7) ? sy + 7 : ey;
      const size_t k = static_cast<size_t>(i) * canvasGroupCol + j;
      canvasMap[k] |= BrushWindow(r, c);
      // Swaps the block's old share of the total for its new one, so overlapping stamps never
      // count a pixel twice.
      canvasBitCount -= canvasBitCountCache[k];
      canvasBitCountCache[k] = CountBit(canvasMap[k]);
      canvasBitCount += canvasBitCountCache[k];
    }
  // ORing can only add bits, so a difference means newly covered pixels.
  return canvasBitCount != before;
}

std::vector<platform::Vector2> PaintCoverage::StrokeStamps(platform::Vector2 last, platform::Vector2 position,
                                                           float maxDistance) {
  const float distance = (position - last).magnitude();
  // Written as negated comparisons so that a NaN distance or limit also ends here, as does a limit
  // of zero or less, before the division.
  if (!(distance > maxDistance) || !(maxDistance > 0)) return {position};
  const int n = static_cast<int>(std::ceil(distance / maxDistance));
  std::vector<platform::Vector2> out;
  out.reserve(static_cast<size_t>(n));
  // A distance of 1.2 with a limit of 0.5 gives n = 3: points at 1/3 and 2/3, then the exact end
  // point, free of rounding.
  for (int k = 1; k < n; ++k) out.push_back(last + (position - last) * (static_cast<float>(k) / static_cast<float>(n)));
  out.push_back(position);
  return out;
}

// With 4096 pixels, 3072 of them outside, a count of 3584 gives 512 / 1024 = 0.5. An empty grid
// gives 0, so it is not reported as filled.
float PaintCoverage::Ratio() const {
  const int region = canvasBitTotal - canvasMaskBitCount;
  if (region <= 0) return 0.0f;
  return static_cast<float>(canvasBitCount - canvasMaskBitCount) / static_cast<float>(region);
}

}  // namespace Paint
