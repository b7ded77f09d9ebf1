// The zone map a canvas builds when it is created: which zone a texture
// coordinate falls in, overlaps, and masks that do not fit the canvas.
#include "InkFixture.h"

#include <fstream>

#include "platform/core/Json.h"
#include "lumafox_paths.h"

namespace {

using ink_test::Level;
using platform::Vector2;

platform::Json SceneTree(const std::string& name) {
  std::ifstream in(std::string(LUMAFOX_BUILD_RESOURCES) + "/Scenes/" + name + ".scene.json");
  return platform::Json::parse(in);
}

platform::Json& CanvasOf(platform::Json& tree) {
  for (auto& o : tree["objects"]) {
    if (!o.contains("components")) continue;
    for (auto& c : o["components"])
      if (c.value("$type", "") == "InkGame.DrawCanvas") return c;
  }
  throw std::runtime_error("no canvas");
}

TEST(InkZones, ALaterZoneTakesTheOverlapAndAMaskOfAnotherSizeIsLeftOut) {
  platform::Json tree = SceneTree("Ink_2");
  platform::Json& canvas = CanvasOf(tree);
  auto zone = [](const char* mask, const char* colour) {
    return platform::Json{{"mask", {{"$asset", std::string("Textures/Generated/Ink/") + mask}}}, {"color", colour},
                          {"curColorId", -1}};
  };
  // The first level's sky (all but its sun and hill); the house's wall, a
  // rectangle across the sky and the sun's lower half; the 256-pixel brush,
  // which is not the canvas's 512.
  canvas["fillMasks"] = platform::Json::array({zone("L1_Zone0", "#FF0000"), zone("L4_Zone2", "#00FF00"),
                                               zone("Brush", "#0000FF")});
  Level level(tree, "InkZonesTest");
  ASSERT_EQ(level.canvas->fillMasks.size(), 2u) << "the brush-sized mask is left out";
  EXPECT_EQ(level.canvas->drawColors.size(), 2u);
  struct Case {
    Vector2 uv;
    int zone;
    const char* what;
  };
  for (const Case& c : std::vector<Case>{{{0.05f, 0.95f}, 0, "the first zone alone"},
                                         {{0.25f, 0.5f}, 1, "both: the later zone"},
                                         {{0.5f, 0.5f}, 1, "the second alone"},
                                         {{0.5f, 0.7f}, -1, "neither"},
                                         {{-0.3f, 1.7f}, 0, "outside the canvas: the nearest edge pixel"}}) {
    EXPECT_EQ(level.canvas->FindMaskIndex(c.uv), c.zone) << c.what;
  }
  level.Open();
  EXPECT_EQ(level.Held(), (std::vector<int>{-1, -1})) << "no opening colour: both open empty";
}

}  // namespace
