#pragma once
// A colour-fill level in a fresh headless engine, begun as the level loop
// begins it, with a finger that taps zones where a player would: on the
// picture, through the engine's pointer input.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "games/ink/DrawCanvas.h"
#include "games/ink/Dropper.h"
#include "games/ink/Game.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneLoader.h"
#include "platform/render/Camera.h"
#include "support/SteppedLevel.h"
#include "support/TestEngine.h"

namespace ink_test {

using platform::Vector2;
using platform::Vector3;

constexpr float kDt = 0.02f;

inline platform::EngineOptions Options(uint64_t seed) {
  platform::EngineOptions eo = testing_support::HeadlessOptions();
  eo.randomSeed = seed;
  return eo;
}

// The level's start with the random source seeded by `seed`; `beforeBegin` may
// change the level's settings after its objects are created and before it begins.
inline testing_support::LevelSetup<InkGame::Game> Setup(uint64_t seed,
                                                        std::function<void(InkGame::Game&)> beforeBegin = {}) {
  testing_support::LevelSetup<InkGame::Game> setup;
  setup.beforeBegin = std::move(beforeBegin);
  setup.options = Options(seed);
  return setup;
}

class Level : public testing_support::SceneLevel<InkGame::Game> {
 public:
  explicit Level(const std::string& scene, const std::function<void(InkGame::Game&)>& beforeBegin = {},
                 uint64_t seed = 12345)
      : SceneLevel(scene, kDt, Setup(seed, beforeBegin)) {
    Found();
  }
  // A level from a scene tree.
  Level(const platform::Json& tree, const std::string& name) : SceneLevel(tree, name, kDt, Setup(12345)) { Found(); }

  // Steps until the opening fill has given every zone its colour.
  void Open() {
    for (int i = 0; i < 100 && canvas->IsSettingUp(); ++i) Step();
    ASSERT_FALSE(canvas->IsSettingUp());
  }

  // Steps until no pour or suck animates.
  void Settle() {
    for (int i = 0; i < 200 && (canvas->IsFilling() || game->isDrawing); ++i) Step();
  }

  // A texture coordinate well inside the zone, found through the zone lookup.
  Vector2 ZoneUv(int zone) const {
    constexpr int n = 64;
    for (int y = 2; y < n - 2; ++y)
      for (int x = 2; x < n - 2; ++x) {
        bool inside = true;
        for (int dy = -2; dy <= 2 && inside; ++dy)
          for (int dx = -2; dx <= 2 && inside; ++dx)
            inside = canvas->FindMaskIndex(Uv(x + dx, y + dy, n)) == zone;
        if (inside) return Uv(x, y, n);
      }
    ADD_FAILURE() << "no inland point in zone " << zone;
    return {0.5f, 0.5f};
  }

  // The world point of a texture coordinate on the shown picture.
  Vector3 World(Vector2 uv) const {
    platform::Transform* picture = canvas->transform()->Find("Picture");
    return picture->TransformPoint(Vector3(uv.x - 0.5f, uv.y - 0.5f, 0));
  }

  // A press and release at a world point, as the level replayer taps.
  void Tap(Vector3 world) {
    ASSERT_NE(platform::Camera::main(), nullptr);
    testing_support::TapAt(world, [this] { Step(); });
  }
  void TapZone(int zone) { Tap(World(ZoneUv(zone))); }

  // The colour index each zone holds.
  std::vector<int> Held() const {
    std::vector<int> out;
    for (const auto& z : canvas->fillMasks) out.push_back(z.isColored ? z.curColorId : -1);
    return out;
  }

  InkGame::DrawCanvas* canvas = nullptr;
  InkGame::Dropper* dropper = nullptr;

 private:
  static Vector2 Uv(int x, int y, int n) { return {(x + 0.5f) / n, (y + 0.5f) / n}; }

  void Found() {
    ASSERT_NE(game, nullptr);
    canvas = game->drawCanvas.get();
    dropper = game->dropper.get();
    ASSERT_NE(canvas, nullptr);
  }
};

}  // namespace ink_test
