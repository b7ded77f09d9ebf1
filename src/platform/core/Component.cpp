/*
 * Keeps a component's part in the frame hooks in step with its state and passes its routines to
 * the current engine. State changes go through RefreshHooks, which stores the new mask and has the
 * engine edit its hook lists; SetEnabled does this before it sends OnEnable or OnDisable. With no
 * current engine, routines don't start and the lists stay untouched.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Serialization.h"

namespace platform {

Component::Component() = default;

Component::~Component() {
  // Components leave the hook lists when they stop taking part (at the latest
  // when they are marked for destruction); this only guards odd paths.
  if (listed_ != 0)
    if (Engine* e = Engine::Current()) e->ForgetHooks(this);
}

void Component::RefreshHooks() {
  uint8_t now = 0;
  // Contact bits are masked off: hooks_ of 69 (Update 1, LateUpdate 4, OnTriggerEnter2D 64) gives
  // 5, and a disabled component gives 0.
  if (started_ && !IsDestroyPending() && gameObject_ && gameObject_->activeInHierarchy() && enabledSelf())
    now = static_cast<uint8_t>(hooks_ & kFrameHooks);
  if (now == tickMask_) return;
  tickMask_ = now;
  // The engine compares tickMask_ with listed_, so the new mask must be stored before this call.
  if (Engine* e = Engine::Current()) e->HooksChanged(this);
}

void Component::DropHook(uint32_t hook) {
  if ((hooks_ & hook) == 0) return;
  // Cleared in hooks_ itself, so a later refresh can't bring the hook back.
  hooks_ = static_cast<uint16_t>(hooks_ & ~hook);
  RefreshHooks();
}

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

const std::string& Component::tag() const {
  // Static, so the returned reference stays valid without a game object.
  static const std::string none;
  return gameObject_ ? gameObject_->tag : none;
}

bool Component::CompareTag(const std::string& t) const { return gameObject_ && gameObject_->tag == t; }

bool Component::isActiveAndEnabled() const {
  return gameObject_ && gameObject_->activeInHierarchy() && enabledSelf() && !IsDestroyPending();
}

void Component::Fields(FieldVisitor&) {}

void Component::OnRenderImage(RenderTexture*, RenderTexture*) {}

RoutineHandle Component::StartCoroutine(Routine routine) {
  Engine* e = Engine::Current();
  if (!e) return {};
  // A component on its way out starts nothing (the routine is dropped).
  if (IsDestroyPending() || (gameObject_ && gameObject_->IsDestroyPending())) return {};
  // Only the object's activity counts here: a disabled component can still start routines.
  if (!gameObject_ || !gameObject_->activeInHierarchy()) {
    Log::Error("Coroutine couldn't be started because the game object '" + (gameObject_ ? gameObject_->name : std::string()) +
               "' is inactive!", this);
    return {};
  }
  return e->routines().Start(this, std::move(routine));
}

void Component::StopCoroutine(RoutineHandle handle) {
  if (Engine* e = Engine::Current()) e->routines().Stop(handle);
}

void Component::StopAllCoroutines() {
  if (Engine* e = Engine::Current()) e->routines().StopAllFor(this);
}

void Behaviour::SetEnabled(bool value) {
  if (behaviourEnabled_ == value) return;
  behaviourEnabled_ = value;
  RefreshHooks();
  GameObject* go = gameObject();
  if (!go || !go->activeInHierarchy() || !awakened() || IsDestroyPending()) return;
  if (value && !enabledNotified_) {
    // Set before the hook runs, so that OnEnable switching the component off again still gets its
    // OnDisable.
    enabledNotified_ = true;
    OnEnable();
    // Start waits for the engine's start phase, which drops components disabled by then; enabling
    // them queues them again.
    if (!started())
      if (Engine* e = Engine::Current()) e->QueueStart(this);
  } else if (!value && enabledNotified_) {
    enabledNotified_ = false;
    OnDisable();
  }
}

void Behaviour::Fields(FieldVisitor& v) {
  Component::Fields(v);
  // "enabled" is read and written by the scene loader itself, so that the
  // switch is set before any hook runs.
}

uint16_t Component::contactHooks() const {
  if (contactHooks_ == 0) {
    // Looks up the most derived type once; unregistered types get every bit.
    const TypeInfo* info = Registry::Get().Find(std::type_index(typeid(*this)));
    contactHooks_ = info ? info->contactHooks : kAllContactHooks;
  }
  return contactHooks_;
}

}  // namespace platform
