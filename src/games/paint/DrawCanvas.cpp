#include "games/paint/DrawCanvas.h"

namespace Paint {

bool ReadPixels(platform::Texture* texture, Pixels& out, std::string* error) {
  out.clear();
  auto* t2d = dynamic_cast<platform::Texture2D*>(texture);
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

}  // namespace Paint
