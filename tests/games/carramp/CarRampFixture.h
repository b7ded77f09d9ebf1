#pragma once
// A car-ramp level in a fresh headless engine, begun as the level loop begins
// it, stepped at 60 frames a second, with a finger that presses on the touch
// zone, drags sideways and lets go like a player.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/GameApplication.h"
#include "games/carramp/CarRamp.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneLoader.h"
#include "platform/render/Camera.h"
#include "support/SteppedLevel.h"

namespace carramp_test {

using platform::Vector2;
using platform::Vector3;

constexpr float kDt = 1.0f / 60.0f;

class Level : public testing_support::SteppedEngine {
 public:
  explicit Level(const std::string& scene, bool showEasterEgg = false, bool begin = true) : SteppedEngine(kDt) {
    GameApplication* app = GameApplication::Instance();
    app->showEasterEgg = showEasterEgg;
    app->SetShowGiftView(false);
    engine_->scenes().LoadNow(scene, platform::LoadSceneMode::Single);
    Step();
    game = platform::FindObjectOfType<CarRamp::Game>(true);
    if (game && begin) Begin();
  }

  void Begin() {
    game->BeginGame(false);
    Step();
  }

  CarRamp::Car* car() const { return game ? game->car.get() : nullptr; }
  CarRamp::Car::State state() const { return car() ? car()->state : CarRamp::Car::State::RUN; }

  // The finger, in screen pixels: pressed at the screen's centre (or at a
  // height given as a share of the screen's), moved sideways by dx from there.
  void Press(float heightShare = 0.5f) {
    pressAt_ = Vector2(ScreenSize().x * 0.5f, ScreenSize().y * heightShare);
    Inject(platform::PointerSample::Kind::Down, pressAt_);
  }
  void DragBy(float dxPixels) { Inject(platform::PointerSample::Kind::Move, pressAt_ + Vector2(dxPixels, 0)); }
  void Release() { Inject(platform::PointerSample::Kind::Up, pressAt_); }

  CarRamp::Game* game = nullptr;

 private:
  static Vector2 ScreenSize() {
    platform::Camera* cam = platform::Camera::main();
    return cam ? Vector2(cam->pixelWidth(), cam->pixelHeight()) : Vector2(540, 960);
  }
  Vector2 pressAt_{270, 480};
  static void Inject(platform::PointerSample::Kind kind, Vector2 screen) { testing_support::InjectPointer(kind, screen, 0); }
};

}  // namespace carramp_test
