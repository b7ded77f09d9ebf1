#pragma once
// A shoe-cutting level loaded in a fresh headless engine and begun as the
// level loop begins it, and a finger that presses on the board and holds.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "games/drawshoe/DrawShoe.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneLoader.h"
#include "platform/input/Input.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/render/Camera.h"
#include "support/TestEngine.h"

namespace drawshoe_test {

using platform::Vector3;
using State = DrawShoe::Game::State;
using PencilState = DrawShoe::Pencil::State;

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
    game = platform::FindObjectOfType<DrawShoe::Game>(true);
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

  // The finger on the board below the shoe, where a player holds it.
  void Press() { Inject(platform::PointerSample::Kind::Down); }
  void Release() { Inject(platform::PointerSample::Kind::Up); }

  DrawShoe::Pencil* pencil() const { return game ? game->pencil.get() : nullptr; }
  DrawShoe::DrawShape* shape(int i) const { return game ? game->shapes[static_cast<size_t>(i)].get() : nullptr; }

  DrawShoe::Game* game = nullptr;

 private:
  static void Inject(platform::PointerSample::Kind kind) {
    platform::Camera* cam = platform::Camera::main();
    if (!cam) return;
    const Vector3 screen = cam->WorldToScreenPoint(Vector3(0, 0, -3.6f));
    platform::PointerSample s;
    s.pointerId = 0;
    s.kind = kind;
    s.position = platform::Vector2(screen.x, screen.y);
    platform::Input::InjectPointer(s);
  }

  testing_support::TestEngine engine_;
};

}  // namespace drawshoe_test
