/*
 * Reads textures on the CPU for the paint count and decides whether a layer's region can be
 * counted on a given canvas.
 */
#include "games/paint/DrawCanvas.h"

namespace Paint {

bool ReadPixels(platform::Texture* texture, Pixels& out, std::string* error) {
  out.clear();
  auto* t2d = dynamic_cast<platform::Texture2D*>(texture);
  // A null texture fails the cast too and gets the same reason.
  if (!t2d) {
    if (error) *error = "not a plain texture";
    return false;
  }
  if (!t2d->isReadable()) {
    if (error) *error = "\"" + t2d->name + "\" is not readable";
    return false;
  }
  out = t2d->GetPixels32();
  return true;
}

// The checks run in order and the first failure wins; the empty branches leave the reason their
// helper wrote. On a size mismatch `out` is already built, so it may be used only after true.
bool CountLayerRegion(bool hasCanvas, int canvasW, int canvasH, platform::Texture* region, PaintMask& out,
                      std::string& error) {
  Pixels pixels;
  if (!hasCanvas) {
    error = "no canvas";
  } else if (!region) {
    error = "it has no mask";
  } else if (!ReadPixels(region, pixels, &error)) {
  } else if (!PaintCoverage::BuildMask(pixels, region->width(), region->height(), out, &error)) {
  } else if (out.width != canvasW || out.height != canvasH) {
    error = "the mask is " + std::to_string(out.width) + "x" + std::to_string(out.height) + " but the canvas is " +
            std::to_string(canvasW) + "x" + std::to_string(canvasH);
  } else {
    return true;
  }
  return false;
}

}  // namespace Paint
