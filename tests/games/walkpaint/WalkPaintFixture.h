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
#include "platform/core/GameObject.h"
#include "platform/core/SceneLoader.h"
#include "platform/render/Camera.h"
#include "support/SteppedLevel.h"

namespace walkpaint_test {

using platform::Vector2;
using platform::Vector3;

constexpr float kDt = 0.02f;

// The level's start with the game's Easter-egg setting as given.
inline testing_support::LevelSetup<WalkPaint::Game> Setup(bool showEasterEgg) {
  testing_support::LevelSetup<WalkPaint::Game> setup;
  setup.beforeLoad = [showEasterEgg] { GameApplication::Instance()->showEasterEgg = showEasterEgg; };
  return setup;
}

class Level : public testing_support::SceneLevel<WalkPaint::Game> {
 public:
  explicit Level(const std::string& scene, bool showEasterEgg = false)
      : SceneLevel(scene, kDt, Setup(showEasterEgg)) {}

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

 private:
  static void Inject(platform::PointerSample::Kind kind, Vector3 screen) {
    testing_support::InjectPointer(kind, Vector2(screen.x, screen.y), 0);
  }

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
