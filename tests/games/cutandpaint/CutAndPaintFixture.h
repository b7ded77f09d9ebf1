#pragma once
// A cut-and-paint level loaded in a fresh headless engine and begun as the
// level loop begins it, with the cutting kinds' finger on the board, which
// cuts the piece out and then sprays it row by row.
#include <gtest/gtest.h>

#include <string>

#include "games/cutandpaint/CutAndPaint.h"
#include "support/SteppedLevel.h"

namespace cutandpaint_test {

using platform::Vector3;
using State = CutAndPaint::Game::State;

constexpr float kDt = 0.02f;

class Level : public testing_support::BoardLevel<CutAndPaint::Game> {
 public:
  explicit Level(const std::string& scene) : BoardLevel(scene, kDt) {}

  // Cuts every path with a held finger and waits for the first layer's spray.
  bool CutAndWaitForPaint() {
    StepUntil([&] { return game->state == State::UP; }, 200);
    Press();
    StepUntil([&] { return game->state == State::END; }, 4000);
    Release();
    StepUntil([&] { return game->state == State::DRAW; }, 400);
    Step();
    return game->state == State::DRAW;
  }

  // Sweeps the board row by row between the given bounds, one stroke a row.
  void Sweep(float x0, float x1, float z0, float z1, float rowGap = 0.35f) {
    bool right = true;
    for (float z = z0; z <= z1; z += rowGap) {
      const float a = right ? x0 : x1, b = right ? x1 : x0;
      Press(a, z);
      Step();
      for (int i = 1; i <= 12; ++i) {
        MoveTo(a + (b - a) * i / 12.0f, z);
        Step();
      }
      Release(b, z);
      Step();
      right = !right;
    }
  }
};

}  // namespace cutandpaint_test
