// promo-default cp_def.json <resources dir>
//
// Writes the built-in cross-promotion campaign: "cp_def.bin", the compact JSON
// of the campaign record, and "cp_def_img.bin", its sprite sheet as PNG bytes
// (a grid of square cells, frames left to right from the top row). The
// campaign is authored in cp_def.json under "response"; "image" describes the
// sheet. Keys the campaign record does not know are refused.
#include <cmath>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "Paint.h"
#include "foundation/records/RecordJson.h"
#include "online/crosspromo/CrossPromoRecords.h"
#include "platform/core/Json.h"
#include "platform/storage/Files.h"

namespace fs = std::filesystem;
using namespace assetgen;

namespace {

// One frame: a tile with a pin sliding out and a heart that grows as it goes.
void PaintCell(Canvas& sheet, int x0, int y0, int cell, float t, const platform::Json& image) {
  Canvas c(cell, cell);
  const float s = static_cast<float>(cell);
  c.FillGradient(RoundRect({s / 2, s / 2}, {s * 0.47f, s * 0.47f}, s * 0.16f),
                 Hex(image.value("background", std::string("#3fb8f0"))),
                 Hex(image.value("backgroundBottom", std::string("#2a7fd4"))));
  const float pull = s * 0.28f * t;
  c.FillShaded(Capsule({s * 0.2f + pull, s * 0.3f}, {s * 0.62f + pull, s * 0.3f}, s * 0.05f),
               Hex(image.value("pin", std::string("#f5c542"))), 2.0f, Hex("#8a6a12"), s);
  c.FillShaded(Circle({s * 0.2f + pull, s * 0.3f}, s * 0.08f), Hex(image.value("pin", std::string("#f5c542"))), 2.0f,
               Hex("#8a6a12"), s);
  const float beat = 0.55f + 0.35f * std::sin(t * 3.14159265f);
  c.FillShaded(Heart({s * 0.5f, s * 0.64f}, s * 0.42f * beat), Hex(image.value("heart", std::string("#ff5d8f"))), 2.0f,
               Hex("#a3234f"), s);
  sheet.Blit(c, x0, y0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: promo-default cp_def.json <resources dir>\n";
    return 2;
  }
  const fs::path in = argv[1], outDir = argv[2];
  auto text = platform::ReadFileText(in);
  if (!text) {
    std::cerr << "promo-default: cannot read " << in << "\n";
    return 1;
  }
  platform::Json doc = platform::Json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("response") || !doc.contains("image")) {
    std::cerr << "promo-default: " << in << ": expected an object with \"response\" and \"image\"\n";
    return 1;
  }

  std::string responseText;
  try {
    std::vector<std::string> unknown;
    LumaFox::CrossPromoResponse response;
    LumaFox::Records::FromJson(doc["response"], response, &unknown);
    if (!unknown.empty()) {
      for (const auto& key : unknown) std::cerr << "promo-default: " << in << ": unknown key response." << key << "\n";
      return 1;
    }
    responseText = LumaFox::Records::ToJsonText(response);
  } catch (const std::exception& e) {
    std::cerr << "promo-default: " << in << ": " << e.what() << "\n";
    return 1;
  }

  const platform::Json& image = doc["image"];
  const int cell = image.value("cellSize", 128), columns = image.value("columns", 4), rows = image.value("rows", 2);
  if (cell <= 0 || columns <= 0 || rows <= 0) {
    std::cerr << "promo-default: " << in << ": cellSize, columns and rows must be positive\n";
    return 1;
  }
  Canvas sheet(cell * columns, cell * rows);
  const int frames = columns * rows;
  for (int f = 0; f < frames; ++f)
    PaintCell(sheet, (f % columns) * cell, (f / columns) * cell, cell, frames > 1 ? static_cast<float>(f) / (frames - 1) : 0.0f,
              image);

  if (!platform::CreateDirectories(outDir)) {
    std::cerr << "promo-default: cannot create " << outDir << "\n";
    return 1;
  }
  const fs::path dataPath = outDir / "cp_def.bin", imagePath = outDir / "cp_def_img.bin";
  if (!platform::WriteFileAtomic(dataPath, std::vector<uint8_t>(responseText.begin(), responseText.end()))) {
    std::cerr << "promo-default: cannot write " << dataPath << "\n";
    return 1;
  }
  // The painter writes PNG files; the image file keeps the bytes under its own name.
  const fs::path png = outDir / ".cp_def_img.png";
  if (!sheet.WritePng(png.string())) {
    std::cerr << "promo-default: cannot write " << png << "\n";
    return 1;
  }
  std::error_code ec;
  fs::rename(png, imagePath, ec);
  if (ec) {
    std::cerr << "promo-default: cannot write " << imagePath << ": " << ec.message() << "\n";
    return 1;
  }
  return 0;
}
