#pragma once
// A shoe-cutting level loaded in a fresh headless engine and begun as the
// level loop begins it, with the cutting kinds' finger on the board.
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

class Level : public testing_support::BoardLevel<DrawShoe::Game> {
 public:
  explicit Level(const std::string& scene) : BoardLevel(scene, kDt) {}

  DrawShoe::Pencil* pencil() const { return game ? game->pencil.get() : nullptr; }
  DrawShoe::DrawShape* shape(int i) const { return game ? game->shapes[static_cast<size_t>(i)].get() : nullptr; }
};

}  // namespace drawshoe_test
