#pragma once
// A fresh headless engine stepped at one frame length, for the games' tests:
// a level built in code (`SteppedEngine`) or a level scene loaded and begun as
// the level loop begins it (`SceneLevel`), a finger on the board of the
// cutting kinds (`BoardLevel`), and a finger put down on the screen or on a
// world point seen through the main camera.
#include <functional>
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
  explicit SteppedEngine(float dt, platform::EngineOptions options = HeadlessOptions())
      : engine_(std::move(options)), dt_(dt) {}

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
  TestEngine engine_;

 private:
  float dt_;
};

// What a test may change around a level's start: the game's settings before
// the scene loads, the level's own after its objects are created and before it
// begins, and the engine's options (its random seed).
template <class G>
struct LevelSetup {
  std::function<void()> beforeLoad;
  std::function<void(G&)> beforeBegin;
  platform::EngineOptions options = HeadlessOptions();
};

// `scene` (a shipped scene's name, or a scene tree with its name) loaded, one
// frame run, and its game `G` begun.
template <class G>
class SceneLevel : public SteppedEngine {
 public:
  SceneLevel(const std::string& scene, float dt, const LevelSetup<G>& setup = {})
      : SteppedEngine(dt, setup.options) {
    if (setup.beforeLoad) setup.beforeLoad();
    engine_->scenes().LoadNow(scene, platform::LoadSceneMode::Single);
    Begin(setup);
  }
  SceneLevel(const platform::Json& tree, const std::string& name, float dt, const LevelSetup<G>& setup = {})
      : SteppedEngine(dt, setup.options) {
    if (setup.beforeLoad) setup.beforeLoad();
    engine_->scenes().LoadFromJson(tree, name, name);
    Begin(setup);
  }

  G* game = nullptr;

 private:
  void Begin(const LevelSetup<G>& setup) {
    Step();
    game = platform::FindObjectOfType<G>(true);
    if (!game) return;
    if (setup.beforeBegin) setup.beforeBegin(*game);
    game->BeginGame(false);
  }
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

// A cutting kind's level (shoe cutting, cut and paint) with a finger on its
// board, the table at y = 0, at board points (x, z) seen through the level's
// camera; it holds below the piece unless told where.
template <class G>
class BoardLevel : public SceneLevel<G> {
 public:
  static constexpr float kHoldX = 0.0f, kHoldZ = -3.6f;

  BoardLevel(const std::string& scene, float dt) : SceneLevel<G>(scene, dt) {}

  void Press(float x = kHoldX, float z = kHoldZ) { At(platform::PointerSample::Kind::Down, x, z); }
  void MoveTo(float x, float z) { At(platform::PointerSample::Kind::Move, x, z); }
  void Release(float x = kHoldX, float z = kHoldZ) { At(platform::PointerSample::Kind::Up, x, z); }

 private:
  static void At(platform::PointerSample::Kind kind, float x, float z) {
    InjectPointerAt(kind, platform::Vector3(x, 0, z));
  }
};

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
