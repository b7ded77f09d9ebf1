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

// The largest width or height decoded.
inline constexpr int kMaxImageSide = 4096;

enum class ImageFormat { Unknown, Png, Jpeg };

struct ImageInfo {
  ImageFormat format = ImageFormat::Unknown;
  int width = 0, height = 0;
};

// The format by its signature (the first bytes); Unknown for anything else.
ImageFormat SniffImageFormat(const void* data, size_t size);
// Reads the header only: true for a PNG or JPEG image of at most
// kMaxImageSide x kMaxImageSide pixels; false (with a reason) otherwise. The
// sizes are filled in whenever the header could be read.
bool ReadImageInfo(const void* data, size_t size, ImageInfo& info, std::string* error = nullptr);

// Decodes a PNG or JPEG image from memory once ReadImageInfo accepts it;
// false (with a reason) when the bytes are not such an image.
bool DecodeImage(const void* data, size_t size, ImageData& out, std::string* error = nullptr);
bool LoadImageFile(const std::filesystem::path& file, ImageData& out, std::string* error = nullptr);
// PNG bytes of the image (rows written top-down as the format wants).
std::string EncodePng(const ImageData& image);
bool WritePngFile(const std::filesystem::path& file, const ImageData& image);

}  // namespace platform
