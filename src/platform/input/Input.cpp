/*
 * Buffers pointer, key and button events and, once per frame, turns them into the state that the
 * polling functions read and the raw sample list for the event system. The queue functions only
 * append to `pending`; OnPlatformEvents first resets what lasts a single frame, then applies the
 * queue in arrival order. A touch pressed and released within one frame is spread over two frames
 * for polling, while its raw samples are delivered at once. Polling goes through the current
 * engine's InputSystem and returns neutral defaults when there is none.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <array>
#include <set>

#include "platform/core/Time.h"

namespace platform {

// The comma expression performs the registration during static initialization and yields true for
// the constant.
static const bool kInputSystemRegistered =
    (EngineSystems::Add("input", [](Engine& e) { return std::make_unique<InputSystem>(e); }), true);

namespace {

struct TouchRec {
  Touch touch;
  // Keeps the phase at Began for the whole first frame and marks a touch whose release has to
  // wait.
  bool beganThisFrame = false;
  double lastChange = 0;
};

// One queued event. `raw` is false for events carried over from the previous
// frame whose raw sample was already delivered.
struct Pending {
  enum class Type { Pointer, Key, Button } type = Type::Pointer;
  PointerSample sample;
  KeyCode key = KeyCode::None;
  int button = 0;
  bool down = false;
  bool raw = true;
};

}  // namespace

struct InputSystem::State {
  std::vector<Pending> pending;
  std::vector<PointerSample> samples;
  std::vector<TouchRec> touches;  // in start order
  Vector2 mouse;
  bool mouseSeen = false;
  // `held` persists between frames, while `down` and `up` mark changes of this frame. Index 0
  // follows pointer -1; 1 and 2 follow Button events.
  std::array<bool, 3> held{}, down{}, up{};
  std::set<KeyCode> keys, keysDown, keysUp;
  bool multiTouch = true;
};

namespace {

// The cast lets SetMultiTouchEnabled write through the read-only accessor; the State object itself
// is not const.
InputSystem::State* CurrentState() {
  InputSystem* s = InputSystem::Get();
  return s ? const_cast<InputSystem::State*>(&s->state()) : nullptr;
}

const std::vector<PointerSample>& NoSamples() {
  // Static, so the returned reference stays valid after the call.
  static const std::vector<PointerSample> none;
  return none;
}

}  // namespace

InputSystem::InputSystem(Engine&) : state_(std::make_unique<State>()) {}
InputSystem::~InputSystem() = default;

InputSystem* InputSystem::Get() {
  Engine* e = Engine::Current();
  return e ? e->GetSystem<InputSystem>() : nullptr;
}

const std::vector<PointerSample>& InputSystem::PointerSamplesThisFrame() {
  InputSystem::State* s = CurrentState();
  return s ? s->samples : NoSamples();
}

void InputSystem::Queue(const PointerSample& sample) {
  Pending p;
  p.sample = sample;
  state_->pending.push_back(p);
}

void InputSystem::QueueKey(KeyCode key, bool down) {
  Pending p;
  p.type = Pending::Type::Key;
  p.key = key;
  p.down = down;
  state_->pending.push_back(p);
}

void InputSystem::QueueMouseButton(int button, bool down) {
  // Button 0 comes from pointer samples. The check also keeps later indexing within the
  // three-element arrays.
  if (button < 1 || button > 2) return;
  Pending p;
  p.type = Pending::Type::Button;
  p.button = button;
  p.down = down;
  state_->pending.push_back(p);
}

void InputSystem::CancelAll() {
  State& s = *state_;
  for (auto& t : s.touches) {
    // A finished touch needs no further Up sample.
    if (t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Canceled) continue;
    t.touch.phase = TouchPhase::Canceled;
    // Finger 0 may stand for the mouse; while button 0 is held, its release is reported as pointer
    // -1. This must read held[0] before the loop below clears it.
    const int pointer = (s.held[0] && t.touch.fingerId == 0) ? -1 : t.touch.fingerId;
    s.samples.push_back({pointer, PointerSample::Kind::Up, t.touch.position});
  }
  for (int b = 0; b < 3; ++b)
    if (s.held[b]) {
      s.held[b] = false;
      s.up[b] = true;
    }
  for (KeyCode k : s.keys) s.keysUp.insert(k);
  s.keys.clear();
  // Drops queued input too, so a press still waiting cannot start a touch after the cancel.
  s.pending.clear();
}

void InputSystem::OnPause(bool paused) {
  if (paused) CancelAll();
}

void InputSystem::OnPlatformEvents() {
  State& s = *state_;
  const double now = Time::unscaledTime();
  s.samples.clear();
  s.down = {};
  s.up = {};
  s.keysDown.clear();
  s.keysUp.clear();
  // Finished touches stay readable for the frame in which they ended and are removed here at the
  // start of the next.
  std::erase_if(s.touches, [](const TouchRec& t) {
    return t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Canceled;
  });
  for (auto& t : s.touches) {
    t.touch.phase = TouchPhase::Stationary;
    t.touch.deltaPosition = Vector2::zero();
    t.beganThisFrame = false;
  }
  // Returns only after the resets above, so a frame without input still clears the one-frame flags
  // and leaves resting touches Stationary.
  if (s.pending.empty()) return;

  std::vector<Pending> events;
  // Leaves `pending` empty, so events carried over below wait for the next call instead of being
  // handled again in this loop.
  events.swap(s.pending);
  std::vector<Pending> carry;
  std::set<int> deferred;  // pointers whose release waits for the next frame

  auto findTouch = [&](int finger) -> TouchRec* {
    for (auto& t : s.touches)
      if (t.touch.fingerId == finger) return &t;
    return nullptr;
  };

  for (Pending& e : events) {
    if (e.type == Pending::Type::Key) {
      // Only changes count: a repeated down for a held key sets no new keysDown. A press and
      // release in one batch set both keysDown and keysUp, and leave the key out of `keys`.
      if (e.down && !s.keys.count(e.key)) {
        s.keys.insert(e.key);
        s.keysDown.insert(e.key);
      } else if (!e.down && s.keys.count(e.key)) {
        s.keys.erase(e.key);
        s.keysUp.insert(e.key);
      }
      continue;
    }
    if (e.type == Pending::Type::Button) {
      if (e.down != s.held[e.button]) {
        s.held[e.button] = e.down;
        (e.down ? s.down : s.up)[e.button] = true;
      }
      continue;
    }
    const PointerSample& p = e.sample;
    // Delivered even if the polled state has to wait; carried events have `raw` false and are not
    // delivered twice.
    if (e.raw) s.samples.push_back(p);
    // Once a release waits, later events of the same pointer wait behind it to keep their order.
    // For Down, Up, Move in one frame, Down applies now and both others are carried.
    if (deferred.count(p.pointerId)) {
      Pending c = e;
      c.raw = false;
      carry.push_back(c);
      continue;
    }
    const bool mouse = p.pointerId < 0;
    const int finger = mouse ? 0 : p.pointerId;
    if (mouse) {
      s.mouse = p.position;
      s.mouseSeen = true;
    }
    TouchRec* t = findTouch(finger);
    switch (p.kind) {
      case PointerSample::Kind::Down: {
        if (mouse) {
          if (!s.held[0]) s.down[0] = true;
          s.held[0] = true;
        }
        if (t) {  // a second Down without Up: treat as a move
          t->touch.deltaPosition += p.position - t->touch.position;
          t->touch.position = p.position;
          break;
        }
        // With multi-touch off, a new touch is refused while the list holds another, even one that
        // ended this frame. The raw sample and button 0 have already been recorded by then.
        if (!s.multiTouch && !s.touches.empty()) break;
        TouchRec rec;
        rec.touch.fingerId = finger;
        rec.touch.position = p.position;
        rec.touch.phase = TouchPhase::Began;
        rec.beganThisFrame = true;
        rec.lastChange = now;
        s.touches.push_back(rec);
        break;
      }
      case PointerSample::Kind::Move:
        if (!t) break;
        // Several moves in a frame add up: from x 10 to 14 and then to 20 gives 4 + 6 = 10.
        t->touch.deltaPosition += p.position - t->touch.position;
        t->touch.position = p.position;
        // A move in the first frame must not hide Began from polling code.
        if (!t->beganThisFrame) t->touch.phase = TouchPhase::Moved;
        t->touch.deltaTime = static_cast<float>(now - t->lastChange);
        t->lastChange = now;
        break;
      case PointerSample::Kind::Up:
        if (t && t->beganThisFrame) {
          // Pressed and released within one frame: show the press now and
          // the release next frame, so polling code sees both.
          deferred.insert(p.pointerId);
          Pending c = e;
          c.raw = false;
          carry.push_back(c);
          break;
        }
        // Does not depend on a touch record, so button 0 is released even if its touch was
        // refused.
        if (mouse && s.held[0]) {
          s.held[0] = false;
          s.up[0] = true;
        }
        if (t) {
          t->touch.deltaPosition += p.position - t->touch.position;
          t->touch.position = p.position;
          t->touch.phase = TouchPhase::Ended;
        }
        break;
    }
  }
  // Carried events go before anything that arrives during this frame.
  s.pending.insert(s.pending.begin(), carry.begin(), carry.end());
}

// ---------------------------------------------------------------- Input

int Input::touchCount() {
  InputSystem::State* s = CurrentState();
  // Includes touches that ended or were canceled this frame.
  return s ? static_cast<int>(s->touches.size()) : 0;
}

Touch Input::GetTouch(int index) {
  InputSystem::State* s = CurrentState();
  if (!s || index < 0 || index >= static_cast<int>(s->touches.size())) return {};
  return s->touches[index].touch;
}

bool Input::multiTouchEnabled() {
  InputSystem::State* s = CurrentState();
  return s ? s->multiTouch : true;
}

void Input::SetMultiTouchEnabled(bool enabled) {
  // Checked only when a touch starts, so touches already down carry on.
  if (InputSystem::State* s = CurrentState()) s->multiTouch = enabled;
}

Vector3 Input::mousePosition() {
  InputSystem::State* s = CurrentState();
  return s ? Vector3(s->mouse.x, s->mouse.y, 0.0f) : Vector3::zero();
}

bool Input::mousePresent() {
  InputSystem::State* s = CurrentState();
  return s && s->mouseSeen;
}

bool Input::GetMouseButton(int button) {
  InputSystem::State* s = CurrentState();
  // Buttons outside 0 to 2 read as not pressed instead of indexing past the array.
  return s && button >= 0 && button < 3 && s->held[button];
}

bool Input::GetMouseButtonDown(int button) {
  InputSystem::State* s = CurrentState();
  return s && button >= 0 && button < 3 && s->down[button];
}

bool Input::GetMouseButtonUp(int button) {
  InputSystem::State* s = CurrentState();
  return s && button >= 0 && button < 3 && s->up[button];
}

bool Input::GetKey(KeyCode key) {
  InputSystem::State* s = CurrentState();
  return s && s->keys.count(key);
}

bool Input::GetKeyDown(KeyCode key) {
  InputSystem::State* s = CurrentState();
  return s && s->keysDown.count(key);
}

bool Input::GetKeyUp(KeyCode key) {
  InputSystem::State* s = CurrentState();
  return s && s->keysUp.count(key);
}

void Input::InjectPointer(PointerSample sample) {
  // Without a current input system the sample is dropped, not kept for later.
  if (InputSystem* s = InputSystem::Get()) s->Queue(sample);
}

void Input::InjectKey(KeyCode key, bool down) {
  if (InputSystem* s = InputSystem::Get()) s->QueueKey(key, down);
}

}  // namespace platform
