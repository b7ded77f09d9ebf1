#pragma once
// Routines: C++20 coroutines stepped by the frame loop. A routine runs
// synchronously from StartCoroutine up to its first suspension, then resumes
// in the routine phase (or at the end of the frame) when its wait is over.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform {

class Component;
struct RoutineRecord;

// ---- what a routine can wait for
struct NextFrame {};
struct EndOfFrame {};
struct Seconds {
  float seconds;
};
struct SecondsRealtime {
  float seconds;
};
// A condition to wait for. It carries only a pointer to its callable, which
// the awaiting routine takes over: GCC 12 may copy a co_await operand's
// temporaries bitwise and destroy both copies, so the operand must own
// nothing. For the same reason a lambda that owns something (a shared_ptr
// capture) is made into a named condition before the co_await:
//   Until loaded([op] { return op->isDone; });
//   co_await loaded;
// Lambdas capturing only references, Refs or raw pointers may stay inline.
// Await each condition once.
struct Until {
  template <class F>
    requires std::is_invocable_r_v<bool, F&>
  explicit Until(F&& f) : predicate(new std::function<bool()>(std::forward<F>(f))) {}
  std::function<bool()>* predicate;
};
struct While {
  template <class F>
    requires std::is_invocable_r_v<bool, F&>
  explicit While(F&& f) : predicate(new std::function<bool()>(std::forward<F>(f))) {}
  std::function<bool()>* predicate;
};

// Anything that finishes later: scene loads, requests, file reads.
class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;
  bool isDone = false;
  float progress = 0.0f;
  void Complete();
  // Called once when the operation completes (on the main thread).
  std::function<void(AsyncOperation&)> completed;
};

class Routine;

struct RoutinePromise {
  enum class Wait : uint8_t { None, NextFrame, Seconds, SecondsRealtime, Until, EndOfFrame, Child };

  Wait wait = Wait::None;
  int64_t waitFrame = 0;
  double waitUntil = 0.0;
  std::function<bool()> predicate;
  std::coroutine_handle<RoutinePromise> parent{};
  RoutineRecord* record = nullptr;

  Routine get_return_object() noexcept;
  std::suspend_always initial_suspend() noexcept { return {}; }

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<RoutinePromise> h) noexcept;
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void return_void() noexcept {}
  void unhandled_exception() noexcept;

  // Awaiters hold only plain values: a wait's condition lives in the promise.
  // (Some compilers copy awaiters bitwise; a copied std::function would be
  // destroyed twice.)
  struct WaitAwaiter {
    RoutinePromise* promise;
    RoutinePromise::Wait kind;
    double seconds;
    bool await_ready();
    void await_suspend(std::coroutine_handle<RoutinePromise> h);
    void await_resume() noexcept;
  };

  WaitAwaiter await_transform(NextFrame) { return {this, Wait::NextFrame, 0}; }
  WaitAwaiter await_transform(EndOfFrame) { return {this, Wait::EndOfFrame, 0}; }
  WaitAwaiter await_transform(Seconds s) { return {this, Wait::Seconds, s.seconds}; }
  WaitAwaiter await_transform(SecondsRealtime s) { return {this, Wait::SecondsRealtime, s.seconds}; }
  WaitAwaiter await_transform(Until u) {
    TakeCondition(u.predicate, false);
    return {this, Wait::Until, 0};
  }
  WaitAwaiter await_transform(While w) {
    TakeCondition(w.predicate, true);
    return {this, Wait::Until, 0};
  }
  void TakeCondition(std::function<bool()>* condition, bool negate);
  template <class Op>
    requires std::is_base_of_v<AsyncOperation, Op>
  WaitAwaiter await_transform(const std::shared_ptr<Op>& op) {
    std::shared_ptr<AsyncOperation> base = op;
    predicate = [base] { return !base || base->isDone; };
    return {this, Wait::Until, 0};
  }
  struct ChildAwaiter;
  ChildAwaiter await_transform(Routine&& child);
};

// The return type of every routine. Owns the coroutine until it is started.
class [[nodiscard]] Routine {
 public:
  using promise_type = RoutinePromise;
  Routine() = default;
  explicit Routine(std::coroutine_handle<RoutinePromise> h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Routine() { Reset(); }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;

  bool valid() const { return static_cast<bool>(handle_); }
  std::coroutine_handle<RoutinePromise> Release() { return std::exchange(handle_, {}); }
  std::coroutine_handle<RoutinePromise> handle() const { return handle_; }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  std::coroutine_handle<RoutinePromise> handle_{};
};

struct RoutinePromise::ChildAwaiter {
  Routine child;
  bool await_ready() { return !child.valid() || child.handle().done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<RoutinePromise> parentHandle);
  void await_resume() noexcept {}
};

inline RoutinePromise::ChildAwaiter RoutinePromise::await_transform(Routine&& child) {
  return ChildAwaiter{std::move(child)};
}

// Identifies a started routine; stays valid (and reads as not running) after it ends.
struct RoutineHandle {
  uint64_t id = 0;
  bool IsRunning() const;
  explicit operator bool() const { return id != 0; }
};

struct RoutineRecord {
  uint64_t id = 0;
  Component* hostRaw = nullptr;  // for fast host matching; liveness through hostSlot/hostGen
  uint32_t hostSlot = 0, hostGen = 0;
  bool hasHost = false;
  std::coroutine_handle<RoutinePromise> root{}, leaf{};
  bool stopped = false;
  bool running = false;
  bool finished = false;
};

// Keeps every running routine and resumes them in their phase.
class RoutineScheduler {
 public:
  ~RoutineScheduler();
  RoutineHandle Start(Component* host, Routine routine);
  void Stop(RoutineHandle handle);
  void StopAllFor(const Component* host);
  void StopAll();
  bool IsRunning(uint64_t id) const;
  size_t Count() const;

  // Phase 6: routines waiting for the next frame, seconds or a condition.
  void TickFrame(int64_t frame, double time, double unscaledTime);
  // Phase 10: routines waiting for the end of the frame.
  void TickEndOfFrame(int64_t frame);

  // Current time, read by waits as they begin.
  int64_t currentFrame = 0;
  double currentTime = 0.0, currentUnscaledTime = 0.0;

 private:
  void Resume(RoutineRecord& rec);
  void Kill(RoutineRecord& rec);
  void Compact();
  bool HostAlive(const RoutineRecord& rec) const;
  std::vector<std::unique_ptr<RoutineRecord>> records_;
  uint64_t nextId_ = 1;
  int ticking_ = 0;
};

}  // namespace platform
