#pragma once
// A cut-and-paint level loaded in a fresh headless engine and begun as the
// level loop begins it, and a finger on the board: it presses, drags and
// releases at board points (x, z), seen through the level's camera.
#include <gtest/gtest.h>

#include <string>

#include "games/cutandpaint/CutAndPaint.h"
#include "support/SteppedLevel.h"

namespace cutandpaint_test {

using platform::Vector3;
using State = CutAndPaint::Game::State;

constexpr float kDt = 0.02f;

class Level : public testing_support::SceneLevel<CutAndPaint::Game> {
 public:
  explicit Level(const std::string& scene) : SceneLevel(scene, kDt) {}

  void Press(float x, float z) { Inject(platform::PointerSample::Kind::Down, x, z); }
  void MoveTo(float x, float z) { Inject(platform::PointerSample::Kind::Move, x, z); }
  void Release(float x = 0, float z = -3.6f) { Inject(platform::PointerSample::Kind::Up, x, z); }

  // Cuts every path with a held finger and waits for the first layer's spray.
  bool CutAndWaitForPaint() {
    StepUntil([&] { return game->state == State::UP; }, 200);
    Press(0, -3.6f);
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

 private:
  static void Inject(platform::PointerSample::Kind kind, float x, float z) {
    testing_support::InjectPointerAt(kind, Vector3(x, 0, z));
  }
};

}  // namespace cutandpaint_test
