// A road's paint: one of its colours, drawn when the road is created, paints
// the driven part; a road without colours keeps its material's own.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "games/shiproad/ShipRoadFixture.h"
#include "platform/core/Resources.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace {

using platform::Color;

// Turns a colour into text that a std::set can order and a failure message can print. Each channel
// is rounded to 0..255, so float noise does not split equal colours: orange (1, 0.5, 0.2) becomes
// "255,128,51". Alpha is left out of the key.
std::string Key(Color c) {
  return std::to_string(static_cast<int>(c.r * 255 + 0.5f)) + "," + std::to_string(static_cast<int>(c.g * 255 + 0.5f)) +
         "," + std::to_string(static_cast<int>(c.b * 255 + 0.5f));
}

// A road with a mesh and the road material, woken with `colors`.
ShipRoadGame::DrawCurve* PaintedRoad(const std::vector<Color>& colors) {
  platform::GameObject* go = platform::GameObject::Create("Road");
  // The object stays inactive while it is put together, so the road wakes only at SetActive(true),
  // with its points, mesh filter and colours in place. Colours set after waking would come too
  // late for the draw.
  go->SetActive(false);
  auto* filter = go->AddComponent<platform::MeshFilter>();
  auto* renderer = go->AddComponent<platform::MeshRenderer>();
  renderer->SetSharedMaterial(platform::Resources::Load<platform::Material>("Prefabs/ShipRoad/Materials/Road"));
  auto* road = go->AddComponent<ShipRoadGame::DrawCurve>();
  shiproad_test::LayStraight(road, 30);
  road->drawMeshFilter = filter;
  road->color = colors;
  go->SetActive(true);
  return road;
}

TEST(ShipRoadShape, TheDrivenPartTakesOneOfTheRoadsColours) {
  const Color orange(1, 0.5f, 0.2f, 1), pink(1, 0.3f, 0.6f, 1), sky(0.2f, 0.8f, 1, 1);
  struct Case {
    const char* name;
    std::vector<Color> colors;
  };
  const std::vector<Case> cases = {{"one colour", {pink}}, {"three colours", {orange, pink, sky}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    testing_support::TestEngine engine(shiproad_test::Options());
    std::set<std::string> allowed, seen;
    for (Color c : k.colors) allowed.insert(Key(c));
    // Forty roads make a missed colour very unlikely: if three colours are drawn evenly, a given
    // one stays away with a chance of (2/3)^40, about 1 in 11 million.
    for (int i = 0; i < 40; ++i) {
      ShipRoadGame::DrawCurve* road = PaintedRoad(k.colors);
      ASSERT_NE(road->drawMaterial.get(), nullptr);
      const std::string got = Key(road->drawMaterial->GetColor("_CutoffColor"));
      EXPECT_EQ(allowed.count(got), 1u) << got;
      seen.insert(got);
    }
    EXPECT_EQ(seen, allowed) << "every colour comes up";
  }
}

TEST(ShipRoadShape, ARoadWithoutColoursKeepsItsMaterialsPaint) {
  testing_support::TestEngine engine(shiproad_test::Options());
  auto* shared = platform::Resources::Load<platform::Material>("Prefabs/ShipRoad/Materials/Road");
  ASSERT_NE(shared, nullptr);
  // Read before the road exists, so that a road painting the shared material by mistake would show
  // up as a difference.
  const Color before = shared->GetColor("_CutoffColor");
  ShipRoadGame::DrawCurve* road = PaintedRoad({});
  ASSERT_NE(road->drawMaterial.get(), nullptr);
  EXPECT_EQ(Key(road->drawMaterial->GetColor("_CutoffColor")), Key(before));
}

}  // namespace
