/*
 * Steps coroutines through the frame loop. A record's root is the outermost coroutine of a started
 * routine, and its leaf is the innermost one, which is the one to resume. A co_await that suspends
 * writes its wait into a promise; the two tick methods read it through the leaf and call Resume
 * once it is over. Teardown has two stages: Kill destroys the coroutine frames once they are not
 * executing, and Compact erases the record once no tick is iterating over records_.
 */
#include "platform/core/Routine.h"

#include <algorithm>
#include <exception>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace platform {

void AsyncOperation::Complete() {
  if (isDone) return;
  // Set before the callback runs, so a nested Complete() returns at once. Awaiting routines are
  // not resumed from here: they poll isDone in TickFrame.
  isDone = true;
  progress = 1.0f;
  if (completed) {
    auto cb = std::move(completed);
    completed = nullptr;
    cb(*this);
  }
}

Routine RoutinePromise::get_return_object() noexcept {
  return Routine(std::coroutine_handle<RoutinePromise>::from_promise(*this));
}

std::coroutine_handle<> RoutinePromise::FinalAwaiter::await_suspend(std::coroutine_handle<RoutinePromise> h) noexcept {
  auto& p = h.promise();
  if (p.parent) {
    // A nested routine ended: its parent goes on at once.
    if (p.record) p.record->leaf = p.parent;
    p.parent.promise().wait = Wait::None;
    return p.parent;
  }
  // The outermost routine only marks its record here. Control returns to Resume, which then
  // destroys the suspended frame through Kill.
  if (p.record) p.record->finished = true;
  return std::noop_coroutine();
}

// The exception stops here. The coroutine goes on to its final suspension, so a parent awaiting it
// continues as if the child had ended normally.
void RoutinePromise::unhandled_exception() noexcept {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("Routine ended by an exception: ") + e.what());
  } catch (...) {
    Log::Error("Routine ended by an unknown exception");
  }
}

// Takes ownership of the heap-allocated callable. While is stored negated, so both kinds of
// condition wait as Wait::Until for true.
void RoutinePromise::TakeCondition(std::function<bool()>* condition, bool negate) {
  if (!condition) {
    predicate = nullptr;
    return;
  }
  std::unique_ptr<std::function<bool()>> owned(condition);
  if (negate)
    predicate = [p = std::move(*owned)] { return !p(); };
  else
    predicate = std::move(*owned);
}

bool RoutinePromise::WaitAwaiter::await_ready() {
  // A condition that already holds doesn't suspend at all, so no frame passes. The other waits
  // suspend even for zero seconds.
  if (kind == Wait::Until) return !promise->predicate || promise->predicate();
  return false;
}

void RoutinePromise::WaitAwaiter::await_suspend(std::coroutine_handle<RoutinePromise> h) {
  auto& p = h.promise();
  p.wait = kind;
  RoutineScheduler* sched = nullptr;
  if (Engine* e = Engine::Current()) sched = &e->routines();
  if (sched) {
    // Deadlines count from the scheduler's time for the current tick: Seconds{0.5} begun at 2.0
    // gives waitUntil 2.5.
    p.waitFrame = sched->currentFrame;
    if (kind == Wait::Seconds) p.waitUntil = sched->currentTime + seconds;
    if (kind == Wait::SecondsRealtime) p.waitUntil = sched->currentUnscaledTime + seconds;
  }
  if (p.record) p.record->leaf = h;
}

void RoutinePromise::WaitAwaiter::await_resume() noexcept {
  // The condition's captures go as soon as the wait is over.
  promise->predicate = nullptr;
}

std::coroutine_handle<> RoutinePromise::ChildAwaiter::await_suspend(std::coroutine_handle<RoutinePromise> parentHandle) {
  auto h = child.handle();
  auto& cp = h.promise();
  cp.parent = parentHandle;
  // The whole chain of nested routines shares one record, so stopping its id ends them all.
  cp.record = parentHandle.promise().record;
  parentHandle.promise().wait = Wait::Child;
  if (cp.record) cp.record->leaf = h;
  return h;  // the child starts now
}

bool RoutineHandle::IsRunning() const {
  Engine* e = Engine::Current();
  return e && id != 0 && e->routines().IsRunning(id);
}

// ---------------------------------------------------------------- scheduler

// Frame steps are floats: five frames of 0.02 s must count as 0.1 s.
constexpr double kTimeEpsilon = 1e-5;

RoutineScheduler::~RoutineScheduler() { StopAll(); }

bool RoutineScheduler::HostAlive(const RoutineRecord& rec) const {
  if (!rec.hasHost) return true;
  Engine* e = Engine::Current();
  // Compares hostRaw without dereferencing it, since the host may already be gone.
  return e && e->objects().Resolve(rec.hostSlot, rec.hostGen) == rec.hostRaw;
}

namespace {
// A host marked for destruction takes no further part, as in the hooks: its
// routines neither start nor resume (they are stopped at the destroy point).
bool HostPending(const Component* host) {
  return host && (host->IsDestroyPending() || (host->gameObject() && host->gameObject()->IsDestroyPending()));
}
}  // namespace

RoutineHandle RoutineScheduler::Start(Component* host, Routine routine) {
  if (!routine.valid() || HostPending(host)) return {};
  auto rec = std::make_unique<RoutineRecord>();
  rec->id = nextId_++;
  if (host) {
    rec->hasHost = true;
    rec->hostRaw = host;
    rec->hostSlot = host->handleSlot();
    rec->hostGen = host->handleGeneration();
  }
  rec->root = rec->leaf = routine.Release();
  // The record owns the coroutine from here on, and only Kill destroys it.
  rec->root.promise().record = rec.get();
  RoutineRecord* raw = rec.get();
  // Stored before the first Resume, so the routine can already be found and stopped while it runs
  // its opening steps.
  records_.push_back(std::move(rec));
  RoutineHandle handle{raw->id};
  Resume(*raw);
  if (ticking_ == 0) Compact();
  return handle;
}

void RoutineScheduler::Resume(RoutineRecord& rec) {
  if (rec.stopped || rec.finished) return;
  // Makes Kill defer while the coroutine executes. A routine that stops itself therefore runs on
  // to its next suspension, and the check after resume() tears it down.
  rec.running = true;
  auto leaf = rec.leaf;
  leaf.promise().wait = RoutinePromise::Wait::None;
  leaf.resume();
  rec.running = false;
  if (rec.stopped || rec.finished || rec.root.done()) Kill(rec);
}

void RoutineScheduler::Kill(RoutineRecord& rec) {
  rec.stopped = true;
  if (rec.running) return;  // torn down once it suspends
  if (rec.root) {
    auto root = rec.root;
    // Cleared before destroy(), so a Kill re-entered from a destructor in the frame finds no root
    // and does nothing.
    rec.root = {};
    rec.leaf = {};
    root.destroy();  // nested routines die with the frames that own them
  }
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  for (auto& r : records_)
    if (r->id == handle.id) Kill(*r);
  if (ticking_ == 0) Compact();
}

void RoutineScheduler::StopAllFor(const Component* host) {
  for (size_t i = 0; i < records_.size(); ++i) {
    auto& r = records_[i];
    if (r->hasHost && r->hostRaw == host && !r->stopped) Kill(*r);
  }
  if (ticking_ == 0) Compact();
}

void RoutineScheduler::StopAll() {
  for (size_t i = 0; i < records_.size(); ++i) Kill(*records_[i]);
  if (ticking_ == 0) Compact();
}

bool RoutineScheduler::IsRunning(uint64_t id) const {
  for (auto& r : records_)
    if (r->id == id) return !r->stopped && !r->finished;
  return false;
}

size_t RoutineScheduler::Count() const {
  size_t n = 0;
  for (auto& r : records_) n += !r->stopped && !r->finished;
  return n;
}

void RoutineScheduler::Compact() {
  // Call only with ticking_ at 0, because the ticks index into records_ and erasing would shift
  // the entries.
  std::erase_if(records_, [](const std::unique_ptr<RoutineRecord>& r) { return r->stopped && !r->running && !r->root; });
}

void RoutineScheduler::TickFrame(int64_t frame, double time, double unscaledTime) {
  currentFrame = frame;
  currentTime = time;
  currentUnscaledTime = unscaledTime;
  ++ticking_;
  // Routines started during this tick are appended past count and are first looked at in the next
  // one.
  const size_t count = records_.size();
  for (size_t i = 0; i < count; ++i) {
    RoutineRecord& rec = *records_[i];
    if (rec.stopped || rec.finished || rec.running) continue;
    // Must come before HostPending, which dereferences hostRaw.
    if (!HostAlive(rec)) {
      Kill(rec);
      continue;
    }
    if (rec.hasHost && HostPending(rec.hostRaw)) continue;
    auto& p = rec.leaf.promise();
    bool ready = false;
    switch (p.wait) {
      case RoutinePromise::Wait::NextFrame: ready = frame > p.waitFrame; break;
      // Seconds{0.1} begun at 0 stores a deadline of about 0.1000000015, the float widened to
      // double. A time of 0.1 falls just short of it and passes only through the epsilon.
      case RoutinePromise::Wait::Seconds: ready = frame > p.waitFrame && time + kTimeEpsilon >= p.waitUntil; break;
      case RoutinePromise::Wait::SecondsRealtime: ready = frame > p.waitFrame && unscaledTime + kTimeEpsilon >= p.waitUntil; break;
      case RoutinePromise::Wait::Until: ready = frame > p.waitFrame && (!p.predicate || p.predicate()); break;
      default: break;
    }
    if (ready && !rec.stopped) Resume(rec);
  }
  --ticking_;
  if (ticking_ == 0) Compact();
}

void RoutineScheduler::TickEndOfFrame(int64_t frame) {
  currentFrame = frame;
  ++ticking_;
  const size_t count = records_.size();
  for (size_t i = 0; i < count; ++i) {
    RoutineRecord& rec = *records_[i];
    if (rec.stopped || rec.finished || rec.running) continue;
    if (!HostAlive(rec)) {
      Kill(rec);
      continue;
    }
    if (rec.hasHost && HostPending(rec.hostRaw)) continue;
    // Needs no frame check: a wait begun during this frame's TickFrame ends here in the same
    // frame. One begun inside this loop waits for the next call, as each record is visited once.
    if (rec.leaf.promise().wait == RoutinePromise::Wait::EndOfFrame) Resume(rec);
  }
  --ticking_;
  if (ticking_ == 0) Compact();
}

}  // namespace platform
