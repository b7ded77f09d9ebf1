#pragma once
// A cut-and-paint level loaded in a fresh headless engine and begun as the
// level loop begins it, and a finger on the board: it presses, drags and
// releases at board points (x, z), seen through the level's camera.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "games/cutandpaint/CutAndPaint.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneLoader.h"
#include "platform/input/Input.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/render/Camera.h"
#include "support/TestEngine.h"

namespace cutandpaint_test {

using platform::Vector3;
using State = CutAndPaint::Game::State;

constexpr float kDt = 0.02f;

inline platform::EngineOptions Options() {
  platform::EngineOptions eo;
  eo.headless = true;
  eo.httpTransport = std::make_shared<platform::FakeHttpTransport>();
  return eo;
}

class Level {
 public:
  explicit Level(const std::string& scene) : engine_(Options()) {
    engine_->scenes().LoadNow(scene, platform::LoadSceneMode::Single);
    engine_.Step(1, kDt);
    game = platform::FindObjectOfType<CutAndPaint::Game>(true);
    if (game) game->BeginGame(false);
  }

  void Step(int frames = 1) { engine_.Step(frames, kDt); }

  template <class F>
  int StepUntil(F done, int maxFrames) {
    int n = 0;
    while (n < maxFrames && !done()) {
      Step();
      ++n;
    }
    return n;
  }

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

  CutAndPaint::Game* game = nullptr;

 private:
  static void Inject(platform::PointerSample::Kind kind, float x, float z) {
    platform::Camera* cam = platform::Camera::main();
    if (!cam) return;
    const Vector3 screen = cam->WorldToScreenPoint(Vector3(x, 0, z));
    platform::PointerSample s;
    s.pointerId = 0;
    s.kind = kind;
    s.position = platform::Vector2(screen.x, screen.y);
    platform::Input::InjectPointer(s);
  }

  testing_support::TestEngine engine_;
};

}  // namespace cutandpaint_test
