/*
 * Turns PNG and JPEG bytes into bottom-up RGBA pixels, and such pixels back into PNG bytes.
 * Loading runs from the file through a signature check and a header check to the stb decoder, so
 * an unsuitable image is turned away before its pixels are decoded. Saving encodes fully in memory
 * first and then writes the file. Rows are flipped in both directions, because files hold the top
 * row first. Failures are reported through return values, with an optional reason when reading.
 */
#include "platform/render/ImageIO.h"

#include <cstring>
#include <fstream>
#include <sstream>

// The implementations are compiled here with internal linkage, so another
// module that also embeds stb cannot clash with these symbols.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
// Only the formats the game's images use: no decoder for formats without a
// signature (a headerless TGA) can be reached by bytes from outside.
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
// Must be defined before stb_image.h is included, since the library's code reads it as it is
// compiled below.
#define STBI_MAX_DIMENSIONS 4096
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace platform {

// A macro and a constant hold the same limit; the build stops if only one of them is changed.
static_assert(kMaxImageSide == STBI_MAX_DIMENSIONS);

// The length is tested before the bytes are read, so null, empty or very short input gives
// Unknown.
ImageFormat SniffImageFormat(const void* data, size_t size) {
  const auto* b = static_cast<const uint8_t*>(data);
  static constexpr uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
  if (b && size >= 8 && std::memcmp(b, kPng, 8) == 0) return ImageFormat::Png;
  if (b && size >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff) return ImageFormat::Jpeg;
  return ImageFormat::Unknown;
}

// Fills info step by step: the format first, then the sizes. An image of 5000 x 10 is refused, yet
// info still tells its sizes, which a caller can use in a message.
bool ReadImageInfo(const void* data, size_t size, ImageInfo& info, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  if (!data || size == 0) return fail("no image data");
  // stb takes the length as an int; this is the largest one, so the casts below cannot overflow.
  if (size > 0x7fffffff) return fail("the image file is too large");
  info.format = SniffImageFormat(data, size);
  if (info.format == ImageFormat::Unknown) return fail("not a PNG or JPEG image");
  int w = 0, h = 0, n = 0;
  if (!stbi_info_from_memory(static_cast<const stbi_uc*>(data), static_cast<int>(size), &w, &h, &n))
    return fail(stbi_failure_reason() ? stbi_failure_reason() : "the image header cannot be read");
  if (w <= 0 || h <= 0) return fail("the image has no pixels");
  info.width = w;
  info.height = h;
  // Checked after the sizes are stored, so that they reach the caller even on refusal.
  if (w > kMaxImageSide || h > kMaxImageSide) return fail("the image is larger than 4096 x 4096 pixels");
  return true;
}

// Leaves out untouched when the header check or the decoder fails.
bool DecodeImage(const void* data, size_t size, ImageData& out, std::string* error) {
  int w = 0, h = 0, n = 0;
  // The header is read first: only PNG and JPEG, and only up to the size cap,
  // ever reach the decoder's allocation.
  ImageInfo info;
  if (!ReadImageInfo(data, size, info, error)) return false;
  // The final 4 asks for four channels whatever the file holds, so each pixel matches a Color32; n
  // receives the file's own channel count and is not used.
  stbi_uc* px = stbi_load_from_memory(static_cast<const stbi_uc*>(data), static_cast<int>(size), &w, &h, &n, 4);
  if (!px) {
    if (error) *error = stbi_failure_reason() ? stbi_failure_reason() : "not an image";
    return false;
  }
  out.width = w;
  out.height = h;
  // Rows are copied in reverse: with h = 3, file row 0 lands in row 2 and file row 2 in row 0.
  out.pixels.resize(static_cast<size_t>(w) * h);
  // Files store the top row first; textures keep the bottom row first.
  for (int y = 0; y < h; ++y)
    std::memcpy(&out.pixels[static_cast<size_t>(h - 1 - y) * w], px + static_cast<size_t>(y) * w * 4,
                static_cast<size_t>(w) * 4);
  // The buffer belongs to stb and is released only once its rows have been copied.
  stbi_image_free(px);
  return true;
}

// Reads the whole file into memory before decoding. An empty file opens normally and then fails
// with "no image data".
bool LoadImageFile(const std::filesystem::path& file, ImageData& out, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open file";
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  std::string bytes = ss.str();
  return DecodeImage(bytes.data(), bytes.size(), out, error);
}

namespace {
// Write callback for stb: context is the output string, and appending keeps the bytes in order
// however many calls deliver them.
void AppendBytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}
}  // namespace

// An empty string means failure, which WritePngFile relies on.
std::string EncodePng(const ImageData& image) {
  std::string out;
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() < static_cast<size_t>(image.width) * image.height)
    return out;
  // The flip goes into a copy, as the caller's image is const. Pixels beyond width * height are
  // ignored.
  std::vector<Color32> flipped(static_cast<size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y)
    std::memcpy(&flipped[static_cast<size_t>(y) * image.width],
                &image.pixels[static_cast<size_t>(image.height - 1 - y) * image.width],
                static_cast<size_t>(image.width) * 4);
  // The last argument is the length of a row in bytes, with no padding: 8 for a width of 2.
  stbi_write_png_to_func(AppendBytes, &out, image.width, image.height, 4, flipped.data(), image.width * 4);
  return out;
}

bool WritePngFile(const std::filesystem::path& file, const ImageData& image) {
  std::string bytes = EncodePng(image);
  // Encoding comes before the file is opened, so an invalid image does not truncate an existing
  // file.
  if (bytes.empty()) return false;
  std::error_code ec;
  // The error code keeps this from throwing on a file system error; if the folder is still
  // missing, opening the file below fails.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace platform
