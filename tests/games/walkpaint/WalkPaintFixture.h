#pragma once
// A walk-and-paint level loaded in a fresh headless engine, begun as the level
// loop begins it, and a finger that steers the character like a player: it
// presses once on the floor and keeps its drag offset pointing at the next
// point of a route.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/GameApplication.h"
#include "games/walkpaint/WalkPaint.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneLoader.h"
#include "platform/input/Input.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/render/Camera.h"
#include "support/TestEngine.h"

namespace walkpaint_test {

using platform::Vector2;
using platform::Vector3;

constexpr float kDt = 0.02f;

inline platform::EngineOptions Options() {
  platform::EngineOptions eo;
  eo.headless = true;
  eo.httpTransport = std::make_shared<platform::FakeHttpTransport>();
  return eo;
}

class Level {
 public:
  explicit Level(const std::string& scene, bool showEasterEgg = false) : engine_(Options()) {
    GameApplication* app = GameApplication::Instance();
    app->showEasterEgg = showEasterEgg;
    engine_->scenes().LoadNow(scene, platform::LoadSceneMode::Single);
    engine_.Step(1, kDt);
    game = platform::FindObjectOfType<WalkPaint::Game>(true);
    if (game) game->BeginGame(false);
  }

  void Step(int frames = 1) { engine_.Step(frames, kDt); }

  // Steps until `done` or `maxFrames`; the frames stepped.
  template <class F>
  int StepUntil(F done, int maxFrames) {
    int n = 0;
    while (n < maxFrames && !done()) {
      Step();
      ++n;
    }
    return n;
  }

  WalkPaint::Character* character() const { return game ? game->character.get() : nullptr; }

  // One frame of steering toward `target` (a world point on the floor).
  void SteerToward(Vector3 target) {
    platform::Camera* cam = platform::Camera::main();
    if (!cam || !character()) return;
    if (!pressed_) {
      press_ = Vector3(0, 0, -1.6f);
      Inject(platform::PointerSample::Kind::Down, cam->WorldToScreenPoint(press_));
      pressed_ = true;
      return;
    }
    Vector3 to = target - character()->transform()->position();
    to.y = 0;
    if (to.magnitude() < 1e-4f) return;
    Inject(platform::PointerSample::Kind::Move, cam->WorldToScreenPoint(press_ + to.normalized()));
  }

  void Release() {
    if (!pressed_) return;
    if (platform::Camera* cam = platform::Camera::main())
      Inject(platform::PointerSample::Kind::Up, cam->WorldToScreenPoint(press_));
    pressed_ = false;
  }

  // Walks the route in a loop, one frame per call, while the game draws.
  bool WalkRoute(const std::vector<Vector3>& route) {
    if (!game || game->state != WalkPaint::Game::State::DRAW || route.empty()) return false;
    Vector3 at = character()->transform()->position();
    Vector3 goal = route[next_ % route.size()];
    if (Vector3(goal.x - at.x, 0, goal.z - at.z).magnitude() < 0.06f) goal = route[++next_ % route.size()];
    SteerToward(goal);
    return true;
  }

  WalkPaint::Game* game = nullptr;

 private:
  static void Inject(platform::PointerSample::Kind kind, Vector3 screen) {
    platform::PointerSample s;
    s.pointerId = 0;
    s.kind = kind;
    s.position = Vector2(screen.x, screen.y);
    platform::Input::InjectPointer(s);
  }

  testing_support::TestEngine engine_;
  bool pressed_ = false;
  Vector3 press_;
  size_t next_ = 0;
};

// A closed route of `corners` points on a circle of radius r around the floor centre.
inline std::vector<Vector3> Circle(float r, int corners, float startDegrees = 90) {
  std::vector<Vector3> out;
  for (int i = 0; i < corners; ++i) {
    const float a = (startDegrees + 360.0f * i / corners) * 3.14159265f / 180.0f;
    out.emplace_back(r * std::cos(a), 0, r * std::sin(a));
  }
  return out;
}

}  // namespace walkpaint_test
