#pragma once
// A shoe-cutting level loaded in a fresh headless engine and begun as the
// level loop begins it, and a finger that presses on the board and holds.
#include <gtest/gtest.h>

#include <string>

#include "games/drawshoe/DrawShoe.h"
#include "support/SteppedLevel.h"

namespace drawshoe_test {

using platform::Vector3;
using State = DrawShoe::Game::State;
using PencilState = DrawShoe::Pencil::State;

constexpr float kDt = 0.02f;

inline platform::EngineOptions Options() { return testing_support::HeadlessOptions(); }

class Level : public testing_support::SceneLevel<DrawShoe::Game> {
 public:
  explicit Level(const std::string& scene) : SceneLevel(scene, kDt) {}

  // The finger on the board below the shoe, where a player holds it.
  void Press() { testing_support::InjectPointerAt(platform::PointerSample::Kind::Down, Vector3(0, 0, -3.6f)); }
  void Release() { testing_support::InjectPointerAt(platform::PointerSample::Kind::Up, Vector3(0, 0, -3.6f)); }

  DrawShoe::Pencil* pencil() const { return game ? game->pencil.get() : nullptr; }
  DrawShoe::DrawShape* shape(int i) const { return game ? game->shapes[static_cast<size_t>(i)].get() : nullptr; }
};

}  // namespace drawshoe_test
