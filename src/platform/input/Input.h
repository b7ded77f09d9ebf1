#pragma once
// Polled touch, mouse and key state, and the raw pointer stream for the UI
// event system. Samples come from the window (SDL) or from test injection and
// are applied in phase 1 of the frame. The mouse is pointer -1 and also feeds
// touch 0 (finger id 0), so touch-driven code works with a mouse.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position;       // screen pixels, origin bottom-left
  Vector2 deltaPosition;  // since the previous frame
  TouchPhase phase = TouchPhase::Began;
  float deltaTime = 0;    // seconds since the touch last changed
  int tapCount = 1;
};

// One raw pointer event, in arrival order. Mouse: pointerId -1; fingers: 0, 1, ...
struct PointerSample {
  int pointerId = -1;
  enum class Kind { Down, Move, Up } kind = Kind::Move;
  Vector2 position;  // screen px, origin bottom-left
};

// Keys the game reads (Escape is the phone's back button).
enum class KeyCode { None, Escape, Space, Return, Backspace, Tab, LeftArrow, RightArrow, UpArrow, DownArrow, F1, F12, R, P };

class Input {
 public:
  static int touchCount();
  // Touch i of this frame (0 <= i < touchCount); a default touch otherwise.
  static Touch GetTouch(int index);
  static bool touchSupported() { return true; }
  static bool multiTouchEnabled();
  static void SetMultiTouchEnabled(bool enabled);

  // z is 0.
  static Vector3 mousePosition();
  static bool mousePresent();
  // Button 0 left, 1 right, 2 middle.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);

  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);

  // Tests and tools: the sample is delivered in the next frame's phase 1. A
  // mouse sample (pointerId -1) drives button 0; a mouse Move without a held
  // button only moves the cursor.
  static void InjectPointer(PointerSample sample);
  static void InjectKey(KeyCode key, bool down);
};

// Input state of one engine. The window system feeds it from SDL events; tests
// feed it with Input::InjectPointer.
class InputSystem : public EngineSystem {
 public:
  explicit InputSystem(Engine& engine);
  ~InputSystem() override;

  static InputSystem* Get();

  const char* SystemName() const override { return "input"; }
  void OnPlatformEvents() override;
  void OnPause(bool paused) override;
  int order() const override { return 10; }  // after the window pumped its events

  // This frame's raw pointer samples of the current engine, in arrival order.
  static const std::vector<PointerSample>& PointerSamplesThisFrame();

  // Queues a sample for the next phase 1 (used by the window and by injection).
  void Queue(const PointerSample& sample);
  void QueueKey(KeyCode key, bool down);
  // Mouse buttons other than 0 (which follows pointer -1 samples).
  void QueueMouseButton(int button, bool down);
  // Ends every touch and releases every button (focus lost, pause).
  void CancelAll();

  struct State;
  const State& state() const { return *state_; }

 private:
  std::unique_ptr<State> state_;
};

}  // namespace platform
