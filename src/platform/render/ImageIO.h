#pragma once
// Decoding and encoding of image files (PNG, JPEG, ... through stb_image) into
// 8-bit RGBA pixels with rows bottom-up, the engine's texture order.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/math/Color32.h"

namespace platform {

struct ImageData {
  int width = 0, height = 0;
  std::vector<Color32> pixels;  // width * height, row 0 at the bottom
};

// Decodes a PNG/JPEG/... file image from memory; false (with a reason) when the
// bytes are not an image.
bool DecodeImage(const void* data, size_t size, ImageData& out, std::string* error = nullptr);
bool LoadImageFile(const std::filesystem::path& file, ImageData& out, std::string* error = nullptr);
// PNG bytes of the image (rows written top-down as the format wants).
std::string EncodePng(const ImageData& image);
bool WritePngFile(const std::filesystem::path& file, const ImageData& image);

}  // namespace platform
