#pragma once
// A fresh headless engine stepped at one frame length, for the games' tests:
// a level built in code (`SteppedEngine`) or a level scene loaded and begun as
// the level loop begins it (`SceneLevel`), and a finger put down on the
// screen or on a world point seen through the main camera.
#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneLoader.h"
#include "platform/input/Input.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/render/Camera.h"
#include "support/TestEngine.h"

namespace testing_support {

// No window, no network.
inline platform::EngineOptions HeadlessOptions() {
  platform::EngineOptions eo;
  eo.headless = true;
  eo.httpTransport = std::make_shared<platform::FakeHttpTransport>();
  return eo;
}

class SteppedEngine {
 public:
  explicit SteppedEngine(float dt) : dt_(dt) {}

  void Step(int frames = 1) { engine_.Step(frames, dt_); }

  // Steps until `done` holds or `maxFrames` have run; the frames it ran.
  template <class F>
  int StepUntil(F done, int maxFrames) {
    int n = 0;
    while (n < maxFrames && !done()) {
      Step();
      ++n;
    }
    return n;
  }

 protected:
  TestEngine engine_{HeadlessOptions()};

 private:
  float dt_;
};

// `scene` loaded, one frame run, and its game `G` begun.
template <class G>
class SceneLevel : public SteppedEngine {
 public:
  SceneLevel(const std::string& scene, float dt) : SteppedEngine(dt) {
    engine_->scenes().LoadNow(scene, platform::LoadSceneMode::Single);
    Step();
    game = platform::FindObjectOfType<G>(true);
    if (game) game->BeginGame(false);
  }

  G* game = nullptr;
};

inline void InjectPointer(platform::PointerSample::Kind kind, platform::Vector2 screen, int pointerId) {
  platform::PointerSample s;
  s.pointerId = pointerId;
  s.kind = kind;
  s.position = screen;
  platform::Input::InjectPointer(s);
}

// The first finger at `world` as the main camera sees it; nothing without a camera.
inline void InjectPointerAt(platform::PointerSample::Kind kind, platform::Vector3 world) {
  platform::Camera* cam = platform::Camera::main();
  if (!cam) return;
  const platform::Vector3 screen = cam->WorldToScreenPoint(world);
  InjectPointer(kind, platform::Vector2(screen.x, screen.y), 0);
}

// A tap of the first finger at `world` as the main camera sees it: a press and
// a release, with `step` (a frame) run after each, as the level replayer taps.
template <class F>
void TapAt(platform::Vector3 world, F step) {
  for (auto kind : {platform::PointerSample::Kind::Down, platform::PointerSample::Kind::Up}) {
    InjectPointerAt(kind, world);
    step();
  }
}

}  // namespace testing_support
